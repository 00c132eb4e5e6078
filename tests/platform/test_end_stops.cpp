// Every end of the process that still runs code writes the stop frames of
// the units the program has set going, with plain write(2): the exit (the
// program's own, or one a library calls), std::terminate and each crash
// (on the alternate stack: a stack overflow too, on the ports' reading
// thread as well), then the crash's own status. SIGPIPE ends nothing. A cleared entry gets nothing, a write under
// way is waited for, and from the end on every other write is barred.
//
// Each end is the end driver's (tests/drivers/end_driver.cpp), a process of
// its own that writes the frames into a file.

#include "platform/EndStops.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr int kDeadlineMs = 60000;
const QByteArray kOffThenStop("\x0b\x04\r");

struct EndCase {
    const char* end;
    int exitCode;  // ended by itself with this code; -1: killed by `signal`
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.end; }

// The driver run to its end; what it ended with.
struct Ended {
    QProcess::ExitStatus status;
    int code;  // the exit code, or the signal that killed it
};

Ended runDriver(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(Z3080_END_DRIVER), args);
    EXPECT_TRUE(p.waitForStarted(kDeadlineMs));
    EXPECT_TRUE(p.waitForFinished(kDeadlineMs));
    return {p.exitStatus(), p.exitCode()};
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

class EveryEnd : public ::testing::TestWithParam<EndCase> {
protected:
    QTemporaryDir dir;
};

}  // namespace

TEST_P(EveryEnd, WritesTheOffAndStopFramesOnceAndEndsAsItWould) {
    const EndCase c = GetParam();
    const QString unit = dir.filePath("unit");
    const Ended ended = runDriver({c.end, unit});
    if (c.exitCode >= 0) {
        EXPECT_EQ(ended.status, QProcess::NormalExit);
        EXPECT_EQ(ended.code, c.exitCode);
    } else {
        // QProcess gives the signal's number as the code of a crash.
        EXPECT_EQ(ended.status, QProcess::CrashExit);
        EXPECT_EQ(ended.code, c.signal);
    }
    EXPECT_EQ(contents(unit), kOffThenStop);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EveryEnd,
    ::testing::Values(EndCase{"exit", 1, 0}, EndCase{"terminate", -1, SIGABRT}, EndCase{"segv", -1, SIGSEGV},
                      EndCase{"overflow", -1, SIGSEGV}, EndCase{"abort", -1, SIGABRT}, EndCase{"bus", -1, SIGBUS},
                      EndCase{"fpe", -1, SIGFPE}, EndCase{"ill", -1, SIGILL},
                      // On the ports' reading thread, which has a signal stack of its own.
                      EndCase{"readeroverflow", -1, SIGSEGV},
                      // A write that met no reader failed, and the exit after it wrote.
                      EndCase{"brokenpipe", 0, 0}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.end); });

TEST(EndStops, AClearedEntryGetsNothingAndTheOthersTheirFrames) {
    QTemporaryDir dir;
    const QString cleared = dir.filePath("cleared"), kept = dir.filePath("kept");
    const Ended ended = runDriver({"cleared", cleared, kept});
    EXPECT_EQ(ended.status, QProcess::NormalExit);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(contents(cleared), QByteArray());
    EXPECT_EQ(contents(kept), QByteArray("\x04\r"));
}

TEST(EndStops, TheEndWaitsForAWriteUnderWayAndWritesItsStopAfterIt) {
    QTemporaryDir dir;
    const QString unit = dir.filePath("unit");
    const Ended ended = runDriver({"underway", unit});
    EXPECT_EQ(ended.status, QProcess::NormalExit);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(contents(unit), QByteArray("S") + kOffThenStop);
}

TEST(EndStops, FromTheEndOnEveryOtherWriteAndEntryIsRefused) {
    QTemporaryDir dir;
    const QString unit = dir.filePath("unit");
    const Ended ended = runDriver({"barred", unit});
    EXPECT_EQ(ended.status, QProcess::NormalExit);
    EXPECT_EQ(ended.code, 3);
    EXPECT_EQ(contents(unit), kOffThenStop);
}

// In this process (no end here): an entry per descriptor, replaced by a new
// one and cleared; what cannot be one is refused.
TEST(EndStops, OneEntryADescriptorAndWhatCannotBeOneIsRefused) {
    EXPECT_FALSE(endstops::Register(-1, "\x04\r"));
    EXPECT_FALSE(endstops::Register(1000, ""));
    EXPECT_FALSE(endstops::Register(1000, std::string(endstops::kMaxFrame + 1, 'x')));
    EXPECT_EQ(endstops::WrittenAtEnd(1000), "");
    ASSERT_TRUE(endstops::Register(1000, "\x04\r"));
    EXPECT_EQ(endstops::WrittenAtEnd(1000), "\x04\r");
    ASSERT_TRUE(endstops::Register(1000, "\x04\r", "\x0b"));
    EXPECT_EQ(endstops::WrittenAtEnd(1000), "\x0b\x04\r");
    ASSERT_TRUE(endstops::Register(1000, "\x04\r"));
    EXPECT_EQ(endstops::WrittenAtEnd(1000), "\x04\r");
    endstops::Clear(1000);
    EXPECT_EQ(endstops::WrittenAtEnd(1000), "");
    // Room for every entry; one more is refused, and a cleared one frees it.
    for (int fd = 2000; fd < 2000 + endstops::kEntries; ++fd) ASSERT_TRUE(endstops::Register(fd, "\x04\r"));
    EXPECT_FALSE(endstops::Register(3000, "\x04\r"));
    endstops::Clear(2000);
    EXPECT_TRUE(endstops::Register(3000, "\x04\r"));
    for (int fd = 2001; fd < 2000 + endstops::kEntries; ++fd) endstops::Clear(fd);
    endstops::Clear(3000);
    EXPECT_FALSE(endstops::WritesBarred());
}
