// The signals a desktop sends: SIGTERM (a shutdown, a service manager),
// SIGINT (Ctrl+C), SIGQUIT (Ctrl+\), SIGUSR1, SIGUSR2 and SIGALRM end the
// program in order, without asking: the running test is stopped as its Stop
// stops it (the stop frame reaches the unit, every due point is stored
// once), the points waiting are stored or kept in the spool, and the program
// exits by itself with 0, also under a modal box nobody answers, while the
// start's box is open and once the reader of its standard error has gone. A
// second signal changes nothing. SIGHUP (the terminal closed) ends nothing:
// the recording goes on. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// ends it where it stands, but the unit gets its stop frame first.
//
// The recording is the run driver's (a rheology window running a stored
// sequence on a fast clock against the simulated unit, ending on a signal as
// the program does); the start is the real program's.

#include "MainWindowFixture.h"
#include "ProgramProcess.h"
#include "platform/Database.h"
#include "support/DatabaseFaults.h"
#include "support/RunDriverFixture.h"
#include "support/UnitSimulator.h"
#include "unitrun/RowSpool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace unit_tests;
using testing_support::UnitSimulator;

namespace {

// Ended by itself: NormalExit with its code; -1 when killed by a signal or still running.
int endedWith(QProcess& p) {
    if (!p.waitForFinished(int(std::chrono::milliseconds(kProcessDeadline).count())) && p.state() != QProcess::NotRunning)
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// "Term", "Usr1", "Abrt": a signal's name as a test's name ends.
std::string signalName(int signal) {
    std::string name = ::sigabbrev_np(signal);
    for (size_t i = 1; i < name.size(); ++i) name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

// Never to process 0 (this test's whole group) once the process has ended.
void sendSignal(const QProcess& p, int sig) {
    const qint64 pid = p.processId();
    ASSERT_GT(pid, 0) << "the process has ended";
    ASSERT_EQ(::kill(pid_t(pid), sig), 0);
}

// The driver recording a half-hour step every second, on a unit sending
// every 5 ms.
class SignalledRun : public RunDriverFixture {
protected:
    void SetUp() override {
        RunDriverFixture::SetUp();
        StartUnitAndSequence();
    }
    // The end in order: the stop frame reached the unit, once; every point
    // the run stored, the one its stop stored too, is in the database once,
    // none is stored that the run did not store, and none waits.
    void ExpectStoppedInOrder(const QByteArray& out) {
        ASSERT_TRUE(StopFrameArrives());
        EXPECT_EQ(StopFrames(), 1);
        EXPECT_EQ(unit.readings().status, 0);
        ExpectReportedStoredOnce(out, true);
        EXPECT_TRUE(reportedTimes(out, "WAIT").empty()) << out.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(db.dir()).filePath(kSpoolFileName)));
    }
};

struct SignalCase {
    int signal;
    int second;  // sent right after it
    bool modal;  // a modal box nobody answers is open
    const char* what;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

class SignalDuringARecording : public SignalledRun, public ::testing::WithParamInterface<SignalCase> {};

}  // namespace

TEST_P(SignalDuringARecording, StopsTheTestStoresEveryDuePointOnceAndExits) {
    const SignalCase c = GetParam();
    SCOPED_TRACE(c.what);
    QProcess app;
    QStringList args{"Half an hour", "Signalled run"};
    if (c.modal) args << "--modal";
    StartDriver(app, args);
    QByteArray out;
    readUntil(app, out, [&] { return out.count("ROW ") >= 10 && (!c.modal || out.contains("MODAL OPEN")); });
    ASSERT_GE(out.count("ROW "), 10) << out.toStdString();
    ASSERT_EQ(StopFrames(), 0);

    sendSignal(app, c.signal);
    sendSignal(app, c.second);
    const int code = endedWith(app);
    out += app.readAllStandardOutput();
    EXPECT_EQ(code, 0) << "exit status " << int(app.exitStatus()) << ", code " << app.exitCode();
    if (c.modal) {
        EXPECT_TRUE(out.contains("MODAL CLOSED")) << out.toStdString();
    }

    ExpectStoppedInOrder(out);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalDuringARecording,
    ::testing::Values(SignalCase{SIGTERM, SIGTERM, false, "SIGTERM, twice", "Term"},
                      SignalCase{SIGINT, SIGTERM, false, "SIGINT, then SIGTERM", "Int"},
                      SignalCase{SIGTERM, SIGINT, true, "SIGTERM under a modal box, then SIGINT", "TermUnderAModalBox"},
                      SignalCase{SIGINT, SIGINT, true, "SIGINT under a modal box, twice", "IntUnderAModalBox"},
                      SignalCase{SIGQUIT, SIGTERM, false, "SIGQUIT (Ctrl+\\), then SIGTERM", "Quit"},
                      SignalCase{SIGUSR1, SIGUSR1, false, "SIGUSR1, twice", "Usr1"},
                      SignalCase{SIGUSR2, SIGINT, true, "SIGUSR2 under a modal box, then SIGINT", "Usr2UnderAModalBox"},
                      SignalCase{SIGALRM, SIGTERM, false, "SIGALRM, then SIGTERM", "Alrm"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// Ctrl+C on `scripts/run.sh 2>&1 | tee run.log` ends tee first: the
// program's line about the signal then goes to a pipe nobody reads. It ends
// in order all the same, as does any later write to its standard error.
TEST_F(SignalledRun, SigtermAfterTheStandardErrorLostItsReaderEndsTheProgramInOrder) {
    QProcess app;
    QByteArray out;
    DriverStart teed;
    teed.errorPiped = true;
    StartRecording(app, out, "Teed run", 10, teed);
    LoseErrorReader();
    ASSERT_EQ(StopFrames(), 0);

    sendSignal(app, SIGTERM);
    const int code = endedWith(app);
    out += app.readAllStandardOutput();
    EXPECT_EQ(code, 0) << "exit status " << int(app.exitStatus()) << ", code " << app.exitCode();
    ExpectStoppedInOrder(out);
}

namespace {

class CrashDuringARecording : public SignalledRun, public ::testing::WithParamInterface<int> {};

}  // namespace

// A crash (a fault, abort()) ends the program where it stands, with the
// crash's own status; before that the unit gets its stop frame, once. The
// points stored stay, each once.
TEST_P(CrashDuringARecording, TheUnitGetsItsStopFrameAndEveryStoredPointStaysOnce) {
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Crashed run", 10);
    ASSERT_EQ(StopFrames(), 0);

    sendSignal(app, GetParam());
    ASSERT_TRUE(app.waitForFinished(int(std::chrono::milliseconds(kProcessDeadline).count())));
    out += app.readAllStandardOutput();
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(app.exitCode(), GetParam());

    ASSERT_TRUE(StopFrameArrives());
    EXPECT_EQ(StopFrames(), 1);
    EXPECT_EQ(unit.readings().status, 0);
    ExpectReportedStoredOnce(out, false);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDuringARecording, ::testing::Values(SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL),
                         [](const ::testing::TestParamInfo<int>& info) { return signalName(info.param); });

// Points waiting for a database another program holds when the signal
// comes: the program ends all the same, leaving them in the spool, and the
// next start stores each of them once.
TEST_F(SignalledRun, PointsWaitingAtTheSignalStayInTheSpoolForTheNextStart) {
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Waiting run");
    testing_support::LockedDatabase lock(db.path());
    readUntil(app, out, [&] { return out.count("WAIT ") >= 10; });
    ASSERT_GE(out.count("WAIT "), 10) << out.toStdString();

    sendSignal(app, SIGTERM);
    EXPECT_EQ(endedWith(app), 0);
    out += app.readAllStandardOutput();
    ASSERT_TRUE(StopFrameArrives());
    EXPECT_EQ(StopFrames(), 1);
    lock.Release();

    const qint32 testId = StartedTest(out);
    ASSERT_GT(testId, 0) << out.toStdString();
    const std::set<double> storedBefore = reportedTimes(out, "ROW");
    const std::set<double> waiting = reportedTimes(out, "WAIT");
    ASSERT_TRUE(QFile::exists(QDir(db.dir()).filePath(kSpoolFileName)));

    QProcess next;
    StartDriver(next, {"--start"});
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0);
    const std::map<double, int> stored = ExpectEachStoredOnce(testId, storedBefore, waiting);
    EXPECT_EQ(stored.size(), storedBefore.size() + waiting.size());
    EXPECT_FALSE(QFile::exists(QDir(db.dir()).filePath(kSpoolFileName)));
}

// SIGHUP ends nothing: the recording goes on, no box is said; SIGTERM then
// ends it in order.
TEST_F(SignalledRun, SighupEndsNothingAndTheRecordingGoesOn) {
    QProcess app;
    QByteArray out;
    StartRecording(app, out, "Hung up run");

    sendSignal(app, SIGHUP);
    const qsizetype before = out.count("ROW ");
    readUntil(app, out, [&] { return out.count("ROW ") >= before + 20; });
    EXPECT_GE(out.count("ROW "), before + 20) << out.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(StopFrames(), 0);
    EXPECT_FALSE(out.contains("MSG")) << out.toStdString();

    sendSignal(app, SIGTERM);
    EXPECT_EQ(endedWith(app), 0);
    ASSERT_TRUE(StopFrameArrives());
    EXPECT_EQ(StopFrames(), 1);
}

// ---------------------------------------------------------------- the program itself

namespace {

bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kProcessDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QThread::msleep(20);
    }
    return true;
}

class ProgramSignals : public ::testing::TestWithParam<int> {
protected:
    testing_support::TempDb folder;
};

}  // namespace

// A signal at the start, while the box that says what the start stored of the
// last run's spool is open (nobody there to close it): the program ends with
// 0, each point stored once.
TEST_P(ProgramSignals, ASignalUnderTheStartsBoxEndsTheProgramWithEveryPointStoredOnce) {
    const qint64 test = testing_support::Seeder(folder.path()).test("Mud A", "B1");
    {
        SavedGlobals saved;
        gAppPath = folder.dir();
        for (double time : {10.0, 20.0, 30.0}) {
            ResultPoint p;
            p[resultcol::TestId] = double(test);
            p[resultcol::ResultTime] = time;
            ASSERT_NE(runloop::RowSpool::Program().Keep(p, "Mud A"), 0);
        }
    }
    const QString spool = QDir(folder.dir()).filePath(kSpoolFileName);
    ASSERT_TRUE(QFile::exists(spool));

    Program program(folder.dir());
    // Stored and the file gone: the box that says so is open (or opens now).
    ASSERT_TRUE(until([&] { return !QFile::exists(spool); }));
    sendSignal(program.process(), GetParam());
    EXPECT_EQ(endedWith(program.process()), 0) << program.process().readAllStandardError().toStdString();
    EXPECT_EQ(testing_support::Seeder(folder.path()).count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(test)), 3);
}

// SIGHUP changes nothing; the signal after it ends the program in order. (A
// SIGHUP that ended the program would end it first, killed.)
TEST_P(ProgramSignals, SighupEndsNothingAndTheSignalAfterItEndsTheProgram) {
    Program program(folder.dir());
    // Up: its lock file names it.
    ASSERT_TRUE(until([&] {
        QFile f(QDir(folder.dir()).filePath(kLockFileName));
        return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toLongLong() == program.process().processId();
    }));
    sendSignal(program.process(), SIGHUP);
    sendSignal(program.process(), GetParam());
    EXPECT_EQ(endedWith(program.process()), 0) << program.process().readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignals, ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) { return signalName(info.param); });
