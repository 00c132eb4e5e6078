#pragma once
// The recorded rows the database has not taken yet, kept on disk so that a
// kill, a crash or a power cut loses none: the spool file Z3080daq.spool
// (kSpoolFileName) in the data folder (gAppPath), one for the whole program,
// written by one object (RowSpool::Program) for every unit window.
//
// A row the database refuses is appended before its tick ends and flushed to
// the disk (WaitingRows), one line per row: its entry number, the eleven
// columns of its TEST_RESULT row as they are inserted (TEST_ID to CYCLE_NO,
// each number written so that it reads back to the same double), its test's
// name, its test's TEST_TIME as the database writes it, how many rows equal
// to it came before it (those TEST_RESULT held when it was kept and those
// waiting before it), and a CRC-32 of the line. The file begins with a line
// naming its format. The lines of the format before (no TEST_TIME, no count
// of equal rows) are read too. A row leaves the spool once the database has
// it, or when the operator drops it: the spool is written anew without it (a
// temporary file renamed over it) or, once empty, removed. Rows of a window
// that was closed stay until the next start. A rewrite that fails is said
// once; the rows the file still holds count as waiting (CountOf) until a
// rewrite succeeds.
//
// At the next start (StoreAtStart, from the main window's load once the
// database is open) the spool's rows are stored once each, in order, in one
// transaction, each only into its own test: TEST_INFO must hold its TEST_ID
// with the same TEST_NAME and the same TEST_TIME (a line of the format
// before: the same TEST_NAME). Rows of a test the database does not hold so
// (deleted, renamed, a database restored or replaced) are never stored and
// never deleted: they are kept, as they were, in
// Z3080daq.spool.not-stored-<yyyyMMdd-HHmmss>. A row TEST_RESULT holds
// already (the program was killed between its insert and the spool's
// update) is not stored again: a row is taken for stored when TEST_RESULT
// holds more rows equal to it than came before it, so two equal rows (whole
// seconds of a download) are both stored. One message says how many were
// stored now and for which tests (each test once, by its name), how many
// had been stored already, and names what was set aside. When the
// database refuses them the spool stays for the next start, and the message
// says so. The storing reports how far it is (StoringProgress), which may
// stop it: nothing stored then, the spool stays as well.
//
// Each line is one point: a line met again (a row written again after a
// write that was said to fail) is not stored twice, and of two different
// lines of one entry number the first is read and the second set aside as
// a line that cannot be read. A whole last line whose checksum matches is
// read whatever follows it (its newline missing), and the next row written
// after it begins a line of its own.
//
// A line that cannot be read (a checksum that does not match, a last line
// cut off at a kill) loses only itself: the rows before and after it are
// stored, and the lines that cannot be read are kept in
// Z3080daq.spool.unreadable-<yyyyMMdd-HHmmss>, counted in the message. A
// file that is not a spool at all (an unknown first line, or no line break
// in bytes that do not begin a format line) is never deleted: it is renamed
// so, whole. A spool that cannot be set aside is left as it is,
// and nothing is stored from it.
//
// A row that cannot be written to the spool (a full disk) waits in memory
// only; a message says so once, until the spool takes rows again or no row
// is held in memory any more. A file
// whose entry numbers are used up (its last line holds the largest) takes
// no row either; a line holding that largest number is read as damaged.
//
// The spool writes only the file it wrote last: before each row is appended
// (and before it is written anew, and on each tick while rows wait) the file
// under its name must be that one: still linked (st_nlink > 0), the same
// device and inode. A spool deleted, or another file or a folder put in its
// place, is written again from the rows the program holds (entries_) and a
// notice says so (SpoolWrittenAgainMessage). While it cannot be, those rows
// are held in memory only (InMemoryOnly), said once
// (SpoolNotWrittenAgainMessage), and it is tried again on the next row and
// on every tick while rows wait.

#include "analysis/ResultPoints.h"
#include "data/Globals.h"

#include "platform/DurableFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class clsConnection;
namespace db {
class Connection;
}

