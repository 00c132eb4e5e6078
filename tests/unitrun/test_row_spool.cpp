// The recorded rows the database refuses, kept on disk in the data folder's
// spool (Z3080daq.spool) against a real database file that another
// connection holds locked: a row that waits is in the file before Record
// returns, leaves it once stored or dropped, and the start stores what the
// last run left there, once each, whatever state the file was left in (a
// kill between an insert and the spool's update, a torn last line, a file
// that cannot be read). A spool on a full device keeps rows in memory; a
// spool taken away is written again. A row whose test the database no longer
// holds is kept aside, never stored.

#include "unitrun/RowSpool.h"
#include "unitrun/RunMessages.h"
#include "unitrun/TestsHeld.h"
#include "unitrun/WaitingRows.h"

#include "data/Globals.h"
#include "data/clsConnection.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "support/DatabaseFaults.h"
#include "support/NotAFile.h"
#include "support/ManualClock.h"
#include "support/SavedGlobals.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDb.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace runloop;
using testing_support::InFolder;
using testing_support::LockedDatabase;
using testing_support::ManualClock;
using testing_support::SavedGlobals;
using testing_support::ScriptedDialogs;
using testing_support::TempDb;

namespace {

constexpr qint32 kMud = 7;
constexpr qint32 kCement = 8;
// When the fixture's tests began.
const QDateTime kStarted(QDate(2026, 12, 1), QTime(9, 30, 15));

// A TEST_RESULT row of test `testId` at `time` s, every other column a value of its own.
ResultPoint point(qint32 testId, double time) {
    ResultPoint p;
    p[resultcol::TestId] = testId;
    p[resultcol::RampNo] = 2;
    p[resultcol::RampStepNo] = 1;
    p[resultcol::ResultTime] = time;
    p[resultcol::SampleTemp] = 150.25 + time / 3;
    p[resultcol::Press] = 1000.1 + time;
    p[resultcol::Speed] = 511;
    p[resultcol::ShearStress] = 0.1 + 0.2;
    p[resultcol::TypeId] = 6;
    p[resultcol::BathTemp] = 2.5;
    p[resultcol::CycleNo] = 1;
    return p;
}

bool sameBits(const ResultPoint& a, const ResultPoint& b) {
    for (int c = resultcol::TestId; c <= resultcol::CycleNo; ++c)
        if (std::memcmp(&a.v[size_t(c)], &b.v[size_t(c)], sizeof(double)) != 0) return false;
    return true;
}

class Spool : public ::testing::Test {
protected:
    void SetUp() override {
        conn.OpenDB();
        ASSERT_TRUE(conn.ADOConnection() && conn.ADOConnection()->isOpen());
        ASSERT_EQ(QDir(gAppPath), QDir(tmp.dir()));
        records.ConnectX(&conn);
        addTest(kMud, "Mud A");
        addTest(kCement, "Cement");
    }

    // A TEST_INFO row of that key and name, begun at `started`.
    void addTest(qint32 id, const QString& name, const QDateTime& started = kStarted) {
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("INSERT INTO TEST_INFO (TEST_ID, TEST_NAME, TEST_TIME) VALUES (?, ?, ?)"));
        cmd.appendParameter("id", db::adInteger);
        cmd.appendParameter("name", db::adVarChar, 250);
        cmd.appendParameter("time", db::adDBTimeStamp);
        cmd.setValue(0, id);
        cmd.setValue(1, name);
        cmd.setValue(2, started);
        cmd.execute();
    }
    void sql(const QString& statement) { db::Command(conn.ADOConnection(), statement).execute(); }
    // The bytes of a file of the data folder.
    QByteArray fileBytes(const QString& name) const {
        QFile f(QDir(tmp.dir()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesNamed(const QString& pattern) const { return QDir(tmp.dir()).entryList({pattern}); }

    QString spoolPath() const { return QDir(tmp.dir()).filePath(kSpoolFileName); }
    bool spoolExists() const { return QFile::exists(spoolPath()); }
    QByteArray spoolBytes() const {
        QFile f(spoolPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeSpool(const QByteArray& bytes) {
        QFile f(spoolPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The rows the spool file holds: one line each after its format line.
    int spoolLines() const { return std::max<int>(0, int(spoolBytes().count('\n')) - 1); }
    // What another folder's start would see of the file: a reading of the
    // file alone, none of what the program holds in memory.
    std::vector<SpooledRow> rowsOnDisk() {
        TempDb other;
        QFile::copy(spoolPath(), QDir(other.dir()).filePath(kSpoolFileName));
        SavedGlobals saved;
        gAppPath = other.dir();
        std::vector<SpooledRow> rows = RowSpool::Program().Rows();
        gAppPath = tmp.dir();
        return rows;
    }

    // A window's rows of one test: recorded, tried on its ticks.
    struct Window {
        Spool* fixture;
        qint32 test;
        QString name;
        WaitingRows rows;
        bool record(double time) {
            return rows.Record({point(test, time), name, nullptr}, fixture->insert);
        }
        bool tick() {
            rows.BeginTick();
            return rows.StoreWaiting(fixture->insert);
        }
    };
    std::unique_ptr<Window> window(qint32 test, const QString& name) {
        return std::unique_ptr<Window>(new Window{this, test, name, {}});
    }

    // The rows of a test in TEST_RESULT, in the order they were inserted.
    std::vector<ResultPoint> stored(qint32 testId) {
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("SELECT * FROM TEST_RESULT WHERE TEST_ID = %1 ORDER BY TEST_RESULT_ID").arg(testId));
        const auto rs = cmd.execute();
        std::vector<ResultPoint> rows(size_t(rs->rowCount));
        for (int r = 0; r < rs->rowCount; ++r)
            for (int c = resultcol::TestId; c <= resultcol::CycleNo; ++c) rows[size_t(r)][c] = rs->columns[c][r].toDouble();
        return rows;
    }
    std::vector<double> storedTimes(qint32 testId) {
        std::vector<double> times;
        for (const ResultPoint& p : stored(testId)) times.push_back(p[resultcol::ResultTime]);
        return times;
    }
    void insertDirectly(const ResultPoint& p) { InsertResultRow(&records, p, 1000); }

    void lock() { locked = std::make_unique<LockedDatabase>(tmp.path()); }
    void unlock() { locked.reset(); }

    // The run clock stands still: a tick's wait for the database is spent only
    // by a locked database, never by a slow machine.
    ManualClock clock;
    SavedGlobals saved;
    TempDb tmp;
    InFolder in{tmp.dir()};
    ScriptedDialogs dialogs;
    clsConnection conn;
    clsTEST_RESULT records;
    WaitingRows::Insert insert = [this](const ResultPoint& p, int waitMs) { InsertResultRow(&records, p, waitMs); };
    std::unique_ptr<LockedDatabase> locked;
};

}  // namespace

// A row that waits is on disk when Record returns, and leaves the spool once
// stored; a row the database takes at once never reaches it.
TEST_F(Spool, ARowThatWaitsIsOnDiskUntilTheDatabaseTakesIt) {
    auto mud = window(kMud, "Mud A");
    EXPECT_TRUE(mud->record(0));
    EXPECT_FALSE(spoolExists());

    lock();
    EXPECT_FALSE(mud->record(10));
    EXPECT_FALSE(mud->tick());
    EXPECT_FALSE(mud->record(20));
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_TRUE(sameBits(onDisk[0].row, point(kMud, 10)));
    EXPECT_TRUE(sameBits(onDisk[1].row, point(kMud, 20)));
    EXPECT_EQ(onDisk[1].test, "Mud A");

    unlock();
    EXPECT_TRUE(mud->tick());
    EXPECT_FALSE(spoolExists());
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{0, 10, 20}));
    EXPECT_TRUE(mud->record(30));
    EXPECT_FALSE(spoolExists());
}

// The spool is the program's: a window's dropped rows leave it, another
// window's stay, and so do the rows of a window that went.
TEST_F(Spool, DroppedRowsLeaveItAndOtherWindowsRowsStay) {
    auto mud = window(kMud, "Mud A");
    auto cement = window(kCement, "Cement \"B\" 1");
    auto gone = window(9, "Closed");
    lock();
    EXPECT_FALSE(mud->record(10));
    EXPECT_FALSE(cement->record(11));
    EXPECT_FALSE(gone->record(12));
    EXPECT_FALSE(mud->record(20));
    gone.reset();  // its window closed while its row waits
    EXPECT_EQ(spoolLines(), 4);

    EXPECT_EQ(mud->rows.Drop(), 2);
    std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[0].test, "Cement \"B\" 1");
    EXPECT_EQ(onDisk[1].test, "Closed");

    unlock();
    EXPECT_TRUE(cement->tick());
    onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_TRUE(sameBits(onDisk[0].row, point(9, 12)));
    EXPECT_TRUE(storedTimes(kMud).empty());
}

// A link in place of the spool (to the full device /dev/full), or a FIFO in
// its place that nothing reads (whose open would wait for a reader), neither
// written: the rows wait in memory as before, one message says so, and
// they are stored once the database takes them.
TEST_F(Spool, ASpoolThatCannotBeWrittenKeepsTheRowsInMemoryAndSaysSoOnce) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> put;
        const char* reason;
    } cases[] = {
        {"a link to a full device",
         [](const QString& p) { return QFile::exists("/dev/full") && QFile::link("/dev/full", p); },
         "Z3080daq.spool is a symbolic link to /dev/full, not a file of the folder's own"},
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0666) == 0; },
         "Z3080daq.spool is a FIFO, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.put(spoolPath())) continue;
        dialogs.clear();
        auto mud = window(kMud, "Mud A");
        lock();
        for (double t : {10.0, 20.0, 30.0}) {
            mud->tick();
            EXPECT_FALSE(mud->record(t));
        }
        EXPECT_EQ(mud->rows.Count(), 3);
        const QStringList said = dialogs.texts().filter("cannot be kept");
        ASSERT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(said[0].contains(c.reason)) << said[0].toStdString();

        unlock();
        EXPECT_TRUE(mud->tick());
        EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20, 30}));
        sql("DELETE FROM TEST_RESULT");
        QFile::remove(spoolPath());
    }
}

