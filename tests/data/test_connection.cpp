/*
 * Tests how clsConnection opens Z3080daq.accdb from the working folder. A good database opens with
 * no dialog and sets gAppPath to the folder's canonical path. A missing, foreign, damaged,
 * replaced or locked file gives exactly one captured dialog that names the file and the cause, and
 * the connection stays closed. In those cases the folder's entries and the file's bytes stay as
 * they were. ScriptedDialogs collects the messages instead of showing them, InFolder sets the
 * working folder and TempDb supplies the database. Further tests cover the transaction token, a
 * write blocked by another program's lock, and whole-or-nothing writes around a full disk.
 */
#include "data/clsConnection.h"
#include "data/Globals.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::ScriptedDialogs;
using testing_support::InFolder;
using testing_support::TempDb;

TEST(Connection, OpensTheDatabaseOfTheWorkingFolder) {
    TempDb tmp;
    InFolder in(tmp.dir());
    ScriptedDialogs dialogs;
    clsConnection c;
    c.OpenDB("Z3080", "", "", "");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("\n").toStdString();
    ASSERT_NE(c.ADOConnection(), nullptr);
    EXPECT_TRUE(c.ADOConnection()->isOpen());
    // canonicalPath resolves links in the temporary path, so the comparison holds even when
    // tmp.dir() passes through one.
    EXPECT_EQ(gAppPath, QDir(tmp.dir()).canonicalPath());
}

TEST(Connection, MissingDatabaseShowsTheMessageAndCreatesNoFile) {
    QTemporaryDir dir;
    InFolder in(dir.path());
    ScriptedDialogs dialogs;
    clsConnection c;
    // An empty folder: the start must report the missing database.
    c.OpenDB();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].prompt.startsWith("clsConnection.OpenConnection: Error #: "));
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("\r\n"));
    EXPECT_EQ(dialogs.messages[0].style, ui::vbOKOnly);
    EXPECT_EQ(gAppPath, QDir(dir.path()).canonicalPath());
    // The failed start leaves no new database file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("Z3080daq.accdb")));
    EXPECT_FALSE(c.ADOConnection()->isOpen());
}

