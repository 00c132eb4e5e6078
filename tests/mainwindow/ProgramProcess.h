#pragma once
// The real program started as a child process of a test, in a data folder
// of the test's own. A test target that includes it defines Z3080_PROGRAM,
// the program's path.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unit_tests {

// How the program is started: as this user or as the unprivileged user
// nobody, under a umask of its own, offscreen or on the X server of the tests.
struct StartAs {
    bool nobody = false;
    int umask = -1;  // -1: this process's
    bool onTheXServer = false;
};

inline constexpr uid_t kNobody = 65534;

// The program started in a data folder as `as` says; killed at the end of
// the test when it still runs.
class Program {
public:
    explicit Program(const QString& folder, StartAs as = {}) {
        process_.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), as.onTheXServer ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        if (as.nobody) {
            env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        process_.setProcessEnvironment(env);
        process_.setChildProcessModifier([as] {
            if (as.umask >= 0) ::umask(mode_t(as.umask));
            if (as.nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                _exit(126);
        });
        process_.start(QStringLiteral(Z3080_PROGRAM), {});
        EXPECT_TRUE(process_.waitForStarted(30000));
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    // Ended by itself: its exit code (-1 when it did not end, or was killed).
    int endedWith(int waitMs) {
        if (!process_.waitForFinished(waitMs) && process_.state() != QProcess::NotRunning) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void kill() {
        process_.kill();  // SIGKILL
        EXPECT_TRUE(process_.waitForFinished(30000));
    }
    // What it wrote on stderr, once it holds `text` (or after a generous wait).
    QString stderrHolding(const QString& text) {
        QElapsedTimer waited;
        waited.start();
        while (!err_.contains(text) && waited.elapsed() < 60000 && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return err_;
    }
    // The files it has open now.
    QStringList openFiles() const {
        QStringList files;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
            files << QFileInfo(fds.filePath(fd)).symLinkTarget();
        return files;
    }

private:
    QProcess process_;
    QString err_;
};

}  // namespace unit_tests
