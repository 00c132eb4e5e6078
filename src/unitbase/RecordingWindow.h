#pragma once
// A unit window that runs a stored sequence with its kind's run (`Run`, a
// runloop::SequenceRun) and records the run's rows through its own record
// objects: the rheology, PVT and swell windows. What they answer alike is
// answered here: the window's run is the one whose rows may wait for the
// database (RecordingRun), the sequence picker reads the window's records
// (SequenceRecords), a row goes in through the window's result record, and
// the rows waiting are shown with the chart drawn anew after rows stored late
// (RowsWaitingShown, RedrawLiveChart), a row is stored only while the
// database still holds its test as it was started (RowTestHeld, TestsHeld),
// a new test of the dialog's fields is stored through the window's test
// records (StoreTestOf), and a Refresh that may not take the sequence as
// stored now is refused (RefreshRefused).

#include "data/clsTEST_INFO.h"
#include "dialogs/NewTestRecord.h"
#include "platform/Dialogs.h"
#include "platform/RunClock.h"
#include "unitbase/UnitWindow.h"
#include "unitrun/RowSpool.h"
#include "unitrun/RunRecords.h"
#include "unitrun/SequenceLoading.h"
#include "unitrun/SequenceRun.h"
#include "unitrun/TestsHeld.h"
#include "unitrun/WaitingRows.h"

template <class Run>
class RecordingWindow : public UnitWindow, public Run, public runloop::RunRecords {
public:
    using UnitWindow::UnitWindow;

protected:
    runloop::SequenceRun* RecordingRun() override { return this; }
    runloop::RunRecords* SequenceRecords() override { return this; }
    // Inserts a row through mTestResult within the wait given (InsertResultRow).
    void InsertRow(const ResultPoint& row, int waitMs) override {
        runloop::InsertResultRow(mTestResult.get(), row, waitMs);
    }
    int RowsAlike(const ResultPoint& row) override { return runloop::CountResultRowsAlike(mTestResult.get(), row); }
    bool RowTestHeld(const runloop::RecordedRow& row, bool inserted) override {
        return runloop::RowTestHeld(testsHeld_, mConnection ? mConnection->ADOConnection() : nullptr, row, inserted);
    }
    // The window made a new test (its first row compares with the database as it is now).
    void TestMade() { testsHeld_.Made(mConnection ? mConnection->ADOConnection() : nullptr); }
    // The TEST_INFO row of a new test of `fields`, dated now, through
    // mTestInfo: its number is none that a row of the spool carries (rows
    // kept of a test gone under them).
    qint32 AddTestInfoOf(const newtest::NewTestFields& fields) {
        return newtest::AddTestInfo(*mTestInfo, fields, tick::CurrentDateTime(),
                                    runloop::RowSpool::Program().HighestTestId());
    }
    void RowsWaitingChanged() override { RowsWaitingShown(); }
    // The new test of `fields`, dated now, and the dialog's additives, stored
    // in one transaction (newtest::StoreNewTest); its key becomes the run's
    // TestId, its TEST_TIME TestStarted. False, nothing stored, when the
    // database refused them (the operator has been told).
    bool StoreTestOf(const newtest::NewTestFields& fields, const frmTestRelatedInfo& dialog) {
        const std::optional<qint32> testId =
            newtest::StoreNewTest(mConnection, [&] { return AddTestInfoOf(fields); }, *mTestAdditive, dialog);
        if (!testId) return false;
        this->TestId = *testId;
        this->TestStarted = this->mTestInfo->TEST_TIME();
        TestMade();
        return true;
    }
    // True, and the operator told why, when Refresh Test Sequence takes
    // nothing of the sequence `name` as stored now (runloop::RefreshRefusal
    // against the steps this run has, at its step): a running test keeps its
    // step, clock, set points and end.
    bool RefreshRefused(const QString& name, qint32 storedId, bool storedHasSteps,
                        const runloop::RunTables& stored) {
        const QString refusal = runloop::RefreshRefusal(name, *this, this->CurStep, storedId, storedHasSteps, stored);
        if (refusal.isEmpty()) return false;
        ui::MsgBox(refusal);
        return true;
    }

private:
    runloop::TestsHeld testsHeld_;
};
