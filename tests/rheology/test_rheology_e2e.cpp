// End to end: the multi-unit window adds unit 1, whose rheology window polls
// a simulated unit on a pseudo-terminal through the port mapping; readings
// and status appear, Zero reaches the unit, and a run of over-temperature
// replies stops the unit once with its message. A stored sequence is picked,
// started and run to its end on simulated time: its set points reach the unit
// on their ticks, its points are stored and read back over a new connection,
// and every way out of a run sends the stop frame.

#include "support/UnitWindowFixture.h"
#include "RunWindowFixture.h"
#include "SimulatedRun.h"

#include "data/BobGeometry.h"
#include "data/clsTEST_RESULT.h"

#include "platform/CommPort.h"
#include "platform/FlexGrid.h"
#include "platform/PeChart.h"
#include "platform/PortReading.h"
#include "multiunit/frmMDIRealTime.h"
#include "rheology/frmRealTime.h"
#include "support/DatabaseFaults.h"
#include "support/ScriptedDialogs.h"
#include "support/TransferReads.h"
#include "support/UnitSimulator.h"
#include "support/WindowSystemInput.h"
#include "unitlink/StoredTransferRead.h"
#include "unitlink/UnitProtocol.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <utility>

using namespace unit_tests;
using testing_support::ManualTickSource;
using testing_support::UnitSimulator;

using EndToEnd = UnitWindowFixture;

TEST_F(EndToEnd, UnitOneFromTheMultiUnitWindowToTheTrip) {
    UnitSimulator unit;
    UnitSimulator::Readings r;
    r.status = 1;
    r.temperature = 200;
    r.tempSetPoint = 250;
    r.speed = 300;
    r.pressure = 1500;
    r.pressSetPoint = 2000;
    unit.setReadings(r);
    UnitSimulator::Physics physics;
    physics.viscosityCp = 50;  // stress = 50 x 300 x 1.70229 / 100
    unit.setPhysics(physics);
    unit.setSplit(3, 2);  // every frame in three reads
    unit.setPeriod(40);
    unit.attachToPort(1);
    unit.start();

    writePorts({1});
    frmMDIRealTime mdi(&conn);
    mdi.MDIForm_Load();
    mdi.show();
    ASSERT_TRUE(mdi.MenuAdd[1]->isEnabled());
    mdi.MenuAdd[1]->trigger();
    frmRealTime* w = mdi.RealTimeWindows[1];
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->MSComm1.PortOpen());
    auto& timer = static_cast<ManualTickSource&>(w->Timer1.source());
    auto tick = [&] { ASSERT_TRUE(timer.fire()); };

    // Readings and status.
    ASSERT_TRUE(until(tick, [&] { return w->txtSampleTemp->text() == "200.0"; }));
    EXPECT_EQ(w->lblActiveFlag->text(), "Running Test");
    EXPECT_EQ(w->txtTempSetPoint->text(), "250.0");
    EXPECT_EQ(w->txtspeed->text(), "300.");
    EXPECT_EQ(w->txtShearStress->text(), "255.3");
    EXPECT_EQ(w->txtFann->text(), "50.0");
    // No bob until a test or a download sets one: no shear rate, no viscosity.
    EXPECT_EQ(w->txtShearrate->text(), "");
    EXPECT_EQ(w->txtVisc->text(), "");
    EXPECT_EQ(w->txtPressure->text(), " 1500");
    EXPECT_EQ(w->txtPressSetPoint->text(), "2000");
    // The unit runs set points this window did not send: said once.
    ASSERT_TRUE(until(tick, [&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{unit::UnwatchedRunMessage("Unit 1", "Running Test")});
    dialogs.clear();

    // Zero.
    w->cmdZero->click();
    ASSERT_TRUE(unit.waitForCommands(1));
    EXPECT_EQ(unit.commands()[0].bytes, QByteArray("\x08\r"));

    // Ten replies above 610 °F: one stop frame, one message.
    unit.runOverTemperature(10, 650);
    ASSERT_TRUE(until(tick, [&] { return !dialogs.messages.empty(); }));
    ASSERT_TRUE(unit.waitForCommands(2));
    // Keep polling a while at the normal temperature again.
    ASSERT_TRUE(until(tick, [&] { return w->txtSampleTemp->text() == "200.0"; }));
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(dialogs.texts(), QStringList({"Temperature too high, test shutting down."}));
    const auto commands = unit.commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const auto& c) { return c.bytes == "\x04\r"; }), 1);
    EXPECT_EQ(commands[1].bytes, QByteArray("\x04\r"));
    EXPECT_EQ(w->mReply.watch.counts.overTemperature, 0);
    EXPECT_EQ(w->RunState, 0);
    ASSERT_TRUE(until(tick, [&] { return w->lblActiveFlag->text() == "InActive"; }));  // the unit stopped

    // The window closes and gives its port back.
    w->cmdExit->click();
    EXPECT_TRUE(mdi.MenuAdd[1]->isEnabled());
}

namespace {

// The simulated unit of the run tests: a sample at 100 °F that follows its
// set points at once, pressure likewise, a Newtonian fluid of 50 cP; it sends
// only the frames the harness asks for.
void setUpUnit(UnitSimulator& unit, int port) {
    unit.setUpNewtonianSample();
    unit.setSilent(true);
    unit.attachToPort(port);
}

SeqStep seqStep(double minutes, double temp, double tolerance, double speed, double interval, double press,
                double runRamp, double tempRate, double cycles, double pressRate) {
    return {minutes, temp, tolerance, speed, interval, press, runRamp, tempRate, cycles, pressRate};
}

struct StoredRow {
    double step, entry, time, cycle, type;
    bool operator==(const StoredRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const StoredRow& r) {
    return os << "(" << r.step << "," << r.entry << "," << r.time << "," << r.cycle << "," << r.type << ")";
}

class RunEndToEnd : public UnitWindowFixture {
protected:
    // Picks the sequence in the window's picker and starts it as the test `name`.
    void pickAndStart(frmRealTime& w, const QString& sequence, const QString& name) {
        ASSERT_NO_FATAL_FAILURE(testing_support::PickSequence(w, sequence));
        ASSERT_EQ(w.mSequenceName, sequence);
        TestEntry entry;
        entry.name = name;
        entry.bob = "B1";
        AnswerTestInfo answer(entry);
        w.cmdStart_Stop->click();
        ASSERT_EQ(answer.shown, 1);
        ASSERT_EQ(w.RunState, 1) << dialogs.texts().join(";").toStdString();
    }

    // Unit 1's rheology window, opened through the multi-unit window.
    static frmRealTime* openUnitOne(frmMDIRealTime& mdi) {
        mdi.MDIForm_Load();
        mdi.show();
        mdi.MenuAdd[1]->trigger();
        return mdi.RealTimeWindows[1];
    }

    // Unit 1, opened through the multi-unit window, running the one-step
    // "Three minutes" sequence (a point a second) as the test `name`, ten
    // seconds into its step. Its parts end in the order locals would.
    struct UnitOneRun {
        UnitSimulator unit;
        std::unique_ptr<frmMDIRealTime> mdi;
        QPointer<frmRealTime> w;
        std::unique_ptr<SimulatedRun> run;
    };
    void startUnitOneTenSecondsIn(UnitOneRun& r, const QString& name) {
        setUpUnit(r.unit, 1);
        writePorts({1});
        StoreSequence(conn, "Three minutes", {seqStep(3, 100, 5, 300, 1, 0, 0, 0, 1, 0)});
        r.mdi = std::make_unique<frmMDIRealTime>(&conn);
        r.w = openUnitOne(*r.mdi);
        ASSERT_TRUE(r.w && r.w->MSComm1.PortOpen());
        r.run = std::make_unique<SimulatedRun>(*r.w, r.unit, clock);
        ASSERT_TRUE(r.run->tick());
        ASSERT_NO_FATAL_FAILURE(pickAndStart(*r.w, "Three minutes", name));
        ASSERT_TRUE(r.run->tickUntil([&] { return r.w->StepSeconds >= 10; }));
    }

    testing_support::ManualClock clock;
};

}  // namespace

TEST_F(RunEndToEnd, ASequenceRunsThroughStepsCyclesAndRampsAndItsPointsAreStored) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    // Step 1: heating to 300 °F at 3 °F/min, 2000 psi at 500 psi/min, a point
    // every 30 s for 5 min. Step 2: two cycles of 5 min at 5000 psi, a point
    // every 60 s, each followed by the ramp of two 20 s entries (a point every 5 s).
    StoreSequence(conn, "Two steps",
                  {seqStep(5, 300, 250, 300, 30, 2000, 0, 3, 1, 500), seqStep(5, 300, 250, 100, 60, 5000, 1, 3, 2, 500)},
                  {{100, 20, 5}, {200, 20, 5}});

    auto mdi = std::make_unique<frmMDIRealTime>(&conn);
    mdi->MDIForm_Load();
    mdi->show();
    mdi->MenuAdd[1]->trigger();
    QPointer<frmRealTime> w = mdi->RealTimeWindows[1];
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    ASSERT_TRUE(run.tick());  // polling before the run
    ASSERT_EQ(w->txtSampleTemp->text(), "100.0");

    pickAndStart(*w, "Two steps", "End to end");
    EXPECT_FALSE(w->cmdZero->isEnabled());
    const qint32 testId = w->TestId;
    ASSERT_GT(testId, 0);

