// A run whose application process is killed: every point the application had
// stored before the kill is in the database afterwards, and the database is
// whole. The application is the run driver (a rheology window running a
// stored sequence on a fast clock against the simulated unit), killed with
// SIGKILL after it has reported a few dozen stored points. Killed while its
// points wait for a database another connection holds locked, the next start
// on the same folder stores each of them once, also when the spool was
// deleted, or replaced by a folder, while they waited.

#include "support/RunDriverFixture.h"

#include "data/Globals.h"
#include "platform/Database.h"
#include "support/DatabaseFaults.h"
#include "unitrun/RowSpool.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace unit_tests;

using KilledRun = RunDriverFixture;

namespace {

// The rows the spool file at `spool` holds: its lines after the format line.
int spooledLines(const QString& spool) {
    QFile f(spool);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) - 1 : 0;
}

}  // namespace

TEST_F(KilledRun, EveryPointStoredBeforeTheKillIsInTheDatabase) {
    StartUnitAndSequence();
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Killed run", 40);
    KillWhen(app, out, [] { return true; });
    EXPECT_FALSE(out.contains("DONE")) << "the run ended before the kill";
    EXPECT_FALSE(out.contains("MSG")) << out.toStdString();

    const qint32 testId = StartedTest(out);
    const std::set<double> reported = reportedTimes(out, "ROW");
    ASSERT_GT(testId, 0) << out.toStdString();

    // The database is whole, and holds every reported point (and at most the
    // one the kill came between storing and reporting).
    db::Command check(conn.ADOConnection(), "PRAGMA integrity_check");
    EXPECT_EQ(check.execute()->columns[0][0].toString(), "ok");
    const std::map<double, int> stored = StoredTimes(testId);
    for (double t : reported) EXPECT_TRUE(stored.count(t)) << "point at " << t << " s is missing";
    EXPECT_GE(stored.size(), reported.size());
    EXPECT_LE(stored.size(), reported.size() + 1);
}

TEST_F(KilledRun, PointsWaitingAtTheKillAreStoredOnceAtTheNextStart) {
    StartUnitAndSequence();

    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Spooled run");

    // Another program holds the database: the rows wait, kept in the spool.
    testing_support::LockedDatabase lock(db.path());
    KillWhen(app, out, [&] { return out.count("WAIT ") >= 20; });  // while the rows wait
    ASSERT_GE(out.count("WAIT "), 20) << out.toStdString();
    const std::set<double> storedBefore = reportedTimes(out, "ROW");
    const std::set<double> waiting = reportedTimes(out, "WAIT");
    lock.Release();

    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0) << out.toStdString();
    auto storedTimes = [&] { return StoredTimes(testId); };
    for (double t : waiting) EXPECT_EQ(storedTimes().count(t), 0u) << "point at " << t << " s was stored before the kill";

    // The next start on the same folder.
    QProcess next;
    StartDriver(next, {"--start"});
    ASSERT_TRUE(next.waitForFinished(30000));
    const QByteArray said = next.readAllStandardOutput();
    EXPECT_EQ(next.exitCode(), 0);

    const std::map<double, int> stored = ExpectEachStoredOnce(testId, storedBefore, waiting);
    // At most the row the kill came between keeping and reporting besides.
    EXPECT_GE(stored.size(), storedBefore.size() + waiting.size());
    EXPECT_LE(stored.size(), storedBefore.size() + waiting.size() + 1);
    const int restored = int(stored.size() - storedBefore.size());
    EXPECT_TRUE(said.contains(QStringLiteral("MSG Recorded points kept from the last run are stored now: %1 points "
                                             "(test \"Spooled run\": %1 points).")
                                  .arg(restored)
                                  .toUtf8()))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("STORED %1 ALREADY 0 WAITING 0").arg(restored).toUtf8())) << said.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(db.dir()).filePath(kSpoolFileName)));

    // A start after it has nothing left to store.
    QProcess again;
    StartDriver(again, {"--start"});
    ASSERT_TRUE(again.waitForFinished(30000));
    const QByteArray saidAgain = again.readAllStandardOutput();
    EXPECT_EQ(saidAgain.trimmed(), "STORED 0 ALREADY 0 WAITING 0");
    EXPECT_EQ(storedTimes(), stored);
}

