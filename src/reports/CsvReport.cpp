#include "reports/CsvReport.h"

#include "analysis/PvYpRule.h"
#include "analysis/PvtDensity.h"
#include "analysis/ResultPoints.h"
#include "analysis/SwellPercent.h"
#include "analysis/ViscosityCutOffs.h"
#include "data/DateText.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "data/clsTEST_INFO.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/TrapErrors.h"
#include "reports/ReportHeader.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace resultcol;

bool ReadOpenedTestInfo(const StoredTestSource& source) {
    OpenedTest& opened = *source.opened;
    if (opened.OpenedTestId <= 0) {
        ui::MsgBox(kNoTestSelected, ui::vbOKOnly);
        return false;
    }
    try {
        // By its key: names are not unique.
        source.testInfos->Test_Id(opened.OpenedTestId);
        source.testInfos->GetTestDetailByKey();
        if (source.testInfos->Eof()) {
            ui::MsgBox(TestNoLongerStoredText(opened.OpenedTestName), ui::vbOKOnly);
            return false;
        }
        opened.OpenedTestInfo = source.testInfos->All();
    } catch (...) {
        ui::MsgBox(CurrentError().description, ui::vbOKOnly);
        return false;
    }
    return true;
}

QString PrintForm(const QVariant& value) {
    if (!value.isValid()) return QString();
    if (value.isNull()) return QStringLiteral("Null");
    switch (value.metaType().id()) {
        case QMetaType::QString: return value.toString();
        case QMetaType::QDateTime:
        case QMetaType::QDate: return GeneralDateText(value);
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: return PrintNumber(value.toDouble());
        case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default: return value.toString();
    }
}

