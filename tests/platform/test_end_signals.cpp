// The signals that ask the process to end reach the event loop, once: the
// handler only writes, and the first SIGTERM, SIGINT, SIGQUIT, SIGUSR1, ...
// is handed over in the loop; the signals after it change nothing. SIGHUP
// and SIGPIPE end nothing; a signal another part handles is left to it.

#include "platform/EndSignals.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the event loop until `done` (a deadline far above any delivery).
template <typename Done>
bool loopUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST(EndSignals, TheFirstSignalToEndIsHandedToTheLoopOnceAndSighupEndsNothing) {
    for (const int first : {SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN + 2}) {
        SCOPED_TRACE(EndSignals::Name(first).toStdString());
        std::vector<int> ended;
        EndSignals endSignals([&](int s) { ended.push_back(s); });

        // SIGHUP: nothing handed over, the process goes on.
        ASSERT_EQ(std::raise(SIGHUP), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ended.empty());
        EXPECT_EQ(endSignals.Received(), 0);

        // Taken in the handler, handed over only in the loop.
        ASSERT_EQ(std::raise(first), 0);
        EXPECT_TRUE(ended.empty());
        ASSERT_TRUE(loopUntil([&] { return !ended.empty(); }));
        EXPECT_EQ(ended, std::vector<int>{first});
        EXPECT_EQ(endSignals.Received(), first);

        // A second and a third change nothing.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ended, std::vector<int>{first});
        EXPECT_EQ(endSignals.Received(), first);
    }
}

namespace {
std::atomic<int> gProfilerTicks{0};
extern "C" void onProfilerTick(int) { ++gProfilerTicks; }
}  // namespace

TEST(EndSignals, ASignalAnotherPartHandlesIsLeftToItAndSigpipeEndsNothing) {
    gProfilerTicks = 0;
    struct sigaction profiler {}, before {};
    profiler.sa_handler = onProfilerTick;
    sigemptyset(&profiler.sa_mask);
    ASSERT_EQ(::sigaction(SIGPROF, &profiler, &before), 0);
    {
        std::vector<int> ended;
        EndSignals endSignals([&](int s) { ended.push_back(s); });
        ASSERT_EQ(std::raise(SIGPROF), 0);
        ASSERT_EQ(std::raise(SIGPIPE), 0);  // the process goes on
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(gProfilerTicks.load(), 1);
        EXPECT_TRUE(ended.empty());
        EXPECT_EQ(endSignals.Received(), 0);
    }
    // Its handler stays after the object has gone.
    ASSERT_EQ(std::raise(SIGPROF), 0);
    EXPECT_EQ(gProfilerTicks.load(), 2);
    ::sigaction(SIGPROF, &before, nullptr);
}
