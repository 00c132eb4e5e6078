// What the unit windows watch after a stop of their own, through the
// container's windows on a simulated unit that sends only the frames the
// test asks for and reads what it was sent at the end (a unit slow to take
// it):
//  - an output started again while the unit reads beyond a limit an earlier
//    stop held (the oscillatory panel's single frequency and sweep, the
//    simple test's Start, the swell window's SET and Preheat) trips again
//    within ten frames, with its stop frame and its box;
//  - the count of a unit left running starts after the window's own stop
//    frame (a trip's, the operator's Stop): no frame that came before it
//    counts, so four running frames after it say nothing and five say it;
//  - a unit that runs on after its own run's trip (rheology, PVT, simple
//    test) is told again: the stop frame goes again a few times, a few
//    seconds apart, and the notice says which stop it did not obey and what
//    it last reported.

#include "support/UnitWindowFixture.h"

#include "multiunit/frmMDIRealTime.h"
#include "pvt/PvtFixture.h"
#include "rheology/RunWindowFixture.h"
#include "rheology/frmRealTime.h"
#include "simpletest/frmDynamic.h"
#include "simpletest/frmSimpleTest.h"
#include "support/UnitSimulator.h"
#include "swell/frmSWMTest.h"
#include "unitlink/SafetyWatch.h"
#include "unitlink/UnwatchedRun.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace unit_tests;
using testing_support::ManualTickSource;
using testing_support::UnitSimulator;

namespace {

// Far above any tick: what the unit wrote has reached the window's port.
constexpr std::chrono::milliseconds kArrival{20000};

// The leading codes of what the unit was sent.
QByteArray Codes(const UnitSimulator& unit) {
    QByteArray codes;
    for (const auto& c : unit.commands()) codes += c.code;
    return codes;
}

class WatchAfterStop : public UnitWindowFixture {
protected:
    void SetUp() override {
        UnitWindowFixture::SetUp();
        writePorts({1});
        mdi = std::make_unique<frmMDIRealTime>(&conn);
        mdi->MDIForm_Load();
    }
    void TearDown() override {
        mdi.reset();
        UnitWindowFixture::TearDown();
    }
    // A new unit on port 1 (a line with nothing left on it) with these readings.
    UnitSimulator& newUnit(const UnitSimulator::Readings& r) {
        sim.reset();
        sim = std::make_unique<UnitSimulator>();
        sim->attachToPort(1);
        sim->setReadings(r);
        return *sim;
    }
    // The window closed and its unit gone, for the next case.
    void closeAll() {
        mdi->mdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        window = nullptr;
        sim.reset();
    }

    // The container's window of the kind on unit 1.
    UnitWindow* open(UnitWindowKind kind) {
        QAction* entry = mdi->Entry(kind, 1);
        if (!entry || !entry->isEnabled()) return nullptr;
        entry->trigger();
        for (QMdiSubWindow* sub : mdi->mdiArea->subWindowList())
            if (UnitWindow* w = frmMDIRealTime::UnitOf(sub); w && w->kind() == kind) {
                window = w;
                return w;
            }
        return nullptr;
    }
    // One tick of the window, once the `bytes` the unit wrote have arrived.
    void tickAfter(qsizetype bytes) {
        ASSERT_TRUE(testing_support::Until(
            [] {}, [&] { return window->MSComm1.InBufferCount() >= int(bytes); }, kArrival));
        ASSERT_TRUE(static_cast<ManualTickSource&>(window->Timer1.source()).fire());
    }
    // The unit sends `count` frames in one write; one tick reads them.
    void frames(int count) { tickAfter(sim->sendStatusFrames(count).size()); }
    // One second of the clock and of the unit's time: the unit sends the
    // frames of its own that fall due in it (setReportsOnAdvance), one tick
    // reads them, then the unit reads what the tick sent it.
    void second(testing_support::ManualClock& clock) {
        clock.advance(1000);
        const int before = window->MSComm1.InBufferCount();
        tickAfter(before + sim->advance(1.0).size());
        sim->pump(0);
    }
    // The boxes shown with these words.
    int boxes(const QString& words) const { return int(dialogs.texts().count(words)); }