namespace {

const QString kCancelSelected = ui::kCancelDescription;

// The lines of a report file, each ended by CR LF.
class Lines {
public:
    explicit Lines(qsizetype expectedChars = 4096) { text_.reserve(expectedChars); }
    Lines& operator<<(const QString& line) {
        text_ += line;
        text_ += QLatin1String("\r\n");
        return *this;
    }
    QString text() && { return std::move(text_); }
    // The text, for a line written piece by piece and ended by endLine.
    QString& raw() { return text_; }
    void endLine() { text_ += QLatin1String("\r\n"); }

private:
    QString text_;
};

// A TEST_INFO value in print form, as a CSV field.
QString infoField(const QVariant& value) { return CsvField(PrintForm(value)); }

// The header lines the CSV report holds: each label, a comma and the value.
void headerLines(Lines& out, const QList<reportheader::Field>& fields) {
    for (const reportheader::Field& field : fields)
        if (!field.csv.isEmpty()) out << field.csv + QLatin1Char(',') + infoField(field.value);
}

// The description's label, the description as one field, an empty line.
void descriptionLines(Lines& out, const reportheader::Field& description) {
    out << description.csv << infoField(description.value) << QString();
}

// A grid cell as a CSV field.
QString cellField(const FlexGridModel& grid, int row, int col) { return CsvField(grid.TextMatrix(row, col)); }

// The additive lines of the PVT and swell files: one text per additive,
// its fields padded with blanks. A field that needs quotes is quoted with its
// blanks, so a CSV reader takes it as one field.
void paddedAdditiveLines(Lines& out, const FlexGridModel& additives) {
    for (int r = 1; r < additives.Rows(); ++r) {
        out << CsvField(additives.TextMatrix(r, 0) + QStringLiteral("  ")) + QLatin1Char(',') +
                   CsvField(QStringLiteral("  ") + Format(Val(additives.TextMatrix(r, 1)), QStringLiteral("00.00")) +
                            QLatin1Char(' ')) +
                   QLatin1Char(',') + CsvField(QStringLiteral("   ") + additives.TextMatrix(r, 2) + QStringLiteral("  ")) +
                   QLatin1Char(',') + CsvField(QStringLiteral("  ") + additives.TextMatrix(r, 3));
    }
}

// The result header and lines of the PVT and swell files, one line per row
// of the result grid (row 0 its header): the cells of columns 0 to lastCol,
// the columns after lastCol left out. Column 0 is written as its text and a
// blank, every other column as a blank, its text and a blank; every field is
// followed by a comma and the line ends with three blanks. The data cells
// (rows 1 onward) of columns firstMasked to lastMasked are written through
// "####0.0###", the header cells as they are. Each field is quoted with its
// blanks when it needs quotes.
void paddedResultLines(Lines& out, const FlexGridModel& grid, int lastCol, int firstMasked, int lastMasked) {
    static const QString blank = QStringLiteral(" ");
    static const QString end = QStringLiteral("   ");
    static const QString mask = QStringLiteral("####0.0###");
    for (int r = 0; r < grid.Rows(); ++r) {
        QString line;
        for (int c = 0; c <= lastCol; ++c) {
            const QString cell = grid.TextMatrix(r, c);
            const QString shown = r > 0 && c >= firstMasked && c <= lastMasked ? Format(QVariant(cell), mask) : cell;
            line += CsvField(c == 0 ? shown + blank : blank + shown + blank);
            line += QLatin1Char(',');
        }
        out << line + end;
    }
}

// The bytes of a report file, written in place into one buffer made large
// enough at once (and grown only when a guess falls short): the sections made
// as text go in as Latin-1, the numbers of the detail lines straight through
// their masks, without a text for a field or a line.
class FileBytes {
public:
    explicit FileBytes(qsizetype expected) {
        bytes_.resize(std::max<qsizetype>(expected, 256));
        at_ = bytes_.data();
    }
    // Text, one byte a character ("?" for one beyond Latin-1).
    void text(const QString& t) {
        const QByteArray b = t.toLatin1();
        bytes(b.constData(), b.size());
    }
    void bytes(const char* b, qsizetype n) {
        room(n);
        at_ = std::copy(b, b + n, at_);
    }
    void comma() {
        room(1);
        *at_++ = ',';
    }
    void endLine() {
        room(2);
        *at_++ = '\r';
        *at_++ = '\n';
    }
    // A number through its mask; nothing when it is not a finite number, as
    // reporttext::maskOrEmpty gives it (no report shows "INF" or "NAN").
    void number(double value, const NumberMask& mask) {
        if (!std::isfinite(value)) return;
        room(mask.maxLength());
        at_ = mask.write(value, at_);
    }
    QByteArray take() && {
        bytes_.truncate(at_ - bytes_.constData());
        return std::move(bytes_);
    }

private:
    void room(qsizetype n) {
        if (bytes_.size() - (at_ - bytes_.constData()) >= n) return;
        const qsizetype used = at_ - bytes_.constData();
        bytes_.resize(std::max(2 * bytes_.size(), used + n));
        at_ = bytes_.data() + used;
    }

    QByteArray bytes_;
    char* at_ = nullptr;
};

// The form (PrintNumber, Str) of values that seldom change from row to row
// (step, cycle, ramp step), written as bytes: the bytes of the last value
// kept.
class NumberFormBytes {
public:
    explicit NumberFormBytes(QString (*form)(double)) : form_(form) {}
    // Nothing for a value that is not a finite number (a text stored that is
    // no number), as FileBytes::number.
    void write(FileBytes& out, double value) {
        if (!std::isfinite(value)) return;
        if (!valid_ || value != value_) {
            value_ = value;
            text_ = form_(value).toLatin1();
            valid_ = true;
        }
        out.bytes(text_.constData(), text_.size());
    }

private:
    QString (*form_)(double);
    bool valid_ = false;
    double value_ = 0;
    QByteArray text_;
};

// The masks of the PVT and swell detail lines.
struct StepMasks {
    NumberFormBytes step{&Str};
    NumberFormBytes cycle{&Str};
    NumberMask time{QStringLiteral("#0.00")};
    NumberMask temp{QStringLiteral("###0.0")};
    NumberMask press{QStringLiteral("########0")};
    NumberMask speed{QStringLiteral("###0.0#")};
};

// The two blank-led fields that begin a PVT or swell detail line, and the
// four that follow them: time, temperature, pressure, speed (rpm in both
// kinds), each followed by a comma.
void detailStart(FileBytes& out, StepMasks& m, const ResultPoint& p) {
    m.step.write(out, p[RampNo]);
    out.comma();
    m.cycle.write(out, p[CycleNo]);
    out.comma();
    out.number(p[ResultTime] / 60, m.time);
    out.comma();
    out.number(TempToDisplay(p[SampleTemp]), m.temp);
    out.comma();
    out.number(p[Press], m.press);
    out.comma();
    out.number(p[Speed], m.speed);
    out.comma();
}

}  // namespace