    // Closing while the run goes on is refused, naming the unit.
    ASSERT_TRUE(run.tickUntil([&] { return w->StepSeconds >= 100; }));
    dialogs.clear();
    mdi->MenuExit_Click();
    const QString refusal = "Cannot exit while test is running.\nTest running on: Unit 1";
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());

    ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }));
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});  // nothing else to say
    EXPECT_EQ(run.unexpectedCommands(), 0u);

    using Frames = std::vector<std::pair<qint64, QByteArray>>;
    EXPECT_EQ(run.setPoints(), (Frames{
                                   // Step 1: 100 °F + 6.72 on its second tick, then 6.72 more every 120 s;
                                   // the pressure from 0 in 500 psi steps a minute apart.
                                   {2, "106.7,00500,300.000 1"},
                                   {62, "106.7,01000,300.000 1"},
                                   {122, "113.4,01000,300.000 1"},
                                   {125, "113.4,01500,300.000 1"},
                                   {185, "113.4,02000,300.000 1"},
                                   {242, "120.2,02000,300.000 1"},
                                   // Step 2, cycle 1: from the sample (120.2) and from step 1's 2000 psi.
                                   {302, "126.9,02500,100.000 1"},
                                   {362, "126.9,03000,100.000 1"},
                                   {422, "133.6,03000,100.000 1"},
                                   {425, "133.6,03500,100.000 1"},
                                   {485, "133.6,04000,100.000 1"},
                                   {542, "140.4,04000,100.000 1"},
                                   {545, "140.4,04500,100.000 1"},
                                   // The ramp: the step's own targets at each entry's speed.
                                   {601, "300.0,05000,100.000 1"},
                                   {621, "300.0,05000,200.000 1"},
                                   // Cycle 2: the sample at its target (no more temperature steps),
                                   // the pressure again from 2000 psi.
                                   {642, "300.0,02500,100.000 1"},
                                   {702, "300.0,03000,100.000 1"},
                                   {762, "300.0,03500,100.000 1"},
                                   {822, "300.0,04000,100.000 1"},
                                   {882, "300.0,04500,100.000 1"},
                                   {941, "300.0,05000,100.000 1"},
                                   {961, "300.0,05000,200.000 1"},
                               }));
    ASSERT_EQ(run.stops(), 1);
    EXPECT_EQ(run.sent.back().bytes, QByteArray("\x04\r"));
    EXPECT_EQ(run.sent.back().runSecond, 980);
    EXPECT_TRUE(w->cmdStart_Stop->isEnabled());
    EXPECT_TRUE(w->cmdExit->isEnabled());
    EXPECT_TRUE(w->cmdZero->isEnabled());

    // The live grid has a row per step, cycle and ramp entry, in the order
    // they ran (and the empty row after the final ramp); the chart has the
    // recorded points.
    QStringList groups;
    for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
        groups << w->MSFlexGrid1->TextMatrix(r, 0) + "/" + w->MSFlexGrid1->TextMatrix(r, 1) + "/" +
                      w->MSFlexGrid1->TextMatrix(r, 2);
    EXPECT_EQ(groups, (QStringList{"1/1/0", "2/1/0", "2/1/1", "2/1/2", "2/2/0", "2/2/1", "2/2/2", "//"}));
    EXPECT_EQ(w->Pesgo1->points(), int(10 + 2 * (5 + 8)));
    EXPECT_FLOAT_EQ(w->Pesgo1->xData(0, 0), 0.5f);  // the first point, at 30 s

    // The window goes on polling; it closes now.
    ASSERT_TRUE(run.tick());
    mdi->MenuExit_Click();
    EXPECT_TRUE(mdi->MenuAdd[1]->isEnabled());  // the window has closed
    EXPECT_FALSE(w && w->MSComm1.PortOpen());
    mdi.reset();

    // Read back over a new connection, as after a restart of the application.
    clsConnection fresh;
    fresh.OpenDB();
    clsTEST_RESULT results;
    results.Test_Id(testId);
    results.ConnectX(&fresh);
    std::vector<StoredRow> rows;
    std::vector<RowArray> all;
    for (results.MoveFirst(); !results.Eof(); results.MoveNext()) {
        const RowArray a = results.All();
        all.push_back(a);
        rows.push_back({a[clsTEST_RESULT::colRAMP_NO].toDouble(), a[clsTEST_RESULT::colRAMP_STEP_NO].toDouble(),
                        a[clsTEST_RESULT::colRESULT_TIME].toDouble(), a[clsTEST_RESULT::colCYCLE_NO].toDouble(),
                        a[clsTEST_RESULT::colRESULT_TYPE_ID].toDouble()});
    }
    std::vector<StoredRow> expected;
    for (int t = 30; t <= 300; t += 30) expected.push_back({1, 0, double(t), 1, 0});
    for (int cycle = 1; cycle <= 2; ++cycle) {
        const int start = cycle == 1 ? 300 : 640;
        for (int s = 60; s <= 300; s += 60) expected.push_back({2, 0, double(start + s), double(cycle), 0});
        for (int entry = 1; entry <= 2; ++entry)
            for (int s = 5; s <= 20; s += 5)
                expected.push_back({2, double(entry), double(start + 300 + (entry - 1) * 20 + s), double(cycle), 1});
    }
    EXPECT_EQ(rows, expected);

    // The readings of the points: step 1 at 300 rpm with the B1 bob, a ramp point at 200 rpm.
    ASSERT_EQ(all.size(), expected.size());
    const RowArray& first = all.front();
    EXPECT_EQ(first[clsTEST_RESULT::colTEST_ID].toInt(), testId);
    EXPECT_DOUBLE_EQ(first[clsTEST_RESULT::colRESULT_SAMPLE_TEMP].toDouble(), 106.7);
    EXPECT_DOUBLE_EQ(first[clsTEST_RESULT::colRESULT_PRESS].toDouble(), 500);
    EXPECT_NEAR(first[clsTEST_RESULT::colRESULT_SPEED].toDouble(), 300 * bob::ShearRatePerRpm(1.7245), 1e-9);
    EXPECT_NEAR(first[clsTEST_RESULT::colRESULT_SHEAR_STRESS].toDouble(), 255.3 / unit::StressDivisor(bob::ShearRatePerRpm(1.7245)), 1e-9);
    EXPECT_EQ(first[clsTEST_RESULT::colRESULT_BATH_TEMP].toDouble(), 0);
    const RowArray& ramp = all[10 + 5 + 4];  // entry 2 of cycle 1
    EXPECT_NEAR(ramp[clsTEST_RESULT::colRESULT_SPEED].toDouble(), 200 * bob::ShearRatePerRpm(1.7245), 1e-9);
    EXPECT_DOUBLE_EQ(ramp[clsTEST_RESULT::colRESULT_SAMPLE_TEMP].toDouble(), 300);
    EXPECT_DOUBLE_EQ(ramp[clsTEST_RESULT::colRESULT_PRESS].toDouble(), 5000);
}

TEST_F(RunEndToEnd, EveryWayOutOfARunSendsTheStopFrame) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    // Three steps of 10 minutes at the sample's temperature; step 3 twice, each
    // with the ramp of two 60 s entries.
    StoreSequence(conn, "Three steps",
                  {seqStep(10, 100, 5, 300, 0, 0, 0, 0, 1, 0), seqStep(10, 100, 5, 300, 0, 0, 0, 0, 1, 0),
                   seqStep(10, 100, 5, 300, 0, 0, 1, 0, 2, 0)},
                  {{100, 60, 0}, {200, 60, 0}});
    frmMDIRealTime mdi(&conn);
    mdi.MDIForm_Load();
    mdi.show();
    mdi.MenuAdd[1]->trigger();
    QPointer<frmRealTime> w = mdi.RealTimeWindows[1];
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);

    enum Way { Stop, OverTemperature, OverPressure, HardwareInactive, PressureBand };
    const struct {
        Way way;
        const char* message;
    } ways[] = {{Stop, nullptr},
                {OverTemperature, "Temperature too high, test shutting down."},
                {OverPressure, "Pressure too high, test shutting down."},
                {HardwareInactive, "Hardware inactive, test will be stopped."},
                {PressureBand, "pressure inactive, test will be stopped."}};
    int n = 0;
    for (const auto& c : ways) {
        SCOPED_TRACE(int(c.way));
        pickAndStart(*w, "Three steps", QStringLiteral("Way out %1").arg(++n));
        ASSERT_TRUE(run.tickUntil([&] { return w->CurStep == 2 && w->StepTick >= 3; }));
        const int stopsBefore = run.stops();
        dialogs.clear();

        if (c.way == Stop) {
            // Refresh while step 2 runs: the rest of step 2, and step 3 twice with its ramp.
            w->cmdRefresh->click();
            EXPECT_EQ(w->EndTime->text(), "End Time: " + runloop::GeneralDate(clock.dateTime().addSecs(600 + 2 * (600 + 120))));
            EXPECT_EQ(w->CurStep, 2);
            EXPECT_EQ(w->StepTick, 0);
            ASSERT_TRUE(run.tick());
            const size_t before = unit.commands().size();
            w->cmdStop->click();
            ASSERT_TRUE(unit.waitForCommands(before + 1));
            EXPECT_EQ(unit.commands().back().bytes, QByteArray("\x04\r"));
            ++run.uncounted;
        } else {
            if (c.way == OverTemperature) unit.runOverTemperature(10, 650);
            if (c.way == OverPressure) unit.runOverPressure(10, 31000);
            if (c.way == HardwareInactive) unit.runStatus(10, 0);
            if (c.way == PressureBand) unit.runOverPressure(1000, 4500);  // the command is 0 psi
            ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }, 200));
            unit.runOverPressure(0, 0);
            unit.runStatus(0, 0);
            EXPECT_EQ(run.stops(), stopsBefore + 1);
        }
        EXPECT_EQ(dialogs.texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_EQ(w->RunState, 0);
        EXPECT_TRUE(w->cmdStart_Stop->isEnabled());
        EXPECT_TRUE(w->cmdExit->isEnabled());
        EXPECT_TRUE(w->cmdZero->isEnabled());
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(run.tick());  // polling goes on, nothing more is sent
        EXPECT_EQ(run.unexpectedCommands(), 0u);
    }
    // The band acts 55 s after the step's set points, not before.
    const auto& band = run.sent.back();
    EXPECT_EQ(band.bytes, QByteArray("\x04\r"));
    EXPECT_EQ(run.setPoints().back().second, QByteArray("100.0,00000,300.000 1"));
    EXPECT_EQ(band.runSecond - run.setPoints().back().first, 55);
}

// A unit that goes on reporting what stopped it: one stop frame and one box
// per trip, however long the readings stay (here 25 s).
TEST_F(RunEndToEnd, ATripSendsOneStopFrameAndOneBoxWhileItsReadingsStay) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Long", {seqStep(60, 100, 5, 300, 5, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    const struct Case {
        const char* name;
        std::function<void(int frames)> fault;
        QString message;
    } cases[] = {
        {"over-temperature", [&](int frames) { unit.runOverTemperature(frames, 650); },
         "Temperature too high, test shutting down."},
        {"over-pressure", [&](int frames) { unit.runOverPressure(frames, 40000); },
         "Pressure too high, test shutting down."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        unit.pump(50);
        unit.clearCommands();
        SimulatedRun run(*w, unit, clock);
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Long", c.name);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.tick());
        c.fault(1000);
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(run.tick());
        EXPECT_EQ(w->RunState, 0);
        EXPECT_EQ(run.stops(), 1);
        EXPECT_EQ(run.unexpectedCommands(), 0u);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        c.fault(0);
        ASSERT_TRUE(run.tick());  // the readings within the limits again
    }
}

// A unit that falls silent on a line that stays open (a cable pulled from a
// USB adapter, a unit that hangs) for 22 s, through the end of step 1 and the
// set points of step 2: the run goes on as before, no row is stored in that
// time, and the window says so; rows follow again once frames come back, and
// the stored rows show the gap by their times.
TEST_F(RunEndToEnd, ASilentUnitStoresNoRowsAndTheWindowSaysSo) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Two minutes", {seqStep(1, 100, 5, 300, 5, 0, 0, 0, 1, 0), seqStep(1, 100, 5, 300, 5, 0, 0, 0, 1, 0)});

    frmMDIRealTime mdi(&conn);
    mdi.MDIForm_Load();
    mdi.show();
    mdi.MenuAdd[1]->trigger();
    QPointer<frmRealTime> w = mdi.RealTimeWindows[1];
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    ASSERT_TRUE(run.tick());
    pickAndStart(*w, "Two minutes", "Silent unit");
    const qint32 testId = w->TestId;
    const auto runSecond = [&] { return qint64(clock.ms - w->mRunStartMs) / 1000; };
    const auto storedTimes = [&] {
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY rowid")
                            .arg(testId));
        const auto rows = cmd.execute();
        std::vector<double> times;
        for (const QVariant& t : rows->columns[0]) times.push_back(t.toDouble());
        return times;
    };
    std::vector<double> expected;
    for (int t = 5; t <= 40; t += 5) expected.push_back(t);

    ASSERT_TRUE(run.tickUntil([&] { return runSecond() >= 40; }));  // the point at 40 s stored
    EXPECT_EQ(w->lblActiveFlag->text(), "Running Test");
    // The last frame came with the tick at 40 s: the silence shows within 3 s of it.
    run.unitSilent = true;
    ASSERT_TRUE(run.tickUntil([&] { return w->lblActiveFlag->text() == "No Response"; }));
    EXPECT_LE(runSecond(), 43);
    ASSERT_TRUE(run.tickUntil([&] { return runSecond() >= 52; }));
    EXPECT_EQ(w->lblActiveFlag->text(), "No Response");
    // The point at 45 s would hold the readings of 40 s: it is not recorded,
    // nor the one at 50 s.
    EXPECT_EQ(w->StepTime->text(), "No readings from the unit: 2 points not recorded");
    ASSERT_TRUE(run.tickUntil([&] { return runSecond() >= 62; }));
    EXPECT_EQ(w->CurStep, 2);  // step 1 ended on its time with the last readings
    EXPECT_EQ(w->StepTime->text(), "No readings from the unit: 4 points not recorded");
    EXPECT_EQ(storedTimes(), expected);  // 5 .. 40 s

    // Frames again. The first comes on the tick that throws its input away:
    // step 2's point at 5 s waits, and is stored at its time with the next
    // tick's readings; rows follow.
    run.unitSilent = false;
    ASSERT_TRUE(run.tick());
    EXPECT_EQ(w->StepTime->text(), "No readings from the unit: 4 points not recorded");
    ASSERT_TRUE(run.tick());
    EXPECT_EQ(w->lblActiveFlag->text(), "Running Test");
    EXPECT_EQ(w->StepTime->text(), "Current Step (2) Cycle (1) Time: 0:00:06   4 points not recorded");
    ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }));
    EXPECT_EQ(run.stops(), 1);
    EXPECT_EQ(run.unexpectedCommands(), 0u);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(";").toStdString();
    EXPECT_EQ(w->PointsNotRecorded, 4);
    // The same set points on the same seconds as with a unit that sends all
    // along: step 2's went out while the unit was silent.
    using Frames = std::vector<std::pair<qint64, QByteArray>>;
    EXPECT_EQ(run.setPoints(), (Frames{{2, "100.0,00000,300.000 1"}, {62, "100.0,00000,300.000 1"}}));

    for (int t = 65; t <= 120; t += 5) expected.push_back(t);
    EXPECT_EQ(storedTimes(), expected);
    // The grid and the chart follow the stored rows.
    EXPECT_EQ(w->Pesgo1->points(), int(expected.size()));
    QStringList groups;
    for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
        groups << w->MSFlexGrid1->TextMatrix(r, 0) + "/" + w->MSFlexGrid1->TextMatrix(r, 3);
    EXPECT_EQ(groups, (QStringList{"1/0.67", "2/2."}));  // each step's last stored row (and the end of step 2)
}

// The set points go out on the run's second tick; the tick after them, 3 s
// later, throws its input away. A point due on it (a 5 s interval) waits and
// is taken with the first fresh readings on the next tick, at its own time:
// it holds the unit's readings under the set points (80 °F, 100 psi, 100 rpm),
// never those of before them (75 °F, 0 psi, 0 rpm).
TEST_F(RunEndToEnd, TheFirstPointHoldsReadingsFromAfterTheSetPoints) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    UnitSimulator::Readings r = unit.readings();
    r.temperature = 75;
    r.tempSetPoint = 75;
    r.speed = 0;
    unit.setReadings(r);
    writePorts({1});
    StoreSequence(conn, "Five seconds", {seqStep(0.5, 80, 5, 100, 5, 100, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    ASSERT_TRUE(run.tick());
    ASSERT_EQ(w->txtSampleTemp->text(), "75.0");
    pickAndStart(*w, "Five seconds", "First point");
    ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }));
    using Frames = std::vector<std::pair<qint64, QByteArray>>;
    EXPECT_EQ(run.setPoints(), (Frames{{2, "080.0,00100,100.000 1"}}));
    db::Command cmd(conn.ADOConnection(),
                    QStringLiteral("SELECT RESULT_TIME, RESULT_SAMPLE_TEMP, RESULT_PRESS, RESULT_SPEED FROM TEST_RESULT "
                                   "WHERE TEST_ID = %1 ORDER BY rowid")
                        .arg(w->TestId));
    const auto rows = cmd.execute();
    std::vector<double> times;
    for (const QVariant& t : rows->columns[0]) times.push_back(t.toDouble());
    EXPECT_EQ(times, (std::vector<double>{5, 10, 15, 20, 25, 30}));
    for (int i = 0; i < int(times.size()); ++i) {
        SCOPED_TRACE(times[size_t(i)]);
        EXPECT_EQ(rows->columns[1][i].toDouble(), 80);
        EXPECT_EQ(rows->columns[2][i].toDouble(), 100);
        EXPECT_NEAR(rows->columns[3][i].toDouble(), 100 * bob::ShearRatePerRpm(bob::kB1.radiusCm), 0.01);  // 1/s
    }
    EXPECT_EQ(w->PointsNotRecorded, 0);
}

namespace {

// One stored row of the run tests below: where and when, and what it holds.
struct PointRow {
    int step = 0, entry = 0;
    double time = 0, shearRate = 0, stress = 0, temp = 0;
};

std::vector<PointRow> pointRows(clsConnection& conn, qint32 testId) {
    db::Command cmd(conn.ADOConnection(),
                    QStringLiteral("SELECT RAMP_NO, RAMP_STEP_NO, RESULT_TIME, RESULT_SPEED, RESULT_SHEAR_STRESS, "
                                   "RESULT_SAMPLE_TEMP FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY rowid")
                        .arg(testId));
    const auto rows = cmd.execute();
    std::vector<PointRow> out;
    for (int i = 0; i < rows->columns[0].size(); ++i)
        out.push_back({rows->columns[0][i].toInt(), rows->columns[1][i].toInt(), rows->columns[2][i].toDouble(),
                       rows->columns[3][i].toDouble(), rows->columns[4][i].toDouble(), rows->columns[5][i].toDouble()});
    return out;
}

// The unit of the run tests, heating at 0.4 °F/s: a stale reading shows in
// a row's temperature.
void setUpHeatingUnit(UnitSimulator& unit) {
    setUpUnit(unit, 1);
    UnitSimulator::Physics physics;
    physics.tempRate = 0.4;
    physics.pressRate = 100000;
    physics.viscosityCp = 50;
    unit.setPhysics(physics);
}

// What a row at `rpm` holds with the B1 bob, the unit's fluid being of 50 cP.
double shearRateAt(double rpm) { return rpm * bob::ShearRatePerRpm(bob::kB1.radiusCm); }
double stressAt(double rpm) {
    return 50 * rpm * UnitSimulator::kShearRatePerRpm / 100 / unit::StressDivisor(bob::ShearRatePerRpm(bob::kB1.radiusCm));
}

}  // namespace

// A ramp entry's set points go out on its first tick; the readings read
// after them come with the next tick, 4 s on. Every ramp row holds its own
// entry's speed and the stress of that speed, never the step's or the entry
// before's, also when spoilt frames come before each of the unit's frames
// (every tick, set-point ticks among them: frames read before a set point
// never count as after it). Every due second is stored, but for the seconds
// the hold after set points covers further than the age rule from the
// readings after them: those are neither stored nor counted, and the first
// stored of an entry is 3 s after its set points. Nothing is counted not
// recorded.
TEST_F(RunEndToEnd, EveryRampPointHoldsItsOwnEntrysSpeedAndStress) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Ramp", {seqStep(1, 100, 5, 300, 1, 0, 1, 0, 1, 0)}, {{100, 5, 1}, {200, 5, 1}, {400, 5, 1}});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    for (const int spoilt : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << spoilt << " spoilt frames a tick");
        SimulatedRun run(*w, unit, clock);
        run.lineFault = [&](int) { return spoilt > 0 ? UnitSimulator::LineFault::Frame7 : UnitSimulator::LineFault::None; };
        run.faultCount = [&](int) { return spoilt; };
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Ramp", QStringLiteral("Ramp points %1").arg(spoilt));
        ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }));

        const auto setPoints = run.setPoints();
        ASSERT_EQ(setPoints.size(), 4u);  // the step's, then one per entry
        const double speeds[] = {300, 100, 200, 400};
        // The run seconds each part's points fall due at: the step's after its
        // set points up to its end, each entry's from its set points on.
        const qint64 first[] = {setPoints[0].first + 1, setPoints[1].first, setPoints[2].first, setPoints[3].first};
        const qint64 last[] = {setPoints[1].first - 1, setPoints[1].first + 4, setPoints[2].first + 4,
                               setPoints[3].first + 4};
        std::map<int, std::vector<double>> entryTimes;
        std::set<double> times;
        const std::vector<PointRow> rows = pointRows(conn, w->TestId);
        for (const PointRow& r : rows) {
            SCOPED_TRACE(testing::Message() << "entry " << r.entry << " time " << r.time);
            ASSERT_TRUE(r.entry >= 0 && r.entry <= 3);
            EXPECT_NEAR(r.shearRate, shearRateAt(speeds[r.entry]), 1e-6);
            EXPECT_NEAR(r.stress, stressAt(speeds[r.entry]), 0.1);
            EXPECT_GE(r.time, double(first[r.entry]));
            EXPECT_LE(r.time, double(last[r.entry]));
            EXPECT_TRUE(times.insert(r.time).second);  // none twice
            if (r.entry > 0) entryTimes[r.entry].push_back(r.time);
        }
        for (int entry = 1; entry <= 3; ++entry) {
            SCOPED_TRACE(entry);
            ASSERT_FALSE(entryTimes[entry].empty());
            EXPECT_EQ(entryTimes[entry].front(), double(setPoints[size_t(entry)].first + 3));
        }
        qint64 due = 0;
        for (int part = 0; part < 4; ++part) due += last[part] - first[part] + 1;
        EXPECT_EQ(qint64(rows.size()) + 2 + 3 * 3, due);  // the holds: 2 s of the step's, 3 of each entry's
        EXPECT_EQ(w->PointsNotRecorded, 0);
        EXPECT_EQ(w->PointsMissed, 0);
    }
}