// Once the database took every row held in memory, the next row the spool
// (a link to the full device, refused) refuses is said again: the notice that none is held any more is
// not left standing.
TEST_F(Spool, ARowHeldInMemoryAfterNoneWasIsSaidAgain) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link("/dev/full", spoolPath()));
    auto mud = window(kMud, "Mud A");
    lock();
    EXPECT_FALSE(mud->record(10));
    unlock();
    EXPECT_TRUE(mud->tick());
    lock();
    EXPECT_FALSE(mud->record(20));
    EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 1);
    // The link in place of the spool is said once when the spool is first read.
    QStringList said = dialogs.texts();
    ASSERT_EQ(said.filter("cannot be read").size(), 1) << said.join('\n').toStdString();
    said.removeAt(said.indexOf(said.filter("cannot be read")[0]));
    ASSERT_EQ(said.size(), 3) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("cannot be kept"));
    EXPECT_EQ(said[1], SpoolWritableAgainMessage("Z3080daq.spool"));
    EXPECT_TRUE(said[2].contains("cannot be kept"));
    unlock();
}

// Rows held in memory only that go without being stored or spooled, dropped
// or with their window: once none is held in the program, the next row the
// full device refuses (another window's) is said again, and nothing says
// that none is held in memory.
enum class HeldRowsGoBy { Drop, WindowClose };
class HeldRowsGo : public Spool, public ::testing::WithParamInterface<HeldRowsGoBy> {};

INSTANTIATE_TEST_SUITE_P(Spools, HeldRowsGo, ::testing::Values(HeldRowsGoBy::Drop, HeldRowsGoBy::WindowClose),
                         [](const ::testing::TestParamInfo<HeldRowsGoBy>& i) {
                             return std::string(i.param == HeldRowsGoBy::Drop ? "Dropped" : "WindowClosed");
                         });

TEST_P(HeldRowsGo, TheNextRowTheSpoolRefusesIsSaidAgain) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link("/dev/full", spoolPath()));
    auto mud = window(kMud, "Mud A");
    auto cement = window(kCement, "Cement");
    lock();
    EXPECT_FALSE(mud->record(10));
    EXPECT_FALSE(mud->record(20));
    EXPECT_EQ(dialogs.texts().filter("cannot be kept").size(), 1);
    if (GetParam() == HeldRowsGoBy::Drop) {
        EXPECT_EQ(mud->rows.Drop(), 2);
    } else {
        mud.reset();
    }
    EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 0);

    EXPECT_FALSE(cement->record(11));
    EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 1);
    const QStringList said = dialogs.texts();
    ASSERT_EQ(said.filter("cannot be kept").size(), 2) << said.join('\n').toStdString();
    EXPECT_TRUE(said.last().contains("cannot be kept")) << said.join('\n').toStdString();
    EXPECT_FALSE(said.contains(SpoolWritableAgainMessage("Z3080daq.spool"))) << said.join('\n').toStdString();
    unlock();
    EXPECT_TRUE(cement->tick());
    EXPECT_EQ(storedTimes(kCement), (std::vector<double>{11}));
    EXPECT_TRUE(storedTimes(kMud).empty());
}

// Rows held in memory only while the spool's device was full go to the spool
// on the first tick it takes rows again (the file on a device with room
// again); a row recorded before that tick waits behind them. The file then
// holds them in the order they were recorded, and a notice says none is held
// in memory any more.
class HeldInMemory : public Spool, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Spools, HeldInMemory, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ARowRecordedBeforeTheTick" : "OnTheNextTick");
                         });

TEST_P(HeldInMemory, RowsReachTheSpoolOnceItTakesRowsAgain) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link("/dev/full", spoolPath()));
    auto mud = window(kMud, "Mud A");
    lock();
    for (double t : {10.0, 20.0}) {
        mud->tick();
        EXPECT_FALSE(mud->record(t));
    }
    EXPECT_EQ(mud->rows.InMemoryOnly(), 2);
    EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 2);

    ASSERT_TRUE(QFile::remove(spoolPath()));  // room again
    dialogs.clear();
    if (GetParam()) {
        EXPECT_FALSE(mud->record(30));
        EXPECT_EQ(mud->rows.InMemoryOnly(), 3);
        EXPECT_FALSE(mud->tick());
    } else {
        EXPECT_FALSE(mud->tick());
        EXPECT_FALSE(mud->record(30));
    }
    EXPECT_EQ(mud->rows.InMemoryOnly(), 0);
    EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 0);
    std::vector<double> onDisk;
    for (const SpooledRow& r : rowsOnDisk()) onDisk.push_back(r.row[resultcol::ResultTime]);
    EXPECT_EQ(onDisk, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(dialogs.texts(), QStringList{SpoolWritableAgainMessage("Z3080daq.spool")});

    unlock();
    // A tick stores what its wait allows (a slow disk: the rest on the next).
    bool none = false;
    for (int i = 0; i < 10 && !none; ++i) none = mud->tick();
    EXPECT_TRUE(none);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(spoolExists());
}