CsvReport::CsvReport(const StoredTestSource& source) : s_(source) {}

std::vector<ResultPoint> CsvReport::loadPoints() {
    clsTEST_RESULT& rows = *s_.testResults;
    rows.Test_Id(s_.opened->OpenedTestId);
    rows.ConnectX(s_.connection);
    return LoadResultPoints(rows, rows.TotalPoints());
}

// ---- the command -----------------------------------------------------------------------

void CsvReport::Export_CSV_Report() {
    if (!ReadOpenedTestInfo(s_)) return;
    switch (s_.opened->Kind()) {
        case TestKind::Pvt: Export_CSV_PVT(); return;
        case TestKind::Lsm: Export_CSV_LSM(); return;
        default: writeReport(&CsvReport::RheologyFile); return;
    }
}

void CsvReport::Export_CSV_PVT() { writeReport(&CsvReport::PvtFile); }
void CsvReport::Export_CSV_LSM() { writeReport(&CsvReport::LsmFile); }

void CsvReport::writeReport(QByteArray (CsvReport::*file)()) {
    try {
        ui::FileRequest request;
        request.save = true;
        request.title = QStringLiteral("Save Report");
        request.filter = QStringLiteral("All Files (*.*)|*.*|Text Files") + QStringLiteral("(*.csv)|*.csv");
        request.filterIndex = 2;
        request.fileName = FileName;
        const std::optional<QString> chosen = ui::GetSaveFileName(request);
        if (!chosen || chosen->isEmpty()) {
            ui::MsgBox(kCancelSelected, ui::vbOKOnly);
            return;
        }
        FileName = *chosen;
        const QByteArray bytes = (this->*file)();
        QSaveFile file(FileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            ui::MsgBox(QStringLiteral("The report cannot be written to ") + FileName + QStringLiteral(": ") +
                           file.errorString(),
                       ui::vbOKOnly);
            return;
        }
    } catch (...) {
        ui::MsgBox(CurrentError().description, ui::vbOKOnly);
    }
}

// ---- rheology ------------------------------------------------------------------------------

