#pragma once
// The recorded rows of a run that the database has not taken yet: a row the
// database refuses when its point is recorded (locked by another program,
// busy, full, any failure of its insert) is kept, in order, and stored when
// the database takes it again, tried on the ticks that follow, oldest first.
// A row is stored once, never out of order: while rows wait, a new row goes
// after them.
//
// A tick never waits long on the database: all of one tick's storing waits
// at most kTickDatabaseWaitMs for a database another connection holds (its
// inserts are given what is left of that time as their busy wait), and rows
// left when it is spent wait for the next tick. The time spent is read on the
// run loops' millisecond clock (tick::ClockNow), the clock a test sets.
//
// After a row is stored its `stored` follows (the window's samples, grid and
// chart take it): with late = false for the row of the point just recorded,
// true for a row that waited.
//
// A row that waits is kept on disk as well, in the program's spool
// (RowSpool), before Record returns, and leaves it once stored or dropped; a
// row the database takes at once never touches the spool. The rows still
// waiting when the window goes stay in the spool for the next start. A row
// the spool could not take (a full disk) waits in memory only
// (InMemoryOnly): it is lost if the program ends before it is stored. Rows
// held in memory only go to the spool on the first tick it takes rows again
// (those the tick's storing leaves), oldest first; a row recorded while some
// are held is held after them, so that the spool holds a window's rows in the
// order they were recorded. Whenever the last row held in memory in the
// program reaches the spool or the database, a notice says none is
// (SpoolWritableAgainMessage); over an open dialog it waits, and is shown
// only if still true when the dialog closes. Whenever none is held in memory
// any more, by whatever way (spooled, stored, dropped, or with its window),
// the spool's next failure is said again (RowSpool::SayTheNextFailure).
// The rows the spool holds in memory only after its file was deleted or
// replaced (RowSpool::InMemoryOnly) count as held in memory only too, and
// the spool's file is looked at (and written again) on each tick while rows
// wait.
//
// A row whose test the database no longer holds as the row was recorded
// into it (`held` says so: a database restored or replaced under the run, the
// test deleted by another program) is never stored, into that TEST_ID or
// any: it leaves the rows waiting (KeptAside counts it) and stays in the
// spool under its test's identity, never stored; the next start sets it
// aside (RowSpool::StoreAtStart). The first of each test is said
// (TestGoneMessage). While the spool cannot take it, it waits in memory as
// any row the spool could not take, and goes aside once the spool takes it.

#include "analysis/ResultPoints.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class clsTEST_RESULT;

namespace runloop {

class TestsHeld;

// What all the storing of one tick may wait for the database, in ms: one
// statement's wait (db::kStatementWaitMs), so that the tick's first insert
// may wait as long as a click's statement and no longer.
inline constexpr int kTickDatabaseWaitMs = db::kStatementWaitMs;

// A recorded point's TEST_RESULT row, as the run keeps it until it is stored.
struct RecordedRow {
    // A window gives the row, its test's name and what follows its storing;
    // the spool's entry and the test's start are filled in on the way
    // (WaitingRows::Record, SequenceRun::StoreRow).
    RecordedRow(ResultPoint row, QString test, std::function<void(bool late)> stored = nullptr)
        : row(row), test(std::move(test)), stored(std::move(stored)) {}

    ResultPoint row;                        // the twelve columns (TEST_ID in resultcol::TestId)
    QString test;                           // the test's name, as the window names it
    std::function<void(bool late)> stored;  // after the database took the row
    qint64 spooled = 0;                     // its entry in the spool (0: held in memory only)
    QDateTime started;                      // its test's TEST_TIME, as stored (the spool keeps it)
    qint32 TestId() const { return qint32(row[resultcol::TestId]); }
};

class WaitingRows {
public:
    // Inserts one row, waiting at most waitMs for a database another
    // connection holds; a refusal is raised (db::DbError or another failure).
    using Insert = std::function<void(const ResultPoint& row, int waitMs)>;
    // How many rows TEST_RESULT holds equal to `row` in every column (-1
    // when it cannot tell): the spool keeps it with a row that waits, so
    // that its start tells a row stored already from a second equal row.
    using Alike = std::function<int(const ResultPoint& row)>;
    // Whether the database still holds the row's test as the row was
    // recorded into it (TestsHeld), asked before the row's insert and again
    // after it (`inserted`), for another connection may take the test away
    // between the two. False after the insert: the row is not in the
    // database (taken out again by the check, or by the other connection's
    // change). A failure of the database is raised (the row waits, as for a
    // refused insert).
    using TestHeld = std::function<bool(const RecordedRow& row, bool inserted)>;