// A notice that may wait for an open dialog says what is true when the
// dialog closes, whatever happened while it was open: the spool's device
// full and free again, the database refusing and taking rows again. Shown
// through the real boxes, over a real modal dialog.
namespace {

struct NoticeCase {
    const char* name;
    // Done from the ticks while the dialog is open (fixture, window).
    std::function<void(Spool&)> whileOpen;
    bool againAfter;     // the spool's "again" notice shows once the dialog closes
    bool waitingAfter;   // the notice of points waiting shows then
    // Done after (nothing: nothing); then the "again" notice is open.
    std::function<void(Spool&)> then;
};

}  // namespace

class NoticeAfterADialog : public Spool, public ::testing::WithParamInterface<NoticeCase> {
public:
    std::unique_ptr<Window> mud;
    void full() { ASSERT_TRUE(QFile::link("/dev/full", spoolPath())); }
    void room() { ASSERT_TRUE(QFile::remove(spoolPath())); }
    using Spool::lock;
    using Spool::unlock;
    using Spool::spoolExists;
    using Spool::storedTimes;
    // The texts of the boxes of Notify open.
    static QStringList openBoxTexts() {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->parentWidget())
                texts << box->text();
        return texts;
    }
};

namespace {

NoticeAfterADialog& fixture(Spool& s) { return static_cast<NoticeAfterADialog&>(s); }

const NoticeCase kNoticeCases[] = {
    // The device full, then room (the held row reaches the spool), the
    // database takes it, the device full again and the next row held in
    // memory: the "again" notice, queued when none was held, is not true
    // when the dialog closes; it comes once the next row reaches the spool.
    {"OneIsHeldInMemoryAgainWhenItShows",
     [](Spool& s) {
         auto& t = fixture(s);
         t.full();
         t.lock();
         EXPECT_FALSE(t.mud->record(10));
         t.room();
         EXPECT_FALSE(t.mud->tick());  // the row reaches the spool
         EXPECT_TRUE(t.spoolExists());
         t.unlock();
         EXPECT_TRUE(t.mud->tick());  // the database takes it
         t.full();
         t.lock();
         EXPECT_FALSE(t.mud->record(20));
         EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 1);
     },
     false, false,
     [](Spool& s) {
         auto& t = fixture(s);
         t.room();
         EXPECT_FALSE(t.mud->tick());
         EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 0);
     }},
    // The row held in memory goes to the database straight away: none is
    // held in memory any more, and the notice says so.
    {"TheHeldRowReachesTheDatabase",
     [](Spool& s) {
         auto& t = fixture(s);
         t.full();
         t.lock();
         EXPECT_FALSE(t.mud->record(10));
         t.unlock();
         EXPECT_TRUE(t.mud->tick());
         EXPECT_EQ(t.storedTimes(kMud), (std::vector<double>{10}));
     },
     true, false, nullptr},
    // Points wait (none lost), then the database takes them all: nothing waits to be said.
    {"PointsWaitUntilTheDatabaseTakesThem",
     [](Spool& s) {
         auto& t = fixture(s);
         t.lock();
         EXPECT_FALSE(t.mud->record(10));
         ReportRowsWaiting("database is locked");
         t.unlock();
         EXPECT_TRUE(t.mud->tick());
     },
     false, false, nullptr},
    // Points still wait when it shows: it says so.
    {"PointsStillWaitWhenItShows",
     [](Spool& s) {
         auto& t = fixture(s);
         t.lock();
         EXPECT_FALSE(t.mud->record(10));
         ReportRowsWaiting("database is locked");
     },
     false, true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Spools, NoticeAfterADialog, ::testing::ValuesIn(kNoticeCases),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(NoticeAfterADialog, SaysWhatIsTrueWhenTheDialogCloses) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const NoticeCase& c = GetParam();
    mud = window(kMud, "Mud A");
    ui::Handler* scripted = ui::setHandler(nullptr);  // the real boxes
    const QString again = SpoolWritableAgainMessage("Z3080daq.spool");
    const QString waiting = RowsWaitingNotice("database is locked");

    QStringList openWhileTheDialogWas;
    QDialog dialog;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        c.whileOpen(*this);
        QCoreApplication::processEvents();
        openWhileTheDialogWas = openBoxTexts();
        dialog.accept();
    });
    dialog.exec();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(openWhileTheDialogWas.contains(again));
    EXPECT_FALSE(openWhileTheDialogWas.contains(waiting));
    const QStringList after = openBoxTexts();
    EXPECT_EQ(after.contains(again), c.againAfter) << after.join('\n').toStdString();
    EXPECT_EQ(after.contains(waiting), c.waitingAfter) << after.join('\n').toStdString();
    // Whatever shows says what is true now.
    if (after.contains(again)) {
        EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 0);
    }
    if (c.then) {
        c.then(*this);
        EXPECT_TRUE(openBoxTexts().contains(again)) << openBoxTexts().join('\n').toStdString();
    }

    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->parentWidget()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::setHandler(scripted);
    unlock();
    mud.reset();
}

// The folder cannot be flushed after the spool's first row was written (a
// real fault: the process may open no more files, so the folder cannot be
// opened for its fsync): the row is said to be held in memory only, and the
// file it made goes again, so that the next row begins it with one format
// line and the next start reads it.
TEST_F(Spool, AFolderThatCannotBeFlushedLeavesNoFileHalfMade) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(lowestFree + 1);  // the spool file opens, its folder does not
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const qint64 first = RowSpool::Program().Keep(point(kMud, 10), "Mud A", kStarted);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(spoolExists());
    const QStringList said = dialogs.texts().filter("cannot be kept in Z3080daq.spool (Too many open files)");
    EXPECT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();

    ASSERT_NE(RowSpool::Program().Keep(point(kMud, 20), "Mud A", kStarted), 0);
    EXPECT_EQ(spoolBytes().count("format"), 1);
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_TRUE(sameBits(onDisk[0].row, point(kMud, 20)));
    dialogs.clear();
    EXPECT_EQ(RowSpool::Program().StoreAtStart(&conn).stored, 1);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{20}));
}

// Every double reads back from the spool as the same bits.
TEST_F(Spool, NumbersReadBackExactly) {
    const double awkward[] = {0.1 + 0.2,
                              1.0 / 3,
                              5e-324,
                              -0.0,
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::infinity(),
                              123456789.12345679,
                              -2.2250738585072014e-308};
    ResultPoint p = point(kMud, 1);
    for (size_t i = 0; i < std::size(awkward); ++i) p[resultcol::RampNo + int(i)] = awkward[i];
    ASSERT_NE(RowSpool::Program().Keep(p, QStringLiteral("Ünïcode, 100%\ttab")), 0);
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_TRUE(sameBits(onDisk[0].row, p));
    EXPECT_EQ(onDisk[0].test, QStringLiteral("Ünïcode, 100%\ttab"));
}

// ---- the start ---------------------------------------------------------------

