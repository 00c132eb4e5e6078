// The database a connection writes is the file in its folder: before a
// statement it finds its file deleted, replaced by another, changed in place
// or its -wal deleted. A -wal gone is made again, what it held checkpointed into the
// database file; a database file gone or replaced is written out to a new
// file beside it and never written again, and a file in its place is never
// written at all.

#include "platform/Database.h"
#include "support/DatabaseFaults.h"
#include "support/TempDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using testing_support::TempDb;

namespace {

// Inserts a TEST_RESULT row of test 7 at `time`; the failure's number, 0 when stored.
int insertAt(db::Connection& c, double time) {
    db::Command insert(&c, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (?, ?)");
    insert.appendParameter("pTEST_ID", db::adInteger, 0, 7);
    insert.appendParameter("pRESULT_TIME", db::adDouble, 0, time);
    try {
        insert.executeInsert();
    } catch (const db::DbError& e) {
        return e.number();
    }
    return 0;
}

// The RESULT_TIMEs of test 7 in the database at `path`, read by a connection of its own.
std::vector<double> timesIn(const QString& path) {
    db::Connection c;
    c.open(path);
    db::Command rows(&c, "SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = 7 ORDER BY RESULT_TIME");
    std::vector<double> times;
    const auto found = rows.execute();
    for (const QVariant& t : found->columns[0]) times.push_back(t.toDouble());
    return times;
}

QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no file>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The events told while it lives.
struct Events {
    std::vector<db::FileEvent> told;
    Events() {
        db::SetFileEventHandler([this](const db::FileEvent& e) { told.push_back(e); });
    }
    ~Events() { db::SetFileEventHandler(nullptr); }
};

// The files of a folder whose names begin with `prefix`.
QStringList filesOf(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + "*"}, QDir::Files, QDir::Name);
}

}  // namespace

// The database file deleted, or another moved over it, while the connection
// writes: the next statement finds it, what the connection held is written
// out beside it, and every statement from then on is refused; nothing is
// written to the file now at its name, before or after the connection ends,
// and opening that file shows none of the rows of the one it replaced.
TEST(DatabaseFile, ADatabaseDeletedOrReplacedIsWrittenOutAndNeverWrittenAgain) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "deleted");
        TempDb tmp;
        Events events;
        QByteArray replacingHash;
        {
            db::Connection c;
            c.open(tmp.path());
            for (double t : {1.0, 2.0, 3.0}) ASSERT_EQ(insertAt(c, t), 0);

            if (replaced) {
                // Another database of the lab, with a row of its own, moved over it.
                QTemporaryDir other;
                const QString otherPath = other.filePath("Z3080daq.accdb");
                ASSERT_TRUE(QFile::copy(testing_support::emptyDbPath(), otherPath));
                QFile::setPermissions(otherPath, QFile::ReadOwner | QFile::WriteOwner);
                {
                    db::Connection o;
                    o.open(otherPath);
                    ASSERT_EQ(insertAt(o, 99), 0);
                }
                ASSERT_FALSE(QFile::exists(otherPath + "-wal"));
                ASSERT_EQ(::rename(QFile::encodeName(otherPath).constData(), QFile::encodeName(tmp.path()).constData()), 0);
                replacingHash = hashOf(tmp.path());
            } else {
                ASSERT_TRUE(QFile::remove(tmp.path()));
            }

            EXPECT_EQ(insertAt(c, 4), db::ErrFileGone);
            ASSERT_EQ(events.told.size(), 1u);
            const db::FileEvent& e = events.told[0];
            EXPECT_EQ(e.kind, replaced ? db::FileEvent::Replaced : db::FileEvent::Deleted);
            EXPECT_EQ(e.path, tmp.path());
            ASSERT_FALSE(e.keptAs.isEmpty()) << e.why.toStdString();
            EXPECT_EQ(QFileInfo(e.keptAs).absolutePath(), QFileInfo(tmp.path()).absolutePath());
            EXPECT_TRUE(QFileInfo(e.keptAs).fileName().startsWith("Z3080daq-kept-"));
            EXPECT_TRUE(e.keptAs.endsWith(".accdb"));

            // Refused from now on, saying where what it held went; told once.
            try {
                db::Command read(&c, "SELECT COUNT(*) FROM TEST_RESULT");
                read.execute();
                ADD_FAILURE() << "a statement ran on a database that is gone";
            } catch (const db::DbError& err) {
                EXPECT_EQ(err.number(), db::ErrFileGone);
                EXPECT_TRUE(err.description().contains(QFileInfo(e.keptAs).fileName())) << err.description().toStdString();
            }
            EXPECT_EQ(insertAt(c, 5), db::ErrFileGone);
            EXPECT_EQ(events.told.size(), 1u);
            EXPECT_EQ(timesIn(e.keptAs), (std::vector<double>{1, 2, 3}));
            if (replaced) {
                EXPECT_EQ(hashOf(tmp.path()), replacingHash);
            }
        }
        // The connection's end writes nothing there either.
        if (replaced) {
            EXPECT_EQ(hashOf(tmp.path()), replacingHash);
            // Opened now, the file in its place holds its own rows alone.
            EXPECT_EQ(timesIn(tmp.path()), (std::vector<double>{99}));
        } else {
            EXPECT_FALSE(QFile::exists(tmp.path()));
        }
        EXPECT_EQ(filesOf(tmp.dir(), "Z3080daq-kept-").size(), 1u) << filesOf(tmp.dir(), "").join(' ').toStdString();
    }
}

