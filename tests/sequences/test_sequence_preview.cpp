// The sequence preview: profiles built from the editor's grid texts, read back
// from the chart the preview draws on.

#include "data/Globals.h"
#include "platform/PeChart.h"
#include "sequences/SequencePreview.h"
#include "support/ChartReading.h"
#include "support/SavedGlobals.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>

#include <gtest/gtest.h>

using namespace seqpreview;

namespace {

// Sets gUnitSystem for one scope and puts the previous value back when the guard is destroyed, so
// one case's unit system does not carry into the next case or into the other tests. The cases pass
// 1 for their °F plans and 2 for their SI ones.
struct UnitSystemGuard {
    // The default member initializer runs before the constructor body assigns the new system, so
    // old holds the value in force before the guard.
    int old = gUnitSystem;
    explicit UnitSystemGuard(int system) { gUnitSystem = system; }
    ~UnitSystemGuard() { gUnitSystem = old; }
};

// A step-grid row from its cells, by column: step time, temperature,
// temperature rate, rate, pressure, pressure rate, cycles, ramp flag.
QStringList step(const QString& dur, const QString& t, const QString& tRate, const QString& sr, const QString& p,
                 const QString& pRate, const QString& cycles = "1", const QString& ramp = "0") {
    // Fills in the columns the cases never vary: step number " 1" with a leading space, Temp Error
    // 3 and record interval 10. For example, step("10","150","0","300","500","0") gives {"
    // 1","10","150","3","0","300","500","0","10","1","0"}, which is eleven cells in the header's
    // order.
    return {" 1", dur, t, "3", tRate, sr, p, pRate, "10", cycles, ramp};
}

// Header rows first, then the rows given; the ramp grid gets its 40 rows.
SequenceGridTexts grids(const QVector<QStringList>& steps, const QVector<QStringList>& ramps = {}) {
    // Row 0 of each grid is its header, so the given rows start at row 1. The header cells break
    // their lines with \r.
    SequenceGridTexts g;
    g.steps << QStringList{"Step No", "Elapse\rTime (min)", "Temp.\r(\u00B0F)", "Temp.\rError(\u00B0F)",
                           "Temp. Ramp\rRate (\u00B0F/min)", "Speed (RPM)", "Press.\r(psi)",
                           "Press.\rRate (psi/min)", "Record\rInterval\r(sec)", "Cycle", "Ramp"};
    g.steps += steps;
    g.ramps << QStringList{"Time(sec)", "Speed \r(RPM)", "interval(sec) "};
    // Always appends exactly 40 ramp rows, so any ramps past the 40th are dropped. Two given ramps
    // fill rows 1 and 2, and rows 3 to 40 get three empty cells, giving 41 rows with the header.
    for (int r = 0; r < 40; ++r) g.ramps << (r < ramps.size() ? ramps[r] : QStringList{"", "", ""});
    return g;
}

// One chart index read across the three subsets: minutes is the shared x, and rate, temperature
// and pressure are the y values of subsets 0, 1 and 2.
struct Pt {
    double minutes, rate, temperature, pressure;
};

// The points the chart holds, as the three subsets give them back.
std::vector<Pt> chartPoints(const PeChart& c) {
    std::vector<Pt> out;
    // The three subsets must share one time axis. A mismatch fails without stopping, and the point
    // is still taken with subset 0's x.
    for (int j = 0; j < c.points(); ++j) {
        EXPECT_EQ(c.xData(0, j), c.xData(1, j));
        EXPECT_EQ(c.xData(0, j), c.xData(2, j));
        out.push_back({c.xData(0, j), c.yData(0, j), c.yData(1, j), c.yData(2, j)});
    }
    return out;
}

// Prints each time in seconds (minutes × 60) so failure messages read like the table's "120 * s".
// Two minutes, for example, prints as "120.000000 s".
std::string describe(const std::vector<Pt>& pts) {
    std::string s;
    for (const Pt& p : pts)
        s += "(" + std::to_string(p.minutes * 60) + " s; " + std::to_string(p.rate) + "; " +
             std::to_string(p.temperature) + "; " + std::to_string(p.pressure) + ") ";
    return s;
}

// The size is asserted first so that indexing stops before it could run past either vector. The
// values are then compared at float precision, which lets 21.111111 match 70 °F converted to
// Celsius, (70 − 32) × 5/9 = 21.1111….
void expectPoints(const PeChart& c, const std::vector<Pt>& expected, const std::string& name) {
    const std::vector<Pt> got = chartPoints(c);
    ASSERT_EQ(got.size(), expected.size()) << name << ": " << describe(got);
    for (size_t j = 0; j < got.size(); ++j) {
        EXPECT_FLOAT_EQ(float(got[j].minutes), float(expected[j].minutes)) << name << " point " << j << ": " << describe(got);
        EXPECT_FLOAT_EQ(float(got[j].rate), float(expected[j].rate)) << name << " point " << j;
        EXPECT_FLOAT_EQ(float(got[j].temperature), float(expected[j].temperature)) << name << " point " << j;
        EXPECT_FLOAT_EQ(float(got[j].pressure), float(expected[j].pressure)) << name << " point " << j;
    }
}

// One row of the table: the grid rows to build from, the unit system to build under, and the chart
// points expected back, in order.
struct Case {
    const char* name;
    int unitSystem;
    QVector<QStringList> steps;
    QVector<QStringList> ramps;
    std::vector<Pt> expected;  // minutes, rate, temperature, pressure
};

}  // namespace