namespace {

// A spool left by the last run: three rows (two of "Mud A", one of
// "Cement"), then made what the case says.
struct StartCase {
    const char* name;
    std::function<void(Spool&)> leave;  // what the last run left (beyond the three rows in the spool)
    int stored;                         // rows inserted by the start
    int alreadyStored;
    std::vector<double> mudTimes;       // TEST_RESULT afterwards, in order
    std::vector<double> cementTimes;
    std::vector<const char*> says;      // in the one message
    // What Z3080daq.spool.unreadable-... holds, from the spool as it was left (nothing: no such file).
    std::function<QByteArray(const QByteArray& left)> keptAside;
};

}  // namespace

class TheStart : public Spool, public ::testing::WithParamInterface<StartCase> {
public:
    void keepThree() {
        for (const auto& [test, name, time] :
             {std::tuple{kMud, "Mud A", 10.0}, std::tuple{kCement, "Cement", 11.0}, std::tuple{kMud, "Mud A", 20.0}})
            ASSERT_NE(RowSpool::Program().Keep(point(test, time), QString::fromLatin1(name), kStarted), 0);
    }
    using Spool::insertDirectly;
    using Spool::spoolBytes;
    using Spool::writeSpool;
};

namespace {

// The n-th line of the spool (0: its format line) changed by `change`.
void changeLine(TheStart& t, int n, const std::function<void(QByteArray&)>& change) {
    QList<QByteArray> lines = t.spoolBytes().split('\n');
    change(lines[n]);
    t.writeSpool(lines.join('\n'));
}
QByteArray lineOf(const QByteArray& spool, int n) { return spool.split('\n')[n] + '\n'; }
QByteArray checksummed(const QByteArray& body) {
    // The lines' CRC-32, as zlib's crc32 gives it.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : body) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return body + ' ' + QByteArray::number(~crc, 16).rightJustified(8, '0') + '\n';
}
// A spool written by the program before: format 1, lines without TEST_TIME and count.
QByteArray formerSpool(const std::vector<std::tuple<qint32, const char*, double>>& rows) {
    QByteArray bytes = "Z3080DAQ recorded points waiting for the database, format 1\n";
    qint64 id = 1;
    for (const auto& [test, name, time] : rows) {
        const ResultPoint p = point(test, time);
        QByteArray body = QByteArray::number(id++);
        for (int c = resultcol::TestId; c <= resultcol::CycleNo; ++c)
            body += ' ' + QByteArray::number(p[c], 'g', QLocale::FloatingPointShortest);
        bytes += checksummed(body + ' ' + QByteArray(name).toPercentEncoding());
    }
    return bytes;
}

const StartCase kStartCases[] = {
    {"RowsNotInTheDatabase", [](Spool&) {}, 3, 0, {10, 20}, {11},
     {"Recorded points kept from the last run are stored now: 3 points (test \"Mud A\": 2 points; test \"Cement\": 1 point)."},
     nullptr},
    // Killed after the inserts, before the spool was written anew.
    {"KilledBetweenTheInsertsAndTheSpoolsUpdate",
     [](Spool& s) {
         auto& t = static_cast<TheStart&>(s);
         t.insertDirectly(point(kMud, 10));
         t.insertDirectly(point(kCement, 11));
         t.insertDirectly(point(kMud, 20));
     },
     0, 3, {10, 20}, {11},
     {"The recorded points kept from the last run had been stored already: 3 points (test \"Mud A\": 2 points; test "
      "\"Cement\": 1 point)."},
     nullptr},
    {"KilledAfterTheFirstInsert",
     [](Spool& s) { static_cast<TheStart&>(s).insertDirectly(point(kMud, 10)); }, 2, 1, {10, 20}, {11},
     {"stored now: 2 points (test \"Cement\": 1 point; test \"Mud A\": 1 point).", "1 point had been stored already."},
     nullptr},
    // Killed while a fourth row was being written: the rows before are stored, the torn line counted and kept.
    {"TornLastLine",
     [](Spool& s) {
         auto& t = static_cast<TheStart&>(s);
         QByteArray bytes = t.spoolBytes();
         const QByteArray last = bytes.mid(bytes.lastIndexOf('\n', bytes.size() - 2) + 1);
         t.writeSpool(bytes + last.left(last.size() / 2).replace("20", "30"));
     },
     3, 0, {10, 20}, {11},
     {"stored now: 3 points",
      "1 line of Z3080daq.spool could not be read (line 5: cut off at its end) and was not stored; it is kept in "
      "Z3080daq.spool.unreadable-"},
     [](const QByteArray& left) { return left.mid(left.lastIndexOf('\n') + 1) + '\n'; }},
    // A line in the middle that lost bytes: the rows before and after it are stored.
    {"ADamagedLineInTheMiddle",
     [](Spool& s) { changeLine(static_cast<TheStart&>(s), 2, [](QByteArray& l) { l.replace(" 11 ", " 12 "); }); },
     2, 0, {10, 20}, {},
     {"stored now: 2 points (test \"Mud A\": 2 points).",
      "1 line of Z3080daq.spool could not be read (line 3: its checksum does not match) and was not stored; it is "
      "kept in Z3080daq.spool.unreadable-"},
     [](const QByteArray& left) { return lineOf(left, 2); }},
    // A last line that kept its newline but not its bytes.
    {"ADamagedLastLine",
     [](Spool& s) { changeLine(static_cast<TheStart&>(s), 3, [](QByteArray& l) { l.remove(4, 3); }); },
     2, 0, {10}, {11},
     {"stored now: 2 points (test \"Mud A\": 1 point; test \"Cement\": 1 point).",
      "1 line of Z3080daq.spool could not be read (line 4: its checksum does not match)"},
     [](const QByteArray& left) { return lineOf(left, 3); }},
    {"AnUnknownFormat",
     [](Spool& s) { changeLine(static_cast<TheStart&>(s), 0, [](QByteArray& l) { l = "Z3080DAQ format 2"; }); },
     0, 0, {}, {}, {"cannot be read (line 1: not a file of recorded points of this program)", "It is kept as"},
     [](const QByteArray& left) { return left; }},
    // Not a spool, and no line break in it: renamed whole, not read as a line cut off.
    {"NotASpoolWithoutALineBreak", [](Spool& s) { static_cast<TheStart&>(s).writeSpool("Z3080DAQ notes 1"); }, 0, 0,
     {}, {}, {"cannot be read (line 1: not a file of recorded points of this program)", "It is kept as"},
     [](const QByteArray& left) { return left; }},
    // The program before wrote it: its lines are stored into the test of their key and name.
    {"TheFormatBefore",
     [](Spool& s) {
         static_cast<TheStart&>(s).writeSpool(
             formerSpool({{kMud, "Mud A", 10.0}, {kCement, "Cement", 11.0}, {kMud, "Mud A", 20.0}}));
     },
     3, 0, {10, 20}, {11}, {"stored now: 3 points (test \"Mud A\": 2 points; test \"Cement\": 1 point)."}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Spools, TheStart, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(TheStart, StoresTheLastRunsRowsOnceEach) {
    const StartCase& c = GetParam();
    keepThree();
    c.leave(*this);
    if (HasFatalFailure()) return;
    const QByteArray left = spoolBytes();
    dialogs.clear();

    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(result.alreadyStored, c.alreadyStored);
    EXPECT_EQ(result.waiting, 0);
    EXPECT_EQ(storedTimes(kMud), c.mudTimes);
    EXPECT_EQ(storedTimes(kCement), c.cementTimes);
    if (c.mudTimes.size() > 1) {
        EXPECT_TRUE(sameBits(stored(kMud)[1], point(kMud, 20)));
    }
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('\n').toStdString();
    for (const char* words : c.says)
        EXPECT_TRUE(dialogs.texts()[0].contains(QString::fromUtf8(words))) << dialogs.texts()[0].toStdString();
    EXPECT_FALSE(spoolExists());

    // What cannot be read is kept under the name the message gives.
    const QStringList aside = filesNamed("Z3080daq.spool.unreadable-*");
    if (c.keptAside) {
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(result.unreadableName, aside[0]);
        EXPECT_TRUE(dialogs.texts()[0].contains(aside[0]));
        EXPECT_EQ(fileBytes(aside[0]), c.keptAside(left));
    } else {
        EXPECT_TRUE(aside.isEmpty());
    }

    // The next start finds nothing to store, and the next rows spool afresh.
    dialogs.clear();
    EXPECT_EQ(RowSpool::Program().StoreAtStart(&conn).stored, 0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_NE(RowSpool::Program().Keep(point(kMud, 40), "Mud A"), 0);
    ASSERT_EQ(rowsOnDisk().size(), 1u);
}

// ---- rows whose test is not in the database as they were recorded ------------------

namespace {

// The spool holds rows of "Mud A" (10, 20) and "Cement" (11); before the
// start the database is changed as the case says. Rows of a test it does
// not hold as it was are set aside, never stored.
struct OtherTestCase {
    const char* name;
    std::function<void(Spool&)> change;
    std::vector<double> cementTimes;  // TEST_RESULT's rows of TEST_ID 8 afterwards
    int cementAside;                  // Cement's rows set aside
};

}  // namespace

class OtherTests : public Spool, public ::testing::WithParamInterface<OtherTestCase> {
public:
    using Spool::addTest;
    using Spool::sql;
};

namespace {

const OtherTestCase kOtherTestCases[] = {
    {"TheSameTest", [](Spool&) {}, {11}, 0},
    {"DeletedSince", [](Spool& s) { static_cast<OtherTests&>(s).sql("DELETE FROM TEST_INFO WHERE TEST_ID = 8"); }, {}, 1},
    {"RenamedSince",
     [](Spool& s) { static_cast<OtherTests&>(s).sql("UPDATE TEST_INFO SET TEST_NAME = 'Cement B' WHERE TEST_ID = 8"); },
     {}, 1},
    // A database restored from a backup, or another one: its test 8 is not the one recorded.
    {"AnotherTestOfTheSameKeyAndName",
     [](Spool& s) {
         auto& t = static_cast<OtherTests&>(s);
         t.sql("DELETE FROM TEST_INFO WHERE TEST_ID = 8");
         t.addTest(kCement, "Cement", kStarted.addDays(3));
     },
     {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Spools, OtherTests, ::testing::ValuesIn(kOtherTestCases),
                         [](const ::testing::TestParamInfo<OtherTestCase>& info) { return std::string(info.param.name); });

}  // namespace

TEST_P(OtherTests, AreKeptAsideAndNeverStored) {
    const OtherTestCase& c = GetParam();
    // Rows of a key TEST_INFO never held (99) are always set aside.
    for (const auto& [test, name, time] : {std::tuple{kMud, "Mud A", 10.0}, std::tuple{kCement, "Cement", 11.0},
                                           std::tuple{99, "Gone", 12.0}, std::tuple{kMud, "Mud A", 20.0}})
        ASSERT_NE(RowSpool::Program().Keep(point(test, time), QString::fromLatin1(name), kStarted), 0);
    // A row of that name whose TEST_ID no test can have: of the same test in the message.
    ResultPoint foreign = point(99, 13);
    foreign[resultcol::TestId] = 99.5;
    ASSERT_NE(RowSpool::Program().Keep(foreign, "Gone", kStarted), 0);
    c.change(*this);
    const QList<QByteArray> lines = spoolBytes().split('\n');
    dialogs.clear();

    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20}));
    EXPECT_EQ(storedTimes(kCement), c.cementTimes);
    EXPECT_TRUE(storedTimes(99).empty());
    EXPECT_EQ(result.otherTests, 2 + c.cementAside);
    EXPECT_FALSE(spoolExists());

    // The rows set aside, whole, in the file the message names, with their count and tests.
    const QStringList aside = filesNamed("Z3080daq.spool.not-stored-*");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(result.otherTestsName, aside[0]);
    QByteArray expected = lines[0] + '\n';
    if (c.cementAside) expected += lines[2] + '\n';
    expected += lines[3] + '\n' + lines[5] + '\n';
    EXPECT_EQ(fileBytes(aside[0]), expected);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString said = dialogs.texts()[0];
    EXPECT_TRUE(said.contains(QStringLiteral("are not stored: %1 (%2test \"Gone\": 2 points). They are kept in %3 and "
                                             "never stored from there.")
                                  .arg(SpoolPointsText(2 + c.cementAside),
                                       c.cementAside ? QStringLiteral("test \"Cement\": 1 point; ") : QString(),
                                       aside[0])))
        << said.toStdString();

    // A later start stores none of them and leaves their file as it is.
    dialogs.clear();
    EXPECT_EQ(RowSpool::Program().StoreAtStart(&conn).stored, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(storedTimes(99).empty());
    EXPECT_EQ(fileBytes(aside[0]), expected);
}

// ---- equal rows ---------------------------------------------------------------------------

namespace {

// Rows of "Mud A" at 13 s, equal in every column (a download's whole
// seconds): some stored before the lock, some waiting, some stored by a
// start killed before the spool's update. Each is stored once.
struct EqualRowsCase {
    const char* name;
    int storedBefore;  // equal rows stored before the database refused
    int waiting;       // equal rows recorded while it refused (in the spool)
    int killedAfter;   // of those, stored by a start killed before it wrote the spool anew
    bool formerFormat; // the spool written by the program before
};

const EqualRowsCase kEqualRowsCases[] = {
    {"TwoWaiting", 0, 2, 0, false},
    {"OneStoredOneWaiting", 1, 1, 0, false},
    {"TwoWaitingBothStoredByAKilledStart", 0, 2, 2, false},
    {"ThreeWaitingOneStoredByAKilledStart", 1, 3, 1, false},
    {"TwoWaitingInTheFormatBefore", 0, 2, 0, true},
};

}  // namespace

class EqualRows : public Spool, public ::testing::WithParamInterface<EqualRowsCase> {};

INSTANTIATE_TEST_SUITE_P(Spools, EqualRows, ::testing::ValuesIn(kEqualRowsCases),
                         [](const ::testing::TestParamInfo<EqualRowsCase>& info) { return std::string(info.param.name); });

TEST_P(EqualRows, AreAllStoredOnce) {
    const EqualRowsCase& c = GetParam();
    WaitingRows rows;
    const WaitingRows::Alike alike = [this](const ResultPoint& r) { return CountResultRowsAlike(&records, r); };
    for (int i = 0; i < c.storedBefore; ++i) EXPECT_TRUE(rows.Record({point(kMud, 13), "Mud A"}, insert, alike));
    lock();
    for (int i = 0; i < c.waiting; ++i) EXPECT_FALSE(rows.Record({point(kMud, 13), "Mud A"}, insert, alike));
    unlock();
    if (c.formerFormat) {
        std::vector<std::tuple<qint32, const char*, double>> former(size_t(c.waiting), {kMud, "Mud A", 13.0});
        writeSpool(formerSpool(former));
    }
    for (int i = 0; i < c.killedAfter; ++i) insertDirectly(point(kMud, 13));
    dialogs.clear();

    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(result.stored, c.waiting - c.killedAfter);
    EXPECT_EQ(result.alreadyStored, c.killedAfter);
    EXPECT_EQ(storedTimes(kMud), std::vector<double>(size_t(c.storedBefore + c.waiting), 13.0));
}

// ---- lines as another run may have left them ----------------------------------------------

namespace {

// A line of "Mud A" at 13 s: its entry number, its TEST_TIME (nullptr: "-"),
// its count of equal rows before it (-1: "-"); `former`: a line of the
// format before (neither of them).
QByteArray mudLine(qint64 id, const char* started, int before, bool former = false) {
    const ResultPoint p = point(kMud, 13);
    QByteArray body = QByteArray::number(id);
    for (int c = resultcol::TestId; c <= resultcol::CycleNo; ++c)
        body += ' ' + QByteArray::number(p[c], 'g', QLocale::FloatingPointShortest);
    body += " Mud%20A";
    if (!former) {
        body += ' ' + (started ? QByteArray(started).toPercentEncoding() : QByteArray("-"));
        body += ' ' + (before >= 0 ? QByteArray::number(before) : QByteArray("-"));
    }
    return checksummed(body);
}

const char* const kMudStarted = "2026-12-01 09:30:15";

struct LinesCase {
    const char* name;
    std::vector<QByteArray> lines;  // after the format line
    int stored;                     // rows of "Mud A" at 13 s stored by the start
    int unreadable;                 // lines set aside
    const char* why = nullptr;      // what the message says of them
    bool lastLineEnds = true;       // false: the last line without its newline
};

const LinesCase kLinesCases[] = {
    // Two equal rows recorded while the database refused: one line knows its
    // test's start and its count, the other knows neither (or is of the format before).
    {"EqualRowsWithAndWithoutTheirStart", {mudLine(1, kMudStarted, 0), mudLine(2, nullptr, -1)}, 2, 0},
    {"EqualRowsOfBothFormats", {mudLine(1, kMudStarted, 0), mudLine(2, nullptr, -1, true)}, 2, 0},
    {"EqualRowsWithoutAndWithTheirStart", {mudLine(1, nullptr, -1), mudLine(2, kMudStarted, 1)}, 2, 0},
    // The largest entry number: no entry could follow it, so it is not one.
    {"TheLargestEntryNumber", {mudLine(std::numeric_limits<qint64>::max(), kMudStarted, 0), mudLine(1, kMudStarted, 0)}, 1, 1,
     "could not be read (line 2: it is not a recorded point)"},
    // A row written again after a write said to have failed had reached the file: one point.
    {"TheSameLineTwice", {mudLine(1, kMudStarted, 0), mudLine(1, kMudStarted, 0)}, 1, 0},
    {"TheSameLineTwiceAndAnEqualRow", {mudLine(1, kMudStarted, 0), mudLine(1, kMudStarted, 0), mudLine(2, kMudStarted, 1)}, 2, 0},
    {"TheSameLineOfTheFormatBeforeTwice", {mudLine(1, nullptr, -1, true), mudLine(1, nullptr, -1, true)}, 1, 0},
    // Two different lines of one entry number: the first is the row.
    {"TwoLinesOfOneEntryNumber", {mudLine(1, kMudStarted, 0), mudLine(1, kMudStarted, 1)}, 1, 1,
     "could not be read (line 3: its entry number is that of line 2)"},
    // A whole last line whose newline was never written is a row like the others.
    {"AWholeLastLineWithoutItsNewline", {mudLine(1, kMudStarted, 0), mudLine(2, kMudStarted, 1)}, 2, 0, nullptr, false},
    {"AWholeLineOnlyWithoutItsNewline", {mudLine(1, kMudStarted, 0)}, 1, 0, nullptr, false},
};

}  // namespace

class Lines : public Spool, public ::testing::WithParamInterface<LinesCase> {};

INSTANTIATE_TEST_SUITE_P(Spools, Lines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST_P(Lines, AreStoredOnceEachAndTheNextEntryFollowsThem) {
    const LinesCase& c = GetParam();
    QByteArray bytes = "Z3080DAQ recorded points waiting for the database, format 2\n";
    for (const QByteArray& line : c.lines) bytes += line;
    if (!c.lastLineEnds) bytes.chop(1);
    writeSpool(bytes);

    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(result.alreadyStored, 0);
    EXPECT_EQ(result.unreadableLines, c.unreadable);
    EXPECT_EQ(storedTimes(kMud), std::vector<double>(size_t(c.stored), 13.0));
    EXPECT_TRUE(result.message.contains(QStringLiteral("stored now: %1 (test \"Mud A\": %1).").arg(SpoolPointsText(c.stored))))
        << result.message.toStdString();
    if (c.why) {
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.why))) << result.message.toStdString();
    }

    // The next row kept has an entry number of its own, read back by the next start.
    const qint64 next = RowSpool::Program().Keep(point(kMud, 14), "Mud A", kStarted, 0);
    EXPECT_GT(next, 0);
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].id, next);
}

