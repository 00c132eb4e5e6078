// A data folder a group shares: a member puts a FIFO (that nothing writes)
// where the program reads at its start. The start waits on none of them: it
// goes on, or ends with a message, and a SIGTERM ends it in order, however
// long the FIFO stays.

#include "ProgramProcess.h"
#include "data/Globals.h"
#include "support/RunDriverFixture.h"
#include "support/TempDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using unit_tests::Program;

class FifoAtTheStart : public ::testing::TestWithParam<const char*> {
protected:
    testing_support::TempDb folder;
};

// Up: the lock file names it (its folder held, the start under way). A
// lock file that is no file (the FIFO of one case, which the test must not
// open either) names nothing: the program is signalled whenever it is.
bool upIn(const QString& folder, const Program& program) {
    const auto deadline = std::chrono::steady_clock::now() + unit_tests::kProcessDeadline;
    const QString lock = QDir(folder).filePath(kLockFileName);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat st {};
        if (::lstat(QFile::encodeName(lock).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
        QFile f(lock);
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toLongLong() == program.pid()) return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

TEST_P(FifoAtTheStart, TheStartWaitsOnNoneAndASigtermEndsIt) {
    const QString path = QDir(folder.dir()).filePath(QString::fromLatin1(GetParam()));
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);

    Program program(folder.dir());
    ASSERT_TRUE(upIn(folder.dir(), program));
    // The start goes on past its reads: it ends by itself, or a SIGTERM ends it.
    const int ended = program.endedWith(2000);
    if (ended == -1 && program.running()) {
        ASSERT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
        EXPECT_NE(program.endedWith(int(std::chrono::milliseconds(unit_tests::kProcessDeadline).count())), -1)
            << "the program did not end after SIGTERM: it waits on " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(SharedFolder, FifoAtTheStart,
                         ::testing::Values("Z3080daq.lost.txt", "initial.txt", "ports.txt", "Z3080daq.accdb",
                                           "Z3080daq.accdb-wal", "Z3080daq.accdb-shm", "Z3080daq.accdb-journal",
                                           "Z3080daq.spool", "Z3080daq.lock"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             QString name = QString::fromLatin1(info.param);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });
