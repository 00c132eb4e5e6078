// A Detailed Excel export of a stored test of 100,000 rows, clicked in the
// main window while unit 1's rheology window records a point a second on the
// simulated unit (a unit of its own thread, a frame every 250 ms, on the
// real clock). The export holds the program's thread for seconds, and no
// tick runs meanwhile; the unit's frames are read as they arrive all the
// same. Back from it, the window stores each second of the export from the
// frames that had arrived in it: no second is missed, none stored twice.

#include "mainwindow/frmMain.h"
#include "mainwindow/frmOpenTest.h"
#include "multiunit/frmMDIRealTime.h"
#include "platform/ModalShow.h"
#include "platform/RunClock.h"
#include "platform/Workbook.h"
#include "rheology/RunWindowFixture.h"
#include "support/UnitSimulator.h"
#include "MainWindowFixture.h"

#include <QPointer>
#include <QPushButton>
#include <QThread>

using namespace unit_tests;
using testing_support::ManualTickSource;
using testing_support::UnitSimulator;

using ExportBesideRecording = UnitWindowFixture;

TEST_F(ExportBesideRecording, ADetailedExcelExportOfALongTestCostsARecordingUnitNoSecond) {
    {
        testing_support::Seeder seed(db.path());
        const qint64 id = seed.test("Long test", "B1");
        seed.run(QStringLiteral("INSERT INTO TEST_RESULT (TEST_ID, RAMP_NO, RAMP_STEP_NO, RESULT_TIME, "
                                "RESULT_SAMPLE_TEMP, RESULT_PRESS, RESULT_SPEED, RESULT_SHEAR_STRESS, RESULT_TYPE_ID, "
                                "RESULT_BATH_TEMP, CYCLE_NO) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 99999) SELECT %1, 1, 0, i, 150, 1000, 170, 340, 0, 0, 1 FROM n")
                     .arg(id));
        ASSERT_EQ(seed.count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(id)), 100000);
    }
    // The long test opened in the main window (which holds the thread too).
    frmMain main;
    main.EndProcess = [] {};
    main.Form_Load();
    {
        const testing_support::ModalShowerScope scope([&](QDialog& d) {
            auto* dialog = qobject_cast<frmOpenTest*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return 0;
            d.show();
            dialog->txtSeqName->setText(QStringLiteral("Long test"));
            dialog->cmdOk_Click();
            d.hide();
            return 0;
        });
        main.cmdOpen_Click();
    }
    ASSERT_TRUE(main.cmdExcelDetail->isEnabled());

    UnitSimulator unit;
    unit.setUpNewtonianSample();
    unit.setPeriod(250);
    unit.attachToPort(1);
    unit.start();
    writePorts({1});
    StoreSequence(conn, "Ten minutes", {{10, 100, 5, 300, 1, 0, 0, 0, 1, 0}});
    frmMDIRealTime mdi(&conn);
    mdi.MDIForm_Load();
    mdi.show();
    mdi.MenuAdd[1]->trigger();
    QPointer<frmRealTime> w = mdi.RealTimeWindows[1];
    ASSERT_TRUE(w && w->MSComm1.PortOpen());
    auto& timer = static_cast<ManualTickSource&>(w->Timer1.source());
    // The window's ticks when the timer would give them, on the real clock.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            QThread::msleep(ulong(std::max(0, timer.next)));
            if (!timer.fire()) return false;
        }
        return done();
    };
    ASSERT_NO_FATAL_FAILURE(testing_support::PickSequence(*w, "Ten minutes"));
    {
        TestEntry entry;
        entry.name = QStringLiteral("Recording beside an export");
        AnswerTestInfo answer(entry);
        w->cmdStart_Stop->click();
        ASSERT_EQ(w->RunState, 1) << dialogs.texts().join(";").toStdString();
    }
    ASSERT_TRUE(tickUntil([&] { return w->StepSeconds >= 6; }));

    QStringList shown;
    const Workbook::Opener previous = Workbook::setOpener([&](const QString& p) {
        shown << p;
        return true;
    });
    // Clicked a little before the next tick is due, so that the export holds
    // the window past at least one tick's time.
    QThread::msleep(ulong(std::max(0, timer.next - 100)));
    const quint32 exportStart = tick::ClockNow();
    main.cmdExcelDetail->click();
    const quint32 heldMs = tick::ClockNow() - exportStart;
    Workbook::setOpener(previous);
    ASSERT_EQ(shown.size(), 1) << dialogs.texts().join(";").toStdString();
    const qint64 exportEndSecond = w->StepSeconds + qint64(heldMs) / 1000;
    ASSERT_TRUE(tickUntil([&] { return w->StepSeconds >= exportEndSecond + 3; }));
    w->ShutDown();

    EXPECT_EQ(w->PointsMissed, 0) << "the export held the window " << heldMs << " ms";
    db::Command cmd(conn.ADOConnection(),
                    QStringLiteral("SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY rowid").arg(w->TestId));
    const auto rows = cmd.execute();
    std::vector<double> times;
    for (const QVariant& t : rows->columns[0]) times.push_back(t.toDouble());
    ASSERT_GE(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], times[i - 1] + 1) << i;
}