QByteArray CsvReport::RheologyFile() {
    const RowArray& info = s_.opened->OpenedTestInfo;
    const FlexGridModel& additives = *s_.additiveGrid;
    const FlexGridModel& grid = *s_.resultGrid;
    Lines out(4096 + qsizetype(grid.Rows()) * 200);

    const reportheader::Header header = reportheader::Rheology(info);
    out << QStringLiteral("Test Report for Z3080 Rheometer.") << QString();
    headerLines(out, header.fields);
    descriptionLines(out, header.description);

    out << QStringLiteral("Additives,Concentration,Units,Lot Number");
    for (int r = 1; r < additives.Rows(); ++r) {
        out << cellField(additives, r, 0) + QLatin1Char(',') + cellField(additives, r, 1) + QLatin1Char(',') +
                   cellField(additives, r, 2) + QLatin1Char(',') + cellField(additives, r, 3);
    }
    out << QString() << QString() << QStringLiteral("Result");

    out << QStringLiteral("Step No,Cycle No,Ramp_Step No,Elapsed Time") + unitlabel::Minutes() +
               QStringLiteral(",Temp") + gTempLabel + QStringLiteral(",Pressure") + unitlabel::Psi() +
               QLatin1Char(',') + unitlabel::ShearRateTitle() + QLatin1Char(',') + unitlabel::SpeedTitle() +
               QStringLiteral(",Shear Stress") + gStressLabel + QStringLiteral(",Viscosity ") +
               unitlabel::CentipoiseLower() + QStringLiteral(",Gel ") + unitlabel::FannDegrees() +
               QStringLiteral(",Fann35 F1 Deg,PV,YP, n', Kv ,(R^2),K' ") + gKLabel +
               QStringLiteral(",K'slot,Calc.Visc@40 ") + gViscLabel + QStringLiteral(",Calc.Visc@100 ") + gViscLabel +
               QStringLiteral(", Calc.Visc@170 ") + gViscLabel;
    PvYpRule rule;
    for (int r = 1; r < grid.Rows(); ++r) {
        QString line;
        line.reserve(200);
        for (int c = 0; c < grid.Cols(); ++c) {
            line += cellField(grid, r, c);
            line += QLatin1Char(',');
            if (c == 11) {
                const PvYpRule::Result pvyp = rule.Next(grid.TextMatrix(r, 7), grid.TextMatrix(r, 11));
                if (pvyp.isPvYpLine)
                    line += PrintNumber(pvyp.pv) + QLatin1Char(',') + PrintNumber(pvyp.yp) + QLatin1Char(',');
                else
                    line += QStringLiteral(",,");
            }
        }
        out << line;
    }
    out << QString() << QStringLiteral("Detail");
    out << QStringLiteral("Step No,Cycle No,Ramp No,Elapsed Time,Avg Sample Temp,Avg Pressure,Avg Rotor,"
                          "Avg Shear Rate,Avg Shear Stress,Avg Viscosity,Gel ") +
               unitlabel::FannDegrees() + QStringLiteral(",Fann35 F1 Deg");
    out << QStringLiteral(",,,") + unitlabel::Minutes() + QLatin1Char(',') + gTempLabel + QLatin1Char(',') +
               gPressLabel + QLatin1Char(',') + unitlabel::RpmWord() + QLatin1Char(',') + unitlabel::PerSecond() +
               QLatin1Char(',') + gStressLabel + QLatin1Char(',') + gViscLabel;

    const QString top = std::move(out).text();
    const std::vector<ResultPoint> points = loadPoints();
    FileBytes file(top.size() + qsizetype(points.size()) * 110);
    file.text(top);

    const NumberMask time(QStringLiteral("#0.##")), temp(QStringLiteral("#0.#")), press(QStringLiteral("###0")),
        rotor(QStringLiteral("#0.####")), rate(QStringLiteral("#0.####")), stress(QStringLiteral("##0.####")),
        viscosity(QStringLiteral("#0.##")), gel(QStringLiteral("##0.0##")), dial(QStringLiteral("##0.0###"));
    static const QByteArray kZero = PrintNumber(0).toLatin1();
    const double ratePerRpm = s_.opened->ShearRatePerRpm;
    NumberFormBytes stepText(&PrintNumber), cycleText(&PrintNumber), rampText(&PrintNumber);
    for (const ResultPoint& p : points) {
        if (s_.rowFilter && !s_.rowFilter(p[rheology::result::PointType])) continue;
        const double shearRate = p[rheology::result::ShearRate];
        const double shearStress = p[ShearStress];
        stepText.write(file, p[RampNo]);
        file.comma();
        cycleText.write(file, p[CycleNo]);
        file.comma();
        rampText.write(file, p[RampStepNo]);
        file.comma();
        file.number(p[ResultTime] / 60, time);
        file.comma();
        file.number(TempToDisplay(p[SampleTemp]), temp);
        file.comma();
        file.number(p[Press], press);
        file.comma();
        // A test whose bob gives no shear rate per rpm has no rotor speed.
        if (ratePerRpm > 0) file.number(shearRate / ratePerRpm, rotor);
        file.comma();
        file.number(shearRate, rate);
        file.comma();
        file.number(StressToDisplay(shearStress), stress);
        file.comma();
        if (shearRate < visccutoff::kCsv)
            file.bytes(kZero.constData(), kZero.size());
        else
            file.number(100 * shearStress / shearRate, viscosity);
        file.comma();
        file.number(DialReading(p[rheology::result::Gel]), gel);
        file.comma();
        file.number(DialReading(shearStress), dial);
        file.endLine();
    }
    return std::move(file).take();
}

// ---- PVT ------------------------------------------------------------------------------------

