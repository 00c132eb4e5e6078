// The oscillatory panel's frames and its frequency sweep.

#include "simpletest/OscillationSweep.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Drops the frame's first and last character, the markers the first test checks, and leaves the
// comma-separated fields; for example, the frame for strain 3, frequency 0.1 and temperature 75
// gives "00.75,00.10,075".
QString body(const QString& frame) { return frame.mid(1, frame.size() - 2); }

// Stands in for the panel's surroundings: it records each frame sent, hands back the boxes' texts
// and keeps the state of the sweep clock. Its hooks capture this, so a Recorder must stay where it
// was built and never be copied or moved.
struct Recorder {
    osc::OscillationPanel panel;
    // These defaults sweep from 1 to 3 in 2 intervals, a step of (3 - 1) / 2 = 1, so the points
    // are 1, 2 and 3. Strain 100 goes out as 100 / 4, which is "25.00".
    osc::PanelTexts boxes{.strain = QStringLiteral("100.0"),
                          .frequency = QStringLiteral("1"),
                          .temperature = QStringLiteral("350"),
                          .sweepStrain = QStringLiteral("100.0"),
                          .freqStart = QStringLiteral("1"),
                          .freqEnd = QStringLiteral("3"),
                          .intervals = QStringLiteral("2")};
    QStringList sent;
    bool clock = false;
    Recorder() {
        panel.send = [this](const QString& f) { sent << f; };
        // The boxes are handed over as they stand at each call, so a test that edits boxes
        // mid-sweep shows which values the panel read again.
        panel.texts = [this] { return boxes; };
        panel.sweepClock = [this](bool on) { clock = on; };
    }
    // Ticks while the clock runs, at most n times; the frames of each tick.
    std::vector<QStringList> tick(int n) {
        std::vector<QStringList> perTick;
        // The loop stops as soon as the clock goes off, so the number of entries returned is the
        // number of ticks the sweep lasted.
        for (int i = 0; i < n && clock; ++i) {
            // Cleared before each tick so that every entry holds only the frames of its own tick.
            sent.clear();
            panel.Tick();
            perTick.push_back(sent);
        }
        return perTick;
    }
};

}  // namespace

TEST(Oscillation, FramesCarryStrainOverFourFrequencyAndTemperature) {
    struct Case {
        double strain, freq, temp;
        const char* body;
    } cases[] = {{3, 0.1, 75, "00.75,00.10,075"}, {100, 1, 350, "25.00,01.00,350"}, {100, 150, 350, "25.00,150.00,350"}};
    for (const Case& c : cases) {
        const QString f = osc::OscillationFrame(c.strain, c.freq, c.temp);
        EXPECT_EQ(f.front(), QChar(10));
        EXPECT_EQ(f.back(), QChar(26));
        EXPECT_EQ(body(f), c.body);
    }
    EXPECT_EQ(osc::OffFrame(), QString(QChar(11)));
}

TEST(Oscillation, SweepHoldsTheStartFiveTicksThenEachPointFourAndEndsWithTheOffFrame) {
    Recorder r;
    r.panel.SweepChanged(true);
    ASSERT_EQ(r.sent.size(), 1);
    EXPECT_EQ(body(r.sent[0]), "25.00,01.00,350");  // the first frame divides the strain by 4 as well
    EXPECT_TRUE(r.clock);

    // 100 is only an upper bound; the sweep's own end stops the ticking.
    const auto ticks = r.tick(100);
    const QString off = osc::OffFrame();
    std::vector<int> busy;
    for (size_t i = 0; i < ticks.size(); ++i)
        if (!ticks[i].isEmpty()) busy.push_back(int(i) + 1);
    // Busy ticks are counted from 1. The start point is held through ticks 1 to 4. Ticks 5 and 9
    // each send the off frame and then the next point, 2 and then 3. Tick 13 sends the off frame
    // alone and stops the clock.
    EXPECT_EQ(busy, (std::vector<int>{5, 9, 13}));
    ASSERT_EQ(ticks.size(), 13u);
    EXPECT_EQ(ticks[4], (QStringList{off, osc::OscillationFrame(100, 2, 350)}));
    EXPECT_EQ(ticks[8], (QStringList{off, osc::OscillationFrame(100, 3, 350)}));
    EXPECT_EQ(ticks[12], QStringList{off});
    EXPECT_FALSE(r.clock);
    EXPECT_FALSE(r.panel.Sweeping);
}

TEST(Oscillation, TheCountTakenAtTheStartEndsTheSweepAndStepsTheFrequency) {
    Recorder r;
    r.panel.SweepChanged(true);
    // With 4 intervals the step would be 0.5 and tick 5 would carry 1.5, so the expected 2 shows
    // the count read at start.
    r.boxes.intervals = QStringLiteral("4");  // changed during the sweep: not used
    const auto ticks = r.tick(100);
    ASSERT_EQ(ticks.size(), 13u);
    EXPECT_EQ(ticks[4].last(), osc::OscillationFrame(100, 2, 350));
}