// A point due on the tick after a step's set points waits for the next
// fresh readings; when the step ends on that tick (a step of 3 s), it is
// counted not recorded rather than filed under the next step with that
// step's readings; the seconds of the hold after the set points are neither
// stored nor counted.
// One due on the step's last tick whose frame a line fault spoilt takes the
// readings of the tick before, within the age rule. Every row holds its own
// step's speed and lies after its own step's set points. A point counted
// while the unit is heard is said in the progress panel, after the step's
// time.
TEST_F(RunEndToEnd, APointStillWaitingWhenItsStepEndsIsNeverFiledUnderTheNext) {
    const struct Case {
        double minutes;
        std::vector<double> firstStepTimes;
        int notRecordedInStep2;  // at 5 s of step 2
        int notRecorded;
        int spoiltTick;  // the harness's tick whose frame a fault spoils (0: none)
    } cases[] = {
        {0.05, {}, 1, 1, 0},            // 3 s: 3 and 4 in the hold, 5 on the tick that ended it
        {0.1, {5, 6}, 0, 0, 0},         // 6 s: the point at 5 s is taken at 6 s
        {0.12, {5, 6, 7, 8}, 0, 0, 7},  // 8 s, its last tick's frame spoilt: 8 holds the readings of 7
    };
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        const QString name = QStringLiteral("Short step %1").arg(c.minutes);
        StoreSequence(conn, name, {seqStep(c.minutes, 100, 5, 100, 1, 0, 0, 0, 1, 0),
                                   seqStep(0.5, 100, 5, 300, 1, 0, 0, 0, 1, 0)});
        SimulatedRun run(*w, unit, clock);
        run.lineFault = [&](int tick) {
            return tick == c.spoiltTick ? UnitSimulator::LineFault::Noise8 : UnitSimulator::LineFault::None;
        };
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, name, name);
        ASSERT_TRUE(run.tickUntil([&] { return w->CurStep == 2 && w->StepSeconds >= 5; }));
        EXPECT_EQ(w->StepTime->text(),
                  QStringLiteral("Current Step (2) Cycle (1) Time: 0:00:0%1").arg(w->StepSeconds) +
                      (c.notRecordedInStep2 > 0
                           ? QStringLiteral("   ") + runloop::PointsNotRecordedHeardText(c.notRecordedInStep2)
                           : QString()));
        ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }));
        const auto setPoints = run.setPoints();
        ASSERT_EQ(setPoints.size(), 2u);
        const double stepSpeed[] = {0, 100, 300};
        std::vector<double> firstStepTimes;
        int secondStepRows = 0;
        for (const PointRow& r : pointRows(conn, w->TestId)) {
            SCOPED_TRACE(testing::Message() << "step " << r.step << " time " << r.time);
            ASSERT_TRUE(r.step == 1 || r.step == 2);
            EXPECT_NEAR(r.shearRate, shearRateAt(stepSpeed[r.step]), 1e-6);
            EXPECT_GE(r.time, double(setPoints[size_t(r.step - 1)].first));
            if (r.step == 1) firstStepTimes.push_back(r.time);
            secondStepRows += r.step == 2;
        }
        EXPECT_EQ(firstStepTimes, c.firstStepTimes);
        EXPECT_GT(secondStepRows, 20);
        EXPECT_EQ(w->PointsNotRecorded, c.notRecorded);
    }
}

// A run that ends while a point waits for fresh readings treats it as the
// end of its step does. The point due on the tick after the set points,
// whose frames that tick reads as of before them, has no readings of its
// step: a Stop there counts it not recorded (the seconds of the hold before
// it are not due).
// A point whose tick and the tick before saw only spoilt frames has no
// readings within the age rule of its moment: a Stop counts it, never
// stores it with readings 2 s old; a trip on the next tick, whose frame is
// read, stores it once, at its own time. The unit comes first: the stop
// frame goes out before the waiting row is stored; a line that refuses the
// stop frame still has the point stored or counted, and the failure reaches
// the caller.
TEST_F(RunEndToEnd, ARunEndedWhileAPointWaitsStoresItOrCountsIt) {
    enum class End { Stop, Trip, Refused };
    const struct Case {
        const char* name;
        bool spoilt;  // the point waits after a spoilt frame (else: after the set points)
        End end;
    } cases[] = {
        {"Stop on the tick after the set points", false, End::Stop},
        {"Stop after spoilt frames", true, End::Stop},
        {"a trip after spoilt frames", true, End::Trip},
        {"stop refused on the tick after the set points", false, End::Refused},
        {"stop refused after spoilt frames", true, End::Refused},
    };
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Ten minutes", {seqStep(10, 100, 5, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        unit.pump(50);
        unit.clearCommands();
        SimulatedRun run(*w, unit, clock);
        int spoiltTick = 0;  // this tick's frame and the next one's are spoilt
        run.lineFault = [&](int tick) {
            return spoiltTick > 0 && (tick == spoiltTick || tick == spoiltTick + 1) ? UnitSimulator::LineFault::Noise8
                                                                                    : UnitSimulator::LineFault::None;
        };
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Ten minutes", c.name);
        if (c.spoilt) {
            // Over 610 °F from here on: the tenth such frame trips the run.
            if (c.end == End::Trip) unit.runOverTemperature(1000, 650);
            ASSERT_TRUE(run.tickUntil([&] {
                return w->StepSeconds >= 10 && !w->PointWaiting() &&
                       (c.end != End::Trip || w->mReply.watch.counts.overTemperature == 9);
            }));
            spoiltTick = run.ticks + 1;
            ASSERT_TRUE(run.tick());
            ASSERT_FALSE(w->PointWaiting());  // readings of 1 s before stand for it
            ASSERT_TRUE(run.tick());
        } else {
            ASSERT_TRUE(run.tickUntil([&] { return w->PointWaiting(); }));
        }
        ASSERT_TRUE(w->PointWaiting());
        ASSERT_EQ(w->RunState, 1);
        const qint64 waitingAt = w->ElapsedSeconds;
        // The rows stored when the stop frame went out.
        std::optional<size_t> rowsAtStop;
        w->SendHook = [&](const QString& frame) {
            if (frame != unit::StopFrame()) return (void)w->Link.Send(frame);
            rowsAtStop = pointRows(conn, w->TestId).size();
            if (c.end == End::Refused) throw comm::CommError(8018, "Operation valid only when the port is open");
            w->Link.Send(frame);
        };
        if (c.end == End::Refused) {
            EXPECT_THROW(w->ShutDown(), comm::CommError);
        } else if (c.end == End::Stop) {
            const size_t before = unit.commands().size();
            w->cmdStop->click();
            ASSERT_TRUE(unit.waitForCommands(before + 1));
            ++run.uncounted;
        } else {
            ASSERT_TRUE(run.tick());
            unit.runOverTemperature(0, 0);
            EXPECT_EQ(dialogs.texts(), QStringList{"Temperature too high, test shutting down."});
        }
        w->SendHook = nullptr;
        EXPECT_EQ(w->RunState, 0);
        EXPECT_FALSE(w->PointWaiting());
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.tick());  // nothing more is stored

        std::vector<double> times;
        for (const PointRow& r : pointRows(conn, w->TestId)) {
            SCOPED_TRACE(r.time);
            EXPECT_EQ(r.step, 1);
            EXPECT_NEAR(r.shearRate, shearRateAt(300), 1e-6);
            times.push_back(r.time);
        }
        // Every second from the first due point (on the tick after the set
        // points) to the one before that waited, once; the one that waited
        // too when the trip's frame came within the rule of it.
        const bool trip = c.end == End::Trip;
        std::vector<double> due;
        if (c.spoilt)
            for (qint64 t = 5; t <= waitingAt - (trip ? 0 : 1); ++t) due.push_back(double(t));
        EXPECT_EQ(times, due);
        EXPECT_EQ(rowsAtStop, std::optional<size_t>(trip ? due.size() - 1 : due.size()));
        // The one that waited unless the trip's frame stood for it; 3 and 4,
        // in the hold after the set points, are neither stored nor counted.
        EXPECT_EQ(w->PointsNotRecorded, trip ? 0 : 1);
        EXPECT_EQ(run.stops(), c.end == End::Trip ? 1 : 0);
        // A unit whose stop frame the line refused runs on, on a line that
        // stays open here: five readings after it, the stop goes again.
        EXPECT_EQ(run.unexpectedCommands(), c.end == End::Refused ? 1u : 0u);
    }
}