// The plan is what a rheology run commands (the run's own set-point rules,
// the sample taken to follow): a pressure ramp by a stair a minute, a
// temperature ramp by a correction every two minutes, each cut at the step's
// end, the step going on while its temperature is beyond its Temp Error.
TEST(SequencePreview, ProfilesReadBackFromTheChart) {
    // Chart x is in minutes, so a time in seconds is written n * s; 120 * s is 2 minutes.
    const double s = 1.0 / 60;  // one second in minutes
    // Each plan opens with a point at time 0 holding the start temperature and a pressure of 0,
    // then a second point at time 0 with the step's set points; a jump is two points sharing one
    // x. Reading the two heating cases: 70 °F goes up by corrections to 96, 122 and 148. With a
    // 5-minute step, 148 is within the Temp Error of 3 from 150, so the step ends at 300 s. With a
    // 2-minute step, 96 at 120 s is not, so the step runs on to 240 s and 148 and ends there,
    // repeating that point.
    const std::vector<Case> cases = {
        {"no ramp: the set points at once", 1, {step("10", "150", "0", "300", "500", "0")}, {},
         {{0, 300, 70, 0}, {0, 300, 150, 500}, {600 * s, 300, 150, 500}}},
        {"first step colder than 70 F starts there", 1, {step("10", "60", "0", "300", "500", "0")}, {},
         {{0, 300, 60, 0}, {0, 300, 60, 500}, {600 * s, 300, 60, 500}}},
        {"SI: 25 C starts at 70 F shown in C", 2, {step("10", "25", "0", "300", "0", "0")}, {},
         {{0, 300, 21.111111, 0}, {0, 300, 25, 0}, {600 * s, 300, 25, 0}}},
        {"SI: 15 C starts at 15 C", 2, {step("10", "15", "0", "300", "0", "0")}, {},
         {{0, 300, 15, 0}, {0, 300, 15, 0}, {600 * s, 300, 15, 0}}},
        {"heating by 10 F/min: 26 F every two minutes; within Temp Error (3 F) at the step's time it ends", 1, {step("5", "150", "10", "300", "500", "0")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 500}, {120 * s, 300, 96, 500}, {120 * s, 300, 122, 500}, {240 * s, 300, 122, 500}, {240 * s, 300, 148, 500}, {300 * s, 300, 148, 500}}},
        {"not within Temp Error at the step's time: the step goes on to the correction that brings it within", 1,
         {step("2", "150", "10", "300", "0", "0")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 0}, {120 * s, 300, 96, 0}, {120 * s, 300, 122, 0}, {240 * s, 300, 122, 0},
          {240 * s, 300, 148, 0}, {240 * s, 300, 148, 0}}},
        {"temperature ramp inside the step: its last stair at the target", 1, {step("10", "150", "10", "300", "500", "0")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 500}, {120 * s, 300, 96, 500}, {120 * s, 300, 122, 500}, {240 * s, 300, 122, 500}, {240 * s, 300, 148, 500}, {360 * s, 300, 148, 500}, {360 * s, 300, 150, 500}, {600 * s, 300, 150, 500}}},
        {"pressure ramp outlasting the step: a stair a minute, cut at the step's end", 1, {step("5", "70", "0", "300", "1000", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 70, 100}, {60 * s, 300, 70, 100}, {60 * s, 300, 70, 200}, {120 * s, 300, 70, 200}, {120 * s, 300, 70, 300}, {180 * s, 300, 70, 300}, {180 * s, 300, 70, 400}, {240 * s, 300, 70, 400}, {240 * s, 300, 70, 500}, {300 * s, 300, 70, 500}}},
        {"pressure ramp inside the step: a stair a minute up to the target", 1, {step("20", "70", "0", "300", "1000", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 70, 100}, {60 * s, 300, 70, 100}, {60 * s, 300, 70, 200}, {120 * s, 300, 70, 200}, {120 * s, 300, 70, 300}, {180 * s, 300, 70, 300}, {180 * s, 300, 70, 400}, {240 * s, 300, 70, 400}, {240 * s, 300, 70, 500}, {300 * s, 300, 70, 500}, {300 * s, 300, 70, 600}, {360 * s, 300, 70, 600}, {360 * s, 300, 70, 700}, {420 * s, 300, 70, 700}, {420 * s, 300, 70, 800}, {480 * s, 300, 70, 800}, {480 * s, 300, 70, 900}, {540 * s, 300, 70, 900}, {540 * s, 300, 70, 1000}, {1200 * s, 300, 70, 1000}}},
        {"both ramps: the temperature within its first correction, the pressure by stairs", 1, {step("5", "90", "10", "300", "400", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 90, 100}, {60 * s, 300, 90, 100}, {60 * s, 300, 90, 200}, {120 * s, 300, 90, 200}, {120 * s, 300, 90, 300}, {180 * s, 300, 90, 300}, {180 * s, 300, 90, 400}, {300 * s, 300, 90, 400}}},
        {"both ramps inside the step", 1, {step("5", "90", "10", "300", "200", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 90, 100}, {60 * s, 300, 90, 100}, {60 * s, 300, 90, 200}, {300 * s, 300, 90, 200}}},
        {"a pressure ramp outlasting the step never reaches its target", 1, {step("5", "90", "10", "300", "1000", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 90, 100}, {60 * s, 300, 90, 100}, {60 * s, 300, 90, 200}, {120 * s, 300, 90, 200}, {120 * s, 300, 90, 300}, {180 * s, 300, 90, 300}, {180 * s, 300, 90, 400}, {240 * s, 300, 90, 400}, {240 * s, 300, 90, 500}, {300 * s, 300, 90, 500}}},
        {"both ramps, the temperature the longer", 1, {step("5", "150", "10", "300", "200", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 100}, {60 * s, 300, 96, 100}, {60 * s, 300, 96, 200}, {120 * s, 300, 96, 200}, {120 * s, 300, 122, 200}, {240 * s, 300, 122, 200}, {240 * s, 300, 148, 200}, {300 * s, 300, 148, 200}}},
        {"both ramps outlast the step: the pressure cut where the temperature is reached", 1, {step("5", "150", "10", "300", "600", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 100}, {60 * s, 300, 96, 100}, {60 * s, 300, 96, 200}, {120 * s, 300, 96, 200}, {120 * s, 300, 122, 300}, {180 * s, 300, 122, 300}, {180 * s, 300, 122, 400}, {240 * s, 300, 122, 400}, {240 * s, 300, 148, 500}, {300 * s, 300, 148, 500}}},
        {"the last correction stops at the target", 1, {step("5", "130", "10", "300", "800", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 96, 100}, {60 * s, 300, 96, 100}, {60 * s, 300, 96, 200}, {120 * s, 300, 96, 200}, {120 * s, 300, 122, 300}, {180 * s, 300, 122, 300}, {180 * s, 300, 122, 400}, {240 * s, 300, 122, 400}, {240 * s, 300, 130, 500}, {300 * s, 300, 130, 500}}},
        {"a rate against the change cools: 8 F below the sample every two minutes", 1, {step("0", "70", "0", "300", "0", "0"), step("5", "50", "10", "300", "100", "100")}, {},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {0, 300, 70, 0}, {0, 300, 62, 100}, {120 * s, 300, 62, 100}, {120 * s, 300, 54, 100}, {240 * s, 300, 54, 100}, {240 * s, 300, 50, 100}, {300 * s, 300, 50, 100}}},
        {"0.75 s of step time advances one second", 1, {step("0.0125", "70", "0", "300", "0", "0")}, {},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {1 * s, 300, 70, 0}}},
        {"shear ramp: halves of a second round to even", 1, {step("0", "70", "0", "300", "0", "0", "1", "1")}, {{"0.5", "10", "99"}, {"1", "20", "99"}, {"0.5", "30", "99"}},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {0, 300, 70, 0}, {0, 10, 70, 0}, {0, 10, 70, 0}, {0, 20, 70, 0}, {1 * s, 20, 70, 0}, {1 * s, 30, 70, 0}, {2 * s, 30, 70, 0}}},
        {"cycle 0 adds nothing; the next row ramps from before it", 1, {step("10", "150", "0", "300", "500", "0", "0"), step("5", "100", "10", "200", "0", "0")}, {},
         {{0, 300, 70, 0}, {0, 200, 96, 0}, {120 * s, 200, 96, 0}, {120 * s, 200, 100, 0}, {300 * s, 200, 100, 0}}},
        {"empty cycle cell adds nothing", 1, {step("10", "150", "0", "300", "500", "0", ""), step("5", "70", "0", "200", "0", "0")}, {},
         {{0, 300, 70, 0}, {0, 200, 70, 0}, {300 * s, 200, 70, 0}}},
        {"cycle 2.5 runs twice (halves to even)", 1, {step("1", "70", "0", "300", "0", "0", "2.5")}, {},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {60 * s, 300, 70, 0}, {60 * s, 300, 70, 0}, {120 * s, 300, 70, 0}}},
        {"three cycles with the shear ramp: ramps once, then holds and shear ramps", 1, {step("2", "90", "10", "300", "0", "0", "3", "1")}, {{"30", "100", "5"}, {"30", "200", "5"}},
         {{0, 300, 70, 0}, {0, 300, 90, 0}, {120 * s, 300, 90, 0}, {120 * s, 100, 90, 0}, {150 * s, 100, 90, 0}, {150 * s, 200, 90, 0}, {180 * s, 200, 90, 0}, {180 * s, 300, 90, 0}, {300 * s, 300, 90, 0}, {300 * s, 100, 90, 0}, {330 * s, 100, 90, 0}, {330 * s, 200, 90, 0}, {360 * s, 200, 90, 0}, {360 * s, 300, 90, 0}, {480 * s, 300, 90, 0}, {480 * s, 100, 90, 0}, {510 * s, 100, 90, 0}, {510 * s, 200, 90, 0}, {540 * s, 200, 90, 0}}},
        {"ramp flag 1.0 counts as 1", 1, {step("1", "70", "0", "300", "0", "0", "1", "1.0")}, {{"60", "50", "5"}},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {60 * s, 300, 70, 0}, {60 * s, 50, 70, 0}, {120 * s, 50, 70, 0}}},
        {"ramp flag 2 runs no shear ramp", 1, {step("1", "70", "0", "300", "0", "0", "1", "2")}, {{"60", "50", "5"}},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {60 * s, 300, 70, 0}}},
        {"ramp flag that is a word runs no shear ramp", 1, {step("1", "70", "0", "300", "0", "0", "1", "yes")}, {{"60", "50", "5"}},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {60 * s, 300, 70, 0}}},
        {"shear ramp whose first time cell is empty adds nothing", 1, {step("1", "70", "0", "300", "0", "0", "1", "1")}, {{"", "50", "5"}, {"60", "70", "5"}},
         {{0, 300, 70, 0}, {0, 300, 70, 0}, {60 * s, 300, 70, 0}}},
    };
    // Each case gets a fresh chart and its own guard, scoped to the iteration. A failed build
    // assertion ends the whole test, so the cases after it do not run.
    for (const Case& c : cases) {
        UnitSystemGuard units(c.unitSystem);
        PeChart chart;
        // The case name rides on the failure message so the failing row can be found in the table.
        ASSERT_TRUE(BuildPreviewProfile(chart, grids(c.steps, c.ramps))) << c.name;
        expectPoints(chart, c.expected, c.name);
    }
}

