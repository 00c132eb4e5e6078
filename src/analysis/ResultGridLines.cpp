#include "analysis/ResultGridLines.h"

#include "analysis/DisplayMasks.h"
#include "analysis/PowerLawFit.h"
#include "analysis/PvtDensity.h"
#include "analysis/SwellPercent.h"
#include "analysis/ViscosityCutOffs.h"
#include "data/BobGeometry.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "data/clsTEST_INFO.h"

#include <cmath>

using namespace resultcol;

namespace {

const QChar CR(13);

// A point's value with NaN read as the column's default, so that every
// comparison of the walks below has an answer.
double at(const ResultPoint& p, int column) {
    const double v = p[column];
    return std::isnan(v) ? ResultColumnDefault(column) : v;
}

// A sample cell: the value through its mask, empty when it is not a number.
QString cell(double value, const QString& mask) {
    return std::isfinite(value) ? Format(value, mask) : QString();
}

QString plainNumber(double value) { return std::isfinite(value) ? CStr(value) : QString(); }
QString signedNumber(double value) { return std::isfinite(value) ? Str(value) : QString(); }

// ---- rheology ----------------------------------------------------------------

// The extra line of an analysis that is not accepted differs from a sample
// line in three masks and in the shear rate below which the viscosity shows
// "0".
double zeroViscosityBelow(bool extraLine) {
    return extraLine ? visccutoff::kResultGridExtraLine : visccutoff::kResultGrid;
}

// The numbers of columns 0 to 11 of a rheology line from point p.
RheologyLineValues rheologySampleValues(const ResultPoint& p, double shearRatePerRpm, bool extraLine) {
    const double rate = p[rheology::result::ShearRate];
    const double stress = p[ShearStress];
    const double nan = std::nan("");
    return {p[RampNo],
            p[CycleNo],
            p[RampStepNo],
            p[ResultTime] / 60,
            TempToDisplay(p[SampleTemp]),
            p[Press],
            rate,
            shearRatePerRpm > 0 ? rate / shearRatePerRpm : nan,
            StressToDisplay(stress),
            rate < zeroViscosityBelow(extraLine) ? 0 : 100 * stress / rate,
            DialReading(p[rheology::result::Gel]),
            DialReading(stress)};
}

// Columns 0 to 11 of a rheology line from its numbers.
QStringList rheologySampleLine(const RheologyLineValues& v, double rate, bool extraLine) {
    using namespace displaymask::stored;
    QStringList line;
    line.reserve(20);
    line << plainNumber(v[0]) << plainNumber(v[1]) << plainNumber(v[2]);
    line << cell(v[3], extraLine ? kRheologyMinutesExtraLine : kRheologyMinutes);
    line << cell(v[4], kRheologyTemperature);
    line << cell(v[5], kRheologyPressure);
    line << cell(v[6], extraLine ? kRheologyShearRateExtraLine : kRheologyShearRate);
    line << cell(v[7], kRheologySpeed);
    line << cell(v[8], kRheologyStress);
    line << (rate < zeroViscosityBelow(extraLine) ? QStringLiteral("0") : cell(v[9], kRheologyViscosity));
    line << cell(v[10], kRheologyGelDial);
    line << cell(v[11], kRheologyStressDial);
    for (int c = 12; c < 20; ++c) line << QString();
    return line;
}

void addRheologyLine(GridLineSink& sink, const ResultPoint& p, double shearRatePerRpm, bool extraLine) {
    const RheologyLineValues values = rheologySampleValues(p, shearRatePerRpm, extraLine);
    sink.AddRheologyLine(rheologySampleLine(values, p[rheology::result::ShearRate], extraLine), values);
}

void writeAnalysis(GridLineSink& sink, const PowerLawResult& result) {
    const QStringList cells = PowerLawCells(result);
    for (int k = 0; k < cells.size(); ++k) sink.SetLastLineCell(12 + k, cells[k]);
}

// ---- PVT and swell ---------------------------------------------------------------

QStringList pvtLine(const ResultPoint& p, const OpenedTest& opened) {
    QStringList line;
    line.reserve(9);
    line << signedNumber(p[RampNo]) << signedNumber(p[CycleNo]);
    using namespace displaymask::stored;
    line << cell(p[ResultTime] / 60, kPvtMinutes);
    line << cell(TempToDisplay(p[SampleTemp]), kPvtTemperature);
    line << cell(p[Press], kPvtPressure);
    line << cell(p[pvt::result::Speed], kPvtSpeed);
    const double height = p[pvt::result::SampleHeight];
    const auto density = CalcPvtDensity(height, opened.CuriniV, opened.CuriniD, p[Press], p[SampleTemp], opened);
    line << (density ? Format(*density, kPvtDensityMask) : QString());
    line << cell(height, kPvtHeight);
    line << cell(p[pvt::result::RawPosition], kPvtRawPosition);
    return line;
}

QStringList lsmLine(const ResultPoint& p, double sampleLength, bool lastLine) {
    QStringList line;
    line.reserve(9);
    line << plainNumber(p[RampNo]) << plainNumber(p[CycleNo]);
    using namespace displaymask::stored;
    line << cell(p[ResultTime] / 60, kSwellMinutes);
    line << cell(TempToDisplay(p[SampleTemp]), kSwellTemperature);
    line << cell(p[Press], kSwellPressure);
    line << cell(p[swell::result::Speed], kSwellSpeed);
    const double change = p[swell::result::LengthChange];
    line << (std::isfinite(change)
                 ? Format(QVariant(LengthToDisplayText(change)), gUnitSystem == 1 ? kSwellLengthCgs : kSwellLengthSi)
                 : QString());
    const QString& swellMask = lastLine ? kSwellPercentLastLine : kSwellPercent;
    line << (sampleLength > 0 ? cell(swell::SwellFraction(change, sampleLength), swellMask) : QString());
    line << cell(p[swell::result::RawVoltage], kSwellRawVoltage);
    return line;
}

}  // namespace