// The spool cannot be written (a link in its place, to the full device) while the
// database refuses the points: they are held in memory only, and no message
// says that no point is lost. Then the spool can be written: the points held
// go to it, a message says so, and a kill loses none of them: the next start
// stores each point once.
TEST_F(KilledRun, PointsHeldInMemoryReachTheSpoolOnceItCanBeWrittenAndSurviveAKill) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const QString spool = QDir(db.dir()).filePath(kSpoolFileName);
    ASSERT_TRUE(QFile::link("/dev/full", spool));
    StartUnitAndSequence();

    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Held run");

    // Another program holds the database, and the spool is refused.
    testing_support::LockedDatabase lock(db.path());
    readUntil(app, out, [&] { return out.count("WAIT ") >= 10; });
    ASSERT_GE(out.count("WAIT "), 10) << out.toStdString();
    EXPECT_TRUE(out.contains("MSG Recorded points waiting for the database cannot be kept in Z3080daq.spool ("))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Z3080daq.spool is a symbolic link to /dev/full, not a file of the folder's own)"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("no point is lost")) << out.toStdString();

    // Room again: once the file holds every point that waited, the kill.
    ASSERT_TRUE(QFile::remove(spool));
    KillWhen(app, out, [&] {
        const int waits = int(out.count("WAIT "));
        return spooledLines(spool) >= waits && waits >= 15;
    });
    EXPECT_TRUE(out.contains(("MSG " + runloop::SpoolWritableAgainMessage("Z3080daq.spool")).toUtf8()))
        << out.toStdString();
    const std::set<double> storedBefore = reportedTimes(out, "ROW");
    const std::set<double> waiting = reportedTimes(out, "WAIT");
    ASSERT_GE(spooledLines(spool), int(waiting.size()));
    lock.Release();

    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0) << out.toStdString();

    QProcess next;
    StartDriver(next, {"--start"});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 0);

    ExpectEachStoredOnce(testId, storedBefore, waiting);
    EXPECT_FALSE(QFile::exists(spool));
}

