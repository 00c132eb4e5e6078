#pragma once
// A small database access layer over Qt Sql / SQLite, shaped like the
// connection / command / row-set objects the record classes were written for:
// fixed statement texts with positional "?" parameters, and every row of a
// query fetched at once into a column-by-row array.

#include "platform/NumberedError.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlQuery;
class QSqlError;
struct sqlite3;

namespace db {

// A database failure: the number and description the operator sees in
// "ERROR: " + number + ", " + description.
class DbError : public NumberedError {
public:
    using NumberedError::NumberedError;
};

// Our own failure numbers, for failures the database engine does not number.
enum ErrorNumber : int {
    ErrNotOpen = 3704,        // operation on a closed connection
    ErrNoFile = 3705,         // database file missing
    ErrNotDatabase = 3706,    // file is not a database of ours
    ErrValueTooLong = 3707,   // text longer than its parameter allows
    ErrNoRowSet = 3708,       // operation needs a row set that was never made
    ErrBadValue = 3709,       // a value that cannot be converted to its parameter's type
    ErrNoInsertKey = 3710,    // an insert whose new row's key cannot be told
    ErrTransactionUndone = 3711,  // a statement of a transaction the database has undone
    ErrCannotOpen = 3712,     // a database file this user may not read, or in a folder it may not write
    ErrFileGone = 3713,       // the database file was deleted or replaced while the connection held it
    ErrWalGone = 3714,        // its -wal file was deleted, and the connection could not make it again
};

// What became of the database file an open connection holds, found before a
// statement (Connection::requireStatementAllowed): its -wal file gone (what
// the connection held checkpointed into the database file and the -wal made
// anew), or the database file itself deleted, replaced by another, or
// changed in place behind SQLite's back (what the connection held written out
// to a new file beside it, and nothing more stored there).
struct FileEvent {
    enum Kind { WalMade, Deleted, Replaced, Changed };
    Kind kind = WalMade;
    QString path;    // the database file, by its folder's present name (its name when opened, the folder gone)
    QString keptAs;  // Deleted, Replaced, Changed: the file written out ("" while it could not be)
    QString why;     // why it could not be written out (the engine's or the system's words)
    QString unread;  // Changed: the tables the connection could not read truthfully any more ("" none)
    bool folderGone = false;  // the database's folder was removed: nothing can be written out there
    bool later = false;       // written out now, after it could not be when it was found
};
// The program's one receiver of the events (none: they are not told); the
// statement that found one goes on after it returns.
void SetFileEventHandler(std::function<void(const FileEvent&)> handler);

// Tries again to write out every database file deleted, replaced or changed
// whose connection could not write it out when it was found (a full disk, a
// folder that refuses files): each one written now is told again
// (FileEvent::later) and its connection let go. How many are still held.
int WriteOutHeld();

// Parameter data types (the codes the record classes declare).
enum ParamType : int {
    adInteger = 3,
    adDouble = 5,
    adDBTimeStamp = 135,
    adVarChar = 200,
};

// Dates travel as text in this fixed, sortable form.
QString dateToDb(const QDateTime& t);
QDateTime dateFromDb(const QVariant& v);  // invalid QDateTime when not a date

// Where a database stands: taken twice from one open connection, equal
// stamps mean that no row and no table of the database changed in between,
// whether written through this connection or through any other (of this
// process or another).
struct ChangeStamp {
    quint64 opening = 0;        // the connection's opening, unique in the process
    qint64 dataVersion = 0;     // commits of other connections
    qint64 schemaVersion = 0;   // changes of the tables themselves
    qint64 totalChanges = 0;    // rows written through this connection
    quint64 rollbacks = 0;      // its transactions undone (their rows are counted above, but gone)
    bool operator==(const ChangeStamp&) const = default;
};

// How long the program waits for a database another program holds locked.
// A statement waits at most kStatementWaitMs (less where its caller asks,
// BusyWait), and all the waits of the whole program, every connection and
// every window together, add up to at most kWaitPerSecondMs within any one
// second. A statement that finds the database locked once these are spent is
// refused at once ("database is locked") and its caller tries again later,
// so no click, no tick and no number of windows hold the one user-interface
// thread back for long.
inline constexpr int kStatementWaitMs = 50;
inline constexpr int kWaitPerSecondMs = 100;

// The -wal frames after which a connection checkpoints its commits into the
// database file (SQLite's own default).
inline constexpr int kCheckpointFrames = 1000;

// The waits for a locked database of the last second, in ms, all connections
// of the program together.
int WaitedInLastSecondMs();

// The database's state as the operator is told it when a statement is
// refused: "in use by another program", "disk full", "read-only", ... (the
// database's own words for any other failure).
QString StateText(const DbError& e);
// The same as a sentence: "the database is in use by another program", "the
// database has no room left (disk full)", ...
QString StateSentence(const DbError& e);
// The refusal of an operator's action whose writes the database did not
// take: what was not done, the database's state, what is as it was, and that
// it may be tried again; for example "The test was not started: the database
// is in use by another program. Nothing was stored; try again."
QString RefusalMessage(const QString& notDone, const DbError& e, const QString& unchanged);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file; never creates one. Throws DbError.
    // A statement waits for a database another connection holds locked
    // within the program's bound (kStatementWaitMs, kWaitPerSecondMs).
    void open(const QString& path);
    bool isOpen() const;
    bool isReadOnly() const { return readOnly_; }
    const QString& path() const { return path_; }
    QSqlDatabase& handle() { return db_; }

