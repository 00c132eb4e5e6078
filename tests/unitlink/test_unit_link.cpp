// The link on a unit's port end to end, against the simulated unit on its
// pseudo-terminal: the frames are read, stamped and watched on the reading
// thread as they arrive, with nothing polling the port; a trip's stop frame
// reaches the unit from there, and the link latches until the window's own
// stop.

#include "platform/CommPort.h"
#include "platform/PortReading.h"
#include "platform/RunClock.h"
#include "support/ManualClock.h"
#include "support/UnitSimulator.h"
#include "unitlink/UnitLink.h"
#include "unitlink/UnitProtocol.h"

#include <QThread>
#include <chrono>
#include <gtest/gtest.h>

using testing_support::UnitSimulator;

namespace {

constexpr int kPort = 4;

class UnitLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        UnitSimulator::Readings r;
        r.status = 1;
        r.pressure = 1000;
        unit.setReadings(r);
        unit.setSilent(true);
        unit.attachToPort(kPort);
        port.PortNumber(kPort);
        port.Settings(unit::kPortSettings);
        port.PortOpen(true);
        ASSERT_TRUE(port.PortOpen());
    }
    // The unit sends its frame; the reading thread reads it (the test reads nothing).
    void frame() {
        const qsizetype before = port.Line()->Waiting();
        const qsizetype size = unit.statusFrame().size();
        unit.sendStatusFrame();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (port.Line()->Waiting() < before + size && std::chrono::steady_clock::now() < deadline)
            QThread::usleep(100);
        ASSERT_EQ(port.Line()->Waiting(), before + size);
    }
    size_t stops() {
        unit.pump(20);
        size_t n = 0;
        for (const auto& c : unit.commands()) n += c.bytes == "\x04\r";
        return n;
    }

    testing_support::ManualClock clock{10000};
    UnitSimulator unit;
    comm::CommPort port;
    unit::UnitLink link{port, unit::WatchedTest::Rheology};
    unit::SafetyWatch windowWatch{unit::WatchedTest::Rheology};
};

}  // namespace

// Ten frames over the limit: the stop frame reaches the unit with no read of
// the port. The window's set points after it are refused; its stop is not
// written again and ends the latch. The window hears of the trip once it has
// taken the frame, once; its own watch's pressure trips give way to it.
TEST_F(UnitLinkTest, ATripStopsTheUnitFromTheReadingThreadAndLatchesUntilTheWindowsStop) {
    const QString setPoints = unit::SetPointFrame(200, 1000, 300, 1);
    ASSERT_EQ(link.Send(setPoints), unit::UnitLink::Sent::Written);
    ASSERT_TRUE(unit.waitForCommands(1));
    unit.runOverPressure(10, 40000);
    for (int i = 0; i < 9; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_EQ(stops(), 0u);
    EXPECT_FALSE(link.Latched());
    clock.advance(700);
    ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_TRUE(unit.waitForCommands(2));
    EXPECT_EQ(stops(), 1u);
    EXPECT_TRUE(link.Latched());
    clock.advance(3000);
    EXPECT_EQ(link.StopWrittenAt(), std::optional<quint32>(10700));  // when it went, not now

    // Not yet taken by the window: not yet its trip.
    EXPECT_TRUE(link.Trips(windowWatch, {}).empty());
    EXPECT_EQ(link.Send(setPoints), unit::UnitLink::Sent::Refused);
    port.Input();
    EXPECT_EQ(link.Trips(windowWatch, {unit::SafetyTrip::OverPressure, unit::SafetyTrip::HardwareInactive}),
              (std::vector<unit::SafetyTrip>{unit::SafetyTrip::OverPressure, unit::SafetyTrip::HardwareInactive}));
    EXPECT_TRUE(link.Trips(windowWatch, {unit::SafetyTrip::OverPressure}).empty());

    EXPECT_EQ(link.Send(unit::StopFrame()), unit::UnitLink::Sent::WrittenByLink);
    EXPECT_FALSE(link.Latched());
    EXPECT_EQ(link.StopWrittenAt(), std::nullopt);
    EXPECT_EQ(stops(), 1u);
    ASSERT_EQ(unit.commands().size(), 2u);  // the set points were refused

    // A stop of the window's own is written; set points go out again.
    EXPECT_EQ(link.Send(unit::StopFrame()), unit::UnitLink::Sent::Written);
    EXPECT_EQ(link.Send(setPoints), unit::UnitLink::Sent::Written);
    ASSERT_TRUE(unit.waitForCommands(4));
    EXPECT_EQ(unit.commands().back().bytes, setPoints.toLatin1());
}

// Each read is stamped with its arrival on the test's clock: a tick caught
// up on takes what had arrived by its time, the rest waits; the last
// character taken carries its read's stamp.
TEST_F(UnitLinkTest, WhatArrivesIsStampedAndATickCaughtUpOnTakesWhatHadArrivedByItsTime) {
    ASSERT_NO_FATAL_FAILURE(frame());
    const QByteArray first = unit.statusFrame();
    clock.advance(1000);
    ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_EQ(port.ArrivedBy(10500), QString::fromLatin1(first));
    {
        const tick::TickScope scope({10500, 1000, 0, true});
        EXPECT_EQ(port.Input(), QString::fromLatin1(first));
        EXPECT_EQ(port.LastArrival(), 10000u);
        EXPECT_EQ(port.Input(), QString());
    }
    EXPECT_EQ(port.Input(), QString::fromLatin1(unit.statusFrame()));
    EXPECT_EQ(port.LastArrival(), 11000u);
}

// What the port gave read by read: each read with its own arrival, not the
// moment it was taken; a tick caught up on takes the reads that had arrived
// by its time. (The system may cut a frame into several reads: what came at
// each moment is joined.)
TEST_F(UnitLinkTest, ReadByReadEachReadCarriesItsOwnArrival) {
    auto byArrival = [](const std::vector<comm::CommPort::ArrivedText>& reads) {
        std::vector<std::pair<quint32, QString>> joined;
        for (const comm::CommPort::ArrivedText& r : reads) {
            if (joined.empty() || joined.back().first != r.arrivedMs) joined.push_back({r.arrivedMs, QString()});
            joined.back().second += r.text;
        }
        return joined;
    };
    using Joined = std::vector<std::pair<quint32, QString>>;
    ASSERT_NO_FATAL_FAILURE(frame());
    const QString first = QString::fromLatin1(unit.statusFrame());
    clock.advance(1000);
    ASSERT_NO_FATAL_FAILURE(frame());
    const QString second = QString::fromLatin1(unit.statusFrame());
    clock.advance(2500);
    {
        const tick::TickScope scope({10500, 1000, 0, true});
        EXPECT_EQ(byArrival(port.InputByArrival()), (Joined{{10000, first}}));
        EXPECT_EQ(port.LastArrival(), 10000u);
    }
    ASSERT_NO_FATAL_FAILURE(frame());
    const QString third = QString::fromLatin1(unit.statusFrame());
    EXPECT_EQ(byArrival(port.InputByArrival()), (Joined{{11000, second}, {13500, third}}));
    EXPECT_EQ(port.LastArrival(), 13500u);
    EXPECT_TRUE(port.InputByArrival().empty());
}
