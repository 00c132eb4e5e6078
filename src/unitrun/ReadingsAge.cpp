#include "unitrun/ReadingsAge.h"

#include "platform/RunClock.h"

namespace runloop {

namespace {
bool within(const std::optional<quint32>& since, quint32 now, quint32 limitMs = kReadingsMaxAgeMs) {
    return since && tick::MsBetween(*since, now) <= limitMs;
}
}  // namespace

void ReadingsAge::tickAt(quint32 now) {
    if (!firstTickMs_) firstTickMs_ = now;
}

void ReadingsAge::Parsed(int frames, int dropped) {
    const quint32 now = tick::timeGetTime();
    if (frames > 0 || dropped > 0) lastFrameMs_ = now;
    if (frames > 0) {
        readingsMs_ = now;
        spoilt_ = false;
        unreadableMs_.reset();
    } else if (dropped > 0) {
        // The unit told something new that could not be read.
        spoilt_ = true;
        if (!unreadableMs_) unreadableMs_ = now;
    }
    tickAt(now);
}

void ReadingsAge::Discarded(bool heldFrame) {
    const quint32 now = tick::timeGetTime();
    if (heldFrame) lastFrameMs_ = now;
    tickAt(now);
}

void ReadingsAge::Outdated() { readingsMs_.reset(); }

bool ReadingsAge::Silent() const {
    const quint32 now = tick::timeGetTime();
    const std::optional<quint32> since = lastFrameMs_ ? lastFrameMs_ : firstTickMs_;
    if (since && !within(since, now)) return true;
    return unreadableMs_ && !within(unreadableMs_, now, kUnreadableMaxAgeMs);
}

bool ReadingsAge::Fresh() const { return !spoilt_ && within(readingsMs_, tick::timeGetTime()); }

bool ReadingsAge::SinceSetPoints() const { return readingsMs_.has_value(); }

}  // namespace runloop
