#include "platform/EndStops.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace endstops {

namespace {

// One unit's entry. Zero (the state of the static array before anything
// runs) is a free entry: the descriptor is kept plus one.
struct Entry {
    std::atomic<int> fdPlusOne;
    int stopLength;
    int offLength;
    char stop[kMaxFrame];
    char off[kMaxFrame];
};

Entry gEntries[kEntries];
// Taken by Register and Clear only, never by the end.
std::mutex gRegistering;

std::atomic<bool> gBarred{false};
// The write paths inside a UnitWrite now, and this thread's part of them.
std::atomic<int> gWritersIn{0};
thread_local int tWriting = 0;

// 0: no end yet; 1: an end writes; 2: an end has written.
std::atomic<int> gEndState{0};
thread_local bool tEnding = false;

// Milliseconds of the monotonic clock (clock_gettime is async-signal-safe).
long long nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleepMs(int ms) { ::poll(nullptr, 0, ms); }

// Waits while `going` holds, `limitMs` at the most.
template <typename Going>
void waitWhile(Going going, int limitMs) {
    const long long until = nowMs() + limitMs;
    while (going() && nowMs() < until) sleepMs(2);
}

bool holds(const Entry& e, std::string_view stop, std::string_view off) {
    return std::string_view(e.stop, size_t(e.stopLength)) == stop &&
           std::string_view(e.off, size_t(e.offLength)) == off;
}

// Writes the whole frame on the descriptor, made non-blocking: a full line
// is waited for with poll(2), kFrameWaitMs at the most; a descriptor that
// refuses it otherwise gets nothing more.
void writeFrame(int fd, const char* bytes, int length) {
    if (length <= 0) return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return;  // no such descriptor
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const long long until = nowMs() + kFrameWaitMs;
    int written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, bytes + written, size_t(length - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long left = until - nowMs();
            if (left <= 0) return;
            pollfd line{fd, POLLOUT, 0};
            ::poll(&line, 1, int(left < 20 ? left : 20));
            continue;
        }
        return;
    }
}

}  // namespace

bool Register(int fd, std::string_view stop, std::string_view off) {
    if (fd < 0 || stop.empty() || stop.size() > size_t(kMaxFrame) || off.size() > size_t(kMaxFrame)) return false;
    const std::lock_guard<std::mutex> lock(gRegistering);
    if (gEndState.load() != 0) return false;
    Entry* old = nullptr;
    Entry* free = nullptr;
    for (Entry& e : gEntries) {
        const int held = e.fdPlusOne.load(std::memory_order_acquire);
        if (held == fd + 1 && !old) old = &e;
        if (held == 0 && !free) free = &e;
    }
    if (old && holds(*old, stop, off)) return true;
    if (!free) return false;
    // Filled while free, then given its descriptor: an end that reads it
    // meanwhile finds it free or whole. The old entry goes only after the
    // new one is there, so that an end between the two finds one of them.
    std::memcpy(free->stop, stop.data(), stop.size());
    free->stopLength = int(stop.size());
    std::memcpy(free->off, off.data(), off.size());
    free->offLength = int(off.size());
    free->fdPlusOne.store(fd + 1, std::memory_order_release);
    if (old) old->fdPlusOne.store(0, std::memory_order_release);
    return true;
}

void Clear(int fd) {
    if (fd < 0) return;
    {
        const std::lock_guard<std::mutex> lock(gRegistering);
        for (Entry& e : gEntries)
            if (e.fdPlusOne.load(std::memory_order_acquire) == fd + 1) e.fdPlusOne.store(0, std::memory_order_release);
    }
    // An end on another thread may have read the entry before it went: the
    // descriptor stays open until that end has written.
    if (!tEnding) waitWhile([] { return gEndState.load() == 1; }, kWritesLeaveMs + 4 * kFrameWaitMs);
}

std::string WrittenAtEnd(int fd) {
    if (fd < 0) return {};
    const std::lock_guard<std::mutex> lock(gRegistering);
    for (const Entry& e : gEntries)
        if (e.fdPlusOne.load(std::memory_order_acquire) == fd + 1)
            return std::string(e.off, size_t(e.offLength)) + std::string(e.stop, size_t(e.stopLength));
    return {};
}

bool WritesBarred() { return gBarred.load(); }

UnitWrite::UnitWrite() {
    // Counted before the bar is read: an end that bars after this finds the
    // count and waits for it.
    gWritersIn.fetch_add(1);
    ++tWriting;
    barred_ = gBarred.load();
    if (barred_) {
        --tWriting;
        gWritersIn.fetch_sub(1);
    }
}

UnitWrite::~UnitWrite() {
    if (barred_) return;
    --tWriting;
    gWritersIn.fetch_sub(1);
}

void WriteEveryStop() {
    const int savedErrno = errno;
    int none = 0;
    if (!gEndState.compare_exchange_strong(none, 1)) {
        // Another end writes (or has written): it is waited for, so that the
        // process does not end under it; this thread's own end never is.
        if (!tEnding) waitWhile([] { return gEndState.load() == 1; }, kWritesLeaveMs + kEntries * 2 * kFrameWaitMs);
        errno = savedErrno;
        return;
    }
    tEnding = true;
    gBarred.store(true);
    // A write under way on another thread leaves first; one this thread was
    // in (a crash inside it) never will.
    waitWhile([] { return gWritersIn.load() > tWriting; }, kWritesLeaveMs);
    for (Entry& e : gEntries) {
        const int fd = e.fdPlusOne.load(std::memory_order_acquire) - 1;
        if (fd < 0) continue;
        writeFrame(fd, e.off, e.offLength);
        writeFrame(fd, e.stop, e.stopLength);
    }
    gEndState.store(2);
    errno = savedErrno;
}

}  // namespace endstops