// Minutes of a noisy line at a 1 s recording interval, across a step
// change and a ramp: between the unit's good frames come noise (8 and 20
// bytes), a few fields alone, frames of 7 and 10 commas, and frames split
// across a tick or a little late. The unit heats at 0.4 °F/s, so a stale
// reading shows in a row's temperature. The unit is heard throughout; every
// due second is stored once or counted, but for the seconds the holds after
// set points cover (stored when within the age rule of the readings after
// them, else neither); every row holds its own step's or entry's speed and a
// temperature no older than the age rule allows (a late frame, read a tick
// after the unit sent it, adds a second).
TEST_F(RunEndToEnd, LineFaultsBetweenGoodFramesCostNoDuePoint) {
    UnitSimulator unit;
    setUpHeatingUnit(unit);
    writePorts({1});
    StoreSequence(conn, "Noisy steps",
                  {seqStep(1, 300, 250, 300, 1, 0, 1, 0, 1, 0), seqStep(1, 300, 250, 600, 1, 0, 0, 0, 1, 0)},
                  {{100, 5, 1}, {200, 5, 1}, {400, 5, 1}});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    ASSERT_TRUE(run.tick());
    pickAndStart(*w, "Noisy steps", "Noisy line");

    using Fault = UnitSimulator::LineFault;
    using Timing = SimulatedRun::FrameTiming;
    // A fault on about every other tick, of a kind and with a frame timing
    // drawn from a fixed sequence.
    const Fault kinds[] = {Fault::Noise8, Fault::Noise20, Fault::FieldsAlone, Fault::Frame7, Fault::Frame10};
    const auto draw = [](int tick, unsigned salt) { return (unsigned(tick) * 2654435761u + salt) >> 7; };
    run.lineFault = [&](int tick) { return draw(tick, 1) % 2 ? kinds[draw(tick, 7) % 5] : Fault::None; };
    run.frameTiming = [&](int tick) {
        // The harness sends one frame a tick: after a hold of 3 or 4 s its
        // frame comes before the tick, as one of the unit's several would.
        if (w->Timer1.Interval() > 1000) return Timing::BeforeTick;
        const unsigned d = draw(tick, 13) % 6;
        return d == 0 ? Timing::Split : d == 1 ? Timing::AfterTick : Timing::BeforeTick;
    };
    int silentTicks = 0;
    ASSERT_TRUE(run.tickUntil([&] {
        silentTicks += w->lblActiveFlag->text() == "No Response" || w->StepTime->text().startsWith("No readings");
        return w->RunState == 0;
    }));
    EXPECT_EQ(silentTicks, 0);

    const auto setPoints = run.setPoints();
    ASSERT_EQ(setPoints.size(), 5u);  // step 1, the three entries, step 2
    qint64 stopSecond = 0;
    for (const SimulatedRun::Sent& sent : run.sent)
        if (sent.bytes == QByteArray("\x04\r")) stopSecond = sent.runSecond;
    // The parts of the run, with the run seconds their points fall due at
    // and their speed: a step's after its set points up to its end, an
    // entry's from its set points on.
    struct Part {
        int step, entry;
        qint64 first, last;
        double rpm;
    };
    const Part parts[] = {{1, 0, setPoints[0].first + 1, setPoints[1].first - 1, 300},
                          {1, 1, setPoints[1].first, setPoints[1].first + 4, 100},
                          {1, 2, setPoints[2].first, setPoints[2].first + 4, 200},
                          {1, 3, setPoints[3].first, setPoints[3].first + 4, 400},
                          {2, 0, setPoints[4].first + 1, stopSecond, 600}};
    qint64 due = 0;
    for (const Part& p : parts) due += p.last - p.first + 1;

    const std::vector<PointRow> rows = pointRows(conn, w->TestId);
    const int count = int(rows.size());
    std::set<double> times;
    for (const PointRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "step " << r.step << " entry " << r.entry << " time " << r.time);
        const auto part = std::find_if(std::begin(parts), std::end(parts),
                                       [&](const Part& p) { return p.step == r.step && p.entry == r.entry; });
        ASSERT_NE(part, std::end(parts));
        EXPECT_GE(r.time, double(part->first));
        EXPECT_LE(r.time, double(part->last));
        EXPECT_NEAR(r.shearRate, shearRateAt(part->rpm), 1e-6);
        EXPECT_TRUE(times.insert(r.time).second);  // none twice
        // The unit heats from its first set points on.
        const double heated = 100 + 0.4 * (r.time - double(setPoints[0].first));
        EXPECT_NEAR(r.temp, heated, 0.4 * 2.5 + 0.1);
    }
    qint64 dueHeld = 0;
    for (const Part& p : parts)
        for (qint64 t = p.first; t <= p.last; ++t) dueHeld += run.held(t);
    const auto storedHeld = std::count_if(rows.begin(), rows.end(), [&](const PointRow& r) { return run.held(qint64(r.time)); });
    EXPECT_EQ(qint64(count - storedHeld) + w->PointsNotRecorded + w->PointsMissed, due - dueHeld);
    EXPECT_GT(count, int(due * 3 / 4));
}

// A steady step at 1 s on a line that puts spoilt frames (7 and 10
// commas, a few fields alone) before the unit's frames: one, two or five a
// second, or one a second with bursts of eight. Every tick reads every frame
// that came, so no backlog builds: no row holds a reading read further than
// the age rule from its second (the unit heats at 0.4 °F/s, so a stale one
// shows), every due second outside the hold after the set points is stored
// or counted, and the over-temperature
// stop goes out on the tick of the tenth hot frame, 10 frames from the onset.
TEST_F(RunEndToEnd, SpoiltFramesEverySecondLeaveNoStaleReadingAndNoLateTrip) {
    UnitSimulator unit;
    setUpHeatingUnit(unit);
    writePorts({1});
    StoreSequence(conn, "Steady", {seqStep(10, 300, 250, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    using Fault = UnitSimulator::LineFault;
    const struct Case {
        const char* name;
        std::function<int(int tick)> spoilt;  // spoilt frames before the unit's frame of the tick
    } cases[] = {
        {"one a second", [](int) { return 1; }},
        {"two a second", [](int) { return 2; }},
        {"five a second", [](int) { return 5; }},
        {"one a second and bursts", [](int t) { return t % 20 == 7 ? 8 : 1; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitSimulator::Readings steady = unit.readings();
        steady.temperature = steady.tempSetPoint = 100;
        unit.setReadings(steady);
        SimulatedRun run(*w, unit, clock);
        run.lineFault = [&](int tick) { return tick % 2 ? Fault::Frame7 : Fault::Frame10; };
        run.faultCount = c.spoilt;
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Steady", QStringLiteral("Steady %1").arg(++n));
        const double startTemp = unit.readings().temperature;
        ASSERT_TRUE(run.tickUntil([&] { return w->StepSeconds >= 80; }));
        EXPECT_FALSE(w->lblActiveFlag->text() == "No Response");

        // Hot from the next frame on.
        unit.runOverTemperature(1000, 650);
        const int onset = run.ticks + 1;
        ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }, 30));
        unit.runOverTemperature(0, 0);
        EXPECT_EQ(run.stops(), 1);
        EXPECT_EQ(run.sent.back().tick, onset + 9);  // the tenth hot frame's tick
        EXPECT_EQ(dialogs.texts(), QStringList{"Temperature too high, test shutting down."});
        dialogs.clear();

        const auto setPoints = run.setPoints();
        ASSERT_EQ(setPoints.size(), 1u);
        const std::vector<PointRow> rows = pointRows(conn, w->TestId);
        const int count = int(rows.size());
        ASSERT_GT(count, 70);
        for (int i = 0; i < count; ++i) {
            const PointRow& r = rows[size_t(i)];
            SCOPED_TRACE(r.time);
            if (i > 0) {
                EXPECT_EQ(r.time, rows[size_t(i - 1)].time + 1);  // every second, once
            }
            if (r.temp > 600) continue;  // the hot frames of the trip's ticks
            EXPECT_NEAR(r.temp, startTemp + 0.4 * (r.time - double(setPoints[0].first)), 0.4 * 1.5 + 0.1);
        }
        // From the second after the set points to the tick before the trip's
        // (the run ends as that tick reads its frames), stored or counted,
        // but for those the hold after the set points covers.
        qint64 dueHeld = 0;
        for (qint64 t = setPoints[0].first + 1; t < run.sent.back().runSecond; ++t) dueHeld += run.held(t);
        const auto storedHeld =
            std::count_if(rows.begin(), rows.end(), [&](const PointRow& r) { return run.held(qint64(r.time)); });
        EXPECT_EQ(qint64(count - storedHeld) + w->PointsNotRecorded + w->PointsMissed,
                  run.sent.back().runSecond - 1 - setPoints[0].first - dueHeld);
    }
}

// Every frame spoilt from one tick on (noise in front of each): the unit is
// heard but none of its frames can be read. "No Response" shows on the
// first tick more than 10 s after the last good frame: the eleventh tick of
// spoilt frames, 10 to 11 s after the first of them was sent. The points
// meanwhile are counted, none invented; good frames bring the caption and
// the recording back.
TEST_F(RunEndToEnd, NoResponseShowsOnceNoFrameCouldBeReadForMoreThan10Seconds) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Long", {seqStep(10, 100, 5, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    int spoiltFrom = 0, spoiltTo = 0;
    run.lineFault = [&](int tick) {
        return spoiltFrom > 0 && tick >= spoiltFrom && tick < spoiltTo ? UnitSimulator::LineFault::Noise8
                                                                       : UnitSimulator::LineFault::None;
    };
    ASSERT_TRUE(run.tick());
    pickAndStart(*w, "Long", "Unreadable");
    ASSERT_TRUE(run.tickUntil([&] { return w->StepSeconds >= 20; }));
    spoiltFrom = run.ticks + 1;
    spoiltTo = spoiltFrom + 15;
    const int rowsBefore = int(pointRows(conn, w->TestId).size());
    ASSERT_TRUE(run.tickUntil([&] { return w->lblActiveFlag->text() == "No Response"; }, 20));
    EXPECT_EQ(run.ticks - spoiltFrom + 1, 11);
    ASSERT_TRUE(run.tickUntil([&] { return run.ticks == spoiltTo + 1; }));
    EXPECT_NE(w->lblActiveFlag->text(), "No Response");
    // The first spoilt tick's point holds the readings of the tick before;
    // the 14 after it are counted; the two good ticks after store theirs.
    EXPECT_EQ(int(pointRows(conn, w->TestId).size()) - rowsBefore, 1 + 2);
    EXPECT_EQ(w->PointsNotRecorded, 14);
    EXPECT_EQ(w->RunState, 1);
}

// Minutes at a 1 s recording interval as a lab meets them: the unit's frames
// come a little late (the next tick reads two) or split across a tick, and
// the program is held up to 0.45 s now and then (another window's work, a
// busy machine). Every due point is stored exactly once, the rows are those
// of a run on exact ticks with frames on time, and the unit is never shown
// silent. A tick held longer than an interval loses the points of the ticks
// it stood in for: they are counted and shown, never stored late or twice.
TEST_F(RunEndToEnd, AOneSecondRecordKeepsEveryDuePointThroughLateFramesAndHeldTicks) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Three minutes", {seqStep(3, 100, 5, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());

    using Timing = SimulatedRun::FrameTiming;
    struct Case {
        const char* name;
        std::function<Timing(int)> frames;
        std::function<int(int)> late;
        int missed;       // points the held ticks could not take
        int notRecorded;  // 5 s when no frame read after the step's set points comes within
                          // the age rule of it (3 and 4 s, in their hold, are not due)
    };
    const Case cases[] = {
        {"On time", nullptr, nullptr, 0, 0},
        {"Late and split frames, held ticks",
         [](int t) { return t % 5 == 0 ? Timing::AfterTick : t % 3 == 0 ? Timing::Split : Timing::BeforeTick; },
         [](int t) { return t % 7 == 0 ? 400 : t % 11 == 0 ? 450 : t % 4 == 0 ? 120 : 0; }, 0, 1},
        {"A tick held 2.4 s", nullptr, [](int t) { return t == 60 ? 2400 : 0; }, 2, 0},
    };
    std::vector<double> exact;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedRun run(*w, unit, clock);
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Three minutes", c.name);
        run.frameTiming = c.frames;
        run.lateMs = c.late;
        int silentTicks = 0;
        QString progress;  // the progress panel while the run runs (it is emptied at its end)
        ASSERT_TRUE(run.tickUntil([&] {
            silentTicks += w->lblActiveFlag->text() == "No Response" ||
                           w->StepTime->text().startsWith("No readings");
            if (w->RunState != 0) progress = w->StepTime->text();
            return w->RunState == 0;
        }));
        EXPECT_EQ(silentTicks, 0);
        EXPECT_EQ(w->PointsNotRecorded, c.notRecorded);
        EXPECT_EQ(w->PointsMissed, c.missed);
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY rowid")
                            .arg(w->TestId));
        const auto rows = cmd.execute();
        std::vector<double> times;
        for (const QVariant& t : rows->columns[0]) times.push_back(t.toDouble());
        if (exact.empty()) {
            exact = times;
            EXPECT_GT(exact.size(), 170u);
            for (size_t i = 1; i < exact.size(); ++i) EXPECT_EQ(exact[i], exact[i - 1] + 1) << i;  // every second
            continue;
        }
        if (c.missed == 0) {
            // The rows of the exact run but those counted at the step's start.
            const std::vector<double> kept(exact.begin() + c.notRecorded, exact.end());
            EXPECT_EQ(times, kept);
            continue;
        }
        // The held tick stood for the second it ran in; the two before it are gone.
        std::vector<double> gaps;
        for (size_t i = 1; i < times.size(); ++i)
            if (times[i] != times[i - 1] + 1) gaps.push_back(times[i] - times[i - 1]);
        EXPECT_EQ(gaps, std::vector<double>{3});
        EXPECT_EQ(times.size(), exact.size() - 2);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());  // none twice
        EXPECT_TRUE(progress.endsWith("2 points missed")) << progress.toStdString();
    }
}