    // A transaction: begun, then committed or rolled back. SQLite undoes a
    // transaction by itself on some failures (a full disk): a statement run
    // after that, before the commit or the rollback, is refused
    // (ErrTransactionUndone) rather than stored alone, and the rollback finds
    // nothing left to undo, which is no failure. A commit that fails leaves
    // the transaction to its rollback. A begin finds no transaction left open
    // (one a failed rollback left is undone first).
    void beginTransaction();
    void commit();
    void rollback();
    // Whether a transaction is open on the connection, as SQLite tells it;
    // false when the connection is not open.
    bool inTransaction();

    // Throws DbError when the connection is not open (ErrFileGone once its
    // file was found deleted or replaced).
    void requireOpen() const;
    // Throws DbError when the connection is not open, or when the
    // transaction begun on it was undone by the database (ErrTransactionUndone).
    // Outside a transaction it first makes sure that the files it writes are
    // still the ones in the folder (checkFile):
    //  - the -wal file gone: what the connection holds is checkpointed into
    //    the database file and the -wal made anew (FileEvent::WalMade); while
    //    that cannot be done (another connection holds the database) every
    //    statement is refused (ErrWalGone), for a commit into a -wal that is
    //    gone would be lost with the program;
    //  - the database file deleted, another in its place, or its content
    //    changed behind SQLite's back: nothing of that name is written again
    //    (ErrFileGone for every statement from then on). What the connection
    //    holds is written out to a new file beside it
    //    ("Z3080daq-kept-<yyyyMMdd-HHmmss>.accdb", never an existing one):
    //    through SQLite's backup for a file deleted or replaced (the file the
    //    connection holds is whole), and table by table, of what the
    //    connection can still read from its own cache and -wal, for a file
    //    changed in place (the tables it cannot read are named). While it
    //    cannot be written out the connection stays open, holding it, and
    //    WriteOutHeld tries again; its end tries a last time.
    void requireStatementAllowed();

    // Whether the database file and its -wal in its folder are still the
    // files the connection opened: the same device and inode, and the same
    // size and change time as the connection last left them, through a stat
    // of each by its name in the folder (a descriptor of the folder taken
    // when it opened). A size or change time that moved is explained by the
    // program's own checkpoint (auto-checkpoint is off: the connection
    // checkpoints after its own commits, kCheckpointFrames) or by another
    // connection's commit (PRAGMA data_version moved); only then is the
    // file's header read. Changed: a header that is not SQLite's, or a size,
    // a modification time (a write: cp in place) or a header that moved with
    // nothing to explain it. A change time alone (chmod, a hard link, a
    // backup tool) changes nothing. Without write-ahead logging (the
    // connection writes the file at each commit) only a header that is not
    // SQLite's is a change. The folder renamed changes nothing; the file written
    // out is made in it too.
    enum class FileState { InPlace, WalGone, Deleted, Replaced, Changed };
    FileState checkFile();

