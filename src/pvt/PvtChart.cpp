/*
 * Sets up and fills the PVT test chart, which has up to four curves (density, position,
 * temperature and pressure), each shown only when its tick is set. InitialChartAll clears and
 * styles the chart. LayOutAxes then builds at most two axes, density with position and temperature
 * with pressure, and names the ticked curves. PlotSeries fills those curves from result rows,
 * either as a refill of recent rows (afterRow) or as a rebuild from every row. Both functions go
 * through the ticks in the same order, so a curve's subset number in the layout matches its subset
 * number in the data.
 */
#include "pvt/PvtChart.h"

#include "analysis/PvtDensity.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/PeChart.h"
#include "unitbase/UnitChartStyle.h"

#include <cmath>
#include <limits>

using namespace pesgo;

namespace pvtchart {

namespace {

constexpr qint32 kDensityColor = pepalette::Green;
constexpr qint32 kPositionColor = pepalette::Red;
constexpr qint32 kTemperatureColor = pepalette::LightRed;
constexpr qint32 kPressureColor = pepalette::Blue;

enum class Curve { Density, Position, Temperature, Pressure };

// One axis: its main quantity on the left and, when both are ticked, its
// partner on the right.
void layOutAxis(PeChart& c, int& axes, bool first, qint32 firstColor, const QString& firstTitle, bool second,
                qint32 secondColor, const QString& secondTitle) {
    // An axis is made only when at least one of its two quantities is ticked, so the axis numbers
    // stay consecutive.
    if (!first && !second) return;
    ++axes;
    c.setProp(WorkingAxis, qint16(axes - 1));
    if (first) {
        c.setProp(YAxisColor, firstColor);
        c.setProp(YAxisLabel, firstTitle);
        if (second) {
            c.setProp(RYAxisColor, secondColor);
            c.setProp(RYAxisLabel, secondTitle);
            c.setProp(RYAxisSubsets, qint16(1));
            // Both quantities share this axis: the main one is on the left, its partner has one
            // subset on the right, and the axis holds two subsets.
            c.setProp(MultiAxesSubsets, axes - 1, qint16(2));
            return;
        }
    } else {
        // When only the partner is ticked, it takes the left side of the axis alone.
        c.setProp(YAxisColor, secondColor);
        c.setProp(YAxisLabel, secondTitle);
    }
    c.setProp(MultiAxesSubsets, axes - 1, qint16(1));
}

}  // namespace

// Passes the row's sample height and pressure, with the piston radius, initial volume and initial
// density, to PvtLiveDensity, and returns its optional result unchanged.
std::optional<double> RowDensity(const ResultPoint& row, const DensityConstants& k) {
    return PvtLiveDensity(row[pvt::result::SampleHeight], row[resultcol::Press], k.pistonRadius, k.iniVol,
                          k.iniDensity);
}

void InitialChartAll(PeChart& c, const QString& subtitle) {
    using namespace unitchart;
    ClearChart(c, {kDensityColor, kPressureColor, kTemperatureColor, kPositionColor});
    SubsetSettings(c, 11);
    StyleChart(c, QStringLiteral("PVT test"), subtitle, 0.8);
}

int LayOutAxes(PeChart& c, const Ticks& t) {
    const int n = t.count();
    // With nothing ticked, no subsets or axes are set, and the caller gets 0.
    if (n == 0) return 0;
    c.setProp(Subsets, qint32(n));
    c.setProp(XAxisLabel, unitlabel::TimeTitle());
    int axes = 0;
    layOutAxis(c, axes, t.density, kDensityColor, unitlabel::DensityTitle(), t.position, kPositionColor,
               QStringLiteral("Position ") + unitlabel::Inches());
    layOutAxis(c, axes, t.temperature, kTemperatureColor, QStringLiteral("Temperature ") + gTempLabel, t.pressure,
               kPressureColor, QStringLiteral("Pressure ") + gPressLabel);
    c.setProp(Subsets, qint32(n));
    // The axes share one plot area. For example, with density and pressure ticked there are two
    // axes, each holding one subset on its left side.
    c.setProp(OverlapMultiAxes, 0, qint16(axes));
    // The curves named (as during a run) in their axes' colours from the
    // start: the legend names them before the first stored row.
    int s = 0;
    if (t.density) liveplot::NameCurve(c, s++, QStringLiteral("Density"), kDensityColor);
    if (t.position) liveplot::NameCurve(c, s++, QStringLiteral("Position"), kPositionColor);
    if (t.temperature) liveplot::NameCurve(c, s++, QStringLiteral("Temperature"), kTemperatureColor);
    if (t.pressure) liveplot::NameCurve(c, s++, QStringLiteral("Pressure"), kPressureColor);
    return axes;
}

int PlotSeries(PeChart& c, const Ticks& t, const std::vector<ResultPoint>& rows, const DensityConstants& k,
               bool afterRow, liveplot::Held* held, quint64 version) {
    if (rows.empty()) return 0;
    struct Shown {
        Curve curve;
        QString label;
        qint32 color;
    };
    std::vector<Shown> shown;
    if (t.density) shown.push_back({Curve::Density, QStringLiteral("Density"), kDensityColor});
    if (t.position) {
        // The rebuild names the position curve by the sensor's height in inches, and a refill
        // names it plainly.
        const QString label =
            afterRow ? QStringLiteral("Position") : QStringLiteral("Height of sensor ") + unitlabel::Inches();
        shown.push_back({Curve::Position, label, kPositionColor});
    }
    if (t.temperature) shown.push_back({Curve::Temperature, QStringLiteral("Temperature"), kTemperatureColor});
    if (t.pressure) shown.push_back({Curve::Pressure, QStringLiteral("Pressure"), kPressureColor});
    const int subsets = int(shown.size());
    for (int s = 0; s < subsets; ++s) {
        // Before a rebuild, the first y value of each subset is set to 0.
        if (!afterRow) c.setProp(YData, s, 0, 0.0f);
        liveplot::NameCurve(c, s, shown[size_t(s)].label, shown[size_t(s)].color);
    }

    // These are the values the plotted points depend on besides the rows: the three density
    // constants and the four ticks, each as 0 or 1.
    const std::vector<double> depends{k.pistonRadius,    k.iniVol,          k.iniDensity,
                                      double(t.density), double(t.position), double(t.temperature),
                                      double(t.pressure)};
    const liveplot::SampleValue y = [&](int s, const ResultPoint& p) {
        switch (shown[size_t(s)].curve) {
        case Curve::Density: {
            const std::optional<double> d = RowDensity(p, k);
            return d ? *d : std::numeric_limits<double>::quiet_NaN();  // no sample volume left: no point
        }
        // Height is drawn negated, so a sample height of 2.5 plots as -2.5.
        case Curve::Position: return p[pvt::result::SampleHeight] * -1;
        case Curve::Temperature: return TempToDisplay(p[resultcol::SampleTemp]);
        // Pressure is plotted as the number its "##0" text shows, so it has no decimals.
        case Curve::Pressure: return Val(Format(p[resultcol::Press], QStringLiteral("##0")));
        }
        // No curve reaches this line; it gives the lambda a return value on every path.
        return 0.0;
    };
    // The rebuild gives the density's time to two decimals.
    liveplot::SampleValue x;
    // During a refill, x stays empty and no x function is passed to PlotRecent.
    if (!afterRow)
        x = [&](int s, const ResultPoint& p) {
            // Result time is in seconds and is plotted in minutes, so 90 s becomes 1.5.
            const double minutes = p[resultcol::ResultTime] / 60;
            return shown[size_t(s)].curve == Curve::Density ? Val(Format(minutes, QStringLiteral("##.##"))) : minutes;
        };
    // The refill takes the most recent rows, the rebuild every row.
    liveplot::PlotRecent(c, afterRow ? held : nullptr, version, depends, rows,
                         afterRow ? liveplot::kMaxLivePoints : int(rows.size()), subsets, y, x);
    // The rebuild passed no held state to PlotRecent, so the caller's held state is reset here.
    if (held && !afterRow) *held = {};
    return subsets;
}

}  // namespace pvtchart
