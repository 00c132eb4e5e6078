#pragma once
// The link between a unit window and its unit's port: what the unit sends is
// split into frames and watched as its bytes arrive, on the ports' reading
// thread (comm::PortLine), and every frame the window sends goes through it.
//
// On the reading thread each complete frame the kind reads (FrameRuleOf) is
// handed to the link's own safety watch, temperature then pressure, under the
// rules of SafetyWatch.h: the trip is made on the frame that completes it,
// and its stop frame is written to the line from there at once, whatever the
// window's thread is doing (a frozen disk, an export, a long paint). Nothing
// on that path opens a file, runs a statement, writes to the standard error
// or waits for a window.
//
// A trip latches: the frames the window sends after it (set points queued by
// a tick that had parsed before the trip, an oscillation) are refused, and
// only the stop frame goes out, until the window has ended its run. The
// window learns of the trip when its tick takes the frame (ReactToTrips asks
// Trips): it then ends the run as for any trip, and its stop frame, already
// written by the link, is not written twice. That stop ends the latch.
//
// What the link's watch follows of the window's: the pressure limit in force
// and whether a test runs, as of the window's last parse; every stop frame
// sent clears its counts (a stop holds the limits beyond, SafetyWatch.h), and
// every other frame that sets the unit going (set points, an oscillation,
// the manual temperature) lets the held limits go.
//
// A window whose port is not open (a test's line hooks) has no link watching:
// its own watch's trips stand.

#include "unitlink/SafetyWatch.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace comm {
class CommPort;
}

namespace unit {

class UnitLink {
public:
    // Listens to `port` (its line, whenever it is open) for a window of the
    // kind `test`. The port outlives the link.
    UnitLink(comm::CommPort& port, WatchedTest test);
    ~UnitLink();
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    // The port is open: its frames are watched as they arrive.
    bool Watching() const;

    // A frame to the unit, through the link, one writer at a time. A port
    // that is not open or a write the line does not take raises as
    // comm::CommPort::Output does. While a trip latches, every frame but the
    // stop frame is refused (false, nothing written); the window's stop frame
    // after the link's own is not written again.
    enum class Sent { Written, Refused, WrittenByLink };
    Sent Send(const QString& frame);

    // The trips the window reacts to after a parse watched by `watch`: while
    // the link watches, `parsed` without its temperature and pressure trips,
    // then the link's trips on the frames the port has handed out (Input),
    // each once; else `parsed`. The link takes on the watch's pressure limit
    // and its running state for the frames to come.
    std::vector<SafetyTrip> Trips(const SafetyWatch& watch, const std::vector<SafetyTrip>& parsed);

    // A trip latches (the stop frame written or tried, the window not yet
    // told or not yet stopped).
    bool Latched() const;
    // While a trip latches with its stop frame written: the clock reading
    // (tick::ClockNow) it went out at, which the window's own stop stands
    // for; else none.
    std::optional<quint32> StopWrittenAt() const;

    struct Shared;

private:
    comm::CommPort& port_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace unit