QByteArray CsvReport::PvtFile() {
    const RowArray& info = s_.opened->OpenedTestInfo;
    const FlexGridModel& grid = *s_.resultGrid;
    Lines out(4096 + qsizetype(grid.Rows()) * 120);

    const reportheader::Header header = reportheader::Pvt(info);
    out << QStringLiteral("PVT Test Report for Z3080 Rheometer.") << QString() << QString();
    headerLines(out, header.fields);
    out << QString();
    descriptionLines(out, header.description);
    out << QStringLiteral("Additives,Concentration,Units,Lot Number");
    paddedAdditiveLines(out, *s_.additiveGrid);
    out << QString() << QString() << QStringLiteral("Results");
    paddedResultLines(out, grid, grid.Cols() - 3, 3, 6);
    out << QString() << QStringLiteral("Detail:");

    const std::vector<ResultPoint> points = loadPoints();
    if (!points.empty())
        out << QStringLiteral("Step No.,cycle No.,Elapsed Time") + unitlabel::Minutes() + QStringLiteral(",Temp ") +
                   gTempLabel + QStringLiteral(",Press ") + unitlabel::Psi() + QLatin1Char(',') +
                   unitlabel::SpeedTitle() + QLatin1Char(',') + unitlabel::DensityTitle();
    const QString top = std::move(out).text();
    FileBytes file(top.size() + qsizetype(points.size()) * 80);
    file.text(top);

    const OpenedTest& opened = *s_.opened;
    StepMasks masks;
    const NumberMask densityMask(kPvtDensityMask);
    for (const ResultPoint& p : points) {
        detailStart(file, masks, p);
        const std::optional<double> density = CalcPvtDensity(p[pvt::result::SampleHeight], opened.CuriniV,
                                                              opened.CuriniD, p[Press], p[SampleTemp], opened);
        if (density) file.number(*density, densityMask);
        file.endLine();
    }
    return std::move(file).take();
}

// ---- swell ----------------------------------------------------------------------------------

QByteArray CsvReport::LsmFile() {
    const RowArray& info = s_.opened->OpenedTestInfo;
    const FlexGridModel& grid = *s_.resultGrid;
    Lines out(4096 + qsizetype(grid.Rows()) * 120);

    const reportheader::Header header = reportheader::Swell(info);
    out << QStringLiteral("LSM Test Report for Z3080 Rheometer.") << QString() << QString();
    headerLines(out, header.fields);
    out << QString();
    descriptionLines(out, header.description);
    out << QStringLiteral("Additives   , Concentration   , Units   , Lot Number") << QString();
    paddedAdditiveLines(out, *s_.additiveGrid);
    out << QString() << QStringLiteral("Results");
    paddedResultLines(out, grid, grid.Cols() - 2, 3, 3);
    out << QString();

    const std::vector<ResultPoint> points = loadPoints();
    if (!points.empty())
        out << QStringLiteral("Step No.,cycle No.,Elapsed Time") + unitlabel::Minutes() + QStringLiteral(",Temp ") +
                   gTempLabel + QStringLiteral(",Press ") + unitlabel::Psi() + QLatin1Char(',') +
                   unitlabel::SpeedTitle() + QStringLiteral(",Length Change ") + gLengthLabel +
                   QStringLiteral(",Swell ") + unitlabel::Percent() + QLatin1Char(' ');
    const QString top = std::move(out).text();
    FileBytes file(top.size() + qsizetype(points.size()) * 80);
    file.text(top);

    const double sampleLength = s_.opened->LsmSampleLength;
    StepMasks masks;
    const NumberMask lengthMask(gUnitSystem == 1 ? QStringLiteral("#0.####") : QStringLiteral("#0.##"));
    const NumberMask swellMask(QStringLiteral("0.#%"));
    for (const ResultPoint& p : points) {
        detailStart(file, masks, p);
        const double change = p[swell::result::LengthChange];
        // The length change as the display unit's text gives it, then masked.
        if (std::isfinite(change)) {
            const QString shown = LengthToDisplayText(change);
            if (const std::optional<double> number = StrictNumber(shown))
                file.number(*number, lengthMask);
            else
                file.text(shown);
        }
        file.comma();
        if (sampleLength > 0) file.number(swell::SwellFraction(change, sampleLength), swellMask);
        file.endLine();
    }
    return std::move(file).take();
}
