// The sequence editor's preview against the run: for the same stored
// sequence, the temperatures and pressures the preview draws are those the
// rheology window's run sends in its set-point frames, at their times, and
// the plan ends where the run sends its stop frame.

#include "RunWindowFixture.h"

#include "platform/PeChart.h"
#include "sequences/frmSetup.h"
#include "unitlink/UnitProtocol.h"
#include "unitrun/RunStates.h"

#include <QRegularExpression>

using namespace unit_tests;

namespace {

// A quantity commanded from a time on (seconds from the run's start).
struct Commanded {
    double seconds;
    double value;
};

// The values in their order, each once where it changes.
std::vector<Commanded> changes(const std::vector<Commanded>& all) {
    std::vector<Commanded> out;
    for (const Commanded& c : all)
        if (out.empty() || out.back().value != c.value) out.push_back(c);
    return out;
}

std::string describe(const std::vector<Commanded>& v) {
    std::string s;
    for (const Commanded& c : v) s += "(" + std::to_string(c.seconds) + " s: " + std::to_string(c.value) + ") ";
    return s;
}

// The two lists hold the same values in the same order, each within `slack`
// seconds of the other's time (the run sends a step's first set points on
// its second tick, and a correction due with another on the tick after).
void expectSame(const std::vector<Commanded>& preview, const std::vector<Commanded>& run, double slack,
                const char* what) {
    ASSERT_EQ(preview.size(), run.size()) << what << "\npreview: " << describe(preview) << "\nrun: " << describe(run);
    for (size_t i = 0; i < run.size(); ++i) {
        EXPECT_DOUBLE_EQ(preview[i].value, run[i].value) << what << " " << i << "\npreview: " << describe(preview)
                                                          << "\nrun: " << describe(run);
        EXPECT_NEAR(preview[i].seconds, run[i].seconds, slack) << what << " " << i << "\npreview: "
                                                                << describe(preview) << "\nrun: " << describe(run);
    }
}

class PreviewAndRun : public RunWindowFixture {};

}  // namespace

// A heating step of 3 min whose pressure ramp (to 1000 psi at 100 psi/min)
// outlasts it, then a cooling step whose ramps both outlast its 2 min: the
// preview draws the set points the run sends, stair by stair, each ramp cut
// at its step's end (no 1000 psi, never commanded), and ends with the run.
TEST_F(PreviewAndRun, ThePreviewDrawsTheSetPointsTheRunSends) {
    SeqStep heat;
    heat.minutes = 3;
    heat.temp = 100;
    heat.tempRate = 10;
    heat.press = 1000;
    heat.pressRate = 100;
    SeqStep cool;
    cool.minutes = 2;
    cool.temp = 60;
    cool.tolerance = 5;
    cool.tempRate = -10;
    cool.press = 200;
    cool.pressRate = -300;
    StoreSequence(conn, "Plan", {heat, cool});

    // The preview, as the editor draws it for the sequence.
    std::vector<Commanded> previewTemp, previewPress;
    double previewEnd = 0;
    {
        frmSetup setup(&conn);
        const PeChart& chart = *setup.Pesgo1;
        ASSERT_GT(chart.points(), 1);
        for (int j = 1; j < chart.points(); ++j) {  // point 0 is the start, before any command
            previewTemp.push_back({chart.xData(1, j) * 60, chart.yData(1, j)});
            previewPress.push_back({chart.xData(2, j) * 60, chart.yData(2, j)});
        }
        previewEnd = chart.xData(0, chart.points() - 1) * 60;
    }

    // The run, its sample and pressure following what it commands.
    std::vector<Commanded> runTemp, runPress;
    std::optional<double> stopAt;
    quint32 startMs = clock.ms;
    const QRegularExpression setPoint(QStringLiteral("(-?\\d+\\.\\d),(-?\\d+),"));
    w->SendHook = [&](const QString& frame) {
        const double at = double(clock.ms - startMs) / 1000;
        if (frame == unit::StopFrame()) {
            if (!stopAt) stopAt = at;
            return;
        }
        const QRegularExpressionMatch m = setPoint.match(frame);
        if (!m.hasMatch()) return;
        runTemp.push_back({at, m.captured(1).toDouble()});
        runPress.push_back({at, m.captured(2).toDouble()});
        w->mReply.readings.mSampleTemp = runTemp.back().value;
        w->mReply.readings.mPressure = runPress.back().value;
    };
    pick("Plan");
    w->mReply.readings.mSampleTemp = 70;
    startMs = clock.ms;
    start();
    tickWhile([&] { return w->RunState != runloop::kIdle; }, 2000);
    ASSERT_TRUE(stopAt.has_value());

    expectSame(changes(previewTemp), changes(runTemp), 6, "temperature");
    expectSame(changes(previewPress), changes(runPress), 6, "pressure");
    EXPECT_NEAR(previewEnd, *stopAt, 6);
    for (const Commanded& p : previewPress) EXPECT_NE(p.value, 1000) << describe(previewPress);
}
