#include "unitrun/WaitingRows.h"

#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/RunClock.h"
#include "platform/TrapErrors.h"
#include "unitrun/RowSpool.h"
#include "unitrun/RunMessages.h"
#include "unitrun/RunStates.h"
#include "unitrun/TestsHeld.h"

#include <algorithm>
#include <vector>

namespace runloop {

namespace {
int g_waitingInProgram = 0;
int g_inMemoryInProgram = 0;

// Rows held in memory only left it, by whatever way (spooled, stored,
// dropped, their window gone): once none is left in the program, a write of
// the spool that fails next is said again.
void lettingGoOfHeld(int count) {
    if (count <= 0) return;
    g_inMemoryInProgram -= count;
    if (WaitingRows::InMemoryOnlyInProgram() == 0) RowSpool::Program().SayTheNextFailure();
}

}  // namespace

WaitingRows::~WaitingRows() {
    gone(Count());
    lettingGoOfHeld(held_);
}

void WaitingRows::gone(int count) { g_waitingInProgram -= count; }

int WaitingRows::WaitingInProgram() { return g_waitingInProgram; }

int WaitingRows::InMemoryOnlyInProgram() { return g_inMemoryInProgram + RowSpool::Program().InMemoryOnly(); }

void WaitingRows::spoolHeld() {
    // The spool's file first: rows are appended only to the file that holds those before them.
    if (!RowSpool::Program().KeepItsFile() || held_ == 0) return;
    int written = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        RecordedRow& r = rows_[i];
        if (r.spooled != 0) continue;
        r.spooled = RowSpool::Program().Keep(r.row, r.test, r.started, before_[i]);
        if (r.spooled == 0) break;
        ++written;
    }
    held_ -= written;
    lettingGoOfHeld(written);
}

void WaitingRows::noneHeldInMemory() {
    // Without a data folder rows are held in memory only, silently: there is no spool to speak of.
    if (InMemoryOnlyInProgram() > 0 || RowSpool::Program().Path().isEmpty()) return;
    // Said for the program: the last window's rows held in memory are on disk
    // or stored now. It loses nothing, so it may wait for an open dialog to
    // close; it is written then, and not shown when rows are held in memory
    // again by that time (the next time none is, it comes again).
    const ui::NotifySource program{QString()};
    const QString again = SpoolWritableAgainMessage(kSpoolFileName);
    ui::NotifyWhenShown(again, [again] { return InMemoryOnlyInProgram() > 0 ? QString() : again; });
}

void WaitingRows::BeginTick() { tickStartMs_ = tick::ClockNow(); }

int WaitingRows::waitLeft() const {
    // Storing outside a tick (or long after its start) has a tick's wait of its own.
    if (!tickStartMs_) return kTickDatabaseWaitMs;
    const quint32 spent = tick::MsBetween(*tickStartMs_, tick::ClockNow());
    if (spent >= quint32(kTickMs)) return kTickDatabaseWaitMs;
    return int(std::max<qint64>(0, qint64(kTickDatabaseWaitMs) - qint64(spent)));
}

WaitingRows::Outcome WaitingRows::tryStore(const RecordedRow& row, const Insert& insert, const TestHeld& held) {
    try {
        if (held && !held(row, false)) return Outcome::TestGone;
        insert(row.row, waitLeft());
        // Another connection may have taken the test away since the look.
        if (held && !held(row, true)) return Outcome::TestGone;
        return Outcome::Stored;
    } catch (...) {
        const TrappedError e = CurrentError();
        reasonNumber_ = e.number;
        reason_ = e.description;
        return Outcome::Refused;
    }
}

bool WaitingRows::keepAside(RecordedRow& row, int before) {
    if (row.spooled == 0) row.spooled = RowSpool::Program().Keep(row.row, row.test, row.started, before);
    if (row.spooled == 0) return false;
    ++keptAside_;
    const std::pair<qint32, QString> test{row.TestId(), row.test};
    if (std::find(saidGone_.begin(), saidGone_.end(), test) == saidGone_.end()) {
        saidGone_.push_back(test);
        ui::Notify(TestGoneMessage(row.test, kSpoolFileName));
    }
    return true;
}

bool WaitingRows::Record(RecordedRow row, const Insert& insert, const Alike& alike, const TestHeld& held) {
    const Outcome outcome = rows_.empty() ? tryStore(row, insert, held) : Outcome::Refused;
    if (outcome == Outcome::Stored) {
        if (row.stored) row.stored(false);
        return true;
    }
    // Its test gone, it is kept aside; while the spool cannot take it, it waits in memory.
    if (outcome == Outcome::TestGone && keepAside(row, -1)) return false;
    // The rows equal to it before it: those TEST_RESULT holds and those waiting here.
    int before = alike ? alike(row.row) : -1;
    if (before >= 0)
        before += int(std::count_if(rows_.begin(), rows_.end(),
                                    [&row](const RecordedRow& r) { return SameResultRow(r.row, row.row); }));
    // Into the spool, never before a row held in memory: the next tick's
    // storing writes them all, in order, once the spool takes rows again.
    row.spooled = held_ == 0 && outcome != Outcome::TestGone
                      ? RowSpool::Program().Keep(row.row, row.test, row.started, before)
                      : 0;
    if (row.spooled == 0) {
        ++held_;
        ++g_inMemoryInProgram;
    }
    rows_.push_back(std::move(row));
    before_.push_back(before);
    ++g_waitingInProgram;
    return false;
}