// The window's thread is held 5 s (no tick runs: a frozen disk under the
// storing) while the unit reports 35000 psi twice a second. The port is read
// and watched on the reading thread: the stop frame reaches the unit as the
// tenth frame over the limit arrives, before the unit sends another, with no
// tick run. Back from the hold, the window stores each second of it that
// came before the trip from the frames that had arrived by then, each once,
// none missed, and then ends the run on the trip with its message; its own
// stop frame is not sent twice.
TEST_F(RunEndToEnd, AHeldWindowStopsTheUnitOnTheTenthFrameAndStoresEverySecondOfTheHoldAfterIt) {
    UnitOneRun r;
    ASSERT_NO_FATAL_FAILURE(startUnitOneTenSecondsIn(r, "Held window"));
    UnitSimulator& unit = r.unit;
    QPointer<frmRealTime>& w = r.w;
    SimulatedRun& run = *r.run;
    ASSERT_EQ(run.stops(), 0);
    const auto storedTimes = [&] {
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY rowid")
                            .arg(w->TestId));
        const auto rows = cmd.execute();
        std::vector<double> times;
        for (const QVariant& t : rows->columns[0]) times.push_back(t.toDouble());
        return times;
    };
    const std::vector<double> beforeHold = storedTimes();
    ASSERT_FALSE(beforeHold.empty());
    const size_t commandsBefore = unit.commands().size();

    // The hold: a frame every 400 ms, the first ten over the limit.
    unit.runOverPressure(10, 35000);
    const auto& line = *w->MSComm1.Line();
    for (int k = 1; k <= 12; ++k) {
        clock.advance(400);
        unit.advance(0.4);
        const qsizetype waiting = line.Waiting();
        const QByteArray frame = unit.statusFrame();
        unit.sendStatusFrame();
        // Read by the reading thread as it arrives (the window reads nothing).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.Waiting() < waiting + frame.size() && std::chrono::steady_clock::now() < deadline)
            QThread::usleep(100);
        ASSERT_EQ(line.Waiting(), waiting + frame.size()) << k;
        if (k == 10) {
            // The stop frame, before the unit sends its next frame.
            ASSERT_TRUE(unit.waitForCommands(commandsBefore + 1, 20000));
            EXPECT_EQ(unit.commands().back().bytes, QByteArray("\x04\r"));
        }
    }
    clock.advance(200);
    EXPECT_EQ(w->RunState, 1);  // the window has not run since

    auto& timer = static_cast<ManualTickSource&>(w->Timer1.source());
    ASSERT_TRUE(timer.fire());
    EXPECT_EQ(w->RunState, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{"Pressure too high, test shutting down."});
    unit.pump(50);
    const auto commands = unit.commands();
    EXPECT_EQ(std::count_if(commands.begin() + qsizetype(commandsBefore), commands.end(),
                            [](const auto& c) { return c.bytes == "\x04\r"; }),
              1);
    EXPECT_EQ(commands.size(), commandsBefore + 1);  // no set point after the trip either
    EXPECT_EQ(w->PointsMissed, 0);

    // The three seconds of the hold before the one the trip came in, each once.
    const std::vector<double> times = storedTimes();
    ASSERT_EQ(times.size(), beforeHold.size() + 3);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], times[i - 1] + 1) << i;
}

namespace {

// Keeps the boxes that hold nothing back open, as an operator who is busy
// elsewhere does. A box that held its caller (a modal box) would run the
// window's timer in its own event loop: `whileOpen` stands for what comes
// while such a box is open, and runs inside it.
class BoxesLeftOpen : public testing_support::ScriptedDialogs {
public:
    BoxesLeftOpen() { keepNotificationsOpen = true; }
    std::function<void()> whileOpen;
    int message(const ui::MessageRequest& r) override {
        const int answer = ScriptedDialogs::message(r);
        if (auto f = std::exchange(whileOpen, nullptr)) f();
        return answer;
    }
};

}  // namespace

// While the box of a point the database refused is left open, the unit
// reports 35000 psi: the window's ticks go on under the box, the tenth frame
// over the limit trips on its own tick, the stop frame goes out then and the
// trip's box opens beside the first. The trip's box shows at once over any
// dialog; the first, a refusal that loses nothing, may wait for one to close.
TEST_F(RunEndToEnd, ABoxLeftOpenHoldsNoTickBackAndATripStopsTheUnitOnItsTick) {
    UnitOneRun r;
    ASSERT_NO_FATAL_FAILURE(startUnitOneTenSecondsIn(r, "Box left open"));
    UnitSimulator& unit = r.unit;
    QPointer<frmRealTime>& w = r.w;
    SimulatedRun& run = *r.run;

    BoxesLeftOpen boxes;
    int tripTick = 0;
    const auto overPressure = [&] {
        unit.runOverPressure(15, 35000);
        for (int i = 1; i <= 15; ++i) {
            ASSERT_TRUE(run.tick());
            if (tripTick == 0 && run.stops() > 0) tripTick = i;
        }
    };
    boxes.whileOpen = overPressure;
    {
        testing_support::LockedDatabase lock(db.path());
        ASSERT_TRUE(run.tickUntil([&] { return !boxes.messages.empty(); }, 5));
    }
    if (boxes.whileOpen) overPressure();  // the box returned at once: the ticks come after it
    EXPECT_EQ(tripTick, 10);
    EXPECT_EQ(run.stops(), 1);
    EXPECT_EQ(w->RunState, 0);
    EXPECT_EQ(boxes.texts(), (QStringList{runloop::RowsWaitingNotice("database is locked"),
                                          "Pressure too high, test shutting down."}));
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0].when, ui::NotifyWhen::AfterDialogs);
    EXPECT_EQ(boxes.messages[1].when, ui::NotifyWhen::AtOnce);
    EXPECT_EQ(ui::OpenNotifications(), 2);
    boxes.closeNotifications();
}

// Another program holds the database while the operator presses Start for
// unit 2: the Start is refused at once with the database's state, nothing
// stored. While its message is open, unit 1 reports 35000 psi: its ticks go
// on, the tenth frame over the limit trips on its own tick and the stop
// frame goes out then.
TEST_F(RunEndToEnd, AStartTheDatabaseRefusesHoldsNoTickBackAndAnotherUnitTripsOnItsTick) {
    UnitOneRun r;
    ASSERT_NO_FATAL_FAILURE(startUnitOneTenSecondsIn(r, "Unit one"));
    UnitSimulator& unit = r.unit;
    QPointer<frmRealTime>& w = r.w;
    SimulatedRun& run = *r.run;

    // Unit 2 on a line of its own.
    frmRealTime second;
    second.InitialInst(&conn);
    second.PortOpenHook = [] { return true; };
    second.SendHook = [](const QString&) {};
    testing_support::PickSequence(second, "Three minutes");

    BoxesLeftOpen boxes;
    int tripTick = 0;
    QElapsedTimer pressed;
    qint64 refusedAfterMs = -1;
    boxes.whileOpen = [&] {
        refusedAfterMs = pressed.elapsed();
        unit.runOverPressure(15, 35000);
        for (int i = 1; i <= 15; ++i) {
            ASSERT_TRUE(run.tick());
            if (tripTick == 0 && run.stops() > 0) tripTick = i;
        }
    };
    {
        testing_support::LockedDatabase lock(db.path());
        TestEntry entry;
        entry.name = "Unit two";
        AnswerTestInfo answer(entry);
        pressed.start();
        second.cmdStart_Stop->click();
        ASSERT_EQ(answer.shown, 1);
    }
    // The refusal came at once (a generous margin: the old time-out was 20 s).
    EXPECT_GE(refusedAfterMs, 0);
    EXPECT_LT(refusedAfterMs, 1000);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().first(),
              "The test was not started: the database is in use by another program. Nothing was stored; try again.");
    EXPECT_EQ(second.RunState, 0);
    EXPECT_NE(second.lblTestname->text(), "Unit two");
    db::Command named(conn.ADOConnection(), "SELECT COUNT(*) FROM TEST_INFO WHERE TEST_NAME = 'Unit two'");
    EXPECT_EQ(named.execute()->columns[0][0].toInt(), 0);

    EXPECT_EQ(tripTick, 10);
    EXPECT_EQ(run.stops(), 1);
    EXPECT_EQ(w->RunState, 0);
    EXPECT_TRUE(boxes.texts().contains("Pressure too high, test shutting down.")) << boxes.texts().join(';').toStdString();
    boxes.closeNotifications();
}

