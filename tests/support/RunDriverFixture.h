#pragma once
// The run driver's processes on a fixture's data folder (tests/drivers/
// run_driver.cpp): a rheology window recording a stored sequence on a fast
// clock against the simulated unit, which a test kills, signals, or whose
// database files it takes away, in the middle of its run. A test target that
// includes it defines Z3080_RUN_DRIVER, the driver's path.

#include "support/StoredSequences.h"
#include "support/UnitSimulator.h"
#include "support/UnitWindowFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace unit_tests {

// How long a test waits on a child process at the most: far above anything
// a loaded machine needs, so that only a fault reaches it.
constexpr auto kProcessDeadline = std::chrono::seconds(60);

// The driver's lines "<word> <count> <time>": the times.
inline std::set<double> reportedTimes(const QByteArray& out, const char* word) {
    std::set<double> times;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 3 && f[0] == word) times.insert(f[2].toDouble());
    }
    return times;
}

// Reads the driver's output until `enough` says so (or the deadline, or its end).
inline void readUntil(QProcess& app, QByteArray& out, const std::function<bool()>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + kProcessDeadline;
    while (!enough() && std::chrono::steady_clock::now() < deadline && app.state() == QProcess::Running)
        if (app.waitForReadyRead(100)) out += app.readAllStandardOutput();
    out += app.readAllStandardOutput();
}

// How the driver is started, beyond its arguments. It writes no core file
// when it crashes.
struct DriverStart {
    QString folder;          // the fixture's data folder when empty
    bool errorPiped = false;  // its standard error on a pipe of the test's (LoseErrorReader), else this process's
    QString xDisplay;        // ":7": on that X server (xcb); empty: offscreen
};

