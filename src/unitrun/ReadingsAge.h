#pragma once
// Whether a unit is heard, and whether its last readings are still its
// present ones: the rules by which every unit window shows "No Response"
// and by which a run records a point (SequenceRun), whatever the test kind.
//
// The unit sends a frame a second of its own accord. At a tick a second, a
// tick may find no frame (one a little late, or split across two ticks: the
// next tick reads it), but two ticks in a row never do while the unit sends.
// Three rules follow from that, each with its own limit:
//  - the unit is silent ("No Response") once no frame has come for longer
//    than kNoResponseAfterMs: a silence shows at the first tick after that
//    limit has passed since the last frame;
//  - readings read longer ago than kReadingsMaxAgeMs are no longer the
//    unit's present ones (Fresh);
//  - a waiting point holds readings read within kPointReadingsWindowMs of
//    its own due moment, before or after it (WithinRule).
//
// A reading is as old as its bytes: the moment the program read them from
// the port. Every tick reads every complete frame that has arrived (a frame
// that cannot be read is counted and skipped, the frames behind it read in
// the same tick), so no frame waits behind a spoilt one to be taken as new
// later; the readings of a tick are those of its newest good frame.
//
// A frame counts as heard whether or not it can be read: line noise in
// front of a frame and a frame with a wrong comma count both end in the unit's
// code 26. Line faults cost frames, a few in a row at times, but the unit
// that sends them is not silent, and a point due meanwhile waits for the
// next good frame (SequenceRun). Only a unit none of whose frames could be
// read for longer than kUnreadableMaxAgeMs (a line at the wrong speed, a
// unit of another kind) counts as silent for it.
//
// A set-point frame makes the readings of before it no longer the present
// ones (Outdated): what the port held when it went out is read and marked
// (unit::ReadReplyFrames), and the good frames up to the mark, parsed at the
// next tick, are heard and watched but make no readings new. Nor do the
// frames of the tick after a step's set points (the unit is still taking
// them). So a point never holds readings from before the set points it is
// recorded under. A tick whose frame a line fault spoilt leaves the readings
// of the good frame before it: they stay fresh while they are within
// kReadingsMaxAgeMs, as on a tick whose frame is late.
//
// Time is that of tick::timeGetTime: the time a tick was due, so a tick the
// program ran late ages no readings.

#include <QtGlobal>
#include <optional>

namespace runloop {

// One tick at a second without a frame is the line's way; two are silence.
// No frame for longer than this: "No Response".
inline constexpr quint32 kNoResponseAfterMs = 1500;
// Readings read longer ago than this are no longer the unit's present ones.
inline constexpr quint32 kReadingsMaxAgeMs = 1500;
// A waiting point takes readings read within this of its due moment, before
// or after it.
inline constexpr quint32 kPointReadingsWindowMs = 1500;
// Frames that all fail for longer than this since the last frame that could
// be read are no answer: "No Response" shows on the first tick after it, up
// to a tick later than this limit after the first frame that failed. Well above the longest a good
// frame is kept from a unit that sends (a few frames lost to line faults).
inline constexpr quint32 kUnreadableMaxAgeMs = 10000;

// An operator's action that takes the unit's last reading (a zero, a
// reading saved to a file, a calibration point) takes it only while it is
// the unit's present one: read within kReadingsMaxAgeMs of now
// (tick::timeGetTime). Without one (`readMs` none: nothing read yet) it is
// refused, with NoPresentReadingMessage (RunMessages.h).
bool ReadingPresent(const std::optional<quint32>& readMs);

class ReadingsAge {
public:
    // One tick's input, parsed: the good frames the parse took after the
    // set-point mark, the frames it dropped as unreadable (0 when none), and
    // the good frames of before the mark (heard, no new readings).
    void Parsed(int frames, int dropped, int before = 0);
    // A set-point frame went out: the readings until now are of before it.
    void Outdated();

    // No frame has come for longer than kNoResponseAfterMs, counted from the
    // first tick when none ever came: "No Response". False before any tick.
    bool Silent() const;
    // The readings are the unit's present ones and may be recorded: read
    // after the last set-point frame, within kReadingsMaxAgeMs of now.
    bool Fresh() const;
    // Readings were parsed since the last set-point frame (however old, or
    // spoilt since): those of its step.
    bool SinceSetPoints() const;
    // When the present readings were read (since the last set-point frame).
    std::optional<quint32> ReadAt() const { return readingsMs_; }
    // Readings read at `readMs` may stand for a point due at `dueMs`: read
    // within kPointReadingsWindowMs of it, before or after.
    static bool WithinRule(quint32 readMs, quint32 dueMs);

private:
    void tickAt(quint32 now);

    std::optional<quint32> firstTickMs_;
    std::optional<quint32> lastFrameMs_;  // the last tick that found a frame, parsed or not
    std::optional<quint32> readingsMs_;   // the last tick that parsed a frame, none once outdated
    std::optional<quint32> readableMs_;   // the last tick that read a good frame (or the first that dropped one)
    bool unreadable_ = false;             // frames were dropped since that tick and none read
};

}  // namespace runloop
