#pragma once
// The words of a run on a unit: the texts of the status bar and the progress
// panel, the messages of its refusals and failures (with the test's name
// where a message names it), a recorded point that could not be stored, the
// recorded points waiting for the database, and the refusals and questions
// of the ways out (the program's Exit, closing unit windows).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace runloop {

// ---- the status bar ------------------------------------------------------------------------------

// Whole seconds as H:MM:SS (3725: "1:02:05").
QString HmsText(qint64 seconds);
// "Current Step (3) Cycle (1) Time: 0:02:05"
QString StepTimeText(int step, int cycle, qint64 stepSeconds);
// "Current Ramp (2) Time: 0:00:01:05" (days, hours:minutes, seconds).
QString RampTimeText(int entry, qint64 rampSeconds);
// "Elapsed Time:  1:00:00"
QString ElapsedTimeText(const QString& elapsed);
// The progress panel while the unit sends nothing during a run: "No readings
// from the unit: 3 points not recorded" ("1 point").
QString PointsNotRecordedText(int count);
// After the progress panel's text while the unit is heard, when points were
// not recorded (their step or the run ended before readings of it came): "3
// points not recorded" ("1 point not recorded").
QString PointsNotRecordedHeardText(int count);
// After the progress panel's text when the program could not take points
// that fell due in time: "3 points missed" ("1 point missed").
QString PointsMissedText(int count);
// The points not recorded and missed alone, for a progress panel too narrow
// for the time before them, longest first: "4 points not recorded   2 points
// missed", "4 not recorded   2 missed" (a count of 0 left out).
QStringList PointsLostShortTexts(int notRecorded, int missed);
// A date and time in the general date form the status bar shows.
QString GeneralDate(const QDateTime& t);

QString NoDataMessage();             // "This sequence has no data, test cannot be run."
// Start without a sequence (the rheology and PVT windows').
QString SelectSequenceFirstMessage();  // "Select sequence first"
// An action refused without the unit's present reading (ReadingPresent,
// ReadingsAge.h), how long the unit has sent none and what was not done:
// "Unit 2 has sent no reading for 8.9 s: the zero was not taken." ("... has
// sent no reading yet: ..." when none came). `unit` is the unit's label.
QString NoPresentReadingMessage(const QString& unit, const std::optional<quint32>& readMs, const QString& notDone);
QString PressureTooHighMessage(double maxPress);
QString PressureInactiveMessage();   // "pressure inactive, test will be stopped."
// Select Sequence refused while a test runs.
QString SequenceLockedMessage();
// Refresh Test Sequence that takes nothing, the test going on with the steps
// it has (RefreshRefusal, SequenceLoading.h): the sequence no longer stored, holding no steps,
// or changed in a step the test has already run (`step`, the first).
QString SequenceGoneMessage(const QString& name);
QString SequenceWithoutStepsMessage(const QString& name);
QString SequenceChangedBehindMessage(const QString& name, int step);
// Refresh Test Sequence that cannot take effect now, said instead of nothing:
// no test runs ("No test is running: there is no running sequence to
// refresh."), or the run is not in a step (`now` says where it is: "The
// shear-rate ramp of step 2 is running"); the test goes on as it was.
QString RefreshIdleMessage();
QString RefreshNotNowMessage(const QString& now);
// A Refresh whose sequence now ends before the step that was running: the
// test has stopped.
QString RefreshEndedTestMessage(const QString& name, int stepsNow, int runningStep);
// The refusal of a download of the unit's stored test while a test runs.
QString RetrieveLockedMessage();
// Start (or a download) refused: the bob does not fit the cup (a fresh
// installation has no bob file, so its Bob Number and Bob Radius start
// empty), with what to enter: one of `knownBobs`, the bobs whose radius the
// dialog fills in (bob::BobNames).
QString BobRadiusMessage(const QStringList& knownBobs);

// ---- a recorded point that could not be stored ------------------------------------------

// A recorded point whose row could not be made: the run goes on with its
// next points, and the operator is told of the first point of the run that
// was lost, not of every one after it. Counts the point in rowsNotSaved (which
// the run sets to 0 when it starts) and shows `message` for the first.
void ReportRowNotSaved(int& rowsNotSaved, const QString& message);
// The words of that message, each run's own:
// the rheology run's, "ERROR :" and the description ("ERROR :disk I/O error");
QString RowNotSavedMessage(const QString& description);
// the PVT run's, the numbered error as other error boxes say it ("ERROR: 5, disk I/O error");
QString PvtRowNotSavedMessage(int number, const QString& description);
// the swell run's, that numbered error after "A recorded point could not be stored: ".
QString SwellRowNotSavedMessage(int number, const QString& description);