// The run driver's processes on the fixture's data folder, against a
// simulated unit on port 1 sending every 5 ms, with a stored sequence of one
// half-hour step recording every second.
class RunDriverFixture : public UnitWindowFixture {
protected:
    void StartUnitAndSequence() {
        unit.setPeriod(5);
        unit.attachToPort(1);
        unit.start();
        writePorts({1});
        SeqStep step;
        step.minutes = 30;
        step.temp = 75;  // the unit's sample temperature
        step.tolerance = 5;
        step.interval = 1;
        StoreSequence(conn, "Half an hour", {step});
    }
    // The driver started in `folder` (the fixture's data folder when empty).
    void StartDriver(QProcess& p, const QStringList& args, const QString& folder = QString()) {
        DriverStart how;
        how.folder = folder;
        StartDriver(p, args, how);
    }
    void StartDriver(QProcess& p, const QStringList& args, const DriverStart& how) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", how.xDisplay.isEmpty() ? "offscreen" : "xcb");
        if (!how.xDisplay.isEmpty()) env.insert("DISPLAY", how.xDisplay);
        p.setWorkingDirectory(how.folder.isEmpty() ? db.dir() : how.folder);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        LoseErrorReader();
        if (how.errorPiped) {
            ASSERT_EQ(::pipe2(errorPipe_, O_CLOEXEC), 0);
        }
        const int errorWriter = errorPipe_[1];
        p.setChildProcessModifier([errorWriter] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (errorWriter >= 0) ::dup2(errorWriter, STDERR_FILENO);
        });
        p.start(QStringLiteral(Z3080_RUN_DRIVER), args);
        closeFd(errorPipe_[1]);
        ASSERT_TRUE(p.waitForStarted(int(std::chrono::milliseconds(kProcessDeadline).count())));
    }
    // The reader of the driver's standard error (DriverStart::errorPiped)
    // goes, unread: from now on a write there meets no reader.
    void LoseErrorReader() {
        closeFd(errorPipe_[0]);
        closeFd(errorPipe_[1]);
    }
    void TearDown() override {
        LoseErrorReader();
        UnitWindowFixture::TearDown();
    }
    // The driver started on the half-hour sequence as a test of that name,
    // once it has stored `rows` points.
    void StartRecording(QProcess& app, QByteArray& out, const QString& test, int rows = 5,
                        const DriverStart& how = DriverStart()) {
        StartDriver(app, {"Half an hour", test}, how);
        readUntil(app, out, [&] { return out.count("ROW ") >= rows; });
        ASSERT_GE(out.count("ROW "), rows) << out.toStdString();
    }
    // SIGKILL (no handler, no flush, no clean-up), once `enough` holds.
    static void KillWhen(QProcess& app, QByteArray& out, const std::function<bool()>& enough) {
        readUntil(app, out, enough);
        app.kill();
        ASSERT_TRUE(app.waitForFinished(int(std::chrono::milliseconds(kProcessDeadline).count())));
        out += app.readAllStandardOutput();
        EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);
    }
    // Every point stored before and every point that waited is stored once,
    // and no point twice; what is stored of the test.
    std::map<double, int> ExpectEachStoredOnce(qint32 testId, const std::set<double>& storedBefore,
                                               const std::set<double>& waiting) {
        const std::map<double, int> stored = StoredTimes(testId);
        for (double t : storedBefore) EXPECT_EQ(stored.count(t), 1u) << "point at " << t << " s is missing";
        for (double t : waiting) EXPECT_EQ(stored.count(t), 1u) << "waiting point at " << t << " s is missing";
        for (const auto& [t, n] : stored) EXPECT_EQ(n, 1) << "point at " << t << " s is stored " << n << " times";
        return stored;
    }
    // Every point the driver said it stored ("ROW") is stored once, and no
    // point twice; with `nothingUnseen`, no point is stored that it did not
    // say (a crash may come between a point stored and its line).
    void ExpectReportedStoredOnce(const QByteArray& out, bool nothingUnseen) {
        const qint32 testId = StartedTest(out);
        ASSERT_GT(testId, 0) << out.toStdString();
        const std::set<double> reported = reportedTimes(out, "ROW");
        ASSERT_FALSE(reported.empty()) << out.toStdString();
        const std::map<double, int> stored = StoredTimes(testId);
        for (double t : reported) EXPECT_EQ(stored.count(t), 1u) << "point at " << t << " s is missing";
        for (const auto& [t, n] : stored) {
            EXPECT_EQ(n, 1) << "point at " << t << " s is stored " << n << " times";
            if (nothingUnseen) {
                EXPECT_EQ(reported.count(t), 1u) << "point at " << t << " s was stored unseen";
            }
        }
    }
    // The test the driver said it started ("STARTED <key>"), 0 when none.
    static qint32 StartedTest(const QByteArray& out) {
        qint32 testId = 0;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("STARTED ")) testId = line.mid(8).trimmed().toInt();
        return testId;
    }
    // The test's stored RESULT_TIMEs, each with how often it is stored.
    std::map<double, int> StoredTimes(qint32 testId) {
        std::map<double, int> times;
        db::Command rows(conn.ADOConnection(), "SELECT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = ?");
        rows.appendParameter("pTEST_ID", db::adDouble, 0, testId);
        const auto found = rows.execute();
        for (const QVariant& t : found->columns[0]) ++times[t.toDouble()];
        return times;
    }
    // True once the unit has been sent a stop frame (waited for until the
    // deadline at most: a process that ends writes it as it goes).
    bool StopFrameArrives() {
        const auto deadline = std::chrono::steady_clock::now() + kProcessDeadline;
        while (StopFrames() == 0 && std::chrono::steady_clock::now() < deadline)
            unit.waitForCommands(unit.commands().size() + 1, 100);
        return StopFrames() > 0;
    }
    // The stop frames the unit was sent.
    int StopFrames() const {
        int n = 0;
        for (const testing_support::UnitSimulator::Command& c : unit.commands()) n += c.code == 4 ? 1 : 0;
        return n;
    }

    testing_support::UnitSimulator unit;

private:
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int errorPipe_[2] = {-1, -1};
};

}  // namespace unit_tests
