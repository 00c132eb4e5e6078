// The database file taken away from under a recording program (the run
// driver, tests/drivers/run_driver.cpp): deleted, another database moved
// over it, or its -wal deleted. The program says it at once, every point
// due is found once (in the database, the file the program wrote out, or
// the spool) and a file put in the database's place is never written. A
// database restored under a running test (sqlite3's .restore) gives the
// test's later points to no test.

#include "support/RunDriverFixture.h"
#include "support/DatabaseFaults.h"

#include "data/Globals.h"
#include "platform/Database.h"
#include "unitrun/DatabaseFileEvents.h"
#include "unitrun/RunMessages.h"
#include "unitrun/RowSpool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace unit_tests;

using KilledRun = RunDriverFixture;

namespace {

QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no file>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The RESULT_TIMEs of a test in the database at `path`, each with how often it is stored.
std::map<double, int> timesIn(const QString& path, qint32 testId) {
    db::Connection c;
    c.open(path);
    db::Command rows(&c, "SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = ?");
    rows.appendParameter("pTEST_ID", db::adDouble, 0, testId);
    std::map<double, int> times;
    const auto found = rows.execute();
    for (const QVariant& t : found->columns[0]) ++times[t.toDouble()];
    return times;
}

// The RESULT_TIMEs of a test in the data folder's spool, each with how often it is kept.
std::map<double, int> spooledTimes(qint32 testId) {
    std::map<double, int> times;
    for (const runloop::SpooledRow& r : runloop::RowSpool::Program().Rows())
        if (qint32(r.row[resultcol::TestId]) == testId) ++times[r.row[resultcol::ResultTime]];
    return times;
}

// Every point the driver reported (stored or waiting) is found exactly once
// in `a` and `b` together, and nothing else is.
void expectEachPointOnce(const std::set<double>& reported, const std::map<double, int>& a,
                         const std::map<double, int>& b, const char* aName, const char* bName) {
    for (double t : reported) {
        const int n = (a.count(t) ? a.at(t) : 0) + (b.count(t) ? b.at(t) : 0);
        EXPECT_EQ(n, 1) << "point at " << t << " s is found " << n << " times (" << aName << ", " << bName << ")";
    }
    // At most the point the kill came between keeping and reporting besides.
    EXPECT_LE(a.size() + b.size(), reported.size() + 1);
}

// The points the driver reported, stored ("ROW") or waiting ("WAIT").
std::set<double> reportedOrWaiting(const QByteArray& out) {
    std::set<double> reported = reportedTimes(out, "ROW");
    for (double t : reportedTimes(out, "WAIT")) reported.insert(t);
    return reported;
}

}  // namespace

class DatabaseTakenAway : public KilledRun {
protected:
    // The fixture's own connection is closed while the driver runs: the
    // driver is then the only program holding the database.
    void SetUp() override {
        KilledRun::SetUp();
        StartUnitAndSequence();
        conn.ADOConnection()->handle().close();
    }
    // The next start's output.
    QByteArray NextStart() {
        QProcess next;
        StartDriver(next, {"--start"});
        EXPECT_TRUE(next.waitForFinished(30000));
        return next.readAllStandardOutput();
    }
    // `message` said at once: before the first point that waits, and no
    // point stored after it.
    static void ExpectSaidAtOnce(const QByteArray& out, const QByteArray& message) {
        const qsizetype said = out.indexOf(message);
        ASSERT_GE(said, 0) << out.toStdString();
        EXPECT_LT(said, out.indexOf("WAIT ")) << out.toStdString();
        EXPECT_EQ(out.indexOf("ROW ", said), -1) << out.toStdString();
    }
    // The points stored before are in the file written out, those recorded
    // after in the spool, each once; what the spool holds of the test.
    static std::map<double, int> ExpectEachPointWrittenOutOrSpooled(const QByteArray& out, const QString& kept,
                                                                    qint32 testId) {
        const std::map<double, int> inKept = timesIn(kept, testId);
        const std::map<double, int> inSpool = spooledTimes(testId);
        for (double t : reportedTimes(out, "ROW")) EXPECT_EQ(inKept.count(t), 1u) << "stored point at " << t << " s";
        expectEachPointOnce(reportedOrWaiting(out), inKept, inSpool, "written out", "spool");
        return inSpool;
    }
    // The one file the driver wrote out.
    QString KeptFile() {
        const QStringList kept = QDir(db.dir()).entryList({"Z3080daq-kept-*.accdb"}, QDir::Files);
        EXPECT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
        return kept.isEmpty() ? QString() : QDir(db.dir()).filePath(kept[0]);
    }
};

