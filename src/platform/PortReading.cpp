#include "platform/PortReading.h"

#include "platform/CommPort.h"
#include "platform/EndHandlers.h"
#include "platform/EndStops.h"
#include "platform/RunClock.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace comm {

namespace {

std::atomic<bool> gThreadWanted{true};

// The system's reason as a text (strerror_r's GNU form or the XSI one).
QString systemReason(int error) {
    char text[256] = {};
    const auto r = ::strerror_r(error, text, sizeof text);
    if constexpr (std::is_same_v<std::decay_t<decltype(r)>, char*>)
        return QString::fromLocal8Bit(r);
    else
        return QString::fromLocal8Bit(text);
}

// The far end of the line is gone (a terminal's other side closed, a USB
// adapter pulled): the descriptor reports a hang-up or an error.
bool hungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

// The one thread that reads every attached line. It is never ended: it sits
// in poll(2) until the process ends, and what it holds is never destroyed.
class ReadingThread {
public:
    static ReadingThread* Running() {
        if (!gThreadWanted.load()) return nullptr;
        static ReadingThread* thread = [] {
            auto* t = new ReadingThread;
            std::thread([t] { t->loop(); }).detach();
            return t;
        }();
        return thread;
    }
    void Add(std::shared_ptr<PortLine> line) {
        {
            const std::lock_guard lock(lock_);
            lines_.push_back(std::move(line));
        }
        wake();
    }
    void Remove(const PortLine* line) {
        {
            const std::lock_guard lock(lock_);
            lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                        [&](const std::shared_ptr<PortLine>& l) { return l.get() == line; }),
                         lines_.end());
        }
        wake();
    }