TEST(SequencePreview, ChartBaseStateShowsThreeLabelledColouredSubsetsOverTime) {
    testing_support::SavedGlobals saved;
    gBySR = true;
    gTempLabel = QStringLiteral("(\u00B0F)");
    gPressLabel = QStringLiteral("(Psi)");
    PeChart chart;
    // Logging is turned on before the build so that every write the build makes lands in
    // store().log(), which is checked after the loop.
    chart.store().setLogging(true);
    ASSERT_TRUE(BuildPreviewProfile(chart, grids({step("10", "150", "0", "300", "500", "0")})));

    EXPECT_EQ(chart.subsets(), 3);
    EXPECT_EQ(chart.points(), 3);  // the start, the set points, the step's end
    const QStringList labels = {"Shear Rate", "Temperature", "Pressure"};
    // Green, red and navy, in subset order. Each y axis is expected in its own subset's colour.
    const qint32 colours[] = {peRgb(0, 128, 0), peRgb(255, 0, 0), peRgb(0, 0, 128)};
    // Each scale titled with its quantity and unit; each plan a line.
    const QStringList titles = {"Shear Rate (1/s)", "Temperature (\u00B0F)", "Pressure (Psi)"};
    // Each subset must sit alone on its own axis, with that axis coloured and titled for it and
    // drawn as a joined line.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(chart.subsetLabel(s), labels[s]);
        EXPECT_EQ(chart.subsetColor(s), colours[s]);
        EXPECT_EQ(chart.subsetsOnAxis(s), 1);
        EXPECT_EQ(chart.yAxisColor(s), colours[s]);
        EXPECT_EQ(chart.yAxisLabel(s), titles[s]);
        EXPECT_TRUE(chart.subsetJoined(s));
    }
    EXPECT_EQ(chart.prop(pesgo::OverlapMultiAxes, 0).toInt(), 3);
    EXPECT_EQ(chart.xAxisLabel(), "Time (min)");
    EXPECT_FALSE(chart.xLog());
    EXPECT_EQ(chart.mainTitle(), "");
    EXPECT_EQ(chart.prop(178).toInt(), 70);

    // A new chart first, a redraw last; the Qt chart has the three series.
    const QList<PeWrite>& log = chart.store().log();
    // Asserted non-empty because first() and last() on an empty QList are undefined.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().prop, pesgo::Action);
    EXPECT_EQ(log.first().value.toInt(), pesgo::ActionNewChart);
    EXPECT_EQ(log.last().prop, pesgo::Action);
    EXPECT_EQ(log.last().value.toInt(), pesgo::ActionRedraw);
    EXPECT_EQ(chart.yScales().size(), 3);

    // By speed, the rate's scale says so.
    gBySR = false;
    ASSERT_TRUE(BuildPreviewProfile(chart, grids({step("10", "150", "0", "300", "500", "0")})));
    EXPECT_EQ(chart.yAxisLabel(0), "Speed (RPM)");
}