// The database deleted: said at once, naming the file written out; the
// points stored before are in that file, those recorded after in the
// spool, each once; no database is made in its place; the next start says
// what became of it.
TEST_F(DatabaseTakenAway, ADeletedDatabaseIsSaidAtOnceAndEveryPointIsFoundOnce) {
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Deleted under it");
    ASSERT_TRUE(QFile::remove(db.path()));
    KillWhen(app, out, [&] { return out.count("WAIT ") >= 5; });
    ASSERT_GE(out.count("WAIT "), 5) << out.toStdString();

    ExpectSaidAtOnce(out, "MSG The database " + db.path().toUtf8() + " was deleted while the program held it.");

    const QString kept = KeptFile();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(out.contains(("is written out to " + kept).toUtf8())) << out.toStdString();
    EXPECT_FALSE(QFile::exists(db.path()));
    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0);
    const std::map<double, int> inSpool = ExpectEachPointWrittenOutOrSpooled(out, kept, testId);

    // The next start: no database, and what became of the last one is said.
    const QByteArray next = NextStart();
    EXPECT_TRUE(next.contains("Could not find file")) << next.toStdString();
    EXPECT_TRUE(next.contains("MSG When the program ran last: The database " + db.path().toUtf8() + " was deleted"))
        << next.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(db.dir()).filePath(kDatabaseLostNoteName)));
    EXPECT_EQ(spooledTimes(testId), inSpool);
}

// Another database moved over it: said at once; the file in its place is
// never written (byte for byte as it was moved there, until a start opens it
// as its database) and holds none of the run's rows; the points stored
// before are in the file written out, those after in the spool, each once.
TEST_F(DatabaseTakenAway, ADatabaseMovedOverItIsNeverWrittenAndEveryPointIsFoundOnce) {
    // Another database of the lab, with a row of its own.
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("Z3080daq.accdb");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write(testing_support::AnotherLabDatabase(99, 1)) > 0);
    }
    const QByteArray otherHash = hashOf(other);

    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Replaced under it");
    // On one file system a move is a rename: the database's name now names the other.
    ASSERT_TRUE(QFile::copy(other, db.path() + ".moving"));
    ASSERT_EQ(std::rename(QFile::encodeName(db.path() + ".moving").constData(), QFile::encodeName(db.path()).constData()), 0);
    KillWhen(app, out, [&] { return out.count("WAIT ") >= 5; });
    ASSERT_GE(out.count("WAIT "), 5) << out.toStdString();

    EXPECT_EQ(hashOf(db.path()), otherHash);
    ExpectSaidAtOnce(out, "MSG Another file took the place of the database " + db.path().toUtf8());

    const QString kept = KeptFile();
    ASSERT_FALSE(kept.isEmpty());
    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0);
    ExpectEachPointWrittenOutOrSpooled(out, kept, testId);

    // The next start opens the database now in the folder: it says what
    // became of the last one, and the other database holds its own row
    // alone (the run's points are not its test's: they are set aside).
    const QByteArray next = NextStart();
    EXPECT_TRUE(next.contains("MSG When the program ran last: Another file took the place of the database"))
        << next.toStdString();
    EXPECT_EQ(timesIn(db.path(), testId), (std::map<double, int>{}));
    EXPECT_EQ(timesIn(db.path(), 99), (std::map<double, int>{{1.0, 1}}));
}