    // The stamp of the database now; none when the connection is not open,
    // is not SQLite or cannot tell.
    std::optional<ChangeStamp> changeStamp();
    // Its part that other connections move, alone (PRAGMA data_version, one
    // statement): ChangeStamp::dataVersion; none as for changeStamp.
    std::optional<qint64> dataVersion();
    // ChangeStamp::opening: this opening of the connection, unique in the process.
    quint64 opening() const { return opening_; }

    // How long one statement waits at most for a database another connection
    // holds locked: kStatementWaitMs, or less (BusyWait); never more, and
    // never beyond what is left of the program's kWaitPerSecondMs.
    int busyWaitMs() const { return busyWaitMs_; }
    void setBusyWaitMs(int ms);

private:
    // SQLite's busy handler of the connection: sleeps in short steps while
    // the statement's and the program's waits allow.
    static int busyHandler(void* connection, int count);

    // A file's device and inode (valid false: none known).
    struct FileId {
        quint64 device = 0;
        quint64 inode = 0;
        bool valid = false;
        bool operator==(const FileId&) const = default;
    };
    // A file's size, change time and modification time, as its stat gives them.
    struct FileStamp {
        qint64 size = -1;
        qint64 changeSec = 0;
        qint64 changeNsec = 0;
        qint64 modifiedSec = 0;
        qint64 modifiedNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // Of a file of the database's folder, by its name there.
    FileId idOf(const QString& name) const;
    // The database file's stamp, its header and the database's data_version
    // as they are now (the data_version when `withVersion`): what checkFile
    // holds the file to from here on.
    void takeStamp(bool withVersion = true);
    // After a checkpoint of the connection: takeStamp, and the stamp kept
    // for the program's other connections to the file.
    void checkpointed(bool withVersion);
    // Whether the file's stamp `now`, moved since takeStamp, is explained (see checkFile).
    bool movedAsExplained(const FileStamp& now);
    // The first 100 bytes of the database file, read through SQLite's own
    // descriptor of it (closing another would drop its locks).
    QByteArray readHeader();
    // SQLite's hook after each commit of the connection: checkpoints when
    // the -wal holds kCheckpointFrames frames.
    static int walHook(void* connection, ::sqlite3* handle, const char* name, int frames);
    // The files found as checkFile finds them, dealt with (see requireStatementAllowed).
    void guardFile();
    // Checkpoints into the database file and makes the -wal anew; false when
    // it could not (the -wal is still gone).
    bool makeWalAgain();
    // Writes what the connection holds out to a new file beside its own;
    // the name, or "" and *why. *unread: the tables it could not read.
    QString writeOut(QString* why, QString* unread);
    // Takes the connection from its file for good after it was deleted,
    // replaced or changed: refuses every statement, writes out what it holds
    // (or holds it until it can, held_) and tells it.
    void abandon(FileEvent::Kind kind);
    // Writes out what the connection holds (held_); whether it was written.
    // The refusal of every statement says how things stand.
    bool tryWriteOut();
    // Closes the connection for good, without touching the file of its name.
    void letGo();
    friend int WriteOutHeld();

    int folderFd_ = -1;  // the database's folder, as it was opened (O_PATH)
    QString fileName_;   // the database file's name in it
    FileId fileId_;
    FileId walId_;
    FileId shmId_;
    FileStamp stamp_;        // the database file's, as the connection last left it
    QByteArray header_;      // its first 100 bytes then
    qint64 dataVersion_ = 0; // PRAGMA data_version then
    bool wal_ = false;       // in write-ahead logging
    QString lost_;  // the refusal of every statement once the file was abandoned
    std::optional<FileEvent> held_;  // abandoned, and what it held not written out yet

    QString name_;
    int busyWaitMs_ = kStatementWaitMs;
    qint64 busySince_ = 0;
    quint64 opening_ = 0;
    quint64 rollbacks_ = 0;
    bool transactionBegun_ = false;  // begun here, not yet committed or rolled back
    QString path_;
    QSqlDatabase db_;
    bool readOnly_ = false;
};

// Within its scope the statements of the connection wait at most `ms` (up to
// kStatementWaitMs) for a database another connection holds locked; the
// connection's own wait comes back at its end. Nothing without a connection.
class BusyWait {
public:
    BusyWait(Connection* connection, int ms);
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

private:
    Connection* connection_;
    int before_ = kStatementWaitMs;
};

// A column of a query fetched as numbers, without a QVariant per cell: the
// number of every cell that holds one (an integer or a floating-point value),
// and every other cell (Null, text, blob) as the QVariant the variant fetch
// gives it, by row.
struct NumberColumn {
    std::vector<double> values;           // 0 in the rows of `others`
    std::vector<int> otherRows;           // rising
    std::vector<QVariant> others;         // the value of row otherRows[k]

