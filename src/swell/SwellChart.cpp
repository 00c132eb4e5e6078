/*
 * Draws the swell test's chart of swell percent, speed, temperature and pressure against time in
 * minutes. RebuildSwellChart starts a new chart and gives each ticked quantity an axis;
 * temperature and pressure share one axis when both are ticked, with pressure on the right. draw
 * then reads the test's stored result rows and plots at most liveplot::kMaxLivePoints of the
 * newest. PlotSwellRows instead plots rows held in memory through liveplot::PlotRecent. Both take
 * each quantity's label and colour from kCurves, indexed by ChartQuantity in the order swell,
 * speed, temperature, pressure.
 */
#include "swell/SwellChart.h"

#include "analysis/SwellPercent.h"
#include "data/Globals.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/PeChart.h"
#include "unitbase/UnitChartStyle.h"

#include <algorithm>
#include <stdexcept>

using namespace pesgo;

namespace swell {

namespace {

// Palette entries 1 blue, 2 green, 4 red, 12 light red.
const qint32 kBlue = peRgb(0, 0, 128);
const qint32 kGreen = peRgb(0, 128, 0);
const qint32 kRed = peRgb(128, 0, 0);
const qint32 kLightRed = peRgb(255, 0, 0);

struct Curve {
    QString label;
    qint32 colour;
};
// Subset numbers follow this order and skip unticked quantities, so the array order must match
// ChartQuantity.
const Curve kCurves[kChartQuantities] = {{kSwellCurveName, kGreen},
                                         {QStringLiteral("Speed"), kRed},
                                         {QStringLiteral("Temperature"), kLightRed},
                                         {QStringLiteral("Pressure"), kBlue}};

// Adds the next axis: axes counts the axes, the working axis is its zero-based index, and subsets
// is how many curves, in subset order, it carries.
void axis(PeChart& c, int& axes, qint32 colour, const QString& title, int subsets) {
    ++axes;
    c.setProp(WorkingAxis, qint16(axes - 1));
    c.setProp(YAxisColor, colour);
    c.setProp(YAxisLabel, title);
    c.setProp(MultiAxesSubsets, axes - 1, qint16(subsets));
}

// Labels, colours and points of the ticked curves.
void draw(PeChart& c, const ChartTicks& ticks, qint32 testId, double sampleLength, clsTEST_RESULT& results,
          clsConnection* connection) {
    // subset[q] is the chart subset of quantity q, or -1 when q is unticked; with only swell and
    // pressure ticked, swell is subset 0 and pressure subset 1.
    int subset[kChartQuantities] = {-1, -1, -1, -1};
    int count = 0;
    for (int q = 0; q < kChartQuantities; ++q) {
        if (!ticks[q]) continue;
        subset[q] = count++;
        c.setProp(pesgo::SubsetLabel, subset[q], kCurves[q].label);
        c.setProp(SubsetColor, subset[q], kCurves[q].colour);
    }
    // Curve labels are set even without a test; a test id of 0 draws no points.
    if (testId == 0) return;
    results.Test_Id(testId);
    results.ConnectX(connection);
    const int n = results.TotalPoints();
    if (n < 1) return;
    results.MoveFirst();
    // With n rows over the cap, the cursor skips n minus the cap so that only the newest rows are
    // drawn.
    const int points = std::min(n, liveplot::kMaxLivePoints);
    if (n > liveplot::kMaxLivePoints) results.MoveRel(n - liveplot::kMaxLivePoints);
    c.setProp(Points, qint32(points));
    // Without the dry length of the test there is no swell to draw.
    const bool swellDrawn = sampleLength > 0;
    for (int j = 0; j < points; ++j) {
        if (results.Eof()) break;
        const RowArray row = results.All();
        // The stored result time is divided by 60 for the x axis in minutes, so 90 plots at 1.5.
        const float x = float(row.value(clsTEST_RESULT::colRESULT_TIME).toDouble() / 60.0);
        // put ignores quantities without a subset, so every row is read in full but only ticked
        // curves get point j.
        auto put = [&](ChartQuantity q, double y) {
            if (subset[q] < 0) return;
            c.setProp(XData, subset[q], j, x);
            c.setProp(YData, subset[q], j, float(y));
        };
        // Without a positive sample length the swell subset gets no points.
        if (swellDrawn) put(ChartSwell, swell::SwellPercent(row.value(swell::result::LengthChange).toDouble(), sampleLength));
        put(ChartSpeed, row.value(swell::result::Speed).toDouble());
        put(ChartTemp, TempToDisplay(row.value(clsTEST_RESULT::colRESULT_SAMPLE_TEMP).toDouble()));
        put(ChartPress, row.value(clsTEST_RESULT::colRESULT_PRESS).toDouble());
        results.MoveNext();
    }
    c.setProp(Action, qint16(ActionRedraw));
}

}  // namespace

// Clears the chart with the four curve colours, sets the per-subset styles, and titles it "LSM
// test" with the given subtitle.
void InitialChartAll(PeChart& c, const QString& subtitle) {
    using namespace unitchart;
    using pesgo::P133, pesgo::P134;
    ClearChart(c, {kGreen, kBlue, kLightRed, kRed});
    for (int i = 0; i < 4; ++i) c.setProp(P134, i, qint32(11));
    c.setProp(P133, 0, qint32(2));
    c.setProp(P133, 1, qint32(6));
    c.setProp(P133, 2, qint32(6));
    StyleChart(c, QStringLiteral("LSM test"), subtitle, 1.2);
}

// Returns how many curves were set up; when nothing is ticked it returns 0 before any subsets or
// points are set.
int RebuildSwellChart(PeChart& c, const ChartTicks& ticks, const QString& subtitle, qint32 testId,
                      double sampleLength, clsTEST_RESULT& results, clsConnection* connection) {
    c.setProp(Action, qint16(ActionNewChart));
    InitialChartAll(c, subtitle);
    int axes = 0;
    int count = 0;
    c.setProp(XAxisLabel, unitlabel::TimeTitle());
    if (ticks[ChartSwell]) {
        ++count;
        axis(c, axes, kGreen, kSwellCurveName, 1);
    }
    if (ticks[ChartSpeed]) {
        ++count;
        axis(c, axes, kRed, unitlabel::SpeedTitle() + QStringLiteral(" "), 1);
    }
    if (ticks[ChartTemp]) {
        ++count;
        // When pressure is also ticked, the temperature axis carries two subsets and pressure's
        // colour and label go on the right axis, so count rises by two but only one axis is added.
        const bool both = ticks[ChartPress];
        axis(c, axes, kLightRed, QStringLiteral("Temperature ") + gTempLabel, both ? 2 : 1);
        if (both) {
            ++count;
            c.setProp(RYAxisColor, kBlue);
            c.setProp(RYAxisLabel, QStringLiteral("Pressure ") + gPressLabel);
            c.setProp(RYAxisSubsets, qint16(1));
        }
    } else if (ticks[ChartPress]) {
        ++count;
        axis(c, axes, kBlue, QStringLiteral("Pressure ") + gPressLabel, 1);
    }
    if (count == 0) return 0;
    c.setProp(Subsets, qint32(count));
    c.setProp(XAxisLabel, unitlabel::TimeTitle());
    c.setProp(OverlapMultiAxes, 0, qint16(axes));
    // A database or other error while reading rows only raises a notice; the axes stay in place
    // and count is still returned.
    try {
        draw(c, ticks, testId, sampleLength, results, connection);
    } catch (const db::DbError& e) {
        ui::Notify(QStringLiteral("chart error  ") + e.description());
    } catch (const std::exception& e) {
        ui::Notify(QStringLiteral("chart error  ") + QString::fromLocal8Bit(e.what()));
    }
    return count;
}

// Returns false without drawing when swell is ticked but the sample length is not positive;
// otherwise names each ticked curve in subset order and plots the rows.
bool PlotSwellRows(PeChart& c, const ChartTicks& ticks, const std::vector<ResultPoint>& rows,
                   double sampleLength, liveplot::Held* held, quint64 version) {
    if (ticks[ChartSwell] && !(sampleLength > 0)) return false;
    const std::vector<int> shown = liveplot::Ticked(ticks);
    const int count = int(shown.size());
    for (int s = 0; s < count; ++s) {
        const Curve& curve = kCurves[shown[size_t(s)]];
        liveplot::NameCurve(c, s, curve.label, curve.colour);
    }
    // The ticked quantities and the sample length are passed to PlotRecent together with version.
    std::vector<double> depends(shown.begin(), shown.end());
    depends.push_back(sampleLength);
    liveplot::PlotRecent(c, held, version, std::move(depends), rows, liveplot::kMaxLivePoints, count,
                         [&](int s, const ResultPoint& row) {
                             // Subset s maps back to its quantity through shown, so each curve
                             // takes its value from the matching column of the row.
                             switch (shown[size_t(s)]) {
                                 case ChartSwell: return swell::SwellPercent(row[swell::result::LengthChange], sampleLength);
                                 case ChartSpeed: return row[swell::result::Speed];
                                 case ChartTemp: return TempToDisplay(row[resultcol::SampleTemp]);
                                 case ChartPress: return row[resultcol::Press];
                                 default: return 0.0;
                             }
                         });
    return true;
}

}  // namespace swell