TEST(Connection, FileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    InFolder in(dir.path());
    QFile f(dir.filePath("Z3080daq.accdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A plain text file with the database's name must be refused, and its bytes are compared after
    // the attempt.
    f.write("this is not a database, it is a note the operator left here\n");
    f.close();
    ScriptedDialogs dialogs;
    clsConnection c;
    c.OpenDB();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("not a Z3080DAQ database"));
    EXPECT_FALSE(c.ADOConnection()->isOpen());
    QFile g(dir.filePath("Z3080daq.accdb"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("this is not a database, it is a note the operator left here\n"));
}

namespace {

// The page `number` (from 1) of a database file overwritten with bytes that
// are no page's.
void overwritePage(const QString& file, int number) {
    // Page 1 holds the file header, so only later pages may be spoilt.
    ASSERT_GT(number, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(18);
    // The SQLite file header stores the page size big-endian in bytes 16 and 17, and the value 1
    // stands for 65536; bytes 0x10 0x00 give 4096.
    const int size = (quint8(header[16]) << 8) | quint8(header[17]);
    const int pageSize = size == 1 ? 65536 : size;
    ASSERT_GE(f.size(), qint64(number) * pageSize) << "the database has no page " << number;
    // Pages count from 1, so page 2 of 4096 bytes starts at offset 4096.
    ASSERT_TRUE(f.seek(qint64(number - 1) * pageSize));
    QByteArray spoilt(pageSize, '\xa5');
    for (int i = 0; i < pageSize; i += 7) spoilt[i] = char(i);
    ASSERT_EQ(f.write(spoilt), pageSize);
}

// The first page of an index of the database (the schema's own).
int rootPageOfAnIndex(const QString& file) {
    // Stays 0 when the query fails or there is no index; overwritePage's first assertion then
    // fails the case.
    int page = 0;
    {
        // A separately named connection leaves the default connection alone. The inner block ends
        // the handle before removeDatabase, which Qt wants for a connection no longer in use.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index"));
        other.setDatabaseName(file);
        if (other.open()) {
            QSqlQuery q(other);
            if (q.exec(QStringLiteral("SELECT MAX(rootpage) FROM sqlite_master WHERE type = 'index'")) && q.next())
                page = q.value(0).toInt();
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("index"));
    return page;
}

}  // namespace

// A database the start cannot use is refused naming the file and the true
// cause, and nothing stored changes (the file's bytes, the folder's names).
// (As root, who writes and reads anything, the permission cases are
// test_data_unprivileged's.)
TEST(ConnectionRefused, EachCauseIsNamedAndNothingStoredChanges) {
    // Cases with asRoot false are skipped under root, since root can read and write whatever they
    // block.
    const bool root = ::geteuid() == 0;
    const auto dropColumn = [](const QString& file) {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE TEST_INFO DROP COLUMN SAFETY"))) << q.lastError().text().toStdString();
        // The query is finished, the database closed and the handle dropped before removeDatabase
        // releases the name "drop".
        q.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    };
    const struct {
        const char* what;
        bool asRoot;
        std::function<void(const QString& folder, const QString& file)> make;
        QString cause;  // %1: the folder
    } cases[] = {
        {"a read-only folder", false,
         [](const QString& folder, const QString&) { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         QStringLiteral("cannot be opened: its folder %1 may not be written by this user")},
        {"a truncated file", true,
         [](const QString&, const QString& file) { ASSERT_TRUE(QFile::resize(file, 2048)); },
         QStringLiteral("is damaged (")},
        {"a folder in its place", true,
         [](const QString& folder, const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QDir(folder).mkdir(QFileInfo(file).fileName()));
         },
         QStringLiteral("is a folder, not a file.")},
        {"a file this user may not read", false,
         [](const QString&, const QString& file) { QFile::setPermissions(file, QFileDevice::Permissions()); },
         QStringLiteral("cannot be opened: this user may not read it (Permission denied)")},
        {"a missing column", true, [&](const QString&, const QString& file) { dropColumn(file); },
         QStringLiteral("is not a Z3080DAQ database (table TEST_INFO has no column SAFETY)")},
        // What a member of a group sharing the folder may put there.
        {"a FIFO in its place", true,
         [](const QString&, const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
         },
         QStringLiteral("is a FIFO, not a file.")},
        {"a link loop in its place", true,
         [](const QString&, const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             // A link that names itself forms a loop.
             ASSERT_TRUE(QFile::link(file, file));
         },
         QStringLiteral("is a symbolic link to %1/Z3080daq.accdb, which leads nowhere (a link loop), not a file of "
                        "the folder's own.")},
        {"a folder in place of its -wal", true,
         [](const QString&, const QString& file) { ASSERT_TRUE(QDir().mkdir(file + "-wal")); },
         QStringLiteral("cannot be opened: its file Z3080daq.accdb-wal is a folder, not a file.")},
        {"a link in place of its -wal", true,
         [](const QString& folder, const QString& file) {
             // notes.txt does not exist, so the -wal link leads nowhere.
             ASSERT_TRUE(QFile::link(QDir(folder).filePath("notes.txt"), file + "-wal"));
         },
         QStringLiteral("cannot be opened: its file Z3080daq.accdb-wal is a symbolic link to %1/notes.txt, which "
                        "leads nowhere (No such file or directory), not a file of the folder's own.")},
        {"a folder in place of its -shm", true,
         [](const QString&, const QString& file) { ASSERT_TRUE(QDir().mkdir(file + "-shm")); },
         QStringLiteral("cannot be opened: its file Z3080daq.accdb-shm is a folder, not a file.")},
        {"a FIFO in place of its -journal", true,
         [](const QString&, const QString& file) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(file + "-journal").constData(), 0666), 0);
         },
         QStringLiteral("cannot be opened: its file Z3080daq.accdb-journal is a FIFO, not a file.")},
        {"page 2 overwritten", true, [](const QString&, const QString& file) { overwritePage(file, 2); },
         QStringLiteral("is damaged (")},
        {"an index's page overwritten", true,
         [](const QString&, const QString& file) { overwritePage(file, rootPageOfAnIndex(file)); },
         QStringLiteral("is damaged (")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (root && !c.asRoot) continue;
        TempDb tmp;
        // canonicalPath matches the resolved path the expected messages contain.
        const QString folder = QDir(tmp.dir()).canonicalPath();
        const QString file = QDir(folder).filePath(QStringLiteral("Z3080daq.accdb"));
        c.make(folder, file);
        // Restores owner read and write so the mode-000 case can be hashed. lstat keeps a FIFO
        // unopened, since its open would block, and keeps a link unfollowed. The result combines
        // the folder's names, including hidden -wal and -shm, with a SHA-256 of the file's bytes.
        const auto state = [&] {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QFile f(file);
            // Not a FIFO's (whose open would wait) or a link's.
            struct stat st {};
            const bool regular = ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode);
            const QByteArray bytes = regular && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|') + ' ' +
                   QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        // state() has just made this file readable again, so its permissions are dropped once more
        // after taking before.
        const bool unreadable = QString(c.what) == QLatin1String("a file this user may not read");
        const QString before = state();
        if (unreadable) QFile::setPermissions(file, QFileDevice::Permissions());
        {
            // The scope ends the connection, dialogs and working-folder change before the
            // after-state is taken.
            InFolder in(folder);
            ScriptedDialogs dialogs;
            clsConnection connection;
            connection.OpenDB();
            EXPECT_EQ(dialogs.messages.size(), 1u);
            const QString said = dialogs.messages.empty() ? QString() : dialogs.messages[0].prompt;
            // The message holds the path in single quotes, then a space, then the cause with %1
            // replaced by the folder.
            EXPECT_TRUE(said.contains(QStringLiteral("'%1' ").arg(file) + QString(c.cause).replace(QStringLiteral("%1"), folder)))
                << said.toStdString();
            EXPECT_FALSE(connection.ADOConnection()->isOpen());
        }
        // Gives the folder back its write permission, which the read-only case removed, so the
        // after-state can be taken.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(state(), before);
    }
}

TEST(Connection, TransactionsHandOutOneToken) {
    TempDb tmp;
    InFolder in(tmp.dir());
    ScriptedDialogs dialogs;
    clsConnection c;
    c.OpenDB();
    // The token is between 1 and 1000000. A second BeginTrans while one is open gets 0, and a
    // wrong token neither commits nor closes the transaction.
    int t = c.BeginTrans();
    EXPECT_GE(t, 1);
    EXPECT_LE(t, 1000000);
    EXPECT_EQ(c.BeginTrans(), 0);
    EXPECT_FALSE(c.CommitTrans(t + 1));
    EXPECT_TRUE(c.InTransaction());
    EXPECT_TRUE(c.CommitTrans(t));
    EXPECT_FALSE(c.InTransaction());
}

#include "data/clsTEST_RESULT.h"

#include <QElapsedTimer>
#include <QSqlQuery>

// Another program holding the database locked: a write waits no longer than
// the program's bound, then fails with a database error that names the
// database's state; nothing stored is lost and the next point goes in once
// the lock is gone.
TEST(Connection, LockedDatabaseFailsTheWriteWithinTheBoundAndLosesNothing) {
    TempDb tmp;
    InFolder in(tmp.dir());
    ScriptedDialogs dialogs;
    clsConnection c;
    c.OpenDB();
    ASSERT_TRUE(c.ADOConnection()->isOpen());

    clsTEST_RESULT r;
    // One point at time 0 is stored before another program takes the lock.
    r.Test_Id(7);
    r.ConnectX(&c);
    r.RESULT_TIME(0);
    r.AddNew();

    db::Connection other;
    // A second connection on the same file; BEGIN EXCLUSIVE with an insert at time 30 holds the
    // write lock.
    other.open(tmp.path());
    QSqlQuery lock(other.handle());
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(lock.exec("INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (7, 30)"));

    r.RESULT_TIME(60);
    try {
        // The write at time 60 must throw DbError; the description mentions the lock, and
        // StateText gives the database's state.
        r.AddNew();
        FAIL() << "a write to a locked database succeeded";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.description().contains("locked")) << e.description().toStdString();
        EXPECT_EQ(db::StateText(e), "in use by another program");
    }
    // The wait before failing stays within kWaitPerSecondMs.
    EXPECT_LE(db::WaitedInLastSecondMs(), db::kWaitPerSecondMs);
    // Committing stores the other program's point at 30 and releases the lock.
    ASSERT_TRUE(lock.exec("COMMIT"));

    r.RESULT_TIME(120);
    r.AddNew();
    // Counted after connecting again: 60 is absent and 30 present, so the failed write left
    // nothing while the other program's row stays.
    r.ConnectX(&c);
    ASSERT_EQ(r.TotalPoints(), 3);
    std::vector<double> times;
    for (r.MoveFirst(); !r.Eof(); r.MoveNext()) times.push_back(r.RESULT_TIME());
    EXPECT_EQ(times, (std::vector<double>{0, 30, 120}));
}

#include "support/DatabaseFaults.h"

#include <functional>
#include <optional>

// SQLite's own full error in the middle of a write of several statements
// (SQLite then undoes the transaction itself, and the ROLLBACK finds none),
// room made again, then another write of several statements refused half-way:
// each write is whole or nothing, read back from the database, and the
// connection says no transaction is open.
namespace {
// A fresh database in the working folder, opened by the connection.
struct OpenedDatabase {
    // Members are built in order (database, working folder, dialogs, then connection), so OpenDB
    // in the constructor finds the file; they are destroyed in reverse.
    TempDb tmp;
    InFolder in{tmp.dir()};
    ScriptedDialogs dialogs;
    clsConnection connection;
    OpenedDatabase() { connection.OpenDB(); }
};
}  // namespace

TEST(Connection, AfterAFullDiskEveryWriteIsStillWholeOrNothing) {
    OpenedDatabase opened;
    clsConnection& c = opened.connection;
    const ScriptedDialogs& dialogs = opened.dialogs;
    ASSERT_TRUE(c.ADOConnection()->isOpen());

    // After the refused write, no transaction may be left open.
    testing_support::RefuseAWriteOnAFullDisk(c);
    EXPECT_FALSE(c.InTransaction());

    struct Refusal {
        const char* what;
        bool full;  // the database may not grow (FullDatabase) meanwhile
        // After the write's first statement: the rest of it, refused.
        std::function<void(db::Command& insert)> rest;
    };
    const QString name = QStringLiteral("second write");
    const Refusal refusals[] = {
        {"a text longer than its parameter", false,
         [&](db::Command& insert) {
             insert.setValue(0, QString(51, 'x'));
             insert.execute();
         }},
        {"the disk full again", true,
         [&](db::Command& insert) {
             // The database cannot grow, so one of these inserts is refused before the loop ends.
             for (int i = 0; i < 10000; ++i) {
                 insert.setValue(0, QStringLiteral("filling up %1").arg(i));
                 insert.execute();
             }
         }},
        // A write that goes on after a refusal it caught: SQLite has undone
        // the transaction, and what follows is not stored alone.
        {"a statement after the database undid the transaction", true,
         [&](db::Command& insert) {
             db::Command result(c.ADOConnection(),
                                QStringLiteral("INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (97, 1)"));
             // This insert is refused while the database is full, and the catch lets the write go
             // on as if nothing happened.
             try {
                 result.execute();
             } catch (const db::DbError&) {
             }
             insert.setValue(0, QStringLiteral("after the refusal"));
             insert.execute();
         }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // FullDatabase exists only for cases marked full and is destroyed at the end of each pass.
        std::optional<testing_support::FullDatabase> full;
        if (r.full) {
            full.emplace(c);
            ASSERT_TRUE(full->full());
        }
        EXPECT_TRUE(testing_support::WriteRefusedAfterItsFirstStatement(c, name, r.rest));
        EXPECT_FALSE(c.InTransaction());
        // Room is made before reading back, so the checks below are not refused.
        if (full) full->MakeRoom();
        QSqlQuery q(c.ADOConnection()->handle());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT TEST_NAME FROM TEST_INFO")));
        QStringList stored;
        while (q.next()) stored << q.value(0).toString();
        // No TEST_INFO row survives, so each write's first statement was undone along with the
        // rest.
        EXPECT_EQ(stored, QStringList{}) << stored.join(", ").toStdString();
        // Clears TEST_RESULT rows of test 99 so they do not carry into the next case.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM TEST_RESULT WHERE TEST_ID = 99")));
    }

    // And a write the database takes is stored whole.
    RunInTransaction(&c, [&] {
        for (const char* n : {"one", "two"}) {
            db::Command insert(c.ADOConnection(), QStringLiteral("INSERT INTO TEST_INFO (TEST_NAME) VALUES (?)"));
            insert.appendParameter(QStringLiteral("TEST_NAME"), db::adVarChar, 50, QString::fromLatin1(n));
            insert.execute();
        }
    });
    QSqlQuery q(c.ADOConnection()->handle());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TEST_INFO")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_FALSE(c.InTransaction());
    // None of these refusals reached the operator as a dialog.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("\n").toStdString();
}

// Another program holds the database in exclusive locking mode: the start
// says it is in use, with the engine's words, never that it is no database
// of ours; the connection stays closed and nothing stored changes (the
// file's bytes, the folder's names, once the other lets it go).
TEST(ConnectionRefused, ADatabaseAnotherProgramHoldsIsSaidToBeInUse) {
    TempDb tmp;
    const QString folder = QDir(tmp.dir()).canonicalPath();
    const QString file = QDir(folder).filePath(QStringLiteral("Z3080daq.accdb"));
    // No lstat guard is needed here because the file stays a regular file throughout.
    const auto state = [&] {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|') + ' ' +
               QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    const QString before = state();
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(file);
        ASSERT_TRUE(holder.open());
        {
            QSqlQuery q(holder);
            // In exclusive locking mode SQLite keeps the lock taken by a write transaction after
            // COMMIT, until the connection closes.
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
        }
        {
            InFolder in(folder);
            ScriptedDialogs dialogs;
            clsConnection connection;
            // Opening while the lock is held must say the database is in use, with SQLite's
            // "locked", and never call it foreign.
            connection.OpenDB();
            ASSERT_EQ(dialogs.messages.size(), 1u);
            const QString said = dialogs.messages[0].prompt;
            EXPECT_TRUE(said.contains(QStringLiteral("The database '%1' is in use by another program (").arg(file)))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("locked"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("not a Z3080DAQ database"))) << said.toStdString();
            EXPECT_FALSE(connection.ADOConnection()->isOpen());
        }
        // The holder is closed and its handle dropped before removeDatabase; closing releases the
        // lock, so the after-state can be read.
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    EXPECT_EQ(state(), before);
}