// Grids without a step draw the preview without points: the plan of the
// sequence shown before does not stay.
TEST(SequencePreview, NoStepDrawsThePreviewWithoutAPlan) {
    PeChart chart;
    ASSERT_TRUE(BuildPreviewProfile(chart, grids({step("10", "150", "0", "300", "500", "0")})));
    ASSERT_GT(chart.points(), 0);
    // With only the header rows, the build returns false but still clears the chart. It holds no
    // points, and each XY series in the Qt chart is emptied, so the previous plan does not stay
    // drawn.
    EXPECT_FALSE(BuildPreviewProfile(chart, grids({})));
    EXPECT_EQ(chart.points(), 0);
    // qobject_cast yields null for series that are not XY, and those are skipped.
    for (QAbstractSeries* s : chart.chart()->series()) {
        if (auto* xy = qobject_cast<QXYSeries*>(s)) {
            EXPECT_EQ(xy->count(), 0);
        }
    }
    // The axes are still titled after the empty build. This test leaves gBySR as it finds it, so
    // the expected title is read from the global.
    EXPECT_EQ(chart.yAxisLabel(0), gBySR ? "Shear Rate (1/s)" : "Speed (RPM)");
    // Default grids, which lack even the header rows, give an empty optional rather than a
    // profile.
    EXPECT_FALSE(BuildProfile(SequenceGridTexts{}).has_value());
}