// ---- recorded points waiting for the database ----------------------------------------------

// The progress panel while recorded points wait to be stored: the unit, the
// test, how many and the database's reason ("Unit 3, test "Mud A": 5 points
// waiting to be stored (database is locked)"; "1 point"). While the spool
// cannot keep some of them (`inMemory`), it says so: "...; 3 held in memory
// only, lost if the program ends".
QString RowsWaitingText(const QString& unit, const QString& test, int count, const QString& reason,
                        int inMemory = 0);
// A unit's test and a count of its points: "Unit 3, test "Mud A": 3 points".
QString RowsWaitingTestText(const QString& unit, const QString& test, int count);
// Its shorter forms, longest first, for a panel too narrow for it (the
// window's caption names the unit): "5 points waiting to be stored
// (database is locked)", "5 points waiting to be stored", "5 points waiting"
// (each followed by "; 3 in memory only" while the spool cannot keep them).
QStringList RowsWaitingShortTexts(int count, const QString& reason, int inMemory = 0);
// The one notice of the program when recorded points begin to wait while
// none waited. Shown under the program's title, not a unit's: at most one
// box while points wait in any window, whichever unit's refusal came first.
// It says that no point is lost only while the spool keeps every point that
// waits, and then over an open dialog it waits until the dialog closes
// (ui::NotifyWhenShown): it is written then, as things are when it shows,
// and not shown once no point waits. While some are held in memory only, it
// says they are lost if the program ends, and shows at once. A refusal
// `number` db::ErrFileGone (the database deleted, replaced or changed) says
// they are stored at the next start: that database takes none again.
void ReportRowsWaiting(const QString& reason, int number = 0);
// Its words: "Recorded points wait for the database (database is locked): ..."
QString RowsWaitingNotice(const QString& reason, bool inMemoryOnly = false, bool databaseGone = false);
// The database no longer holds the test "Mud A" as its points were recorded
// into it (restored, replaced, the test deleted by another program): they
// are not stored, but kept in the spool `file` for the next start to set aside.
QString TestGoneMessage(const QString& test, const QString& file);
// The question of Stop while points wait: Yes tries to store them now, No
// drops them (saying how many), Cancel keeps them waiting while the window
// keeps trying.
QString RowsWaitingQuestion(const QString& unit, const QString& test, int count, const QString& reason);

// ---- the ways out ---------------------------------------------------------------------------

// The ways out that ask about recorded points waiting: the program's Exit
// (and the main window's close), closing the multi-unit window (its Exit
// too) and closing one unit window.
enum class WayOut { Exit, CloseWindows, CloseWindow };
// The refusal of the program's Exit or of closing the multi-unit window
// while units run tests, naming them: "Cannot exit while test is
// running.\nTest running on: Unit 2, Unit 5".
QString ExitRefusalMessage(const QStringList& units);
// The line that names the units running a test, which a refused way out adds
// to its words: "\nTest running on: Unit 2, Unit 5".
QString TestRunningOnText(const QStringList& units);
// The points of a way out that the spool could not keep (held in memory
// only): how many, and each unit's test with its count ("Unit 3, test "Mud
// A": 3 points").
struct PointsInMemory {
    int count = 0;
    QStringList tests;
    bool othersKept = false;  // other points waiting are kept in the spool
};
// The question of a way out while recorded points wait: the line of each
// test whose points wait (RowsWaitingText), then the answers. Yes tries to
// store them now, the way out going on once all are stored; No goes out and
// leaves them kept, to be stored at the next start; Cancel stays. While some
// are held in memory only (`inMemory`), No says that those are lost, naming
// their count and tests. Asked again after a Yes that stored not all, it
// first says how many still wait (stillWaiting; 0 the first time).
QString WayOutQuestion(const QStringList& waiting, WayOut way, int stillWaiting,
                       const PointsInMemory& inMemory = {});

// ---- a port failure ---------------------------------------------------------------------------

// The line of a port failure's message saying the named running test has
// stopped.
QString RunStoppedText(const QString& testName);

}  // namespace runloop
