/*
 * Keeps per-unit tick times (first tick, last frame heard, last good readings, last readable
 * frame). Parsed and Outdated update them and Silent, Fresh and SinceSetPoints compare them with
 * tick::timeGetTime through MsBetween.
 */
#include "unitrun/ReadingsAge.h"

#include "platform/RunClock.h"

namespace runloop {

namespace {
// Within the limit given, by default the readings' freshness.
bool within(const std::optional<quint32>& since, quint32 now, quint32 limitMs = kReadingsMaxAgeMs) {
    // A time never set is never within the limit.
    return since && tick::MsBetween(*since, now) <= limitMs;
}
}  // namespace

bool ReadingPresent(const std::optional<quint32>& readMs) { return within(readMs, tick::timeGetTime()); }

void ReadingsAge::tickAt(quint32 now) {
    if (!firstTickMs_) firstTickMs_ = now;
}

void ReadingsAge::Parsed(int frames, int dropped, int before) {
    const quint32 now = tick::timeGetTime();
    // A dropped or pre-mark frame still counts as heard for Silent.
    if (frames > 0 || dropped > 0 || before > 0) lastFrameMs_ = now;
    if (frames > 0 || before > 0) {
        readableMs_ = now;
        unreadable_ = false;
    }
    if (frames > 0) {
        readingsMs_ = now;
    } else if (dropped > 0 && before == 0) {
        // The unit told something new that could not be read.
        if (!readableMs_) readableMs_ = now;
        unreadable_ = true;
    }
    tickAt(now);
}

void ReadingsAge::Outdated() { readingsMs_.reset(); }

bool ReadingsAge::Silent() const {
    const quint32 now = tick::timeGetTime();
    // With no frame ever, silence counts from the first tick; before any tick both are empty and
    // this is not silent.
    const std::optional<quint32> since = lastFrameMs_ ? lastFrameMs_ : firstTickMs_;
    if (since && !within(since, now, kNoResponseAfterMs)) return true;
    // Example: good frame at 1000, drops after; silent from a tick past 11000.
    return unreadable_ && !within(readableMs_, now, kUnreadableMaxAgeMs);
}

bool ReadingsAge::Fresh() const { return within(readingsMs_, tick::timeGetTime(), kReadingsMaxAgeMs); }

bool ReadingsAge::SinceSetPoints() const { return readingsMs_.has_value(); }

bool ReadingsAge::WithinRule(quint32 readMs, quint32 dueMs) {
    // Either way round, with the clock's wrap.
    return tick::MsBetween(dueMs, readMs) <= kPointReadingsWindowMs ||
           tick::MsBetween(readMs, dueMs) <= kPointReadingsWindowMs;
}

}  // namespace runloop