TEST(SequencePreview, HugeCycleCountStopsAtThePointLimit) {
    PeChart chart;
    // The "1e9" cycle cell is read in exponent form. The point limit is reached inside the first
    // step's cycles, so the second step never shows. Each cycle takes 61 s, so the last x is (61 ×
    // 8191 + 60) / 60 = 499711 / 60 ≈ 8328.52 minutes.
    ASSERT_TRUE(BuildPreviewProfile(chart, grids({step("1", "70", "0", "300", "0", "0", "1e9", "1"),
                                                  step("1", "70", "0", "300", "0", "0")},
                                                 {{"1", "100", "1"}})));
    // The point count stops exactly at kMaxPoints, not beyond it.
    EXPECT_EQ(chart.points(), kMaxPoints);
    // Each cycle is its set points, its hold and two shear-ramp points, one
    // minute and one second apart: 8191 whole cycles, then the hold of one more.
    EXPECT_FLOAT_EQ(chart.xData(0, kMaxPoints - 1), float((61.0 * 8191 + 60) / 60));
}

// The preview of a sequence that ramps the shear rate while the pressure
// holds at its highest: each scale titled, each plan drawn as a line through
// its points, and every point of every plan can be seen (the ramp's once
// lay under the pressure's markers).
TEST(SequencePreview, EveryPlanShowsAsATitledLine) {
    testing_support::SavedGlobals saved;
    gBySR = false;
    gTempLabel = QStringLiteral("(\u00B0F)");
    gPressLabel = QStringLiteral("(Psi)");
    PeChart chart;
    chart.resize(560, 268);  // as in the sequence editor
    // The chart is shown so that it lays out its scales and legend, which the helpers then read.
    chart.show();
    // Two steps, each with the ramp flag set and the first run twice, against four ramp entries.
    // The shear-rate curve changes many times while the pressure holds at its highest.
    ASSERT_TRUE(BuildPreviewProfile(
        chart, grids({step("10", "150", "5", "100", "2000", "500", "2", "1"), step("10", "250", "5", "300", "3000", "500", "1", "1")},
                     {{"60", "300", "10"}, {"60", "200", "10"}, {"60", "100", "10"}, {"60", "50", "10"}})));
    // Lets the pending layout and paint events run before the drawn legend, scales and curves are
    // read.
    QApplication::processEvents();

    EXPECT_EQ(testing_support::ScaleTitles(chart), (QStringList{"Speed (RPM)", "Temperature (\u00B0F)", "Pressure (Psi)"}));
    const std::vector<testing_support::LegendEntry> entries = testing_support::LegendEntries(chart);
    const std::vector<testing_support::PointsShown> shown = testing_support::CurvePointsShown(chart);
    ASSERT_EQ(entries.size(), 3u);
    const QList<QAbstractSeries*> series = chart.chart()->series();
    ASSERT_EQ(series.size(), 3);
    // Takes the legend entries and the chart's series in the same order. A pen style of Qt::NoPen
    // would draw no line, so requiring a pen means each plan is drawn as a line.
    for (size_t k = 0; k < entries.size(); ++k) {
        EXPECT_NE(static_cast<QLineSeries*>(series[qsizetype(k)])->pen().style(), Qt::NoPen) << entries[k].name.toStdString();
        // Each curve must report as many points as the chart holds, and a seen value of exactly
        // 1.0.
        EXPECT_EQ(shown[k].points, chart.points()) << entries[k].name.toStdString();
        EXPECT_EQ(shown[k].seen, 1.0) << entries[k].name.toStdString();
    }
}

