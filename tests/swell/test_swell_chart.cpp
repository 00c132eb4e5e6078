// The swell window's live chart: the axes of the checked quantities and the
// stored rows of the test drawn against time.

#include "support/UnitWindowFixture.h"

#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "platform/PeChart.h"
#include "support/ChartReading.h"
#include "support/QtPrint.h"
#include "swell/SwellChart.h"
#include "unitbase/LivePlot.h"

using namespace swell;

namespace {

// Fixture that stores result rows of test 7 in the database and rebuilds its own chart from them
// through `results` and `conn`.
class SwellChartTest : public unit_tests::UnitWindowFixture {
protected:
    // Rows of test 7: time i x 90 s, length change 0.01 x i in., speed i,
    // 212 °F, pressure 100 x i.
    void store(int n) {
        // The recursive CTE yields i from 1 to n, giving one row per i. For n = 3 the times are
        // 90, 180 and 270 s, and the shear-stress column holds the length changes 0.01, 0.02 and
        // 0.03.
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("INSERT INTO TEST_RESULT (TEST_ID, RAMP_NO, RAMP_STEP_NO, RESULT_TIME, "
                                       "RESULT_SAMPLE_TEMP, RESULT_PRESS, RESULT_SPEED, RESULT_SHEAR_STRESS, "
                                       "RESULT_TYPE_ID, RESULT_BATH_TEMP, CYCLE_NO) "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "SELECT 7, 1, 0, 90.0 * i, 212, 100.0 * i, i, 0.01 * i, 0, 1.5, 1 FROM n")
                            .arg(n));
        cmd.execute();
    }
    // Defaults to test 7 with a 0.5 in. sample. Returns what RebuildSwellChart returns, which the
    // tests compare with the number of subsets.
    int rebuild(const ChartTicks& t, qint32 testId = 7, double length = 0.5) {
        return RebuildSwellChart(chart, t, "Wafer", testId, length, results, &conn);
    }
    PeChart chart;
    clsTEST_RESULT results;
};

}  // namespace

// The ticks are swell, speed, temperature and pressure, in that order. Temperature and pressure
// share the last axis, with pressure titled on its right side. Test id 0 has no stored rows, so
// only the layout is checked.
TEST_F(SwellChartTest, TheCheckedQuantitiesGetTheirAxes) {
    gTempLabel = "(°F)";
    gPressLabel = "(Psi)";
    struct Case {
        ChartTicks ticks;
        int subsets;
        QStringList axisTitles;
        QList<int> perAxis;
        QString rightTitle;  // of the last axis
    } cases[] = {
        {{true, false, false, false}, 1, {"Swell% "}, {1}, ""},
        {{false, false, true, true}, 2, {"Temperature (°F)"}, {2}, "Pressure (Psi)"},
        {{true, false, false, true}, 2, {"Swell% ", "Pressure (Psi)"}, {1, 1}, ""},
        {{true, true, true, true}, 4, {"Swell% ", "Speed (rpm) ", "Temperature (°F)"}, {1, 1, 2}, "Pressure (Psi)"},
    };
    for (const Case& c : cases) {
        // A new chart for each case keeps properties set by an earlier case from leaking into the
        // next.
        PeChart fresh;
        EXPECT_EQ(RebuildSwellChart(fresh, c.ticks, "Wafer", 0, 0.5, results, &conn), c.subsets);
        EXPECT_EQ(fresh.subsets(), c.subsets);
        EXPECT_EQ(fresh.prop(pesgo::OverlapMultiAxes, 0).toInt(), c.axisTitles.size());
        for (int a = 0; a < c.axisTitles.size(); ++a) {
            EXPECT_EQ(fresh.yAxisLabel(a), c.axisTitles[a]) << a;
            EXPECT_EQ(fresh.subsetsOnAxis(a), c.perAxis[a]) << a;
        }
        // Only the last axis carries a right-hand title, and it is empty when pressure has no
        // shared axis.
        const int last = int(c.axisTitles.size()) - 1;
        EXPECT_EQ(fresh.rightAxisLabel(last), c.rightTitle);
        EXPECT_EQ(fresh.mainTitle(), "LSM test");
        EXPECT_EQ(fresh.subTitle(), "Wafer");
        EXPECT_EQ(fresh.xAxisLabel(), "Time (min)");
    }
    // Nothing checked: the base settings only.
    PeChart none;
    EXPECT_EQ(RebuildSwellChart(none, {false, false, false, false}, "Wafer", 7, 0.5, results, &conn), 0);
    // With no box ticked, the Subsets property is never set, so no empty subset list is left
    // behind.
    EXPECT_FALSE(none.hasProp(pesgo::Subsets));
    EXPECT_EQ(none.mainTitle(), "LSM test");
}