// The last run's file ends in a whole line without its newline (read in the
// middle of this run: the spool is read when its first row comes): the next
// row begins a line of its own, and the next start stores both.
TEST_F(Spool, ARowKeptAfterALineWithoutItsNewlineBeginsALineOfItsOwn) {
    QByteArray bytes = "Z3080DAQ recorded points waiting for the database, format 2\n" + mudLine(1, kMudStarted, 0);
    bytes.chop(1);
    writeSpool(bytes);
    const qint64 next = RowSpool::Program().Keep(point(kMud, 14), "Mud A", kStarted, 0);
    EXPECT_EQ(next, 2);
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[1].id, next);
    EXPECT_EQ(spoolBytes(), bytes + '\n' + spoolBytes().split('\n')[2] + '\n');

    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(result.stored, 2);
    EXPECT_EQ(result.unreadableLines, 0);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{13, 14}));
}

// ---- the spool's own failures --------------------------------------------------------------

// A rewrite the system refuses (its temporary file cannot be made): said
// once; the rows the file still holds count as waiting, so their test
// cannot be deleted, until a rewrite succeeds; the next start stores none
// of them twice. (A closed window's row stays in the spool, so that it is
// written anew rather than removed.)
TEST_F(Spool, ARewriteThatFailsIsSaidOnceAndTheFileStillCounts) {
    ASSERT_NE(RowSpool::Program().Keep(point(kCement, 11), "Cement", kStarted), 0);
    auto mud = window(kMud, "Mud A");
    lock();
    EXPECT_FALSE(mud->record(10));
    EXPECT_FALSE(mud->record(20));
    unlock();
    ASSERT_TRUE(QDir(tmp.dir()).mkdir("Z3080daq.spool.new"));
    dialogs.clear();
    EXPECT_TRUE(mud->tick());
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20}));
    const QStringList said = dialogs.texts().filter("cannot be written anew");
    ASSERT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("Z3080daq.spool, cannot be written anew (" + spoolPath() +
                                 ".new is a folder, not a file): it still holds points "
                                 "that were stored or dropped since (test \"Mud A\": 2 points)."))
        << said[0].toStdString();
    EXPECT_EQ(spoolLines(), 3);
    EXPECT_EQ(RowSpool::Program().CountOf(kMud), 2);  // the file's, not memory's 0
    EXPECT_EQ(RowSpool::Program().CountOf(kCement), 1);

    // More rows and more failures: not said again.
    lock();
    EXPECT_FALSE(mud->record(30));
    unlock();
    EXPECT_TRUE(mud->tick());
    EXPECT_EQ(dialogs.texts().filter("cannot be written anew").size(), 1);
    EXPECT_EQ(RowSpool::Program().CountOf(kMud), 3);
    EXPECT_EQ(spoolLines(), 4);

    // The next start stores the row that waits, none of the others again.
    ASSERT_TRUE(QDir(tmp.dir()).rmdir("Z3080daq.spool.new"));
    dialogs.clear();
    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(result.alreadyStored, 3);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(storedTimes(kCement), (std::vector<double>{11}));
    EXPECT_FALSE(spoolExists());
    EXPECT_EQ(RowSpool::Program().CountOf(kMud), 0);
}

