// The signals that ask the process to end reach the event loop, once: the
// handler only writes, and the first SIGTERM or SIGINT is handed over in the
// loop; the signals after it change nothing. SIGHUP ends nothing.

#include "platform/EndSignals.h"

#include <QCoreApplication>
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
    for (const int first : {SIGTERM, SIGINT}) {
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