bool WaitingRows::StoreWaiting(const Insert& insert, const TestHeld& held) {
    // The rows stored leave the spool together, once this storing is over
    // (also when what follows a stored row fails).
    struct Stored {
        std::vector<qint64> spooled;
        ~Stored() { RowSpool::Program().Release(spooled); }
    } stored;
    const int inMemoryBefore = InMemoryOnly();
    bool first = true;
    while (!rows_.empty()) {
        // Once the tick's wait is spent the rest waits for the next tick.
        if (!first && waitLeft() == 0) break;
        first = false;
        const Outcome outcome = tryStore(rows_.front(), insert, held);
        if (outcome == Outcome::Refused) break;
        if (outcome == Outcome::TestGone) {
            // Its entry stays in the spool; one held in memory is the oldest
            // held, so that the spool still takes the rows in order.
            const bool wasHeld = rows_.front().spooled == 0;
            if (!keepAside(rows_.front(), before_.front())) break;
            rows_.pop_front();
            before_.pop_front();
            gone(1);
            if (wasHeld) {
                --held_;
                lettingGoOfHeld(1);
            }
            continue;
        }
        // Off the list before anything follows it: a row is stored once.
        RecordedRow done = std::move(rows_.front());
        rows_.pop_front();
        before_.pop_front();
        gone(1);
        if (done.spooled == 0) {
            --held_;
            lettingGoOfHeld(1);
        }
        stored.spooled.push_back(done.spooled);
        if (done.stored) done.stored(true);
    }
    // What the database did not take reaches the spool as soon as the spool
    // takes rows again; the spool's own file is looked at while rows wait.
    if (!rows_.empty()) spoolHeld();
    if (InMemoryOnly() < inMemoryBefore) noneHeldInMemory();
    return rows_.empty();
}

int WaitingRows::Drop() {
    const int n = Count();
    std::vector<qint64> spooled;
    for (const RecordedRow& r : rows_) spooled.push_back(r.spooled);
    rows_.clear();
    before_.clear();
    gone(n);
    lettingGoOfHeld(held_);
    held_ = 0;
    RowSpool::Program().Release(spooled);
    return n;
}

int WaitingRows::CountOf(qint32 testId) const {
    return int(std::count_if(rows_.begin(), rows_.end(), [testId](const RecordedRow& r) { return r.TestId() == testId; }));
}

QString WaitingRows::Test() const { return rows_.empty() ? QString() : rows_.front().test; }

std::vector<WaitingRows::TestRows> WaitingRows::Tests() const {
    return testsOf([](const RecordedRow&) { return true; });
}

int WaitingRows::InMemoryOnly() const {
    // The spool's rows are held in memory only too while its file cannot be written again.
    if (RowSpool::Program().InMemoryOnly() == 0) return held_;
    return Count();
}

std::vector<WaitingRows::TestRows> WaitingRows::InMemoryOnlyTests() const {
    const bool spoolLost = RowSpool::Program().InMemoryOnly() > 0;
    return testsOf([spoolLost](const RecordedRow& r) { return spoolLost || r.spooled == 0; });
}

std::vector<WaitingRows::TestRows> WaitingRows::testsOf(const std::function<bool(const RecordedRow&)>& of) const {
    std::vector<TestRows> tests;
    std::vector<qint32> ids;
    for (const RecordedRow& r : rows_) {
        if (!of(r)) continue;
        const auto at = std::find(ids.begin(), ids.end(), r.TestId());
        if (at != ids.end()) {
            ++tests[std::size_t(at - ids.begin())].count;
            continue;
        }
        ids.push_back(r.TestId());
        tests.push_back({r.test, 1});
    }
    return tests;
}

void InsertResultRow(clsTEST_RESULT* records, const ResultPoint& row, int waitMs) {
    if (!records)
        throw db::DbError(db::ErrNotOpen, QStringLiteral("The window has no database connection."));
    for (int c = clsTEST_RESULT::colTEST_ID; c < clsTEST_RESULT::kColumnCount; ++c) records->Field(c, row[c]);
    db::BusyWait wait(records->BoundConnection(), waitMs);
    records->AddNew();
}

bool RowTestHeld(TestsHeld& tests, db::Connection* connection, const RecordedRow& row, bool inserted) {
    if (tests.Holds(connection, row.TestId(), row.test, row.started)) return true;
    // Inserted under a test that went before it (or wiped with it after): not left there.
    if (inserted) TakeOutStoredRow(connection, row.row);
    return false;
}

int CountResultRowsAlike(clsTEST_RESULT* records, const ResultPoint& row) {
    if (!records) return -1;
    try {
        // A reading: another connection's lock does not hold it back.
        db::BusyWait wait(records->BoundConnection(), 0);
        return CountStoredAlike(records->BoundConnection(), row);
    } catch (...) {
        return -1;
    }
}

}  // namespace runloop