// Counting a test's rows tries the failed rewrite again: once it can be made,
// the count is of the rows that wait.
TEST_F(Spool, AFailedRewriteIsTriedAgainWhenTheFileIsCounted) {
    ASSERT_NE(RowSpool::Program().Keep(point(kCement, 11), "Cement", kStarted), 0);
    auto mud = window(kMud, "Mud A");
    lock();
    EXPECT_FALSE(mud->record(10));
    unlock();
    ASSERT_TRUE(QDir(tmp.dir()).mkdir("Z3080daq.spool.new"));
    EXPECT_TRUE(mud->tick());
    EXPECT_EQ(RowSpool::Program().CountOf(kMud), 1);
    ASSERT_TRUE(QDir(tmp.dir()).rmdir("Z3080daq.spool.new"));
    EXPECT_EQ(RowSpool::Program().CountOf(kMud), 0);
    const std::vector<SpooledRow> onDisk = rowsOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].test, "Cement");
}

// A start while the database refuses rows: nothing stored, the spool stays as
// it was, the message says so; the next start stores them.
TEST_F(Spool, AStartTheDatabaseRefusesLeavesTheSpoolForTheNextStart) {
    for (double t : {10.0, 20.0}) ASSERT_NE(RowSpool::Program().Keep(point(kMud, t), "Mud A"), 0);
    const QByteArray left = spoolBytes();
    lock();
    conn.ADOConnection()->setBusyWaitMs(0);
    const SpoolAtStart refused = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(refused.stored, 0);
    EXPECT_EQ(refused.waiting, 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.texts()[0],
              "Recorded points kept from the last run could not be stored: 2 points (test \"Mud A\": 2 points). The "
              "database refuses them (database is locked); they stay in Z3080daq.spool and are stored at the next "
              "start.");
    EXPECT_EQ(spoolBytes(), left);

    // Rows of this run go after them, and the next start stores all of them.
    EXPECT_NE(RowSpool::Program().Keep(point(kMud, 30), "Mud A"), 0);
    unlock();
    EXPECT_EQ(RowSpool::Program().StoreAtStart(&conn).stored, 3);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(spoolExists());
}