namespace runloop {

// A row of the spool: its entry number (from 1, unique in the file), its
// TEST_RESULT row (TEST_RESULT_ID not kept), its test's name and TEST_TIME
// (as db::dateToDb writes it; empty for a line of the format before), and
// how many rows equal to it came before it (-1: not known).
struct SpooledRow {
    qint64 id = 0;
    ResultPoint row;
    QString test;
    QString started;
    int before = -1;
};

// What the start did with the spool of the last run.
struct SpoolAtStart {
    int stored = 0;           // rows inserted now
    int alreadyStored = 0;    // rows TEST_RESULT held already
    int waiting = 0;          // rows the database refused: still in the spool
    int otherTests = 0;       // rows of tests the database does not hold: set aside
    int unreadableLines = 0;  // lines that could not be read: set aside
    bool stopped = false;     // the storing was stopped (StoringProgress): the rows are still in the spool
    QString refusal;          // the database's words, when it refused them
    QString unreadableName;   // where the lines (or the file) that could not be read are kept
    QString otherTestsName;   // where the rows of tests the database does not hold are kept
    QString message;          // what the operator was told (empty when nothing)
};

// How the start's storing goes: called before the first row, every few
// hundred rows and after the last, with the rows looked at so far (stored
// now or found stored already) of how many. Returning false stops it: what
// it stored is undone and the rows stay in the spool for the next start.
using StoringProgress = std::function<bool(int done, int total)>;
// The rows above which the start's storing is more than a moment's work
// (about half a second): its progress is shown (the main window's load).
inline constexpr int kRowsStoredInAMoment = 10000;

class RowSpool {
public:
    // The program's spool, in the data folder (gAppPath). Without a data
    // folder rows are kept in memory only, silently.
    static RowSpool& Program();

    // The spool file of the data folder (empty without one).
    QString Path() const;

    // Appends a row the database refused, flushed to the disk; returns its
    // entry number, or 0 when it could not be written (said once). `started`
    // is its test's TEST_TIME; `before` how many rows equal to it came
    // before it (-1: not known).
    qint64 Keep(const ResultPoint& row, const QString& test, const QDateTime& started = QDateTime(),
                int before = -1);
    // The rows of these entries leave the spool (stored, or dropped by the
    // operator); entry 0 stands for a row that was never written.
    void Release(const std::vector<qint64>& ids);
    // The rows in the spool, in the order they were kept.
    std::vector<SpooledRow> Rows();
    // How many rows of test `testId` the spool's file holds: those waiting,
    // and those stored or dropped that a failed rewrite left in it (a
    // rewrite is tried again first).
    int CountOf(qint32 testId);
    // No row is held in memory any more: a write that fails next is said
    // again, though none succeeded since the last one said.
    void SayTheNextFailure() { failing_ = false; }
    // The file under the spool's name is the one it wrote last, or (deleted,
    // replaced) is written again from the rows the spool holds (said). False
    // when it could not be: those rows are held in memory only (said once).
    bool KeepItsFile();
    // The rows the spool holds in memory only: its file was deleted or
    // replaced and could not be written again.
    int InMemoryOnly() const { return lost_ ? int(entries_.size()) : 0; }
    // The highest TEST_ID a row in the spool carries (0 when none does).
    qint32 HighestTestId();

    // The start: the spool read afresh and its rows stored (see above),
    // reported as it goes to `progress`; one message (ui::MsgBox) says what
    // became of them.
    SpoolAtStart StoreAtStart(clsConnection* connection, const StoringProgress& progress = {});

private:
    struct Entry {
        SpooledRow row;
        QByteArray line;  // as written, with its newline
    };
    // What the reading of the file found.
    struct Reading {
        QByteArrayList unreadable;           // the lines that could not be read, each with its newline
        QStringList why;                     // "line 5: its checksum does not match", the first few
        bool torn = false;                   // the last line had no newline
        qint64 completeSize = 0;             // the bytes of the complete lines
    };
    // Where a spool that could not be read went.
    struct Unreadable {
        QString keptAs;  // its new name (empty when it could not be renamed)
        QString why;     // the line and what is wrong with it
    };

