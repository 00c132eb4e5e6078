// The link's reaction to a trip: the time from the last byte of the tenth
// frame over the pressure limit, written by the simulated unit, to the trip's
// stop frame at the unit, while the window's thread is busy elsewhere (it
// reads nothing of the port: here it only waits for the unit's side). The
// frame is read, split and watched on the ports' reading thread, and the stop
// frame written from there.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>
#include <chrono>

#include "platform/CommPort.h"
#include "platform/PortReading.h"
#include "support/UnitSimulator.h"
#include "unitlink/UnitLink.h"
#include "unitlink/UnitProtocol.h"

namespace {

using testing_support::UnitSimulator;

// Waits (spinning, as a busy thread does) until the reading thread holds
// `count` bytes of the line.
bool waitForBytes(const comm::PortLine& line, qsizetype count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.Waiting() < count)
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

void BM_LinkTripToStopFrame(benchmark::State& state) {
    UnitSimulator unit;
    UnitSimulator::Readings r;
    r.pressure = 1000;
    unit.setReadings(r);
    unit.setSilent(true);
    unit.attachToPort(8);
    comm::CommPort port;
    port.PortNumber(8);
    port.Settings(unit::kPortSettings);
    port.PortOpen(true);
    unit::UnitLink link(port, unit::WatchedTest::Rheology);
    const comm::PortLine& line = *port.Line();

    for (auto _ : state) {
        // A frame within the limit ends the hold of the last stop; nine over it.
        port.Input();
        unit.runOverPressure(10, 40000);
        qsizetype expected = 0;
        for (int i = 0; i < 9; ++i) {
            expected += unit.statusFrame().size();
            unit.sendStatusFrame();
        }
        if (!waitForBytes(line, expected)) {
            state.SkipWithError("the frames were not read");
            break;
        }
        const size_t before = unit.commands().size();
        QElapsedTimer since;
        unit.sendStatusFrame();  // the tenth
        since.start();
        while (unit.commands().size() == before) {
            unit.pump(0);
            if (since.elapsed() > 10000) break;
        }
        const qint64 ns = since.nsecsElapsed();
        if (unit.commands().size() == before) {
            state.SkipWithError("no stop frame");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
        // The window ends its run: the latch ends, no second stop frame.
        link.Send(unit::StopFrame());
        unit.sendStatusFrame();  // within the limit again
        unit.clearCommands();
    }
}
BENCHMARK(BM_LinkTripToStopFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