// The legend names each curve as the scale it is drawn on does, by shear
// rate and by speed.
TEST(SequencePreview, TheLegendNamesEachCurveAsItsScaleDoes) {
    testing_support::SavedGlobals saved;
    gTempLabel = QStringLiteral("(\u00B0C)");
    gPressLabel = QStringLiteral("(Psi)");
    // This local Case hides the namespace-scope Case within this test.
    const struct Case {
        bool bySR;
        QStringList names, titles;
    } cases[] = {
        {true, {"Shear Rate", "Temperature", "Pressure"}, {"Shear Rate (1/s)", "Temperature (\u00B0C)", "Pressure (Psi)"}},
        {false, {"Speed", "Temperature", "Pressure"}, {"Speed (RPM)", "Temperature (\u00B0C)", "Pressure (Psi)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bySR ? "by shear rate" : "by speed");
        // Set before each chart is built, so the first legend entry and the first scale title read
        // "Shear Rate" or "Speed" by the value set here.
        gBySR = c.bySR;
        PeChart chart;
        chart.resize(560, 268);
        chart.show();
        ASSERT_TRUE(BuildPreviewProfile(chart, grids({step("10", "150", "0", "300", "500", "0")})));
        // The events must run before the legend entries are read, as in the test above.
        QApplication::processEvents();
        const std::vector<testing_support::LegendEntry> entries = testing_support::LegendEntries(chart);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(testing_support::ScaleTitles(chart), c.titles);
        for (int k = 0; k < 3; ++k) {
            // The legend name is the scale title without its unit, for example "Temperature" for
            // "Temperature (°C)".
            EXPECT_EQ(entries[size_t(k)].name, c.names[k]);
            EXPECT_TRUE(entries[size_t(k)].shown);
            // The entry and the scale of one curve are of its colour.
            EXPECT_EQ(entries[size_t(k)].legend, entries[size_t(k)].scale) << c.names[k].toStdString();
        }
    }
}