TEST(Oscillation, OffStopsTheSweepAtOnce) {
    Recorder r;
    r.panel.SweepChanged(true);
    r.tick(2);
    r.sent.clear();
    r.panel.SweepChanged(false);
    EXPECT_EQ(r.sent, QStringList{osc::OffFrame()});
    EXPECT_FALSE(r.clock);
    r.sent.clear();
    // Off has already cleared the sweep, so a tick the timer had already queued finds nothing to
    // send.
    r.panel.Tick();  // a tick already queued does nothing
    EXPECT_TRUE(r.sent.isEmpty());

    // On again: from the start frequency.
    r.panel.SweepChanged(true);
    EXPECT_EQ(r.sent.last(), osc::OscillationFrame(100, 1, 350));
    EXPECT_EQ(r.panel.PointIndex, 0);
}

TEST(Oscillation, NoIntervalsSendsTheStartPointOnly) {
    // An empty, zero or negative count leaves no points after the start, so tick 5 sends the off
    // frame only.
    for (const char* intervals : {"", "0", "-3"}) {
        Recorder r;
        r.boxes.intervals = QString::fromLatin1(intervals);
        r.panel.SweepChanged(true);
        const auto ticks = r.tick(100);
        ASSERT_EQ(ticks.size(), 5u) << intervals;
        EXPECT_EQ(ticks[4], QStringList{osc::OffFrame()});
        EXPECT_FALSE(r.clock);
    }
}

// Letters in a box a frame is built from ("15O" with a letter O) send
// nothing; the refusal names the box. A box typed over with letters while a
// sweep runs stops it at its next point, after the off frame.
TEST(Oscillation, LettersInABoxSendNothingAndNameTheBox) {
    const struct Case {
        QString osc::PanelTexts::* box;
        const QString& name;
        const char* objectName;  // where the focus goes back to
        bool single, sweep;      // read by the single frequency, by the sweep
    } cases[] = {
        {&osc::PanelTexts::strain, osc::kStrainBox, "txtStrain", true, false},
        {&osc::PanelTexts::frequency, osc::kFrequencyBox, "txtFreq", true, false},
        {&osc::PanelTexts::temperature, osc::kTempBox, "txtTempSetPoint", true, true},
        {&osc::PanelTexts::sweepStrain, osc::kStrainBox, "txtStrain2", false, true},
        {&osc::PanelTexts::freqStart, osc::kFreqStartBox, "txtFreqStart", false, true},
        {&osc::PanelTexts::freqEnd, osc::kFreqEndBox, "txtFreqEnd", false, true},
        {&osc::PanelTexts::intervals, osc::kIntervalsBox, "txtInterval", false, true},
    };
    for (const Case& c : cases) {
        for (const char* letters : {"abc", "15O"}) {
            SCOPED_TRACE(c.name.toStdString() + " " + letters);
            const QString text = QString::fromLatin1(letters);
            const QString refusal = typed::NotANumberMessage(c.name, text);
            Recorder r;
            r.boxes.*(c.box) = text;
            // A refusal returns false and sends nothing. A box that the single frequency does not
            // read leaves it accepted.
            EXPECT_EQ(r.panel.SingleChanged(true), !c.single);
            EXPECT_EQ(r.sent.isEmpty(), c.single);
            EXPECT_EQ(r.panel.RefusedBox ? r.panel.RefusedBox->message : QString(), c.single ? refusal : QString());
            if (c.single && r.panel.RefusedBox) {
                EXPECT_EQ(r.panel.RefusedBox->objectName, c.objectName);
            }
            r.sent.clear();
            // A refused sweep leaves Sweeping false and the clock never started.
            EXPECT_EQ(r.panel.SweepChanged(true), !c.sweep);
            EXPECT_EQ(r.sent.isEmpty(), c.sweep);
            EXPECT_EQ(r.panel.Sweeping, !c.sweep);
            EXPECT_EQ(r.clock, !c.sweep);
            EXPECT_EQ(r.panel.RefusedBox ? r.panel.RefusedBox->message : QString(), c.sweep ? refusal : QString());
            if (c.sweep && r.panel.RefusedBox) {
                EXPECT_EQ(r.panel.RefusedBox->objectName, c.objectName);
            }
        }
    }
    // An empty box is no number either, but for Intervals (no intervals).
    Recorder empty;
    // A cleared temperature box counts as no number.
    empty.boxes.temperature.clear();
    EXPECT_FALSE(empty.panel.SingleChanged(true));
    EXPECT_TRUE(empty.sent.isEmpty());

    Recorder r;
    ASSERT_TRUE(r.panel.SweepChanged(true));
    // The temperature is read again at the next point. At tick 5 that point is refused: only the
    // off frame goes, and RefusedBox names the temperature box.
    r.boxes.temperature = QStringLiteral("15O");
    const auto ticks = r.tick(100);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks[4], QStringList{osc::OffFrame()});
    EXPECT_FALSE(r.panel.Sweeping);
    EXPECT_FALSE(r.clock);
    ASSERT_TRUE(r.panel.RefusedBox);
    EXPECT_EQ(r.panel.RefusedBox->message, typed::NotANumberMessage(osc::kTempBox, QStringLiteral("15O")));
}