// The -wal deleted while the unit records, then a kill: said once; every
// point stored before and after it is in the database after the kill, once.
TEST_F(DatabaseTakenAway, AWalDeletedIsMadeAgainAndAKillLosesNoPoint) {
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Wal deleted");
    ASSERT_TRUE(QFile::remove(db.path() + "-wal"));
    const int rowsBefore = int(out.count("ROW "));
    KillWhen(app, out, [&] { return out.count("ROW ") + out.count("WAIT ") >= rowsBefore + 10; });
    ASSERT_GE(out.count("ROW ") + out.count("WAIT "), rowsBefore + 10) << out.toStdString();
    EXPECT_EQ(out.count("MSG The file Z3080daq.accdb-wal of the database " + db.path().toUtf8() + " was deleted"), 1)
        << out.toStdString();

    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0);
    conn.OpenDB();
    const std::set<double> stored = reportedTimes(out, "ROW");
    const std::map<double, int> inDb = StoredTimes(testId);
    for (double t : stored) EXPECT_EQ(inDb.count(t) ? inDb.at(t) : 0, 1) << "stored point at " << t << " s";
    expectEachPointOnce(reportedOrWaiting(out), inDb, spooledTimes(testId), "database", "spool");
}

namespace {
// The sqlite3 shell on the database `path` running `command` (".backup",
// ".restore"), waiting for a writer that holds the file; tried again until
// it succeeds or the deadline.
bool sqliteShell(const QString& path, const QString& command) {
    const auto deadline = std::chrono::steady_clock::now() + kProcessDeadline;
    do {
        QProcess shell;
        shell.start(QStringLiteral(Z3080_SQLITE3), {path, QStringLiteral(".timeout 10000"), command});
        if (shell.waitForFinished(int(std::chrono::milliseconds(kProcessDeadline).count())) &&
            shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 &&
            shell.readAllStandardError().isEmpty())
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The lines of `out` from its `n`th line (n >= 1) beginning with `word` on; nothing when there are fewer.
QByteArray fromNth(const QByteArray& out, const QByteArray& word, int n) {
    const QByteArray lines = "\n" + out;
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = lines.indexOf("\n" + word, at + 1);
        if (at < 0) return QByteArray();
    }
    return lines.mid(at + 1);
}

}  // namespace

// A database restored under a running test, from a copy taken before the
// test began, then a second test on the same unit: the first test is gone,
// so its later points are stored into no test (not into its TEST_ID, which
// the database would give the next test) but kept in the spool under their
// test, which is said; the second test gets a number of its own and holds
// its own points only; the next start sets the first test's points aside.
TEST_F(KilledRun, ADatabaseRestoredUnderARunningTestGivesItsPointsToNoOtherTest) {
    StartUnitAndSequence();
    const QString before = QDir(db.dir()).filePath(QStringLiteral("before.accdb"));
    ASSERT_TRUE(sqliteShell(db.path(), QStringLiteral(".backup '%1'").arg(before)));

    QProcess app;
    QByteArray out;
    StartRecording(app, out, "First", 5);
    const qint32 first = StartedTest(out);
    ASSERT_GT(first, 0) << out.toStdString();
    ASSERT_TRUE(sqliteShell(db.path(), QStringLiteral(".restore '%1'").arg(before)));
    readUntil(app, out, [&] { return out.count("KEPT ") >= 8; });
    ASSERT_GE(out.count("KEPT "), 8) << out.toStdString();

    // Stop, and a second test on the same unit. The unit sends no frame of
    // its own meanwhile: none of a stopped unit is read by the new run.
    unit.setPeriod(0);
    app.write("STOP\nSTART Second\n");
    readUntil(app, out, [&] { return out.count("STARTED ") >= 2; });
    unit.setPeriod(5);
    readUntil(app, out, [&] { return fromNth(out, "STARTED ", 2).count("ROW ") >= 5; });
    app.write("STOP\n");
    readUntil(app, out, [&] { return out.count("STOPPED") >= 2; });
    ASSERT_EQ(app.state(), QProcess::Running) << out.toStdString();
    KillWhen(app, out, [] { return true; });
    const QByteArray ofFirst = out.left(out.size() - fromNth(out, "STARTED ", 2).size());
    const QByteArray ofSecond = fromNth(out, "STARTED ", 2);
    const qint32 second = StartedTest(out);
    ASSERT_GT(second, 0) << out.toStdString();
    EXPECT_NE(second, first);

    // Said once, before the first point kept, and no point of the first test stored after it.
    const QByteArray said = "MSG " + runloop::TestGoneMessage("First", kSpoolFileName).toUtf8();
    EXPECT_EQ(out.count(said), 1) << out.toStdString();
    EXPECT_LT(ofFirst.indexOf(said), ofFirst.indexOf("KEPT ")) << out.toStdString();
    EXPECT_EQ(ofFirst.indexOf("ROW ", ofFirst.indexOf(said)), -1) << out.toStdString();

    // No row under the first test's number; the second test's rows are its own, each once.
    EXPECT_EQ(StoredTimes(first), (std::map<double, int>{}));
    std::map<double, int> secondOwn;
    for (double t : reportedTimes(ofSecond, "ROW")) secondOwn[t] = 1;
    EXPECT_EQ(StoredTimes(second), secondOwn);
    // Every point of the first test after the restore is in the spool, under that test, once.
    std::set<double> keptOrWaiting = reportedTimes(ofFirst, "KEPT");
    for (double t : reportedTimes(ofFirst.mid(ofFirst.indexOf(said)), "WAIT")) keptOrWaiting.insert(t);
    const std::map<double, int> inSpool = spooledTimes(first);
    for (double t : keptOrWaiting) EXPECT_EQ(inSpool.count(t) ? inSpool.at(t) : 0, 1) << "point at " << t << " s";
    for (const runloop::SpooledRow& r : runloop::RowSpool::Program().Rows()) {
        EXPECT_EQ(qint32(r.row[resultcol::TestId]), first);
        EXPECT_EQ(r.test, "First");
    }

    // The next start stores none of them: they are set aside, the second test as it was.
    QProcess next;
    StartDriver(next, {"--start"});
    ASSERT_TRUE(next.waitForFinished(30000));
    const QByteArray atStart = next.readAllStandardOutput();
    EXPECT_TRUE(atStart.contains("STORED 0 ALREADY 0 WAITING 0")) << atStart.toStdString();
    EXPECT_EQ(QDir(db.dir()).entryList({"Z3080daq.spool.not-stored-*"}).size(), 1) << atStart.toStdString();
    EXPECT_EQ(StoredTimes(second), secondOwn);
    EXPECT_EQ(StoredTimes(first), (std::map<double, int>{}));
}

// The database changed in place while the unit records, its inode kept:
// `bytes` written over it (none: cut short). Said at once; the points
// stored before are in the file written out, those after in the spool,
// each once; the file in its place is never written, also by the kill; the
// next start says what became of it.
class DatabaseChangedInPlace : public DatabaseTakenAway {
protected:
    void ChangeWhileRecording(const QByteArray& bytes) {
        QProcess app;
        QByteArray out;
        StartRecording(app, out, "Changed under it");
        {
            QFile f(db.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        KillWhen(app, out, [&] { return out.count("WAIT ") >= 5; });
        ASSERT_GE(out.count("WAIT "), 5) << out.toStdString();

        ExpectSaidAtOnce(out, "MSG The database " + db.path().toUtf8() + " was changed by another program");
        const QString kept = KeptFile();
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(out.contains(("is written out to " + kept).toUtf8())) << out.toStdString();
        testId = StartedTest(out);
        ASSERT_GT(testId, 0);
        ExpectEachPointWrittenOutOrSpooled(out, kept, testId);
        EXPECT_EQ(hashOf(db.path()), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        EXPECT_FALSE(QFile::exists(db.path() + "-wal"));

        const QByteArray next = NextStart();
        EXPECT_TRUE(next.contains("MSG When the program ran last: The database " + db.path().toUtf8() +
                                  " was changed by another program"))
            << next.toStdString();
    }
    qint32 testId = 0;
};

TEST_F(DatabaseChangedInPlace, ADatabaseCutShortIsNeverWrittenAndEveryPointIsFoundOnce) {
    ChangeWhileRecording(QByteArray());
    EXPECT_EQ(QFileInfo(db.path()).size(), 0);
}

// The copy is whole afterwards, with its own row alone, after the next
// start opened it as its database.
TEST_F(DatabaseChangedInPlace, ADatabaseCopiedOverItIsNeverWrittenAndEveryPointIsFoundOnce) {
    ChangeWhileRecording(testing_support::AnotherLabDatabase(99, 1));
    EXPECT_EQ(timesIn(db.path(), testId), (std::map<double, int>{}));
    EXPECT_EQ(timesIn(db.path(), 99), (std::map<double, int>{{1.0, 1}}));
    db::Connection c;
    c.open(db.path());
    QSqlQuery q(c.handle());
    ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
    EXPECT_EQ(q.value(0).toString(), "ok");
}