    std::unique_ptr<UnitSimulator> sim;
    std::unique_ptr<frmMDIRealTime> mdi;
    UnitWindow* window = nullptr;
};

// An output the window starts again while the unit reads beyond a limit
// that a stop held (a trip, or the operator's Stop pressed over it): ten
// frames after it trip again, with the stop frame and the box. Left stopped,
// the unit trips nothing more however long it stays over the limit.
TEST_F(WatchAfterStop, AnOutputStartedAgainOverAHeldLimitTripsAgainWithinTenFrames) {
    enum class Output { Single, Sweep, SimpleStart, SwellSet, SwellPreheat };
    enum class Stop { Trip, OperatorsStop };
    const struct Case {
        const char* name;
        Output output;
        Stop stop;
        bool pressure;  // over the pressure limit, else over the temperature's
    } cases[] = {
        {"the panel's single frequency after a trip", Output::Single, Stop::Trip, false},
        {"the panel's sweep after a trip", Output::Sweep, Stop::Trip, false},
        {"the panel's single frequency after Stop over 700 F", Output::Single, Stop::OperatorsStop, false},
        {"the panel's single frequency after Stop over 40000 psi", Output::Single, Stop::OperatorsStop, true},
        {"the simple test's Start after a trip", Output::SimpleStart, Stop::Trip, false},
        {"the simple test's Start after Stop over 40000 psi", Output::SimpleStart, Stop::OperatorsStop, true},
        {"the swell window's SET after a trip", Output::SwellSet, Stop::Trip, false},
        {"the swell window's Preheat after a trip over 40000 psi", Output::SwellPreheat, Stop::Trip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        UnitSimulator::Readings r;
        r.status = 0;
        r.temperature = c.pressure ? 200 : 700;
        r.pressure = c.pressure ? 40000 : 1000;
        UnitSimulator& unit = newUnit(r);
        const bool swell = c.output == Output::SwellSet || c.output == Output::SwellPreheat;
        UnitWindow* w = open(swell ? UnitWindowKind::Swell : UnitWindowKind::Simple);
        ASSERT_TRUE(w && w->MSComm1.PortOpen());
        const unit::WatchedTest test = swell ? unit::WatchedTest::Swell : unit::WatchedTest::Simple;
        const QString words = unit::TripMessage(
            test, c.pressure ? unit::SafetyTrip::OverPressure : unit::SafetyTrip::OverTemperature);

        // The panel's oscillation before the stop: the unit runs what the window told it.
        auto* simple = qobject_cast<frmSimpleTest*>(w);
        frmDynamic* panel = nullptr;
        QByteArray expected;
        if (c.output == Output::Single || c.output == Output::Sweep) {
            simple->cmdDynamic->click();
            panel = simple->Dynamic;
            ASSERT_NE(panel, nullptr);
            panel->txtTempSetPoint->setText("100");
            panel->txtStrain->setText("50");
            panel->txtFreq->setText("1");
            panel->txtStrain2->setText("50");
            panel->txtFreqStart->setText("1");
            panel->txtFreqEnd->setText("10");
            panel->txtInterval->setText("5");
            (c.output == Output::Sweep ? panel->cmdStart_Stop2 : panel->cmdStart_Stop)->click();
            expected += char(osc::kOscillationCode);
        }

        // The stop: ten frames over the limit trip; or a few, then Stop.
        if (c.stop == Stop::Trip) {
            frames(10);
        } else {
            frames(3);
            w->StopClicked();
        }
        expected += char(unit::kStopCode);
        EXPECT_EQ(dialogs.texts().count(words), c.stop == Stop::Trip ? 1 : 0);
        // Left stopped over the limit: no stop frame and no box again.
        for (int i = 0; i < 4; ++i) frames(10);
        const int boxesBefore = int(dialogs.texts().count(words));
        EXPECT_EQ(boxesBefore, c.stop == Stop::Trip ? 1 : 0) << dialogs.texts().join(" | ").toStdString();

        // The output started again, the unit still over the limit.
        switch (c.output) {
        case Output::Single: panel->cmdStart_Stop->click(); break;
        case Output::Sweep: panel->cmdStart_Stop2->click(); break;
        case Output::SimpleStart:
            simple->txtTempSetPoint->setText("150");
            simple->txtPressSetPoint->setText("1000");
            simple->txtspeedset->setText("300");
            simple->cmdStart->click();
            ASSERT_EQ(simple->RunState, SimpleTestRun::kRunning);  // its set points go on its second tick
            break;
        case Output::SwellSet:
        case Output::SwellPreheat: {
            auto* sw = qobject_cast<frmSWMTest*>(w);
            sw->txtTemps->setText("200");
            sw->txtPress->setText("1000");
            sw->txtspeed->setText("100");
            (c.output == Output::SwellSet ? sw->cmdTempSet : sw->cmdPreHeat)->click();
            break;
        }
        }
        expected += c.output == Output::Single || c.output == Output::Sweep ? char(osc::kOscillationCode)
                                                                             : char(unit::kSetPointCode);
        // Ten frames at most: the second trip.
        int fed = 0;
        while (fed < 10 && dialogs.texts().count(words) == boxesBefore) {
            frames(1);
            ++fed;
        }
        EXPECT_EQ(dialogs.texts().count(words), boxesBefore + 1) << dialogs.texts().join(" | ").toStdString();
        expected += char(unit::kStopCode);
        if (panel) {
            EXPECT_FALSE(panel->UnitOscillating());
            EXPECT_FALSE(panel->Timer1.Enabled());
        }
        if (simple) {
            EXPECT_EQ(simple->RunState, SimpleTestRun::kIdle);
        }
        // What the unit got: one stop frame per stop, nothing between.
        EXPECT_TRUE(unit.waitForCommands(size_t(expected.size()), int(kArrival.count())));
        unit.pump(100);
        EXPECT_EQ(Codes(unit), expected);
        closeAll();
    }
}

// A unit slow to obey the window's own stop frame goes on reporting
// "Running Test": the frames that came before the stop frame (the trip's
// own, one that arrived just before Stop was pressed) never count, so four
// readings after it say nothing and the fifth says the stop was not obeyed
// and sends it again, in each window that says it.
TEST_F(WatchAfterStop, TheLeftRunningCountStartsAfterTheWindowsOwnStopFrame) {
    testing_support::ManualClock clock;
    const struct Kind {
        const char* name;
        UnitWindowKind kind;
    } kinds[] = {
        {"rheology", UnitWindowKind::RealTime},
        {"PVT", UnitWindowKind::Pvt},
        {"simple test", UnitWindowKind::Simple},
    };
    const QString leftRunning = unit::UnwatchedRunMessage("Unit 1", "Running Test");
    for (const Kind& k : kinds) {
        for (const bool trip : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (trip ? ", a trip" : ", Stop"));
            dialogs.clear();
            UnitSimulator::Readings r;
            r.status = 1;  // the unit runs: it has not read the stop frame yet
            r.temperature = 150;
            r.pressure = 1000;
            UnitSimulator& unit = newUnit(r);
            UnitWindow* w = open(k.kind);
            ASSERT_TRUE(w && w->MSComm1.PortOpen());
            clock.advance(60000);
            const QDateTime stopAt = clock.dateTime();
            const double pressureLimit = (k.kind == UnitWindowKind::Simple ? seqlimits::kMaxPressPsi : w->MaxPress()) +
                                         unit::kPressMarginPsi;
            const QString said =
                unit::StopNotObeyedMessage("Unit 1", stopAt, "Running Test", {150, 1000, pressureLimit});

            if (trip) {
                // Ten frames over 610 F, read on one tick: its trip's stop frame.
                unit.runOverTemperature(10, 700);
                frames(10);
            } else {
                frames(1);
                frames(1);
                // A frame arrives, then Stop is pressed before a tick reads it.
                const QByteArray early = unit.sendStatusFrames(1);
                ASSERT_TRUE(testing_support::Until(
                    [] {}, [&] { return w->MSComm1.InBufferCount() >= int(early.size()); }, kArrival));
                w->StopClicked();
                // The tick after the click reads only what came before it.
                ASSERT_TRUE(static_cast<ManualTickSource&>(w->Timer1.source()).fire());
            }
            ASSERT_EQ(dialogs.texts().count(said), 0);
            // Four running frames after the stop frame, a reading each.
            for (int i = 0; i < 4; ++i) frames(1);
            EXPECT_EQ(dialogs.texts().count(said), 0) << dialogs.texts().join(" | ").toStdString();
            frames(1);
            EXPECT_EQ(dialogs.texts().count(said), 1) << dialogs.texts().join(" | ").toStdString();
            EXPECT_EQ(dialogs.texts().count(leftRunning), 0);
            // The stop frame, and the same again (the unit never read the first).
            ASSERT_TRUE(unit.waitForCommands(2, int(kArrival.count())));
            unit.pump(100);
            EXPECT_EQ(Codes(unit), QByteArray(2, unit::kStopCode));
            closeAll();
        }
    }
}

// A unit that goes on reporting "Running Test" at 700 °F after its own
// run's trip, reading but ignoring the stop frame: for four readings after
// the trip's stop frame nothing more happens; at the fifth the window says
// that it did not obey the stop sent at the trip's time, with its last
// temperature (over the limit, said) and pressure, and sends the stop frame
// again, then twice more five seconds apart and no more. A unit that obeys
// the stop sent again is sent nothing more. The trip's hold stays: one trip
// box; and the notice of set points not sent from here is never said.
TEST_F(WatchAfterStop, AUnitThatRunsOnAfterItsRunsTripIsToldAgainAndSaidSo) {
    const struct Case {
        const char* name;
        UnitWindowKind kind;
        int stopsIgnored;          // the unit obeys the stop frame after these
        std::vector<int> againAt;  // the seconds after the notice the stop frame goes again
    } cases[] = {
        {"rheology, never obeyed", UnitWindowKind::RealTime, 100, {5, 10}},
        {"PVT, never obeyed", UnitWindowKind::Pvt, 100, {5, 10}},
        {"simple test, never obeyed", UnitWindowKind::Simple, 100, {5, 10}},
        {"rheology, obeys the stop sent again", UnitWindowKind::RealTime, 1, {}},
        {"simple test, obeys the stop sent again", UnitWindowKind::Simple, 1, {}},
    };
    testing_support::ManualClock clock;
    pvt_tests::AnswerCalibration calibration;
    SeqStep step;
    step.minutes = 60;
    step.temp = 150;
    step.speed = 300;
    step.press = 1000;
    StoreSequence(conn, "Hot", {step});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        UnitSimulator::Readings r;
        r.status = 0;
        r.temperature = 150;
        r.pressure = 1000;
        UnitSimulator& unit = newUnit(r);
        unit.setMagnetPosition(500);  // a PVT reading between the ends of the piston
        unit.setReportsOnAdvance(1);
        unit.ignoreStops(c.stopsIgnored);
        UnitWindow* w = open(c.kind);
        ASSERT_TRUE(w && w->MSComm1.PortOpen());
        second(clock);

        // The window's own run; the unit takes its set points.
        unit::WatchedTest watched = unit::WatchedTest::Simple;
        if (auto* rheology = qobject_cast<frmRealTime*>(w)) {
            watched = unit::WatchedTest::Rheology;
            ASSERT_NO_FATAL_FAILURE(testing_support::PickSequence(*rheology, "Hot"));
            TestEntry entry;
            entry.name = c.name;
            AnswerTestInfo answer(entry);
            rheology->cmdStart_Stop->click();
        } else if (auto* pvt = qobject_cast<frmPVTtest*>(w)) {
            watched = unit::WatchedTest::Pvt;
            ASSERT_NO_FATAL_FAILURE(testing_support::PickSequence(*pvt, "Hot"));
            pvt->optLag->click();  // the large piston
            pvt_tests::AnswerPvtInfo answer(pvt_tests::Entry(c.name));
            pvt->cmdStart_Stop->click();
        } else {
            auto* simple = qobject_cast<frmSimpleTest*>(w);
            simple->txtTempSetPoint->setText("150");
            simple->txtPressSetPoint->setText("1000");
            simple->txtspeedset->setText("300");
            simple->cmdStart->click();
        }
        for (int i = 0; i < 10 && unit.readings().status != 1; ++i) ASSERT_NO_FATAL_FAILURE(second(clock));
        ASSERT_EQ(unit.readings().status, 1) << dialogs.texts().join(" | ").toStdString();
        for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(second(clock));

        // 700 °F: the trip after ten frames, its stop frame ignored.
        r = unit.readings();
        r.temperature = 700;
        unit.setReadings(r);
        const QString tripWords = unit::TripMessage(watched, unit::SafetyTrip::OverTemperature);
        QDateTime tripAt;
        for (int i = 0; i < 12 && tripAt.isNull(); ++i) {
            ASSERT_NO_FATAL_FAILURE(second(clock));
            if (boxes(tripWords) == 1) tripAt = clock.dateTime();
        }
        ASSERT_FALSE(tripAt.isNull()) << dialogs.texts().join(" | ").toStdString();
        const auto stops = [&] {
            unit.pump(50);
            return int(Codes(unit).count(char(unit::kStopCode)));
        };
        ASSERT_TRUE(unit.waitForCommands(1, int(kArrival.count())));
        EXPECT_EQ(stops(), 1);

        const double pressureLimit = (c.kind == UnitWindowKind::Simple ? seqlimits::kMaxPressPsi : w->MaxPress()) +
                                     unit::kPressMarginPsi;
        const QString notice = unit::StopNotObeyedMessage("Unit 1", tripAt, "Running Test", {700, 1000, pressureLimit});
        // The words as the operator reads them.
        EXPECT_TRUE(notice.startsWith("Unit 1 did not obey the stop sent at " + tripAt.toString("HH:mm:ss") +
                                      ": it still reports \"Running Test\", at 700.0 °F (over the limit of 610.0 °F) "
                                      "and 1000 psi. The stop frame is sent again"))
            << notice.toStdString();
        for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(second(clock));
        EXPECT_EQ(boxes(notice), 0) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(stops(), 1);
        ASSERT_NO_FATAL_FAILURE(second(clock));
        EXPECT_EQ(boxes(notice), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(stops(), 2);

        // Five seconds apart while it runs on, and no more: the seconds after
        // the notice at which the stop frame went again.
        std::vector<int> againAt;
        for (int s = 1, before = stops(); s <= 30; ++s) {
            ASSERT_NO_FATAL_FAILURE(second(clock));
            if (const int now = stops(); now > before) {
                againAt.push_back(s);
                before = now;
            }
        }
        EXPECT_EQ(againAt, c.againAt);
        EXPECT_EQ(stops(), 2 + int(c.againAt.size()));
        EXPECT_EQ(boxes(notice), 1);
        EXPECT_EQ(boxes(tripWords), 1);
        for (const QString& text : dialogs.texts())
            EXPECT_FALSE(text.contains("not sent from here")) << text.toStdString();
        closeAll();
    }
}

}  // namespace