// The data folder is renamed under a recording program and a new folder is
// made under its old name (where another program may start). The points that
// wait while another connection holds the database go to the spool of the
// folder the program holds, and a kill loses none of them: the next start in
// the renamed folder stores each once, and the new folder gets nothing.
TEST_F(KilledRun, ARenamedFolderKeepsItsPointsThroughAKill) {
    StartUnitAndSequence();
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Moved run");

    const QString named = db.dir();
    const QString moved = named + QStringLiteral(".moved");
    ASSERT_TRUE(QDir().rename(named, moved));
    ASSERT_TRUE(QDir().mkdir(named));
    // Put back for the fixture's clean-up, whatever the test found.
    struct PutBack {
        QString named, moved;
        ~PutBack() {
            QDir(named).removeRecursively();
            QDir().rename(moved, named);
        }
    } putBack{named, moved};

    testing_support::LockedDatabase lock(QDir(moved).filePath(kDatabaseFileName));
    KillWhen(app, out, [&] { return out.count("WAIT ") >= 20; });  // while the rows wait
    ASSERT_GE(out.count("WAIT "), 20) << out.toStdString();
    lock.Release();
    EXPECT_EQ(QDir(named).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
    const std::set<double> storedBefore = reportedTimes(out, "ROW");
    const std::set<double> waiting = reportedTimes(out, "WAIT");
    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0) << out.toStdString();

    QProcess next;
    StartDriver(next, {"--start"}, moved);
    ASSERT_TRUE(next.waitForFinished(30000));
    const QByteArray said = next.readAllStandardOutput();
    EXPECT_EQ(next.exitCode(), 0) << said.toStdString();

    const std::map<double, int> stored = ExpectEachStoredOnce(testId, storedBefore, waiting);
    // At most the row the kill came between keeping and reporting besides.
    EXPECT_LE(stored.size(), storedBefore.size() + waiting.size() + 1);
    EXPECT_FALSE(QFile::exists(QDir(moved).filePath(kSpoolFileName))) << said.toStdString();
    EXPECT_EQ(QDir(named).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
}

// The spool taken away while points wait in it (another program holds the
// database): deleted, or deleted and a folder made in its place. The program
// writes it again from the points it holds and says so; while a folder
// stands there, it says that they are held in memory only and the status
// bar counts every point waiting among them; once the folder goes they are
// on the disk again. A kill then loses none: the next start stores each
// point once.
struct SpoolFault {
    const char* what;
    bool folder;  // a folder made in the spool's place, removed later
};

class SpoolTakenAway : public RunDriverFixture, public ::testing::WithParamInterface<SpoolFault> {};

namespace {

// The counts of the last "PANEL" line of `out`: the points waiting and, of
// those, the ones held in memory only (0 when it names none).
std::pair<int, int> lastPanelCounts(const QByteArray& out) {
    const qsizetype at = out.lastIndexOf("PANEL ");
    const QString panel = QString::fromUtf8(out.mid(at, out.indexOf('\n', at) - at));
    const QRegularExpressionMatch waiting = QRegularExpression(QStringLiteral("(\\d+) points? waiting")).match(panel);
    const QRegularExpressionMatch inMemory = QRegularExpression(QStringLiteral("(\\d+) (held )?in memory only")).match(panel);
    return {waiting.hasMatch() ? waiting.captured(1).toInt() : -1,
            inMemory.hasMatch() ? inMemory.captured(1).toInt() : 0};
}

}  // namespace

TEST_P(SpoolTakenAway, ItIsWrittenAgainFromThePointsHeldAndAKillLosesNone) {
    const QString spool = QDir(db.dir()).filePath(kSpoolFileName);
    StartUnitAndSequence();
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Spool taken");

    testing_support::LockedDatabase lock(db.path());
    readUntil(app, out, [&] { return out.count("WAIT ") >= 5; });
    ASSERT_GE(out.count("WAIT "), 5) << out.toStdString();
    ASSERT_TRUE(QFile::remove(spool));
    if (GetParam().folder) {
        ASSERT_TRUE(QDir().mkdir(spool));
        // Said at once; every point waiting is held in memory only, and the status bar says so.
        const int waits = int(out.count("WAIT "));
        readUntil(app, out, [&] { return out.count("WAIT ") >= waits + 5; });
        EXPECT_TRUE(out.contains("MSG The file of recorded points waiting for the database, Z3080daq.spool, was "
                                 "deleted or replaced while points waited in it, and cannot be written again ("))
            << out.toStdString();
        EXPECT_TRUE(out.contains("Z3080daq.spool is a folder, not a file)"))
            << out.toStdString();
        const auto [waiting, inMemory] = lastPanelCounts(out);
        EXPECT_EQ(waiting, int(out.left(out.lastIndexOf("PANEL ")).count("WAIT "))) << out.toStdString();
        EXPECT_EQ(inMemory, waiting) << out.toStdString();
        ASSERT_TRUE(QDir().rmdir(spool));
    }
    // Once the file holds every point that waits, the kill.
    const int waitsBefore = int(out.count("WAIT "));
    KillWhen(app, out, [&] {
        const int waits = int(out.count("WAIT "));
        return waits >= waitsBefore + 5 && spooledLines(spool) >= waits;
    });
    EXPECT_TRUE(out.contains("MSG The file of recorded points waiting for the database, Z3080daq.spool, was deleted "
                             "or replaced while points waited in it. It is written again from the points the program "
                             "held of it (test \"Spool taken\": "))
        << out.toStdString();
    EXPECT_EQ(lastPanelCounts(out).second, 0) << out.toStdString();
    const std::set<double> storedBefore = reportedTimes(out, "ROW");
    const std::set<double> waiting = reportedTimes(out, "WAIT");
    lock.Release();
    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0) << out.toStdString();

    QProcess next;
    StartDriver(next, {"--start"});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 0);
    const std::map<double, int> stored = ExpectEachStoredOnce(testId, storedBefore, waiting);
    // At most the row the kill came between keeping and reporting besides.
    EXPECT_LE(stored.size(), storedBefore.size() + waiting.size() + 1);
    EXPECT_FALSE(QFile::exists(spool));
}

INSTANTIATE_TEST_SUITE_P(KilledRun, SpoolTakenAway,
                         ::testing::Values(SpoolFault{"deleted", false}, SpoolFault{"replaced by a folder", true}),
                         [](const ::testing::TestParamInfo<SpoolFault>& info) {
                             return info.param.folder ? std::string("ReplacedByAFolder") : std::string("Deleted");
                         });
