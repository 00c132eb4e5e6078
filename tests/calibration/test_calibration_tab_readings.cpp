// The readings of the calibration window's PVT and swell tabs against the
// simulated unit, on a clock moved by hand: a frame with a reading garbled
// on the line gives none and renews none, the frames behind it in the same
// read are read, a step takes only a present reading, and the age the
// refusal gives is the last good frame's.

#include "CalibrationFixture.h"
#include "support/ManualClock.h"

#include "data/CalibrationFiles.h"
#include "data/Numbers.h"
#include "data/Units.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace calibration_tests;

namespace {

// What differs between the two tabs.
struct Tab {
    const char* what;
    int tab;                         // 2 PVT, 3 swell
    std::vector<QByteArray> steps;   // the reading of each step, falling for the PVT tab's small piston
    QByteArray garbledField9;        // what a spoilt frame carries in field 9
    QString file;                    // the file its Save writes
};

const Tab kTabs[] = {
    {"PVT tab, small piston", 2, {"1600", "800", "400", "200"}, "2222", calibration::kSmallPistonFileName},
    {"swell tab", 3, {"1", "2", "4"}, "1.7777", calibration::kSwellFileName},
};

// A reading garbled on the line: the field and its text.
struct Garble {
    const char* what;
    int field;
    QByteArray text;
};

const Garble kGarbles[] = {
    {"a garbled temperature", 2, "1Z0.0"},
    {"a garbled pressure", 6, "15O0"},
    {"a garbled field 9", 9, "1Z0.0"},
};

class TabReadings : public CalibrationFixture {
protected:
    // Unit 2, on port 3, chosen on the tab (the small piston on the PVT tab).
    void start(const Tab& t) {
        tab_ = &t;
        writePorts({0, 3});
        unit(3);
        open();
        chooseUnit(t.tab, 0);
        ASSERT_TRUE(w->MSComm1.PortOpen()) << dialogs.texts().join('\n').toStdString();
        if (t.tab == 2) {
            w->Combo1->setCurrentIndex(1);
            w->Combo1_Click();
        }
    }
    // A good frame whose field 9 is `reading`.
    QByteArray good(const QByteArray& reading) {
        setField9(reading);
        return sim->statusFrame();
    }
    // A frame whose field 9 is `field9` and one reading garbled.
    QByteArray spoilt(const Garble& g, const QByteArray& field9) {
        setField9(field9);
        return sim->statusFrameWithField(g.field, g.text);
    }
    // The bytes sent, and waiting at the port whole.
    void deliver(const QByteArray& bytes) {
        const qint64 before = w->MSComm1.InBufferCount();
        sim->sendRaw(bytes);
        ASSERT_TRUE(until([] {}, [&] { return w->MSComm1.InBufferCount() >= before + bytes.size(); }));
    }
    void tick() { (tab_->tab == 2 ? w->TimerPVT : w->TimerSWM).Tick(); }
    void step(int i) { tab_->tab == 2 ? w->cmdPVT_Click(i) : w->cmdSWM_Click(i); }
    // What step i took (its label), empty when none.
    QString taken(int i) const { return (tab_->tab == 2 ? w->lalData[size_t(i)] : w->lblvolt[size_t(i)])->text(); }
    bool saveEnabled() const { return (tab_->tab == 2 ? w->cmdSave2 : w->cmdSave3)->isEnabled(); }
    double reading() const { return tab_->tab == 2 ? w->PvtReading : w->LsmVolt; }
    QLabel* shown() const { return tab_->tab == 2 ? w->lblReadData2 : w->lblReaddata3; }
    void save() { tab_->tab == 2 ? w->cmdSave2_Click() : w->cmdSave3_Click(); }
    QByteArray file() const {
        QFile f(dir.filePath(tab_->file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QByteArray& bytes) {
        QFile f(dir.filePath(tab_->file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The readings of unit 2 as its file holds them.
    std::vector<double> savedReadings() const {
        if (tab_->tab == 2) return calibration::ReadPistonCalibration(calibration::Piston::Small, 2).data.readings;
        const calibration::SwellReadResult r = calibration::ReadSwellCalibration(2);
        return {r.data.v1, r.data.v2, r.data.v3};
    }

private:
    void setField9(const QByteArray& v) {
        testing_support::UnitSimulator::Readings rd = sim->readings();
        rd.field9 = v;
        sim->setReadings(rd);
    }
    const Tab* tab_ = nullptr;
};

// The last step after 5 s of frames whose temperature or pressure was
// garbled on the line (and whose field 9 no good frame carries) is refused
// as one without a reading, its age counted from the last good frame; the
// file is not written. The next good frame is taken at once, and Save
// writes it.
TEST_F(TabReadings, AStepAfterFiveSecondsOfSpoiltFramesIsRefused) {
    for (const Tab& t : kTabs) {
        for (const Garble& g : kGarbles) {
            SCOPED_TRACE(std::string(t.what) + ", " + g.what);
            testing_support::ManualClock clock;
            start(t);
            const QByteArray before = "\r\nan earlier calibration\r\n";
            writeFile(before);
            const int last = int(t.steps.size());
            for (int i = 1; i < last; ++i) {
                deliver(good(t.steps[size_t(i - 1)]));
                tick();
                step(i);
                ASSERT_EQ(taken(i), QString::fromLatin1(t.steps[size_t(i - 1)])) << dialogs.texts().join('\n').toStdString();
            }
            // A frame a second for 5 s, the tab reading every 3 s.
            for (int s = 1; s <= 5; ++s) {
                clock.advance(1000);
                deliver(spoilt(g, t.garbledField9));
                if (s == 3) tick();
            }
            step(last);
            EXPECT_EQ(dialogs.texts(),
                      QStringList{"Unit 2 has sent no reading for 5.0 s: no calibration point was taken."});
            EXPECT_TRUE(taken(last).isEmpty());
            EXPECT_FALSE(saveEnabled());
            if (t.tab == 2) save();  // refused: the steps are not complete
            EXPECT_EQ(file(), before);

            // The unit reads well again: its reading is taken, not field 9 of the spoilt frames.
            dialogs.clear();
            deliver(good(t.steps.back()));
            step(last);
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
            EXPECT_EQ(taken(last), QString::fromLatin1(t.steps.back()));
            ASSERT_TRUE(saveEnabled());
            save();
            std::vector<double> expected;
            for (const QByteArray& r : t.steps) expected.push_back(r.toDouble());
            EXPECT_EQ(savedReadings(), expected);
            EXPECT_FALSE(file().contains(t.garbledField9));
            dialogs.clear();
            w.reset();
            sim.reset();
        }
    }
}

// A spoilt frame in a read keeps none of the frames behind it from being
// read: the good one's reading is the tab's, shown and taken by the step.
TEST_F(TabReadings, TheGoodFrameBehindASpoiltOneInARead) {
    for (const Tab& t : kTabs) {
        for (const Garble& g : kGarbles) {
            SCOPED_TRACE(std::string(t.what) + ", " + g.what);
            testing_support::ManualClock clock;
            start(t);
            const QByteArray first = t.steps[0];
            deliver(spoilt(g, t.garbledField9) + good(first));
            tick();
            EXPECT_EQ(reading(), first.toDouble());
            EXPECT_EQ(shown()->text(), Format(Log10(first.toDouble()), QStringLiteral("#0.00000")));
            step(1);
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
            EXPECT_EQ(taken(1), QString::fromLatin1(first));
            w.reset();
            sim.reset();
        }
    }
}

// What a step without a present reading says, whatever made it so; the age
// is counted from the arrival of the last good frame, not from the tab's
// read that took it. A unit
// heard with a blank field 9 is "Invalid calibration data".
TEST_F(TabReadings, TheRefusalOfAStepWithoutAPresentReading) {
    struct Case {
        const char* what;
        int spoiltSeconds;  // seconds of spoilt frames (field 9 garbled) after the good frame
        qint64 silentMs;    // then silence
        QByteArray goodField9;
        QString said;
        qint64 readAfterMs = 0;  // the tab's read of the good frame this long after it came
    } cases[] = {
        {"6.8 s of silence", 0, 6800, "1", "Unit 2 has sent no reading for 6.8 s: no calibration point was taken."},
        // The age is the frame's own, not that of the tab's later read (4.3 s).
        {"a frame the tab read 2.5 s after it came, then 4.3 s of silence", 0, 4300, "1",
         "Unit 2 has sent no reading for 6.8 s: no calibration point was taken.", 2500},
        {"9 s of frames with a garbled field 9", 9, 0, "1",
         "Unit 2 has sent no reading for 9.0 s: no calibration point was taken."},
        {"a present frame with a blank field 9", 0, 500, " ", "Invalid calibration data"},
    };
    const Garble& field9 = kGarbles[2];
    for (const Tab& t : kTabs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.what) + ", " + c.what);
            testing_support::ManualClock clock;
            start(t);
            step(1);  // nothing heard yet
            EXPECT_EQ(dialogs.texts(),
                      QStringList{"Unit 2 has sent no reading yet: no calibration point was taken."});
            dialogs.clear();
            deliver(good(c.goodField9));
            clock.advance(c.readAfterMs);
            tick();
            for (int s = 1; s <= c.spoiltSeconds; ++s) {
                clock.advance(1000);
                deliver(spoilt(field9, "2222"));
                if (s % 3 == 0) tick();
            }
            for (qint64 ms = 0; ms + 3000 <= c.silentMs; ms += 3000) {
                clock.advance(3000);
                tick();
            }
            clock.advance(c.silentMs % 3000);
            step(1);
            EXPECT_EQ(dialogs.texts(), QStringList{c.said});
            EXPECT_TRUE(taken(1).isEmpty());
            dialogs.clear();
            w.reset();
            sim.reset();
        }
    }
}

}  // namespace