// The -wal deleted while the connection writes: the next statement puts
// what the connection held into the database file and makes a new -wal,
// said once; the rows stored before and after it are in the folder's files,
// as a kill would leave them (copied, without closing the connection).
// Also for a database the connection's opening puts in write-ahead logging.
TEST(DatabaseFile, AWalDeletedIsMadeAgainAndNoRowIsLeftInTheOneThatIsGone) {
    for (const bool rollbackJournal : {false, true}) {
        SCOPED_TRACE(rollbackJournal ? "a rollback journal before" : "write-ahead logging before");
        TempDb tmp;
        if (rollbackJournal) {
            QSqlDatabase before = QSqlDatabase::addDatabase("QSQLITE", "before");
            before.setDatabaseName(tmp.path());
            ASSERT_TRUE(before.open());
            {
                QSqlQuery q(before);
                ASSERT_TRUE(q.exec("PRAGMA journal_mode = DELETE") && q.next());
                ASSERT_EQ(q.value(0).toString(), "delete");
            }
            before.close();
            before = QSqlDatabase();
            QSqlDatabase::removeDatabase("before");
        }
        Events events;
        db::Connection c;
        c.open(tmp.path());
        const QString wal = tmp.path() + "-wal";
        ASSERT_TRUE(QFile::exists(wal));
        for (double t : {1.0, 2.0, 3.0}) ASSERT_EQ(insertAt(c, t), 0);
        ASSERT_TRUE(QFile::remove(wal));

        for (double t : {4.0, 5.0}) EXPECT_EQ(insertAt(c, t), 0);
        ASSERT_EQ(events.told.size(), 1u);
        EXPECT_EQ(events.told[0].kind, db::FileEvent::WalMade);
        EXPECT_EQ(events.told[0].path, tmp.path());
        EXPECT_TRUE(QFile::exists(wal));
        EXPECT_EQ(c.checkFile(), db::Connection::FileState::InPlace);

        // What a kill now leaves: the database file and the -wal by their names.
        QTemporaryDir killed;
        ASSERT_TRUE(QFile::copy(tmp.path(), killed.filePath("Z3080daq.accdb")));
        ASSERT_TRUE(QFile::copy(wal, killed.filePath("Z3080daq.accdb-wal")));
        QFile::setPermissions(killed.filePath("Z3080daq.accdb"), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(timesIn(killed.filePath("Z3080daq.accdb")), (std::vector<double>{1, 2, 3, 4, 5}));
    }
}

// The -wal deleted while another connection holds the database: it cannot
// be made again, and every statement is refused (its commit would go into
// the -wal that is gone) until it can; then it is, and nothing is lost.
TEST(DatabaseFile, AWalThatCannotBeMadeAgainRefusesTheStatementsUntilItCan) {
    TempDb tmp;
    Events events;
    db::Connection c;
    c.open(tmp.path());
    ASSERT_EQ(insertAt(c, 1), 0);
    auto other = std::make_unique<db::Connection>();
    other->open(tmp.path());
    ASSERT_TRUE(QFile::remove(tmp.path() + "-wal"));

    EXPECT_EQ(insertAt(c, 2), db::ErrWalGone);
    EXPECT_TRUE(events.told.empty());
    other.reset();
    EXPECT_EQ(insertAt(c, 3), 0);
    ASSERT_EQ(events.told.size(), 1u);
    EXPECT_EQ(events.told[0].kind, db::FileEvent::WalMade);
    QTemporaryDir killed;
    ASSERT_TRUE(QFile::copy(tmp.path(), killed.filePath("Z3080daq.accdb")));
    ASSERT_TRUE(QFile::copy(tmp.path() + "-wal", killed.filePath("Z3080daq.accdb-wal")));
    QFile::setPermissions(killed.filePath("Z3080daq.accdb"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(timesIn(killed.filePath("Z3080daq.accdb")), (std::vector<double>{1, 3}));
}

// The folder renamed and a new one made under its old name: the database is
// still the file in its folder, and nothing is said; deleted there later,
// what it held is written out in that folder, never in the new one.
TEST(DatabaseFile, TheFolderRenamedChangesNothingAndWhatIsWrittenOutStaysInIt) {
    QTemporaryDir parent;
    const QString folder = parent.filePath("D");
    const QString moved = parent.filePath("D.moved");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(testing_support::emptyDbPath(), folder + "/Z3080daq.accdb"));
    QFile::setPermissions(folder + "/Z3080daq.accdb", QFile::ReadOwner | QFile::WriteOwner);
    Events events;
    db::Connection c;
    c.open(folder + "/Z3080daq.accdb");
    ASSERT_EQ(insertAt(c, 1), 0);
    ASSERT_TRUE(QDir(parent.path()).rename("D", "D.moved"));
    ASSERT_TRUE(QDir().mkpath(folder));

    EXPECT_EQ(insertAt(c, 2), 0);
    EXPECT_EQ(c.checkFile(), db::Connection::FileState::InPlace);
    EXPECT_TRUE(events.told.empty());

    ASSERT_TRUE(QFile::remove(moved + "/Z3080daq.accdb"));
    EXPECT_EQ(insertAt(c, 3), db::ErrFileGone);
    ASSERT_EQ(events.told.size(), 1u);
    EXPECT_EQ(QFileInfo(events.told[0].path).dir().canonicalPath(), QDir(moved).canonicalPath());
    ASSERT_FALSE(events.told[0].keptAs.isEmpty()) << events.told[0].why.toStdString();
    EXPECT_EQ(QFileInfo(events.told[0].keptAs).canonicalPath(), QDir(moved).canonicalPath());
    EXPECT_EQ(timesIn(events.told[0].keptAs), (std::vector<double>{1, 2}));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

namespace {

// Writes `bytes` into the file at `path` in place (its inode kept), as cp does.
void writeInPlace(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What PRAGMA integrity_check says of the database at `path`.
QString integrityOf(const QString& path) {
    db::Connection c;
    c.open(path);
    QSqlQuery q(c.handle());
    return q.exec("PRAGMA integrity_check") && q.next() ? q.value(0).toString() : QString("<not read>");
}

}  // namespace

// The database file changed in place behind SQLite's back (its inode kept):
// cut short, or another database copied over it. The next statement finds
// it; what the connection held is written out of what it can still read
// (its cache and its -wal), and nothing is written into that file again,
// before or after the connection ends: the copy stays whole, with its own
// rows alone, and no -wal of ours is left beside it to be read into it.
TEST(DatabaseFile, ADatabaseChangedInPlaceIsWrittenOutAndNeverWrittenAgain) {
    const QByteArray other = testing_support::AnotherLabDatabase(7, 99);
    const struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"cut short", QByteArray()}, {"another database copied over it", other}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDb tmp;
        Events events;
        {
            db::Connection c;
            c.open(tmp.path());
            for (double t : {1.0, 2.0, 3.0}) ASSERT_EQ(insertAt(c, t), 0);
            writeInPlace(tmp.path(), k.bytes);

            EXPECT_EQ(insertAt(c, 4), db::ErrFileGone);
            ASSERT_EQ(events.told.size(), 1u);
            const db::FileEvent& e = events.told[0];
            EXPECT_EQ(e.kind, db::FileEvent::Changed);
            EXPECT_EQ(e.path, tmp.path());
            ASSERT_FALSE(e.keptAs.isEmpty()) << e.why.toStdString();
            EXPECT_TRUE(QFileInfo(e.keptAs).fileName().startsWith("Z3080daq-kept-"));
            EXPECT_EQ(timesIn(e.keptAs), (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(insertAt(c, 5), db::ErrFileGone);
            EXPECT_EQ(events.told.size(), 1u);
        }
        QFile f(tmp.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), k.bytes) << "the file in place was written";
        EXPECT_FALSE(QFile::exists(tmp.path() + "-wal"));
        if (!k.bytes.isEmpty()) {
            EXPECT_EQ(integrityOf(tmp.path()), "ok");
            EXPECT_EQ(timesIn(tmp.path()), (std::vector<double>{99}));
        }
    }
}

// What moves the file's size or change time and is no change of its
// content: a chmod, a hard link, another connection's commits (and the
// checkpoint that follows them), and the connection's own checkpoints.
// Nothing is said and every row is stored.
TEST(DatabaseFile, AChangeTimeAloneOrACommitOfAnyConnectionIsNoChange) {
    TempDb tmp;
    Events events;
    db::Connection c;
    c.open(tmp.path());
    ASSERT_EQ(insertAt(c, 1), 0);

    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(insertAt(c, 2), 0);
    ASSERT_EQ(::link(QFile::encodeName(tmp.path()).constData(), QFile::encodeName(tmp.path() + ".link").constData()), 0);
    EXPECT_EQ(insertAt(c, 3), 0);

    // Enough pages for a checkpoint, written by another connection and by this one.
    const auto fill = [](QSqlDatabase& handle, const QString& table) {
        QSqlQuery q(handle);
        ASSERT_TRUE(q.exec("CREATE TABLE " + table + " (x)"));
        ASSERT_TRUE(q.exec("BEGIN"));
        for (int i = 0; i < db::kCheckpointFrames + 100; ++i)
            ASSERT_TRUE(q.exec("INSERT INTO " + table + " VALUES (zeroblob(4000))"));
        ASSERT_TRUE(q.exec("COMMIT"));
    };
    {
        db::Connection other;
        other.open(tmp.path());
        fill(other.handle(), "pad_other");
    }
    const qint64 before = QFileInfo(tmp.path()).size();
    EXPECT_EQ(insertAt(c, 4), 0);
    fill(c.handle(), "pad_own");
    EXPECT_GT(QFileInfo(tmp.path()).size(), before);  // checkpointed into the file
    EXPECT_EQ(insertAt(c, 5), 0);
    EXPECT_EQ(c.checkFile(), db::Connection::FileState::InPlace);
    EXPECT_TRUE(events.told.empty());
    EXPECT_EQ(timesIn(tmp.path()), (std::vector<double>{1, 2, 3, 4, 5}));
}

// The database deleted while its folder refuses files: what it held cannot
// be written out, and the connection holds it (open, every statement
// refused) while WriteOutHeld tries again; once the folder takes files it
// is written out, told once more, and the connection let go.
TEST(DatabaseFile, AKeptFileThatCannotBeWrittenIsHeldAndWrittenOutOnceItCan) {
    TempDb tmp;
    Events events;
    db::Connection c;
    c.open(tmp.path());
    for (double t : {1.0, 2.0, 3.0}) ASSERT_EQ(insertAt(c, t), 0);
    ASSERT_TRUE(QFile::remove(tmp.path()));
    testing_support::RefusingFolder refusing(tmp.dir());
    if (!refusing.refusing) GTEST_SKIP() << "the folder cannot be made immutable here";

    EXPECT_EQ(insertAt(c, 4), db::ErrFileGone);
    ASSERT_EQ(events.told.size(), 1u);
    EXPECT_EQ(events.told[0].kind, db::FileEvent::Deleted);
    EXPECT_TRUE(events.told[0].keptAs.isEmpty());
    EXPECT_FALSE(events.told[0].why.isEmpty());
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(db::WriteOutHeld(), 1);
    EXPECT_EQ(events.told.size(), 1u);
    EXPECT_EQ(insertAt(c, 5), db::ErrFileGone);

    refusing.Allow();
    EXPECT_EQ(db::WriteOutHeld(), 0);
    ASSERT_EQ(events.told.size(), 2u);
    const db::FileEvent& later = events.told[1];
    EXPECT_TRUE(later.later);
    ASSERT_FALSE(later.keptAs.isEmpty()) << later.why.toStdString();
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(timesIn(later.keptAs), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(insertAt(c, 6), db::ErrFileGone);
    EXPECT_EQ(db::WriteOutHeld(), 0);
    EXPECT_EQ(events.told.size(), 2u);
}