namespace {

// Unit 1 records while a modal dialog is open over the windows (as the main
// window's Open Saved Test), its text box holding the keyboard, and the unit
// reports 35000 psi: the stop frame goes out on the tick of the tenth frame
// and the trip's box is shown at once over the dialog, which stays open and
// modal; the box is closed there with a click, the dialog still open. On an
// X server the dialog keeps the keyboard, the operator's keys reaching its
// text box; the offscreen platform hands the keyboard to every window it
// shows, so there only the rest is seen.
class TripOverADialog : public RunEndToEnd {
protected:
    void tripWhileADialogIsOpen() {
        UnitOneRun r;
        ASSERT_NO_FATAL_FAILURE(startUnitOneTenSecondsIn(r, "Trip over a dialog"));
        UnitSimulator& unit = r.unit;
        frmMDIRealTime& mdi = *r.mdi;
        QPointer<frmRealTime>& w = r.w;
        SimulatedRun& run = *r.run;

        const QString words = QStringLiteral("Pressure too high, test shutting down.");
        const auto tripBox = [&]() -> QMessageBox* {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible() && box->text() == words)
                    return box;
            return nullptr;
        };
        const bool keyboardSeen = QGuiApplication::platformName() == QLatin1String("xcb");
        struct RealBoxes {
            ui::Handler* scripted = ui::setHandler(nullptr);
            ~RealBoxes() { ui::setHandler(scripted); }
        } realBoxes;

        QDialog dialog(&mdi);
        auto* typed = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(typed);
        int tripTick = 0;
        bool shownWhileOpen = false;
        bool closedWhileOpen = false;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            unit.runOverPressure(15, 35000);
            for (int i = 1; i <= 15; ++i) {
                ASSERT_TRUE(run.tick());
                if (tripTick == 0 && run.stops() > 0) tripTick = i;
            }
            QCoreApplication::processEvents();
            QMessageBox* box = tripBox();
            shownWhileOpen = box && dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            if (keyboardSeen) {
                QTest::qWait(200);  // time for the window system to hand the keyboard over, were it to
                EXPECT_EQ(QApplication::activeWindow(), &dialog);
                EXPECT_EQ(QApplication::focusWidget(), typed);
                testing_support::TypeAsTheOperator(QStringLiteral("ok"));
                EXPECT_EQ(typed->text(), "ok");
            }
            if (box) testing_support::ClickAsTheOperator(box->button(QMessageBox::Ok));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closedWhileOpen = !tripBox() && dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            dialog.reject();
        });
        dialog.exec();

        EXPECT_EQ(tripTick, 10);
        EXPECT_EQ(run.stops(), 1);
        EXPECT_EQ(w->RunState, 0);
        EXPECT_TRUE(shownWhileOpen);
        EXPECT_TRUE(closedWhileOpen);
        EXPECT_EQ(ui::OpenNotifications(), 0);
        if (QMessageBox* left = tripBox()) left->close();
    }
};

class XDisplayTripOverADialog : public TripOverADialog {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        TripOverADialog::SetUp();
    }
};

}  // namespace

TEST_F(TripOverADialog, TheTripBoxIsShownAtOnceOverAModalDialogAndClosedThere) { tripWhileADialogIsOpen(); }

TEST_F(XDisplayTripOverADialog, TheDialogKeepsTheKeyboardUnderTheTripBox) { tripWhileADialogIsOpen(); }

namespace {

// The ticks of unit windows and the reads of a download on simulated time:
// every half second the manual clock and the units move on, and each timer
// due then fires. A recording window's unit sends one status frame before
// each of its ticks; the download's reads wait until what its unit has sent
// so far has reached the port.
class HalfSecondSteps {
public:
    struct Recorder {
        frmRealTime* w;
        UnitSimulator* unit;
        int remaining = 0;
        int seenStarts = -1;
        int ticks = 0;
        int stopTick = 0;       // the tick whose stop frame went out (0: none)
        bool stopDuringDownload = false;
    };

    HalfSecondSteps(testing_support::ManualClock& clock, std::vector<UnitSimulator*> units)
        : clock_(clock), units_(std::move(units)) {}

    std::vector<Recorder> recorders;
    frmRealTime* downloading = nullptr;
    UnitSimulator* downloadUnit = nullptr;
    int downloadRemaining = 0;
    int downloadReads = 0;

    // One half second; false when a frame or a command never arrived.
    bool step() {
        clock_.advance(500);
        for (UnitSimulator* u : units_) u->advance(0.5);
        for (Recorder& r : recorders) {
            auto& timer = static_cast<ManualTickSource&>(r.w->Timer1.source());
            if (!timer.running) continue;
            if (timer.starts != r.seenStarts) {  // started anew outside a tick
                r.seenStarts = timer.starts;
                r.remaining = timer.next;
            }
            r.remaining -= 500;
            if (r.remaining > 0) continue;
            if (!sendFrame(*r.w, *r.unit)) return false;
            const size_t before = r.unit->commands().size();
            const bool wasRunning = r.w->RunState != 0;
            if (!timer.fire()) return false;
            ++r.ticks;
            r.remaining = timer.next;
            r.seenStarts = timer.starts;
            if (wasRunning && r.w->RunState == 0) {
                if (!r.unit->waitForCommands(before + 1)) return false;
                r.stopTick = r.ticks;
                r.stopDuringDownload = downloading && downloading->DownloadUnderWay();
            }
            r.unit->pump(5);  // a set-point frame answered
        }
        if (downloading && downloading->DownloadUnderWay()) {
            auto& reads = testing_support::TransferSource(*downloading->mDownload);
            downloadRemaining -= 500;
            if (downloadRemaining <= 0) {
                if (!arrived()) return false;
                if (!reads.fire()) return false;
                ++downloadReads;
                downloadRemaining = reads.next;
            }
        }
        return true;
    }
    // The reads' first wait from the request.
    void downloadBegun() {
        downloadRemaining = testing_support::TransferSource(*downloading->mDownload).next;
    }

private:
    static bool sendFrame(frmRealTime& w, UnitSimulator& unit) {
        const int before = w.MSComm1.InBufferCount();
        const int size = int(unit.statusFrame().size());
        unit.sendStatusFrame();
        return waitFor([&] { return w.MSComm1.InBufferCount() >= before + size; });
    }
    bool arrived() {
        return waitFor([&] {
            return downloading->mDownload->Text().size() + downloading->MSComm1.InBufferCount() >=
                   downloadUnit->transferSent();
        });
    }
    static bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QThread::usleep(50);
        }
        return true;
    }

    testing_support::ManualClock& clock_;
    std::vector<UnitSimulator*> units_;
};

}  // namespace

