#include "unitlink/UnitLink.h"

#include "platform/CommPort.h"
#include "platform/PortReading.h"
#include "platform/RunClock.h"
#include "unitlink/UnitProtocol.h"

#include <algorithm>
#include <mutex>

namespace unit {

namespace {

// A frame that sets the unit going: every frame but the stop, the zero and
// the download request.
bool setsGoing(const QString& frame) {
    return frame != StopFrame() && frame != ZeroFrame() && frame != DownloadRequestFrame();
}

}  // namespace

// What the reading thread and the window's thread share, under `lock`. The
// order of the locks: the line's read lock (a listener runs under it), then
// this one, then the line's write lock.
struct UnitLink::Shared {
    explicit Shared(WatchedTest test) : rule(FrameRuleOf(test)), watch(test) {}

    std::mutex lock;
    const ReplyFrameRule& rule;
    SafetyWatch watch;
    ReceiveBuffer buffer;
    bool running = false;          // a test runs, as of the window's last parse
    bool latched = false;          // a trip's stop: the window's frames refused until its own stop
    bool stopWritten = false;      // the link's stop frame went out, nothing since
    quint32 stopAtMs = 0;          // when it went out (tick::ClockNow)
    struct Trip {
        qint64 receivedTo;  // the line's count of bytes received with the frame
        SafetyTrip trip;
    };
    std::vector<Trip> trips;       // not yet handed to the window
    std::weak_ptr<comm::PortLine> line;

    // One read of the line, on the thread that made it.
    void Received(const QByteArray& bytes, qint64 receivedTo) {
        const std::lock_guard guard(lock);
        if (receivedTo == bytes.size()) {
            // The line was opened anew: nothing of before counts.
            buffer.Clear();
            trips.clear();
            latched = stopWritten = false;
        }
        buffer.text += QString::fromLatin1(bytes);
        watch.BeginParse(running);
        ReadReplyFrames(buffer, rule.minCommas, rule.maxCommas, rule.fields, [&](const UnitStatusFrame& frame) {
            const std::optional<SafetyTrip> hot = watch.Temperature(frame.value(2));
            const std::optional<SafetyTrip> pressed = watch.Pressure(FramePressure(rule, frame));
            for (const std::optional<SafetyTrip>& trip : {hot, pressed})
                if (trip) Tripped(*trip, receivedTo);
        });
    }

    void Tripped(SafetyTrip trip, qint64 receivedTo) {
        trips.push_back({receivedTo, trip});
        if (latched) return;
        latched = true;
        // The stop frame now, from this thread. A line that does not take it
        // leaves it to the window's own stop, which then fails as a port
        // failure does.
        const std::shared_ptr<comm::PortLine> l = line.lock();
        stopWritten = l && l->WriteBytes(StopFrame().toLatin1()).isEmpty();
        stopAtMs = tick::ClockNow();
    }
};

UnitLink::UnitLink(comm::CommPort& port, WatchedTest test) : port_(port), shared_(std::make_shared<Shared>(test)) {
    shared_->line = port.Line();
    port.Line()->Listen([shared = shared_](const QByteArray& bytes, quint32, qint64 receivedTo) {
        shared->Received(bytes, receivedTo);
    });
}

UnitLink::~UnitLink() { port_.Line()->Listen(nullptr); }

bool UnitLink::Watching() const { return port_.PortOpen(); }

bool UnitLink::Latched() const {
    const std::lock_guard guard(shared_->lock);
    return shared_->latched;
}

std::optional<quint32> UnitLink::StopWrittenAt() const {
    const std::lock_guard guard(shared_->lock);
    if (!shared_->latched || !shared_->stopWritten) return std::nullopt;
    return shared_->stopAtMs;
}

UnitLink::Sent UnitLink::Send(const QString& frame) {
    if (!port_.PortOpen()) {
        port_.Output(frame);  // raises 8018
        return Sent::Written;
    }
    QString why;
    {
        Shared& s = *shared_;
        const std::lock_guard guard(s.lock);
        const bool stop = frame == StopFrame();
        if (s.latched && !stop) return Sent::Refused;
        if (s.latched) {
            // The window ends its run: the latch ends with its stop.
            s.latched = false;
            if (std::exchange(s.stopWritten, false)) return Sent::WrittenByLink;
        }
        why = port_.Line()->WriteBytes(frame.toLatin1());
        if (why.isEmpty()) {
            s.stopWritten = false;
            if (stop)
                s.watch.ResetCounts();
            else if (setsGoing(frame))
                s.watch.OutputSent();
        }
    }
    if (!why.isEmpty()) port_.WriteFailed(why);
    return Sent::Written;
}

std::vector<SafetyTrip> UnitLink::Trips(const SafetyWatch& watch, const std::vector<SafetyTrip>& parsed) {
    if (!Watching()) return parsed;
    // Read before the link's lock (the order of the locks).
    const qint64 taken = port_.Line()->Taken();
    std::vector<SafetyTrip> trips;
    Shared& s = *shared_;
    const std::lock_guard guard(s.lock);
    s.watch.FollowLimit(watch);
    if (watch.ParseRunning() && !s.running) s.watch.FollowCounts(watch);
    s.running = watch.ParseRunning();
    const auto handedOut = [&](const Shared::Trip& t) { return t.receivedTo <= taken; };
    for (const Shared::Trip& t : s.trips)
        if (handedOut(t)) trips.push_back(t.trip);
    s.trips.erase(std::remove_if(s.trips.begin(), s.trips.end(), handedOut), s.trips.end());
    for (const SafetyTrip trip : parsed)
        if (trip != SafetyTrip::OverTemperature && trip != SafetyTrip::OverPressure) trips.push_back(trip);
    return trips;
}

}  // namespace unit