// A start whose storing is stopped on its way (its progress says so) stores
// nothing: what it stored is undone, the spool stays as it was, the message
// says so; the next start stores the rows.
TEST_F(Spool, AStartStoppedOnItsWayLeavesTheSpoolForTheNextStart) {
    for (double t : {10.0, 20.0, 30.0}) ASSERT_NE(RowSpool::Program().Keep(point(kMud, t), "Mud A"), 0);
    const QByteArray left = spoolBytes();
    std::vector<std::pair<int, int>> reports;
    const SpoolAtStart stopped = RowSpool::Program().StoreAtStart(&conn, [&](int done, int total) {
        reports.push_back({done, total});
        return done < total;  // stopped after the last row
    });
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 3}, {3, 3}}));
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.stored, 0);
    EXPECT_EQ(stopped.waiting, 3);
    EXPECT_TRUE(storedTimes(kMud).empty());
    EXPECT_EQ(spoolBytes(), left);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Recorded points kept from the last run were not stored: the start was stopped before they "
                          "were (3 points: test \"Mud A\": 3 points). They stay in Z3080daq.spool and are stored at "
                          "the next start."});

    EXPECT_EQ(RowSpool::Program().StoreAtStart(&conn).stored, 3);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{10, 20, 30}));
}

// A member of the folder's group puts a link at the spool's temporary file
// (Z3080daq.spool.new) or at the spool, to a file of their own: nothing is
// written through it, the refusal names the link, the file it names is as
// it was, and the spool stays a file of the folder.
TEST_F(Spool, ALinkAtTheSpoolOrItsTemporaryFileIsNeverWrittenThrough) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("notes.txt");
    const QByteArray notes = "a member's own notes\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }
    const QString refused = " is a symbolic link to " + target + ", not a file of the folder's own";

    // The temporary file, while the spool is written anew.
    ASSERT_NE(RowSpool::Program().Keep(point(kCement, 11), "Cement", kStarted), 0);
    auto mud = window(kMud, "Mud A");
    lock();
    EXPECT_FALSE(mud->record(10));
    unlock();
    ASSERT_TRUE(QFile::link(target, spoolPath() + ".new"));
    dialogs.clear();
    EXPECT_TRUE(mud->tick());
    const QStringList said = dialogs.texts().filter("cannot be written anew");
    ASSERT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("(" + spoolPath() + ".new" + refused + ")")) << said[0].toStdString();
    EXPECT_FALSE(QFileInfo(spoolPath()).isSymLink());
    EXPECT_EQ(spoolLines(), 2);
    ASSERT_TRUE(QFile::remove(spoolPath() + ".new"));

    // The spool itself, at the next start: said and left as it is; the
    // points after it wait in memory, none written through it.
    ASSERT_TRUE(QFile::remove(spoolPath()));
    ASSERT_TRUE(QFile::link(target, spoolPath()));
    dialogs.clear();
    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_TRUE(result.message.contains("cannot be read (" + spoolPath() + refused + ")"))
        << result.message.toStdString();
    lock();
    EXPECT_FALSE(mud->record(20));
    unlock();
    const QStringList kept = dialogs.texts().filter("cannot be kept");
    ASSERT_EQ(kept.size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(kept[0].contains(spoolPath() + refused)) << kept[0].toStdString();
    EXPECT_TRUE(QFileInfo(spoolPath()).isSymLink());

    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), notes);
}

// A FIFO, a link loop or a link to nothing in place of the spool is said at
// the start, as a folder there is, without waiting on it; nothing is stored.
TEST_F(Spool, WhatIsNotAFileInPlaceOfTheSpoolIsSaidAtTheStart) {
    const std::vector<testing_support::NotAFile> cases = testing_support::NotAFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(spoolPath());
        QDir().rmdir(spoolPath());
        ASSERT_NO_FATAL_FAILURE(c.make(spoolPath()));
        dialogs.clear();
        const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
        EXPECT_TRUE(result.message.contains("The file of recorded points waiting for the database, Z3080daq.spool, "
                                            "cannot be read (" + spoolPath()))
            << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(c.says)) << result.message.toStdString();
        EXPECT_EQ(result.stored, 0);
    }
}