// Unit 3 downloads a test of several seconds while units 1 and 2 record, and
// unit 1 trips. Counted on the run's clock, every tick of units 1 and 2 runs
// while the transfer comes in, unit 2 records a point every 2 s, and unit 1's
// stop frame goes out on the tick that parses its tenth frame over the
// limit, the transfer still coming in. The download then stores every
// record it brought.
TEST_F(RunEndToEnd, ADownloadHoldsNoOtherUnitsTickTripOrRecord) {
    UnitSimulator unit1, unit2, unit3;
    setUpUnit(unit1, 1);
    setUpUnit(unit2, 2);
    QByteArrayList records;
    for (int i = 0; i < 40; ++i) records << QByteArray("1,0,%1,300.5,301,5000,170.2,123.4,0").replace("%1", QByteArray::number(10 * i));
    unit3.setStoredTest(records, true, 60, 500);  // 60 characters every half second: 12 s
    unit3.setTransferOnAdvance(true);
    unit3.setPeriod(0);
    unit3.attachToPort(3);
    unit3.start();
    writePorts({1, 2, 3});
    // A long step at the sample's temperature, a point every 2 s.
    StoreSequence(conn, "Long step", {seqStep(30, 100, 5, 300, 2, 0, 0, 0, 1, 0)});

    frmMDIRealTime mdi(&conn);
    mdi.MDIForm_Load();
    mdi.show();
    for (int n = 1; n <= 3; ++n) mdi.MenuAdd[n]->trigger();
    frmRealTime* w1 = mdi.RealTimeWindows[1];
    frmRealTime* w2 = mdi.RealTimeWindows[2];
    frmRealTime* w3 = mdi.RealTimeWindows[3];
    ASSERT_TRUE(w1 && w2 && w3);
    ASSERT_TRUE(w1->MSComm1.PortOpen() && w2->MSComm1.PortOpen() && w3->MSComm1.PortOpen());

    HalfSecondSteps steps(clock, {&unit1, &unit2, &unit3});
    steps.recorders = {{w1, &unit1}, {w2, &unit2}};
    ASSERT_NO_FATAL_FAILURE(pickAndStart(*w1, "Long step", "Unit 1 run"));
    ASSERT_NO_FATAL_FAILURE(pickAndStart(*w2, "Long step", "Unit 2 run"));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(steps.step());  // 10 s of the runs
    ASSERT_EQ(w1->RunState, 1);
    ASSERT_EQ(w2->RunState, 1);
    dialogs.clear();

    // Unit 3's download; unit 1 reports ten frames over 610 °F from now on.
    {
        TestEntry entry;
        entry.name = "Downloaded";
        AnswerTestInfo answer(entry);
        w3->cmdRetrieve->click();
        ASSERT_EQ(answer.shown, 1);
    }
    ASSERT_TRUE(w3->DownloadUnderWay());
    ASSERT_TRUE(unit3.waitForCommands(1));  // the request, and the transfer's first piece
    steps.downloading = w3;
    steps.downloadUnit = &unit3;
    steps.downloadBegun();
    unit1.runOverTemperature(10, 650);
    const int ticks1 = steps.recorders[0].ticks, ticks2 = steps.recorders[1].ticks;
    const qint32 elapsed2 = w2->ElapsedSeconds;
    const quint32 begun = clock.ms;
    for (int i = 0; i < 200 && w3->DownloadUnderWay(); ++i) ASSERT_TRUE(steps.step());
    ASSERT_FALSE(w3->DownloadUnderWay());
    const int ms = int(clock.ms - begun);
    // Several seconds of transfer: the first read 2 s after the request, then
    // one every half second while the pieces came.
    EXPECT_GE(ms, 10000);
    EXPECT_EQ(steps.downloadReads, 1 + (ms - 2000) / 500);

    // Every tick of the run's clock ran, one a second, none skipped.
    const HalfSecondSteps::Recorder& r1 = steps.recorders[0];
    const HalfSecondSteps::Recorder& r2 = steps.recorders[1];
    EXPECT_EQ(r2.ticks - ticks2, w2->ElapsedSeconds - elapsed2);
    EXPECT_GE(r2.ticks - ticks2, ms / 1000 - 1);
    EXPECT_EQ(w1->Timer1.SkippedTicks(), 0);
    EXPECT_EQ(w2->Timer1.SkippedTicks(), 0);
    // Unit 1's stop frame on the tick of its tenth frame over the limit, the
    // download under way; its message said once.
    EXPECT_EQ(r1.stopTick - ticks1, 10);
    EXPECT_TRUE(r1.stopDuringDownload);
    EXPECT_EQ(w1->RunState, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{"Temperature too high, test shutting down."});
    // Unit 2's points every 2 s meanwhile, none missing.
    clsTEST_RESULT results;
    results.Test_Id(w2->TestId);
    results.ConnectX(&conn);
    std::vector<double> times;
    for (results.MoveFirst(); !results.Eof(); results.MoveNext())
        if (results.RESULT_TIME() > elapsed2) times.push_back(results.RESULT_TIME());
    ASSERT_GE(times.size(), size_t((w2->ElapsedSeconds - elapsed2) / 2));
    EXPECT_LE(times.front() - elapsed2, 2);
    EXPECT_LT(w2->ElapsedSeconds - times.back(), 2);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 2) << i;

    // Every record of the download under its new test.
    clsTEST_RESULT downloaded;
    downloaded.Test_Id(w3->TestId);
    downloaded.ConnectX(&conn);
    std::vector<double> downloadedTimes;
    for (downloaded.MoveFirst(); !downloaded.Eof(); downloaded.MoveNext()) downloadedTimes.push_back(downloaded.RESULT_TIME());
    ASSERT_EQ(downloadedTimes.size(), 40u);
    EXPECT_EQ(downloadedTimes.back(), 390);
    EXPECT_EQ(w3->mTestInfo->TEST_NAME(), "Downloaded");

    w2->cmdStop->click();
    unit3.stop();
    mdi.close();
}

// A 10-minute heating step at 1 s (3 °F/min, a pressure ramp of 100 psi/min)
// on a line that puts two spoilt frames (7 and 10 commas) before each of the
// unit's frames: its corrections and pressure steps go out in the middle of
// the step, each followed by a 3 s hold. Every due second from the step's
// set points to its end is stored once, but for the seconds the holds cover
// further than the age rule from the readings after them; the spoilt frames
// cost nothing and nothing is counted. Every row holds a temperature the
// unit sent within a second of the row's time.
TEST_F(RunEndToEnd, ALongHeatingStepUnderSpoiltFramesStoresOrCountsEveryDueSecond) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    UnitSimulator::Physics physics;
    physics.tempRate = 0.2;
    physics.pressRate = 100000;
    physics.viscosityCp = 50;
    unit.setPhysics(physics);
    writePorts({1});
    StoreSequence(conn, "Heating", {seqStep(10, 300, 250, 300, 1, 5000, 0, 3, 1, 100)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    using Fault = UnitSimulator::LineFault;
    run.lineFault = [](int tick) { return tick % 2 ? Fault::Frame7 : Fault::Frame10; };
    run.faultCount = [](int) { return 2; };
    ASSERT_TRUE(run.tick());
    pickAndStart(*w, "Heating", "Heating");
    std::map<qint64, double> tempAt;  // run second -> the temperature of the unit's frame sent then
    ASSERT_TRUE(run.tickUntil([&] {
        tempAt[qint64(clock.ms - w->mRunStartMs) / 1000] = unit.readings().temperature;
        return w->RunState == 0;
    }, 700));
    const auto setPoints = run.setPoints();
    ASSERT_GT(setPoints.size(), 10u);  // the step's, its corrections and pressure steps
    ASSERT_EQ(run.stops(), 1);
    db::Command cmd(conn.ADOConnection(),
                    QStringLiteral("SELECT RESULT_TIME, RESULT_SAMPLE_TEMP FROM TEST_RESULT WHERE TEST_ID = %1 "
                                   "ORDER BY rowid")
                        .arg(w->TestId));
    const auto rows = cmd.execute();
    const int count = int(rows->columns[0].size());
    std::set<double> times;
    for (int i = 0; i < count; ++i) {
        const double time = rows->columns[0][i].toDouble();
        SCOPED_TRACE(time);
        EXPECT_TRUE(times.insert(time).second);  // once each
        bool fresh = false;
        for (qint64 s = qint64(time) - 1; s <= qint64(time) + 1; ++s)
            fresh = fresh || (tempAt.count(s) && std::fabs(tempAt[s] - rows->columns[1][i].toDouble()) < 0.05);
        EXPECT_TRUE(fresh) << rows->columns[1][i].toDouble();
    }
    EXPECT_GT(count, 570);
    EXPECT_EQ(w->PointsNotRecorded, 0);
    qint64 dueHeld = 0, storedHeld = 0;
    for (qint64 t = setPoints[0].first + 1; t <= run.sent.back().runSecond; ++t) {
        dueHeld += run.held(t);
        storedHeld += run.held(t) && times.count(double(t));
    }
    EXPECT_EQ(count - storedHeld + w->PointsMissed, run.sent.back().runSecond - setPoints[0].first - dueHeld);
}

// The rheology window's own run ended by a trip or by Stop, on a line that
// puts two spoilt frames before each of the unit's frames: the unit's frames
// still on the line after the stop frame report "Running Test" for a reading
// or two, and the window says nothing of a unit left running; a unit that
// then reports a run it was not sent from here is said once.
TEST_F(RunEndToEnd, NoUnitLeftRunningIsSaidAfterTheWindowsOwnStopUnderSpoiltFrames) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    writePorts({1});
    StoreSequence(conn, "Steady", {seqStep(10, 100, 50, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    using Fault = UnitSimulator::LineFault;
    const auto saidLeftRunning = [&] {
        int n = 0;
        for (const QString& t : dialogs.texts()) n += t.startsWith("Unit 1 reports \"Running Test\" but this window");
        return n;
    };
    for (const bool trip : {true, false}) {
        SCOPED_TRACE(trip ? "a trip" : "Stop");
        dialogs.clear();
        SimulatedRun run(*w, unit, clock);
        run.lineFault = [&](int tick) { return tick % 2 ? Fault::Frame7 : Fault::Frame10; };
        run.faultCount = [](int) { return 2; };
        ASSERT_TRUE(run.tick());
        pickAndStart(*w, "Steady", trip ? "Tripped" : "Stopped");
        ASSERT_TRUE(run.tickUntil([&] { return w->StepSeconds >= 20; }));
        if (trip) {
            unit.runOverTemperature(10, 650);
            ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }, 30));
        } else {
            const size_t before = unit.commands().size();
            w->cmdStop->click();
            ASSERT_TRUE(unit.waitForCommands(before + 1));
            ++run.uncounted;
        }
        unit.runStatus(2, 1);  // frames sent before the unit took the stop frame
        for (int i = 0; i < 15; ++i) ASSERT_TRUE(run.tick());
        EXPECT_EQ(w->lblActiveFlag->text(), "InActive");
        EXPECT_EQ(saidLeftRunning(), 0) << dialogs.texts().join("|").toStdString();

        unit.setStatus(1);  // set points sent from elsewhere
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(run.tick());
        EXPECT_EQ(saidLeftRunning(), 1) << dialogs.texts().join("|").toStdString();
        unit.setStatus(0);
        ASSERT_TRUE(run.tick());
    }
}

// A unit that reports ten frames a second, idle ("InActive") until it takes
// the run's set points: the idle frames before the run's first set-point
// frame (ten or more by the first tick after Start) and those it had sent
// when that frame went out stop nothing, and the run goes on, its set points
// at the unit. Ten inactive frames after them still stop the step.
TEST_F(RunEndToEnd, TenIdleFramesASecondBeforeTheFirstSetPointsStopNothing) {
    UnitSimulator unit;
    setUpUnit(unit, 1);
    UnitSimulator::Readings r = unit.readings();
    r.status = 0;
    unit.setReadings(r);
    unit.setSilent(false);
    unit.setReportsOnAdvance(10);
    writePorts({1});
    StoreSequence(conn, "Steady", {seqStep(10, 100, 50, 300, 1, 0, 0, 0, 1, 0)});
    frmMDIRealTime mdi(&conn);
    QPointer<frmRealTime> w = openUnitOne(mdi);
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    SimulatedRun run(*w, unit, clock);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.tick());
    ASSERT_EQ(w->lblActiveFlag->text(), "InActive");

    pickAndStart(*w, "Steady", "Ten a second");
    ASSERT_TRUE(run.tickUntil([&] { return !run.setPoints().empty() || w->RunState == 0; }, 10));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(run.tick());
    const QString inactive = "Hardware inactive, test will be stopped.";
    EXPECT_EQ(dialogs.texts().count(inactive), 0) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(w->RunState, runloop::kStepRunning);
    ASSERT_EQ(run.setPoints().size(), 1u);
    EXPECT_EQ(run.stops(), 0);
    EXPECT_EQ(w->lblActiveFlag->text(), "Running Test");

    // The unit's hardware stops: ten inactive frames, a second of them.
    unit.runStatus(10, 0);
    ASSERT_TRUE(run.tickUntil([&] { return w->RunState == 0; }, 3));
    EXPECT_EQ(dialogs.texts().count(inactive), 1);
    EXPECT_EQ(run.stops(), 1);
}
