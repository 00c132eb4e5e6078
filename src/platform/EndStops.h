#pragma once
// What every end of the process that still runs code writes to the units it
// has set going: their stop frames, written with plain write(2).
//
// A unit's entry holds the descriptor of its port and the frames to write
// there: the stop frame, and before it the frame that ends what runs beside
// a stop (the oscillatory panel's off frame) when there is one. The sends
// that set a unit going register it (Register); its stop frame sent, or its
// port about to close, clear it (Clear): an entry is always cleared before
// its descriptor is closed, so that no end writes to a number the system
// has since given to another file.
//
// The end (WriteEveryStop) first bars every other write to a unit: each
// write path holds a UnitWrite while it writes and writes nothing when it is
// barred. Then it waits (a bounded time) for the writes under way to leave,
// and writes each entry's frames on the descriptor made non-blocking,
// retrying a full line with poll(2) for a bounded time. It does its work
// once in the process: a second end (a crash under the exit's handlers, two
// threads crashing) waits for the first to have written and writes nothing.
//
// The entries are a plain static array (no constructor, no destructor, no
// allocation): the end reads it from a signal handler or an exit handler,
// on any thread, while the others still run. What the end runs is
// async-signal-safe. The ends that call it: platform/EndHandlers.

#include <string>
#include <string_view>

namespace endstops {

// How many units' entries the program holds at once (eight units, with room
// for a calibration window's or a port re-opened before its old entry went).
inline constexpr int kEntries = 24;
// The longest frame an entry holds.
inline constexpr int kMaxFrame = 32;
// How long the end waits for the writes under way to leave.
inline constexpr int kWritesLeaveMs = 250;
// How long the end tries to write one frame on a full line.
inline constexpr int kFrameWaitMs = 500;

// The unit on descriptor `fd` has been set going: an end writes it `off`
// (when not empty) and then `stop`. A unit registered already keeps one
// entry, with these frames. False (nothing registered) for a descriptor
// below 0, an empty stop frame, a frame longer than kMaxFrame or no room
// left; also once an end has begun.
bool Register(int fd, std::string_view stop, std::string_view off = {});
// The unit on `fd` was told to stop, or its port is about to close: no end
// writes to it. While an end writes on another thread, returns only once it
// has written (a bounded wait), so that the descriptor is not closed under
// it.
void Clear(int fd);
// What an end would write to `fd` now, in order (the off frame, then the
// stop frame); empty while it has no entry.
std::string WrittenAtEnd(int fd);

// True once an end has barred every other write to a unit.
bool WritesBarred();

// Held by a write path around each write to a unit's port (the window's
// send, the reading thread's trip): the end waits for it to leave before it
// writes its stop frames. Barred() true: an end has begun, and nothing may
// be written.
class UnitWrite {
public:
    UnitWrite();
    ~UnitWrite();
    UnitWrite(const UnitWrite&) = delete;
    UnitWrite& operator=(const UnitWrite&) = delete;
    bool Barred() const { return barred_; }

private:
    bool barred_;
};

// The end: every other write barred, the writes under way waited for, then
// each entry's frames written (see above). Once in the process; safe in a
// signal handler.
void WriteEveryStop();

}  // namespace endstops