    // The data folder's spool, read when the folder is not the one read last.
    void follow();
    // Reads the spool file into entries_ (its good lines) and *reading (the
    // others); a file that is not a spool is set aside whole (and returned).
    std::optional<Unreadable> load(Reading* reading);
    // The file holding entries_ and nothing else: written anew, or removed.
    // False (said once) when it could not be: the rows `leaving` stay in it
    // (stale_).
    bool rewrite(const std::vector<Entry>& leaving);
    // A last line cut off at its end taken off the file (when a rewrite
    // failed); no row is appended while it cannot be.
    void cutTornLine(const Reading& reading);
    // A write failed: said once until one succeeds.
    void writeFailed(const QString& reason);
    // Whether the file under the spool's name is the one written last (a
    // file held open must still be linked there).
    bool stillItsFile() const;
    // The file written again from entries_ after it was deleted or replaced
    // (nothing written when no row is held); see KeepItsFile.
    bool writeAgain();
    // The start's steps: the rows whose test TEST_INFO does not hold as
    // they were recorded, taken out of `rows` (a failure of the database is
    // raised); the rows stored once each in one transaction.
    static std::vector<Entry> takeOtherTests(db::Connection* connection, std::vector<Entry>& rows);
    // Returns, of each row, whether it was stored now (not held already).
    static std::vector<bool> storeOnce(clsConnection* connection, const std::vector<Entry>& rows,
                                       const StoringProgress& progress, SpoolAtStart* result);
    // What the start says of the rows of its own tests, of those of other
    // tests and of the lines that could not be read.
    QString ownRowsText(const std::vector<Entry>& rows, const std::vector<bool>& storedNow,
                        const SpoolAtStart& result) const;
    QString otherTestsText(const std::vector<Entry>& rows, const SpoolAtStart& result, const QString& error) const;
    QString unreadableLinesText(const Reading& reading, const SpoolAtStart& result) const;

    QString path_;              // the spool of the folder read last
    bool loaded_ = false;
    bool onDisk_ = false;       // the file exists and begins with its format line
    bool failing_ = false;      // the last write failed (and was said)
    bool rewriteFailing_ = false;  // the last rewrite failed (and was said)
    bool mayEndMidLine_ = false;   // the file may end without a newline: looked at before the next row
    QByteArray failedLine_;     // the line of the last write that failed, until written
    qint64 failedId_ = 0;       // its entry number, kept for it
    QString blocked_;           // why no row can be appended (a file that cannot be read, set aside or cut)
    qint64 nextId_ = 1;
    std::vector<Entry> entries_;
    std::vector<Entry> stale_;  // stored or dropped, but still in the file (a failed rewrite)
    durable::AppendFile file_;
    std::optional<durable::FileId> fileId_;  // the file written last (while onDisk_)
    bool lost_ = false;  // that file was deleted or replaced, and entries_ could not be written again
};

// How many rows TEST_RESULT holds equal to `row` in every column (TEST_ID to
// CYCLE_NO); a failure of the database is raised.
int CountStoredAlike(db::Connection* connection, const ResultPoint& row);
// The newest row of TEST_RESULT equal to `row` in every column deleted (none
// when it holds none); a failure of the database is raised.
void TakeOutStoredRow(db::Connection* connection, const ResultPoint& row);
// Equal in every column TEST_ID .. CYCLE_NO (two columns holding no number are equal).
bool SameResultRow(const ResultPoint& a, const ResultPoint& b);

// The words of the spool.
// A row that could not be written to the spool ("... cannot be kept in
// <file> (No space left on device): ...").
QString SpoolWriteFailedMessage(const QString& file, const QString& reason);
// The spool takes rows again and holds every row that was held in memory only.
QString SpoolWritableAgainMessage(const QString& file);
// A spool that could not be read, kept under another name.
QString SpoolUnreadableMessage(const QString& file, const QString& why, const QString& keptAs);
// A rewrite that failed: what the file still holds ("2 points (test "Mud": 2 points)").
QString SpoolRewriteFailedMessage(const QString& file, const QString& reason, const QString& stillHeld);
// The spool deleted or replaced under the program, written again from the
// points it holds ("test "Mud": 6 points").
QString SpoolWrittenAgainMessage(const QString& file, const QString& held);
// ... and not written again (the system's reason): those points are held in memory only.
QString SpoolNotWrittenAgainMessage(const QString& file, const QString& reason, const QString& held);
// "3 points" ("1 point").
QString SpoolPointsText(int count);
// The start's progress: "Storing the recorded points kept from the last run: 1,500 of 300,000 ...".
QString SpoolStoringText(int done, int total);

}  // namespace runloop
