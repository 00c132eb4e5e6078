/*
 * Builds the lines of the torque calibration report as comma-joined CSV text, or an error that
 * says why no report can be written. The header and the fluid table are always added first; the
 * stresses of the calibration points then give the rotor speeds (ReportSpeeds), the third point's
 * viscosity, and the fluid temperature, interpolated between the two neighbouring table
 * temperatures whose viscosities fall across it. Each failing check returns at once with `error`
 * set and the lines so far, and leaves `fluidTemp` untouched. Only a full report writes
 * `fluidTemp` and adds the point table and the mean square error.
 */
#include "calibration/TorqueReport.h"

#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationReports.h"
#include "calibration/TorqueRunStatus.h"
#include "data/CalibrationFiles.h"
#include "data/CsvField.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"

namespace calibration {

namespace {

// "cP" of the viscosity caption "( cP )".
QString unitName(const QString& label) {
    // Every parenthesis is removed wherever it stands, then the spaces around the name: "( cP )"
    // becomes "cP".
    QString name = label;
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return name.trimmed();
}

const QString kNoReport = QStringLiteral("No report was written: ");

// Why a measured viscosity that no two neighbouring temperatures of the
// fluid table bracket gives no temperature, and what the operator can do.
QString outsideTableText(const TorqueReportInput& in, double visc) {
    // The smallest and largest viscosity of the table: the first entry seeds both, so that the
    // zeros of the initialisation never count.
    double lo = 0, hi = 0;
    for (int i = 0; i < kTorqueValues; ++i) {
        const double v = Val(in.setTexts.value(i));
        if (i == 0 || v < lo) lo = v;
        if (i == 0 || v > hi) hi = v;
    }
    const QString unit = unitName(in.viscLabel);
    const QString measured = Format(visc, QStringLiteral("##0.0")) + QLatin1Char(' ') + unit;
    // A table with one viscosity throughout gets its own wording, since "from x to x" would say
    // nothing.
    const QString table =
        lo == hi ? QStringLiteral("which holds %1 %2 at every temperature from 20 to 40 \u00b0C").arg(CStr(lo), unit)
                 : QStringLiteral("whose viscosities from 20 to 40 \u00b0C run from %1 to %2 %3")
                       .arg(CStr(lo), CStr(hi), unit);
    const QString enterTable =
        QStringLiteral("enter under Calibration Fluid Specs the fluid's viscosity at each temperature from 20 to "
                       "40 \u00b0C as its data sheet gives it, falling as the temperature rises (or load the "
                       "fluid's table with Load From File), then export again.");
    // The table's viscosities fall as the temperature rises, so a viscosity below the table means
    // a fluid warmer than its top temperature (40), and one above means colder than its bottom
    // (20).
    if (visc < lo || visc > hi) {
        const bool below = visc < lo;
        return QStringLiteral("the viscosity measured, %1, is %2 the calibration fluid's table, %3, so the fluid's "
                              "temperature cannot be told from it. If the table is not the fluid's, %4 If the table "
                              "is the fluid's, the fluid in the cup was %5 than %6 \u00b0C: let it come to between "
                              "20 and 40 \u00b0C and press Start to run the calibration again.")
            .arg(measured, below ? QStringLiteral("below") : QStringLiteral("above"), table, enterTable,
                 below ? QStringLiteral("warmer") : QStringLiteral("colder"),
                 below ? QStringLiteral("40") : QStringLiteral("20"));
    }
    // Reached when the value lies within the table's range yet no neighbouring pair falls across
    // it, as happens when the entries do not fall with the temperature.
    return QStringLiteral("the viscosity measured, %1, is within the calibration fluid's table, %2, but no two "
                          "neighbouring temperatures have viscosities falling across it, so the fluid's temperature "
                          "cannot be told from it. The viscosities of the calibration fluid must fall as the "
                          "temperature rises: %3")
        .arg(measured, table, enterTable);
}

}  // namespace

ReportLines TorqueReport(const TorqueReportInput& in, double& fluidTemp) {
    ReportLines out;
    QStringList& l = out.lines;
    const QString comma = QStringLiteral(",");
    l << QStringLiteral("Torque Calibration Report for Z3080 Rheometer.") << QString();
    // The time and the date one field each: a long date may hold a comma.
    l << QStringLiteral("Calibration Time: ") + comma + CsvField(LongTimeText(in.now)) + comma +
             CsvField(LongDateText(in.now));
    l << QStringLiteral("Instrument Unit:") + comma + in.unitText << QString();
    l << QStringLiteral("Calibration") + comma + QStringLiteral(" Fluid Visc ") + in.viscLabel;
    for (int i = 0; i < kTorqueValues; ++i)
        l << in.tempCaptions.value(i) + comma + in.setTexts.value(i);
    l << QString() << QString();

    const std::vector<double>& stress = in.stress;
    // The viscosity is taken at the third point, so fewer than three stresses end here; an empty
    // list is reported as "none" rather than "0".
    if (stress.size() < 3) {
        out.error = kNoReport +
                    QStringLiteral("the report needs three calibration points, and the last calibration has %1. "
                                   "Press Start and let the unit run the calibration to its end, then export again.")
                        .arg(stress.empty() ? QStringLiteral("none") : QString::number(stress.size()));
        return out;
    }
    const std::vector<double> speed = ReportSpeeds(stress);
    // A zero third speed would make the viscosity below a division by zero.
    if (speed[2] == 0) {
        out.error = kNoReport +
                    QStringLiteral("the viscosity is measured at the third calibration point, and the shear stresses of "
                                   "the first three points (%1, %2 and %3 %4) give it no rotor speed (each rise of the "
                                   "stress is a speed step up, each fall a step down). Check that the bob chosen is "
                                   "the one in the unit and that the calibration fluid fills the cup, then press Start "
                                   "to run the calibration again.")
                        .arg(CStr(stress[0]), CStr(stress[1]), CStr(stress[2]), unitName(in.stressLabel));
        return out;
    }
    // Example: a stress of 34.046 at 10 rpm gives 34.046 / 10 / 1.7023 * 100 = 200.
    const double visc = stress[2] / speed[2] / 1.7023 * 100;
    bool bracketed = false;
    // A pair brackets the measured viscosity when the first entry is not below it and the second
    // not above it, that is, the pair falls across it; the first such pair wins.
    for (int k = 0; k + 1 < kTorqueValues; ++k) {  // each neighbouring pair
        const double a = Val(in.setTexts.value(k));
        const double b = Val(in.setTexts.value(k + 1));
        if (a >= visc && b <= visc) {
            // Equal neighbours can only bracket a viscosity equal to both, and the interpolation
            // below would divide by zero.
            if (a == b) {
                const QString unit = unitName(in.viscLabel);
                out.error = kNoReport +
                            QStringLiteral("the viscosity measured, %1 %2, is the calibration fluid's viscosity at both "
                                           "%3 and %4: both boxes hold %5 %2, so the fluid's temperature cannot be "
                                           "told from it. The viscosities of the calibration fluid must differ "
                                           "between temperatures: enter under Calibration Fluid Specs the fluid's "
                                           "viscosity at each temperature from 20 to 40 \u00b0C as its data sheet "
                                           "gives it, falling as the temperature rises (or load the fluid's table "
                                           "with Load From File), then export again.")
                                .arg(Format(visc, QStringLiteral("##0.0")), unit, in.tempCaptions.value(k),
                                     in.tempCaptions.value(k + 1), CStr(a));
                return out;
            }
            // The fraction (a − visc) / (a − b), from 0 to 1, is added to the temperature of
            // caption k: with a = 110, b = 100, a measured 104 and caption 25 this gives 25 + 6 /
            // 10 = 25.6.
            fluidTemp = Val(in.tempCaptions.value(k)) + (a - visc) / (a - b);
            bracketed = true;
            break;
        }
    }
    if (!bracketed) {
        out.error = kNoReport + outsideTableText(in, visc);
        return out;
    }
    l << QString() << QString();
    l << QStringLiteral("Temperature is ") + comma + Format(fluidTemp, QStringLiteral("##0.0")) +
             QStringLiteral(" \u00b0C");
    l << QStringLiteral("Viscosity is ") + comma + Format(visc, QStringLiteral("##0.0")) + in.viscLabel;
    l << QString();
    l << QStringLiteral("Speed ") + unitlabel::RpmCapital() + comma + QStringLiteral("ShearStress") + in.stressLabel +
             comma + QStringLiteral("Angle ") + unitlabel::DegreesCapital();
    // One line per calibration point; a point without a recorded angle shows 0.
    for (size_t j = 0; j < stress.size(); ++j)
        l << PrintNumber(speed[j]) + comma + PrintNumber(stress[j]) + comma +
                 PrintNumber(j < in.angle.size() ? in.angle[j] : 0.0);
    l << QString();
    // The mean square error is optional; without it the line says that no straight line could be
    // fitted.
    l << QStringLiteral("Mean square error is: ") +
             (in.mse ? CStr(*in.mse) : QStringLiteral("none, no straight line could be fitted to these points"));
    l << QStringLiteral("Recommended Mean square error value should be less than %1.").arg(CStr(kMaxTorqueMse));
    return out;
}

}  // namespace calibration