private:
    ReadingThread() {
        if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    }
    void wake() {
        const char c = 0;
        if (wake_[1] >= 0) [[maybe_unused]] const auto n = ::write(wake_[1], &c, 1);
    }
    void loop() {
        // A crash here (a listener's, a stack overflow too) still writes the
        // units' stop frames: the handlers run on a stack of this thread's own.
        endstops::GuardThisThread();
        std::vector<std::shared_ptr<PortLine>> polled;
        std::vector<pollfd> fds;
        for (;;) {
            polled.clear();
            fds.clear();
            fds.push_back({wake_[0], POLLIN, 0});
            {
                const std::lock_guard lock(lock_);
                for (const std::shared_ptr<PortLine>& line : lines_) {
                    const int fd = line->descriptor();
                    if (fd < 0) continue;
                    polled.push_back(line);
                    fds.push_back({fd, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) continue;
            if (fds[0].revents != 0) {
                char drain[64];
                while (::read(wake_[0], drain, sizeof drain) > 0) {
                }
            }
            for (size_t i = 0; i < polled.size(); ++i)
                if (fds[i + 1].revents != 0) polled[i]->Pump();
        }
    }

    std::mutex lock_;
    std::vector<std::shared_ptr<PortLine>> lines_;
    int wake_[2] = {-1, -1};
};

bool SetReadingThread(bool on) { return gThreadWanted.exchange(on); }

int PortLine::descriptor() const {
    const std::lock_guard lock(readLock_);
    return lost_.isEmpty() ? fd_ : -1;
}

void PortLine::Attach(int fd) {
    {
        const std::scoped_lock lock(readLock_, writeLock_);
        fd_ = writeFd_ = fd;
        buffer_.clear();
        arrivals_.clear();
        received_ = taken_ = 0;
        lastArrival_ = 0;
        lost_.clear();
    }
    if (ReadingThread* thread = ReadingThread::Running()) thread->Add(shared_from_this());
}

void PortLine::Detach() {
    {
        const std::scoped_lock lock(readLock_, writeLock_);
        fd_ = writeFd_ = -1;
        buffer_.clear();
        arrivals_.clear();
    }
    if (ReadingThread* thread = ReadingThread::Running()) thread->Remove(this);
}

bool PortLine::Attached() const {
    const std::lock_guard lock(readLock_);
    return fd_ >= 0;
}

void PortLine::Pump() {
    const std::lock_guard lock(readLock_);
    pumpLocked();
}

void PortLine::pumpLocked() {
    if (fd_ < 0 || !lost_.isEmpty()) return;
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n > 0) {
            const quint32 at = tick::ClockNow();
            const QByteArray chunk(bytes, qsizetype(n));
            buffer_ += chunk;
            received_ += n;
            arrivals_.push_back({received_, at});
            if (listener_) listener_(chunk, at, received_);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A failed read: the device went away (a USB adapter pulled, the far
        // end of a terminal closed).
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lost_ = systemReason(errno);
            return;
        }
        // Nothing more now (a raw line reads 0 then): or the line hung up.
        if (hungUp(fd_)) lost_ = QStringLiteral("the line hung up");
        return;
    }
}

qint64 PortLine::arrivedByLocked(std::optional<quint32> byMs) const {
    if (!byMs) return received_;
    qint64 upTo = taken_;
    for (const Arrival& a : arrivals_) {
        if (qint32(a.atMs - *byMs) > 0) break;
        upTo = a.receivedTo;
    }
    return upTo;
}

QByteArray PortLine::TakeArrived(qsizetype maxBytes, std::optional<quint32> byMs) {
    const std::lock_guard lock(readLock_);
    const qint64 upTo = arrivedByLocked(byMs);
    qsizetype count = qsizetype(upTo - taken_);
    if (maxBytes > 0) count = std::min(count, maxBytes);
    const QByteArray out = buffer_.left(count);
    buffer_.remove(0, count);
    taken_ += count;
    // The last byte taken arrived with the read that holds it.
    if (count > 0)
        for (const Arrival& a : arrivals_)
            if (a.receivedTo >= taken_) {
                lastArrival_ = a.atMs;
                break;
            }
    while (!arrivals_.empty() && arrivals_.front().receivedTo <= taken_) arrivals_.pop_front();
    return out;
}

std::vector<PortLine::ArrivedBytes> PortLine::TakeArrivedReads(std::optional<quint32> byMs) {
    const std::lock_guard lock(readLock_);
    const qint64 upTo = arrivedByLocked(byMs);
    std::vector<ArrivedBytes> reads;
    while (!arrivals_.empty() && arrivals_.front().receivedTo <= upTo) {
        const Arrival a = arrivals_.front();
        arrivals_.pop_front();
        // A read that TakeArrived took in part gives the rest of its bytes.
        const qsizetype count = qsizetype(a.receivedTo - taken_);
        if (count <= 0) continue;
        reads.push_back({buffer_.left(count), a.atMs});
        buffer_.remove(0, count);
        taken_ += count;
        lastArrival_ = a.atMs;
    }
    return reads;
}

QByteArray PortLine::PeekArrived(std::optional<quint32> byMs) const {
    const std::lock_guard lock(readLock_);
    return buffer_.left(qsizetype(arrivedByLocked(byMs) - taken_));
}

qsizetype PortLine::Waiting() const {
    const std::lock_guard lock(readLock_);
    return buffer_.size();
}

quint32 PortLine::LastArrival() const {
    const std::lock_guard lock(readLock_);
    return lastArrival_;
}

qint64 PortLine::Taken() const {
    const std::lock_guard lock(readLock_);
    return taken_;
}

QString PortLine::Lost() const {
    const std::lock_guard lock(readLock_);
    return lost_;
}

void PortLine::Listen(LineListener listener) {
    const std::lock_guard lock(readLock_);
    listener_ = std::move(listener);
}

QString PortLine::EndingReason() {
    return QStringLiteral("the program is ending and sends the unit its stop frame");
}

QString PortLine::WriteBytes(const QByteArray& bytes) {
    // The end waits for a write under way to leave, and then writes alone.
    const endstops::UnitWrite writing;
    if (writing.Barred()) return EndingReason();
    const std::lock_guard lock(writeLock_);
    if (writeFd_ < 0) return QStringLiteral("the port is not open");
    if (hungUp(writeFd_)) return systemReason(EIO);
    qsizetype done = 0;
    const QDeadlineTimer deadline(kWriteWaitMs);
    while (done < bytes.size()) {
        const ssize_t n = ::write(writeFd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return systemReason(errno);
        // No room: wait for some, a small part of a tick at most.
        const qint64 left = deadline.remainingTime();
        if (left <= 0) break;
        pollfd p{writeFd_, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) return systemReason(errno);
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return systemReason(EIO);
    }
    if (done == bytes.size()) return QString();
    return QStringLiteral("only %1 of %2 characters were taken").arg(done).arg(bytes.size());
}

}  // namespace comm