    WaitingRows() = default;
    ~WaitingRows();
    WaitingRows(const WaitingRows&) = delete;
    WaitingRows& operator=(const WaitingRows&) = delete;

    // A tick begins: its storing may wait kTickDatabaseWaitMs in all.
    void BeginTick();
    // The row of a point just recorded: tried at once when no row waits
    // (then its stored(false) follows), else kept after those waiting,
    // untried. True when it was stored; false when it waits, or when its
    // test is gone and it was kept aside (KeptAside grew).
    bool Record(RecordedRow row, const Insert& insert, const Alike& alike = {}, const TestHeld& held = {});
    // Stores the rows waiting, oldest first, each followed by its
    // stored(true), until the database refuses one or the tick's wait is
    // spent; a row whose test is gone is kept aside. True when none waits after.
    bool StoreWaiting(const Insert& insert, const TestHeld& held = {});
    // Drops every row waiting (from the spool too); returns how many there were.
    int Drop();

    int Count() const { return int(rows_.size()); }
    // The rows kept aside in the spool, never stored: their test is gone.
    int KeptAside() const { return keptAside_; }
    // The rows waiting of test `testId`.
    int CountOf(qint32 testId) const;
    // The test of the oldest row waiting (empty when none waits).
    QString Test() const;
    // The tests whose rows wait, in the order of their oldest row waiting:
    // each test's name and how many of its rows wait.
    struct TestRows {
        QString test;
        int count = 0;
    };
    std::vector<TestRows> Tests() const;
    // The rows waiting that the spool could not take (held in memory only),
    // and their tests as Tests gives them.
    int InMemoryOnly() const;
    std::vector<TestRows> InMemoryOnlyTests() const;
    // The rows waiting in every window of the program, and of those the
    // ones held in memory only.
    static int WaitingInProgram();
    static int InMemoryOnlyInProgram();
    // The database's last refusal: its number and words ("database is locked").
    int ReasonNumber() const { return reasonNumber_; }
    const QString& Reason() const { return reason_; }

private:
    // The wait left to this tick's storing, in ms.
    int waitLeft() const;
    // The tests of the rows `of` takes, in the order of their oldest row.
    std::vector<TestRows> testsOf(const std::function<bool(const RecordedRow&)>& of) const;
    // The rows waiting left the list (stored or dropped).
    void gone(int count);
    // One insert, after its test was found still held; a refusal is kept as the reason.
    enum class Outcome { Stored, Refused, TestGone };
    Outcome tryStore(const RecordedRow& row, const Insert& insert, const TestHeld& held);
    // A row of a test gone into the spool (if it was not there yet), counted
    // and said; false when the spool could not take it.
    bool keepAside(RecordedRow& row, int before);
    // The rows held in memory only written to the spool, oldest first, until
    // one cannot be (a tick's storing, once the database took what it would).
    void spoolHeld();
    // Rows held in memory left it (spooled or stored): the notice when none is left in the program.
    void noneHeldInMemory();

    std::deque<RecordedRow> rows_;
    // Of each row of rows_, the rows equal to it before it when it was
    // recorded (-1: not known), for the spool when it is held in memory.
    std::deque<int> before_;
    int held_ = 0;  // of rows_, those held in memory only
    int keptAside_ = 0;
    std::vector<std::pair<qint32, QString>> saidGone_;  // the tests gone that were said
    int reasonNumber_ = 0;
    QString reason_;
    std::optional<quint32> tickStartMs_;  // when this tick began (tick::ClockNow)
};

// The insert of a window's row through its TEST_RESULT record object (bound
// to the connection), waiting at most waitMs for a database another
// connection holds; the connection's own time-out comes back after. Without
// a record object it fails as a closed connection does.
void InsertResultRow(clsTEST_RESULT* records, const ResultPoint& row, int waitMs);
// The Alike of a window's rows through its TEST_RESULT record object: -1
// when the database cannot tell (or without a record object).
int CountResultRowsAlike(clsTEST_RESULT* records, const ResultPoint& row);
// The TestHeld of a window's rows on its connection, through the window's
// TestsHeld: a row found gone after its insert (another connection took its
// test away meanwhile) is taken out of TEST_RESULT again (TakeOutStoredRow).
bool RowTestHeld(TestsHeld& tests, db::Connection* connection, const RecordedRow& row, bool inserted);

}  // namespace runloop