TEST_F(SwellChartTest, StoredRowsAreDrawnAgainstMinutesNewestUpToTheCap) {
    constexpr int cap = liveplot::kMaxLivePoints;
    // One row more than the cap, so the oldest row is dropped and the newest `cap` rows are drawn.
    store(cap + 1);
    EXPECT_EQ(rebuild({true, true, true, true}), 4);
    EXPECT_EQ(chart.points(), cap);
    // Point 0 is the second row: 180 s, 0.02 in. over 0.5 in.
    EXPECT_FLOAT_EQ(chart.xData(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(chart.yData(0, 0), 4.0f);
    EXPECT_FLOAT_EQ(chart.yData(1, 0), 2.0f);
    EXPECT_FLOAT_EQ(chart.yData(2, 0), 212.0f);
    EXPECT_FLOAT_EQ(chart.yData(3, cap - 1), float(100.0 * (cap + 1)));  // the last row's pressure
    EXPECT_EQ(chart.subsetLabel(0), "Swell% ");
    EXPECT_EQ(chart.subsetLabel(3), "Pressure");
    EXPECT_EQ(chart.subsetColor(0), peRgb(0, 128, 0));
    EXPECT_EQ(chart.subsetColor(2), peRgb(255, 0, 0));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SwellChartTest, WithoutTheSampleLengthTheSwellCurveStaysEmpty) {
    store(2);
    // With a sample length of 0, no swell can be worked out. Subset 0 gets no x values, while
    // temperature in subset 1 is still drawn.
    EXPECT_EQ(rebuild({true, false, true, false}, 7, 0.0), 2);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(chart.points(), 2);
    EXPECT_FALSE(chart.hasXData(0, 0));
    EXPECT_FLOAT_EQ(chart.xData(1, 0), 1.5f);  // 90 s
    EXPECT_FLOAT_EQ(chart.yData(1, 1), 212.0f);
    // No test yet: labels and colours, no points.
    PeChart empty;
    // No test id and an empty subtitle still give one labelled subset.
    EXPECT_EQ(RebuildSwellChart(empty, {true, false, false, false}, "", 0, 0.5, results, &conn), 1);
    EXPECT_EQ(empty.subsetLabel(0), "Swell% ");
    EXPECT_EQ(empty.points(), 0);
}

// Before the first stored row (no test yet) the curves are named in the
// legend in their scales' colours.
TEST_F(SwellChartTest, CurvesAreNamedInTheirScalesColoursBeforeTheFirstRow) {
    // All four curves, then speed and pressure alone, so that colours also hold when subsets sit
    // on different axes.
    for (const ChartTicks& ticks : {ChartTicks{true, true, true, true}, ChartTicks{false, true, false, true}}) {
        PeChart fresh;
        RebuildSwellChart(fresh, ticks, "Wafer", 0, 0.5, results, &conn);
        fresh.redraw();
        int named = 0;
        for (const testing_support::LegendEntry& e : testing_support::LegendEntries(fresh)) {
            EXPECT_FALSE(e.name.isEmpty());
            EXPECT_TRUE(e.shown) << e.name.toStdString();
            // The legend swatch, the curve and its axis scale must share one colour.
            EXPECT_EQ(e.legend, e.curve) << e.name.toStdString();
            EXPECT_EQ(e.curve, e.scale) << e.name.toStdString();
            ++named;
        }
        // Every subset produced exactly one named legend entry.
        EXPECT_EQ(named, fresh.subsets());
    }
}