    // The cell of row r as the variant fetch gives it.
    QVariant cell(int r) const;
    // Whether row r holds a number (values[r]); otherwise *other is its value.
    bool number(int r, const QVariant** other) const { return otherRows.empty() || numberAmongOthers(r, other); }

private:
    bool numberAmongOthers(int r, const QVariant** other) const;
};

// The result of one execution: every row fetched at once.
class RowSet {
public:
    // columns[c][r]: column c of row r, in the SELECT's column order; empty
    // when the command fetched numbers (Command::setNumberFetch).
    QVector<QVector<QVariant>> columns;
    // numbers[c]: column c, when the command fetched numbers.
    std::vector<NumberColumn> numbers;
    int rowCount = 0;

    // A row set that found nothing stands at its end and its beginning at once.
    bool atEnd() const { return rowCount == 0; }
    bool atBegin() const { return rowCount == 0; }
    int columnCount() const { return numbers.empty() ? int(columns.size()) : int(numbers.size()); }
};

struct Parameter {
    QString name;
    ParamType type = adDouble;
    int size = 0;
    QVariant value;  // null QVariant is Null
};

// A prepared statement with positional parameters.
class Command {
public:
    Command(Connection* connection, const QString& text);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const QString& text() const { return text_; }
    void appendParameter(const QString& name, ParamType type, int size = 0,
                         const QVariant& value = QVariant());
    int parameterCount() const { return params_.size(); }
    Parameter& parameter(int index) { return params_[index]; }
    Parameter& parameter(const QString& name);
    void setValue(int index, const QVariant& value) { params_[index].value = value; }

    // A query's rows into RowSet::numbers instead of RowSet::columns: for long
    // results of numbers (the same values, much less work per cell).
    void setNumberFetch(bool on) { numberFetch_ = on; }
    bool numberFetch() const { return numberFetch_; }

    // Executes the statement; for a query every row is fetched into the row set.
    std::shared_ptr<RowSet> execute();
    // Executes an INSERT of one row and returns the key the database gave
    // that row (SQLite's rowid), read on this connection right after the
    // statement ran, before anything else can insert. A statement that fails
    // throws as execute() does; one that is no INSERT, that inserted no row
    // or whose key cannot be told throws too.
    qint64 executeInsert();

private:
    QVariant bindValue(const Parameter& p) const;
    // Prepares (once), binds and executes; throws the statement's failure.
    QSqlQuery& run();

    Connection* connection_;
    QString text_;
    QVector<Parameter> params_;
    std::unique_ptr<QSqlQuery> query_;
    bool numberFetch_ = false;
};

// Whether `path` names a file an open connection of this process uses: its
// database file, or the write-ahead log, shared-memory index or journal
// beside it ("-wal", "-shm", "-journal"), however named (the same file by
// its canonical path or its inode). Nothing but the connection itself may
// open those files: closing any descriptor of them in the process drops the
// locks the connection holds on them.
// Also a file of the program's own reserved beside them (ReservedFile).
bool IsFileInUse(const QString& path);

// A file the program keeps for itself while the object lives, beside the
// database's (the data folder's lock, the spool of recorded rows): named by
// IsFileInUse, so that the file dialogs refuse it as they refuse the
// database's files, and nothing else of the process opens it.
class ReservedFile {
public:
    explicit ReservedFile(const QString& path);
    ~ReservedFile();
    ReservedFile(const ReservedFile&) = delete;
    ReservedFile& operator=(const ReservedFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};
// Whether `path` names a file reserved that way (however named).
bool IsReservedFile(const QString& path);

// Wraps a QSqlError into a DbError.
DbError toDbError(const QSqlError& e, const QString& context = QString());

}  // namespace db