// A folder at the spool's temporary file while the start sets aside a line
// it cannot read and the database refuses the row: the rewrite that fails
// is said with its cause and names no points stored or dropped, as none
// was (no empty parentheses); the file is left as it was.
TEST_F(Spool, ARewriteThatFailsWithNothingStoredOrDroppedSaysSo) {
    const QByteArray bytes =
        "Z3080DAQ recorded points waiting for the database, format 2\n" + mudLine(1, kMudStarted, 0) + "garbled\n";
    writeSpool(bytes);
    ASSERT_TRUE(QDir(tmp.dir()).mkdir("Z3080daq.spool.new"));
    lock();
    conn.ADOConnection()->setBusyWaitMs(0);
    const SpoolAtStart result = RowSpool::Program().StoreAtStart(&conn);
    unlock();
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(result.unreadableLines, 1);
    const QStringList said = dialogs.texts().filter("cannot be written anew");
    ASSERT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("The file of recorded points waiting for the database, Z3080daq.spool, cannot be "
                                 "written anew (" + spoolPath() + ".new is a folder, not a file); it is left as it "
                                 "was."))
        << said[0].toStdString();
    EXPECT_FALSE(dialogs.texts().join('\n').contains("()")) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(spoolBytes(), bytes);
}

// The spool taken away while rows wait in it: deleted, another file put in
// its place, or a folder. The next row finds it so before it is appended:
// the spool is written again from the rows the program holds, said once,
// and the row follows them. A folder in its place cannot be replaced: every
// row waiting is held in memory only (the window's count and the program's
// say so), said once, and once the folder goes the next tick writes them all
// again, in order; then they are stored once each.
TEST_F(Spool, ASpoolTakenAwayIsWrittenAgainFromTheRowsHeld) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> put;
        bool folder;
    } cases[] = {
        {"deleted", [](const QString& p) { return QFile::remove(p); }, false},
        {"another file in its place",
         [](const QString& p) {
             QFile other(p + ".other");
             return other.open(QIODevice::WriteOnly) && other.write("another file\n") > 0 && other.flush() &&
                    std::rename(QFile::encodeName(p + ".other").constData(), QFile::encodeName(p).constData()) == 0;
         },
         false},
        {"a folder in its place", [](const QString& p) { return QFile::remove(p) && QDir().mkdir(p); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        auto mud = window(kMud, "Mud A");
        lock();
        EXPECT_FALSE(mud->record(10));
        EXPECT_FALSE(mud->record(20));
        ASSERT_TRUE(c.put(spoolPath()));
        EXPECT_FALSE(mud->record(30));
        std::vector<double> waited{10, 20, 30};
        if (c.folder) {
            EXPECT_EQ(mud->rows.InMemoryOnly(), 3);
            EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 3);
            EXPECT_EQ(mud->rows.InMemoryOnlyTests().size(), 1u);
            EXPECT_FALSE(mud->record(40));
            EXPECT_FALSE(mud->tick());
            EXPECT_EQ(mud->rows.InMemoryOnly(), 4);
            const QStringList said = dialogs.texts().filter("cannot be written again");
            ASSERT_EQ(said.size(), 1) << dialogs.texts().join('\n').toStdString();
            EXPECT_EQ(said[0], SpoolNotWrittenAgainMessage("Z3080daq.spool", spoolPath() + " is a folder, not a file",
                                                           "test \"Mud A\": 2 points"));
            ASSERT_TRUE(QDir().rmdir(spoolPath()));
            EXPECT_FALSE(mud->tick());
            waited.push_back(40);
        }
        EXPECT_EQ(mud->rows.InMemoryOnly(), 0);
        EXPECT_EQ(WaitingRows::InMemoryOnlyInProgram(), 0);
        const QStringList again = dialogs.texts().filter("It is written again");
        ASSERT_EQ(again.size(), 1) << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(again[0], SpoolWrittenAgainMessage("Z3080daq.spool", "test \"Mud A\": 2 points"));
        std::vector<double> onDisk;
        for (const SpooledRow& r : rowsOnDisk()) onDisk.push_back(r.row[resultcol::ResultTime]);
        EXPECT_EQ(onDisk, waited);

        unlock();
        EXPECT_TRUE(mud->tick());
        EXPECT_EQ(storedTimes(kMud), waited);
        EXPECT_FALSE(spoolExists());
        sql("DELETE FROM TEST_RESULT");
    }
}

// Another program deletes a test while its unit records (or restores a
// database that never held it): the test's rows are stored into no test,
// those recorded after and those that waited alike, but kept aside in the
// spool under their test, which is said once; the window has no row
// waiting. Another window's test is stored on.
TEST_F(Spool, RowsOfATestTheDatabaseNoLongerHoldsAreKeptAsideNeverStored) {
    struct Unit {
        db::Connection* connection;
        const WaitingRows::Insert& insert;
        qint32 test;
        QString name;
        TestsHeld held;
        WaitingRows rows;
        RecordedRow row(double time) {
            RecordedRow r(point(test, time), name);
            r.started = kStarted;
            return r;
        }
        WaitingRows::TestHeld heldCheck() {
            return [this](const RecordedRow& r, bool inserted) { return RowTestHeld(held, connection, r, inserted); };
        }
        bool record(double time) { return rows.Record(row(time), insert, {}, heldCheck()); }
        bool tick() {
            rows.BeginTick();
            return rows.StoreWaiting(insert, heldCheck());
        }
    };
    Unit mud{conn.ADOConnection(), insert, kMud, "Mud A", {}, {}};
    Unit cement{conn.ADOConnection(), insert, kCement, "Cement", {}, {}};
    EXPECT_TRUE(mud.record(0));
    EXPECT_TRUE(cement.record(0));
    lock();
    EXPECT_FALSE(mud.record(10));
    unlock();
    {
        db::Connection other;
        other.open(tmp.path());
        db::Command(&other, QStringLiteral("DELETE FROM TEST_INFO WHERE TEST_ID = %1").arg(kMud)).execute();
    }
    EXPECT_TRUE(mud.tick());
    EXPECT_FALSE(mud.record(20));
    EXPECT_TRUE(cement.record(20));
    EXPECT_EQ(mud.rows.Count(), 0);
    EXPECT_EQ(mud.rows.KeptAside(), 2);

    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{0}));
    EXPECT_EQ(storedTimes(kCement), (std::vector<double>{0, 20}));
    const std::vector<SpooledRow> kept = rowsOnDisk();
    ASSERT_EQ(kept.size(), 2u);
    for (const SpooledRow& r : kept) {
        EXPECT_EQ(r.row[resultcol::TestId], kMud);
        EXPECT_EQ(r.test, "Mud A");
        EXPECT_EQ(r.started, db::dateToDb(kStarted));
    }
    EXPECT_EQ(kept[0].row[resultcol::ResultTime], 10);
    EXPECT_EQ(kept[1].row[resultcol::ResultTime], 20);
    EXPECT_EQ(dialogs.texts().filter(TestGoneMessage("Mud A", kSpoolFileName)).size(), 1)
        << dialogs.texts().join('\n').toStdString();

    // The next start stores none of them into another test: they are set aside.
    const SpoolAtStart atStart = RowSpool::Program().StoreAtStart(&conn);
    EXPECT_EQ(atStart.stored, 0);
    EXPECT_EQ(atStart.otherTests, 2);
    EXPECT_EQ(storedTimes(kMud), (std::vector<double>{0}));
}