// ---- rheology ----------------------------------------------------------------

double ShearRatePerRpmFor(double bobRadius) { return bob::FitsCup(bobRadius) ? bob::ShearRatePerRpm(bobRadius) : 0; }

double BobRadiusOf(const RowArray& testInfo) {
    if (testInfo.size() <= clsTEST_INFO::colBOB_RADIUS) return 0;
    const QVariant& v = testInfo[clsTEST_INFO::colBOB_RADIUS];
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

QString RheologyFormatString() {
    const QString visc = QStringLiteral("Calc. Visc");
    return QStringLiteral("<Step No|<Cycle") + CR + QStringLiteral("No|<Ramp_Step") + CR +
           QStringLiteral("No|<Elapsed Time") + CR + unitlabel::Minutes() + QStringLiteral("|<Temp") + CR +
           gTempLabel + QStringLiteral("|<Pressure") + CR + unitlabel::Psi() + QStringLiteral("|Shear Rate") + CR +
           QLatin1Char(' ') + unitlabel::PerSecondCapital() + QStringLiteral("|<Speed ") + CR + unitlabel::Rpm() +
           QStringLiteral("|<Shear Stress") + CR +
           gStressLabel + QStringLiteral("|<Viscosity") + CR + gViscLabel + QStringLiteral("|<Gel") + CR +
           QStringLiteral("Fann® F1|<Fann® 35 F1") + QStringLiteral("|<n'|<Kv ") + CR + gKLabel +
           QStringLiteral("|<Coef. Detn.") + CR + QStringLiteral("(R^2)|<K'") + CR + gKLabel +
           QStringLiteral("|<K' slot") + CR + gKLabel + QStringLiteral("|<") + visc + QStringLiteral("@40 1/s ") +
           CR + gViscLabel + QStringLiteral("|<") + visc + QStringLiteral("@100 1/s") + CR + gViscLabel +
           QStringLiteral("|<") + visc + QStringLiteral("@170 1/s") + CR + gViscLabel;
}

// The walk over the points, with counters for the step (r), cycle (j) and ramp
// step (m); every test is "stored number not above the counter". Numbers that
// hold no point are passed over in one move, so every pass of the ramp-step
// loop takes at least one point and the walk ends on any data: a cycle or
// ramp step without points gets no line (a line there could only repeat the
// point before it, from another step or cycle, and that point would enter the
// fit twice). The ramp-step counter starts at 0, the number of the points a
// cycle records before its ramp (the step phase): their line stands apart
// from the ramp's first entry, as in the live grid.
void RheologyGridLines(const std::vector<ResultPoint>& pts, double bobRadius, GridLineSink& sink) {
    const size_t n = pts.size();
    if (n == 0) return;
    const double srpr = ShearRatePerRpmFor(bobRadius);
    const double last = std::nearbyint(at(pts.back(), RampNo));  // the last step number

    size_t i = 0;   // the current point; i == n is the end
    size_t p = 0;   // the kept point
    std::vector<FitPoint> fit;
    for (double r = 1; r <= last && i < n;) {
        double j = 0;
        while (i < n && at(pts[i], RampNo) <= r) {
            j = std::max(j + 1, std::ceil(at(pts[i], CycleNo)));
            fit.clear();
            double m = -1;
            while (i < n && at(pts[i], RampNo) <= r && at(pts[i], CycleNo) <= j) {
                m = std::max(m + 1, std::ceil(at(pts[i], RampStepNo)));
                while (i < n && at(pts[i], RampNo) <= r && at(pts[i], CycleNo) <= j && at(pts[i], RampStepNo) <= m)
                    p = i++;
                const ResultPoint& kept = pts[p];
                addRheologyLine(sink, kept, srpr, false);
                const double rate = kept[rheology::result::ShearRate];
                if (kept[rheology::result::PointType] == 1 && rate > 0 && kept[ShearStress] > 0)
                    fit.push_back({Log10(rate), Log10(kept[ShearStress])});
            }
            if (int(fit.size()) >= kPowerLawMinPoints) {
                const PowerLawResult res = AnalysePowerLaw(fit, bobRadius);
                if (!res.accepted) addRheologyLine(sink, pts[p], srpr, true);
                writeAnalysis(sink, res);
            }
        }
        // Steps below the current point's hold nothing more.
        r = i < n ? std::max(r + 1, std::ceil(at(pts[i], RampNo))) : r + 1;
    }
}

QVector<QStringList> RheologyGridLines(const std::vector<ResultPoint>& points, double bobRadius) {
    GridLineList list;
    RheologyGridLines(points, bobRadius, list);
    return list.lines;
}

// ---- PVT ---------------------------------------------------------------------

QString PvtFormatString() {
    return QStringLiteral("<Step No|<Cycle No|<Elapsed Time ") + unitlabel::Minutes() + QStringLiteral("|<Temp ") +
           gTempLabel + QStringLiteral("|<") + unitlabel::PressureTitle() + QStringLiteral("|<") +
           unitlabel::SpeedTitle() + QStringLiteral("|<Density ") + unitlabel::Density() +
           QStringLiteral(" |<Position ") + unitlabel::Inches() + QStringLiteral(" |<data ");
}

std::vector<size_t> StepCycleGroupEnds(const std::vector<ResultPoint>& pts) {
    std::vector<size_t> ends;
    size_t i = 0;
    const size_t n = pts.size();
    while (i < n) {
        const double s0 = at(pts[i], RampNo);
        const double c0 = std::nearbyint(at(pts[i], CycleNo));
        size_t last = i++;
        while (i < n && at(pts[i], RampNo) <= s0 && at(pts[i], CycleNo) <= c0) last = i++;
        ends.push_back(last);
    }
    return ends;
}

void PvtGridLines(const std::vector<ResultPoint>& pts, const OpenedTest& opened, GridLineSink& sink) {
    for (size_t e : StepCycleGroupEnds(pts)) sink.AddLine(pvtLine(pts[e], opened));
}

QVector<QStringList> PvtGridLines(const std::vector<ResultPoint>& points, const OpenedTest& opened) {
    GridLineList list;
    PvtGridLines(points, opened, list);
    return list.lines;
}

// ---- swell ---------------------------------------------------------------------

QString LsmFormatString() {
    return QStringLiteral("<Step No|<Cycle No|<Elapsed Time ") + unitlabel::Minutes() + QStringLiteral("|<Temp ") +
           gTempLabel + QStringLiteral("|<Press ") + gPressLabel + QStringLiteral("|<") + unitlabel::SpeedTitle() +
           QStringLiteral("|<Length Change ") + gLengthLabel + QStringLiteral("|< Swell ") + unitlabel::Percent() +
           QStringLiteral(" |<read voltage");
}

void LsmGridLines(const std::vector<ResultPoint>& pts, double sampleLength, GridLineSink& sink) {
    const std::vector<size_t> ends = StepCycleGroupEnds(pts);
    for (size_t k = 0; k < ends.size(); ++k) sink.AddLine(lsmLine(pts[ends[k]], sampleLength, k + 1 == ends.size()));
}

QVector<QStringList> LsmGridLines(const std::vector<ResultPoint>& points, double sampleLength) {
    GridLineList list;
    LsmGridLines(points, sampleLength, list);
    return list.lines;
}
