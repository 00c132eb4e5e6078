/*
 * Stands in for the unit on a pseudo-terminal. The program opens the terminal's other side through
 * the path that attachToPort puts in Z3080_PORT_n. The thread started by start() runs loop(), or
 * the test calls pump and serviceOnce itself. Either way, incoming bytes are cut into command
 * frames, and handle records each one, changes the readings and queues a reply. Queued bytes carry
 * a real-clock due time and are written by sendDue. The advance methods use a separate unit clock
 * with its own queue for transfers. Shared state is guarded by mutex_, and the *Locked methods
 * expect it held.
 */
#include "support/UnitSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

namespace {

// errno is read here, so callers build the error before any close that might change errno.
std::runtime_error sysError(const char* what) {
    return std::runtime_error(std::string("UnitSimulator: ") + what + ": " + std::strerror(errno));
}

// Fixed notation. For example, number(75, 1) gives "75.0" and number(31000, 0) gives "31000".
QByteArray number(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }

// Whether a live process holds the serial-port lock of the terminal device
// `device` (/dev/pts/5: LCK..pts_5 in a lock folder, holding its pid). A
// terminal's number is handed out again once its last holder closed it, but
// a port the program still has open on it keeps the lock: a test process
// whose unit vanished under its open port (this one, or another test
// program ctest runs beside it). The program could not open that number.
bool lockHeldByALiveProcess(const char* device) {
    // "/dev/pts/5" becomes "pts/5" and then "pts_5", which is looked for as LCK..pts_5 in each
    // folder in turn.
    std::string name(device);
    if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                               "/var/tmp"}) {
        FILE* f = std::fopen((std::string(folder) + "/LCK.." + name).c_str(), "r");
        if (!f) continue;
        long pid = 0;
        const bool read = std::fscanf(f, "%ld", &pid) == 1;
        std::fclose(f);
        // Signal 0 only probes for the process. EPERM means it exists under another user, so it
        // also counts as live. A file with no number, or with a pid of 0 or less, is passed over.
        if (read && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) return true;
    }
    return false;
}

}  // namespace

UnitSimulator::UnitSimulator() {
    // A terminal whose number another port still holds locked is kept aside
    // (so that it is not handed out again at once) and another is taken.
    std::vector<int> setAside;
    // Closes every set-aside terminal when the constructor returns or throws. Their numbers are
    // freed only after the kept terminal is open, so none of them comes back at once.
    struct CloseSetAside {
        std::vector<int>& fds;
        ~CloseSetAside() {
            for (int fd : fds) ::close(fd);
        }
    } closeSetAside{setAside};
    char name[256] = {};
    // Each round opens a new terminal. The loop stops at the first one whose name no live process
    // holds locked. After 64 have been set aside, the next one is kept whatever its lock.
    for (;;) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) throw sysError("posix_openpt");
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            const auto e = sysError("grantpt/unlockpt");
            ::close(master_);
            // The error was built before the close, so it carries the failing call's errno.
            throw e;
        }
        if (::ptsname_r(master_, name, sizeof name) != 0) {
            const auto e = sysError("ptsname");
            ::close(master_);
            throw e;
        }
        if (setAside.size() >= 64 || !lockHeldByALiveProcess(name)) break;
        setAside.push_back(master_);
    }
    slavePath_ = QString::fromLocal8Bit(name);

    // Raw on both sides: no echo, no line editing, no translation of CR.
    termios tio{};
    // Raw on the master side. A failing tcgetattr leaves the settings as they are.
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    // Kept open for the simulator's life. It makes the slave side raw before the program opens it,
    // and refuseWrites acts through it. If it failed it stays at -1, and refuseWrites then does
    // nothing.
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveKeep_ >= 0 && ::tcgetattr(slaveKeep_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slaveKeep_, TCSANOW, &tio);
    }
    // With the master non-blocking, the read loops in serviceOnce and refuseWrites stop at an
    // empty line instead of waiting. writeAll waits out EAGAIN itself.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

UnitSimulator::~UnitSimulator() {
    // The thread is joined first, so nothing polls or writes the descriptors closed below.
    stop();
    // Restored in reverse order of attachToPort, so a port attached twice ends with its value from
    // before the first attach.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    if (slaveKeep_ >= 0) ::close(slaveKeep_);
    if (master_ >= 0) ::close(master_);
}

void UnitSimulator::attachToPort(int portNumber) {
    const QByteArray name = "Z3080_PORT_" + QByteArray::number(portNumber);
    std::optional<QByteArray> previous;
    // No previous value is kept when the variable is unset, and the destructor then unsets it
    // instead of setting it empty.
    if (qEnvironmentVariableIsSet(name.constData())) previous = qgetenv(name.constData());
    savedEnv_.emplace_back(name, previous);
    qputenv(name.constData(), slavePath_.toLocal8Bit());
}

UnitSimulator::Readings UnitSimulator::readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
}

void UnitSimulator::setReadings(const Readings& r) {
    std::lock_guard lock(mutex_);
    readings_ = r;
}

void UnitSimulator::setStatus(int status) {
    std::lock_guard lock(mutex_);
    readings_.status = status;
}

void UnitSimulator::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
    // Frames still queued are dropped as well. Bytes already written stay on the line.
    if (silent) outQueue_.clear();
}

void UnitSimulator::setPeriod(int milliseconds) { period_ = milliseconds; }

void UnitSimulator::setStoredTest(const QByteArrayList& records, bool withEnd, int chunkBytes, int chunkDelayMs) {
    std::lock_guard lock(mutex_);
    storedRecords_ = records;
    storedTestSet_ = true;
    storedWithEnd_ = withEnd;
    chunkBytes_ = chunkBytes;
    chunkDelayMs_ = chunkDelayMs;
}

void UnitSimulator::setTransferOnAdvance(bool onAdvance) {
    std::lock_guard lock(mutex_);
    transferOnAdvance_ = onAdvance;
}

int UnitSimulator::transferSent() const {
    std::lock_guard lock(mutex_);
    return transferSent_;
}

// Called with the lock held. Pieces due at or before unitTimeMs_ are written in order and counted
// in transferSent_.
QByteArray UnitSimulator::sendDueOnAdvance() {
    QByteArray sent;
    while (!advanceQueue_.empty() && advanceQueue_.front().first <= unitTimeMs_) {
        writeAll(advanceQueue_.front().second);
        transferSent_ += int(advanceQueue_.front().second.size());
        sent += advanceQueue_.front().second;
        advanceQueue_.pop_front();
    }
    return sent;
}

void UnitSimulator::setStatusFrameInTransfer(std::optional<int> afterRecords, std::optional<char> lead,
                                             std::optional<int> commas) {
    std::lock_guard lock(mutex_);
    statusInTransferAfter_ = afterRecords;
    statusInTransferLead_ = lead;
    statusInTransferCommas_ = commas;
}

void UnitSimulator::refuseWrites(bool refuse) {
    std::lock_guard lock(mutex_);
    // Asking for the state already in force, or asking on a closed terminal, changes nothing.
    if (refuse == refusingWrites_ || master_ < 0 || slaveKeep_ < 0) return;
    refusingWrites_ = refuse;
    // Output of the application's side suspended (as by a stop character):
    // a write finds no room and is refused at once.
    ::tcflow(slaveKeep_, refuse ? TCOOFF : TCOON);
    // When writes resume, whatever the program wrote meanwhile is read off and dropped, together
    // with any partial frame, so none of it is handled as a command.
    if (!refuse) {
        char buf[4096];
        while (::read(master_, buf, sizeof buf) > 0) {
        }
        inBuffer_.clear();
    }
}

QByteArray UnitSimulator::frameLocked() const {
    const Readings& r = readings_;
    QByteArray f;
    f += r.lead;
    // Padded to two digits, so status 1 gives "01". A runStatus value wins while its frames last,
    // and the over-temperature and over-pressure runs work the same way.
    f += QByteArray::number(statusFrames_ > 0 ? runStatus_ : r.status).rightJustified(2, '0');
    f += ',' + number(overTempFrames_ > 0 ? overTemp_ : r.temperature, 1);
    f += ',' + number(r.tempSetPoint, 1);
    f += ',' + number(r.speed, 3);
    f += ',' + number(r.stress, 1);
    f += ',' + number(overPressFrames_ > 0 ? overPress_ : r.pressure, 0);
    f += ',' + number(r.gel, 1);
    f += ',' + number(r.pressSetPoint, 0);
    // Field 9 is a run reading if one is active, else the magnet law. For example,
    // setMagnetPosition(1.0, 0.001) at 1000 psi gives 1.0 + 1.0, written "2.0". Otherwise it is
    // field9's text as set.
    if (magnetFrames_ > 0)
        f += ',' + number(magnetRun_, 1);
    else if (magnetLaw_)
        f += ',' + number(magnetLaw_->first + magnetLaw_->second * r.pressure, 1);
    else
        f += ',' + r.field9;
    // With no field10 the frame ends after field 9, with no extra comma.
    if (r.field10) f += ',' + *r.field10;
    f += char(26);
    return f;
}

QByteArray UnitSimulator::takeFrameLocked() {
    const QByteArray f = frameLocked();
    // Each run loses one frame for every frame taken. statusFrame reads through frameLocked and
    // uses none.
    if (statusFrames_ > 0) --statusFrames_;
    if (overTempFrames_ > 0) --overTempFrames_;
    if (overPressFrames_ > 0) --overPressFrames_;
    if (magnetFrames_ > 0) --magnetFrames_;
    return f;
}

void UnitSimulator::emitLocked(const QByteArray& frame) {
    auto at = Clock::now();
    if (splitPieces_ <= 1) {
        queue(frame, at);
    } else {
        // The piece size is rounded up, and each piece is due splitGapMs_ after the one before.
        // For example, a 10-byte frame in 3 pieces gives (10+2)/3 = 4, so the pieces are 4, 4 and
        // 2 bytes.
        const qsizetype size = std::max<qsizetype>(1, (frame.size() + splitPieces_ - 1) / splitPieces_);
        for (qsizetype i = 0; i < frame.size(); i += size) {
            queue(frame.mid(i, size), at);
            at += std::chrono::milliseconds(splitGapMs_);
        }
    }
    // The first piece is due now and goes out at once. The rest wait for later sendDue calls.
    sendDue();
}

QByteArray UnitSimulator::statusFrame() const {
    std::lock_guard lock(mutex_);
    return frameLocked();
}

QByteArray UnitSimulator::statusFrameWithField(int n, const QByteArray& text) const {
    const QByteArray frame = statusFrame();
    QList<QByteArray> fields = frame.left(frame.size() - 1).split(',');
    // Fields are counted from 1, and field 1 holds the lead byte with the status. The terminator
    // was cut before the split. An n out of range changes nothing.
    if (n >= 1 && n <= fields.size()) fields[n - 1] = text;
    return fields.join(',') + char(26);
}

void UnitSimulator::writeAll(const QByteArray& bytes) {
    // After vanish nothing is written.
    if (master_ < 0) return;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(master_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full terminal buffer gets up to 100 ms to make room before the write is tried
            // again.
            if (errno == EAGAIN) {
                pollfd pfd{master_, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return;  // the terminal is gone
        }
        p += n;
        left -= n;
    }
}

void UnitSimulator::sendStatusFrame() {
    std::lock_guard lock(mutex_);
    // Goes through emitLocked, so setSplit applies. sendStatusFrames instead writes all its frames
    // at once, unsplit and ahead of anything queued.
    emitLocked(takeFrameLocked());
}

QByteArray UnitSimulator::sendStatusFrames(int count) {
    std::lock_guard lock(mutex_);
    QByteArray frames;
    // Each frame uses up one frame of any active run, as sendStatusFrame does.
    for (int i = 0; i < count; ++i) frames += takeFrameLocked();
    writeAll(frames);
    return frames;
}

void UnitSimulator::sendRaw(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    writeAll(bytes);
}

// Entries are only appended. sendDue stops at the first entry not yet due, so an entry ahead that
// is due later holds back those behind it.
void UnitSimulator::queue(const QByteArray& bytes, Clock::time_point at) { outQueue_.emplace_back(at, bytes); }

void UnitSimulator::sendDue() {
    const auto now = Clock::now();
    while (!outQueue_.empty() && outQueue_.front().first <= now) {
        writeAll(outQueue_.front().second);
        outQueue_.pop_front();
    }
}

void UnitSimulator::handle(const Command& c) {
    commands_.push_back(c);
    // Only code 1 with an empty body is a download request. transferMode_ stays set until the next
    // command, and meanwhile loop sends no periodic frames and advance no report frames.
    transferMode_ = c.code == 1 && c.body.isEmpty();
    if (transferMode_) {  // download request
        // Silent, or with no stored test, the request is recorded but gets no reply at all.
        if (silent_ || !storedTestSet_) return;
        QByteArray transfer;
        auto inTransfer = [this] {
            QByteArray f = frameLocked();
            // The lead byte is replaced, and the field count is cut or padded as in
            // frameWithCommas.
            if (statusInTransferLead_) f[0] = *statusInTransferLead_;
            if (statusInTransferCommas_) {
                f.chop(1);  // code 26
                QList<QByteArray> fields = f.split(',');
                while (fields.size() > *statusInTransferCommas_ + 1) fields.removeLast();
                while (fields.size() < *statusInTransferCommas_ + 1) fields.append("0");
                f = fields.join(',') + char(26);
            }
            return f;
        };
        for (int i = 0; i < storedRecords_.size(); ++i) {
            // The status frame goes in before record i. For example, afterRecords 0 puts it before
            // the first record, and an index at or past the count puts it after the last.
            if (statusInTransferAfter_ == i) transfer += inTransfer();
            transfer += storedRecords_[i] + char(3);
        }
        if (statusInTransferAfter_ && *statusInTransferAfter_ >= storedRecords_.size()) transfer += inTransfer();
        if (storedWithEnd_) transfer += char(2);
        if (transferOnAdvance_) {
            advanceQueue_.clear();
            transferSent_ = 0;
            // Pieces of chunkBytes_ are due on the unit clock, chunkDelayMs_ apart from the
            // current unit time. The first goes now and the rest with advance(). A chunkBytes_ of
            // 0 or less means a single piece.
            const int piece = chunkBytes_ > 0 ? chunkBytes_ : int(transfer.size());
            double due = unitTimeMs_;
            for (qsizetype i = 0; i < transfer.size(); i += piece, due += chunkDelayMs_)
                advanceQueue_.emplace_back(due, transfer.mid(i, piece));
            sendDueOnAdvance();
            return;
        }
        auto at = Clock::now();
        // Otherwise the pieces are due on the real clock, and the thread or pump sends them.
        if (chunkBytes_ <= 0) {
            queue(transfer, at);
        } else {
            for (qsizetype i = 0; i < transfer.size(); i += chunkBytes_) {
                queue(transfer.mid(i, chunkBytes_), at);
                at += std::chrono::milliseconds(chunkDelayMs_);
            }
        }
        return;
    }
    switch (c.code) {
    case 1: {  // set points: "TTT.T,PPPPP,SSS.SSS k"
        const QList<QByteArray> parts = c.body.split(',');
        if (parts.size() >= 3) {
            // strtod reads each part's leading number and ignores text after it, such as the " k"
            // after the speed.
            readings_.tempSetPoint = std::strtod(parts[0].constData(), nullptr);
            readings_.pressSetPoint = std::strtod(parts[1].constData(), nullptr);
            readings_.speed = std::strtod(parts[2].constData(), nullptr);
            // A set-point body with fewer than three fields changes nothing but is still recorded
            // and answered.
            readings_.status = 1;
            updateStressLocked();
        }
        break;
    }
    case 4:
        // An ignored stop is still recorded and answered with a status frame, but it changes
        // nothing.
        if (stopsIgnored_ > 0) {
            --stopsIgnored_;
            break;
        }
        // A torque calibration under way ends: its points still to come are not sent.
        outQueue_.erase(std::remove_if(outQueue_.begin(), outQueue_.end(),
                                       [](const auto& q) {
                                           // Only queued pieces that begin with the lead byte of
                                           // torquePointFrame or torqueEndFrame are dropped.
                                           // Queued status frames stay.
                                           return !q.second.isEmpty() &&
                                                  (q.second.front() == char(8) || q.second.front() == char(9));
                                       }),
                        outQueue_.end());
        readings_.status = 0;
        readings_.speed = 0;
        readings_.tempSetPoint = kAmbientF;
        readings_.pressSetPoint = 0;
        updateStressLocked();
        break;
    case 8:
        readings_.stress = 0;
        readings_.gel = 0;
        break;
    case 9: readings_.tempSetPoint = std::strtod(c.body.constData(), nullptr); break;
    case 3:  // torque calibration run
        if (!silent_ && !torqueRun_.empty()) {
            // A unit's first point comes a while after the run frame (the
            // tab throws away what came before its points): never before
            // 100 ms, also when the points follow each other at once.
            auto at = Clock::now() + std::chrono::milliseconds(100);
            // Point k is due 100 ms + k·gap after the command. For example, a 50 ms gap gives 150,
            // 200 and 250 ms, and the end frame comes one gap after the last point.
            for (const auto& [stress, angle] : torqueRun_) {
                at += std::chrono::milliseconds(torqueGapMs_);
                queue(torquePointFrame(stress, angle), at);
            }
            if (torqueWithEnd_) queue(torqueEndFrame(), at + std::chrono::milliseconds(torqueGapMs_));
        }
        break;
    default: break;
    }
    // Every command except a download request gets one status frame after its effect, so the frame
    // already shows it. A silent unit gives none.
    if (!silent_) emitLocked(takeFrameLocked());
}

int UnitSimulator::serviceOnce(int pollMs) {
    int handled = 0;
    int fd = -1;
    bool refusing = false;
    {
        std::lock_guard lock(mutex_);
        // vanish() only asks. The close happens here, before the poll, so no descriptor is closed
        // under a poll.
        if (vanishRequested_) closeLocked();
        fd = master_;
        refusing = refusingWrites_;
        if (fd < 0) {
            // With the terminal closed this sleeps instead of polling, at least 1 ms, so a
            // caller's loop does not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, pollMs)));
            return 0;
        }
        sendDue();
        if (!outQueue_.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(outQueue_.front().first - Clock::now());
            // The poll is shortened to the next piece's due time so the piece leaves on time. For
            // example, pollMs 5 with a piece due in 2 ms gives 2.
            pollMs = std::max(0, std::min<int>(pollMs, int(wait.count())));
        }
    }
    // A unit refusing writes reads nothing (and does not wake for it).
    pollfd pfd{fd, short(refusing ? 0 : POLLIN), 0};
    // The poll runs unlocked, so setters and the test are not held up. That is why master_ is
    // checked again after the lock is taken.
    const int ready = ::poll(&pfd, 1, pollMs);
    std::lock_guard lock(mutex_);
    if (master_ < 0) return 0;
    if (ready > 0 && (pfd.revents & POLLIN) && !refusingWrites_) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            inBuffer_.append(buf, n);
        }
        // Cut every complete command frame.
        while (!inBuffer_.isEmpty()) {
            const char lead = inBuffer_[0];
            qsizetype end = 0;
            // Lead 11 is a whole command of one byte. Leads 9 and 10 end at char(26) and every
            // other lead at char(13). An incomplete frame stays in inBuffer_ for the next read.
            if (lead == 11) {
                end = 0;
            } else {
                const char terminator = (lead == 9 || lead == 10) ? char(26) : char(13);
                end = inBuffer_.indexOf(terminator, 1);
                if (end < 0) break;
            }
            Command c;
            c.code = lead;
            c.bytes = inBuffer_.left(end + 1);
            // The body lies between the lead byte and the terminator, and is empty for a one-byte
            // command.
            c.body = end > 0 ? inBuffer_.mid(1, end - 1) : QByteArray();
            inBuffer_.remove(0, end + 1);
            handle(c);
            ++handled;
        }
    }
    sendDue();
    return handled;
}

void UnitSimulator::loop() {
    nextPeriodic_ = Clock::now();
    {
        std::lock_guard lock(mutex_);
        lastAdvance_ = Clock::now();
    }
    while (running_) {
        // Each round services commands with a poll of at most 5 ms, then moves the physics on by
        // the real time since the last round.
        serviceOnce(5);
        const int p = period_;
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        advanceLocked(std::chrono::duration<double>(now - lastAdvance_).count());
        lastAdvance_ = now;
        // Periodic frames are sent only when nothing is queued, so they never fall between the
        // pieces of a split frame or a torque run.
        if (p > 0 && master_ >= 0 && !silent_ && !transferMode_ && outQueue_.empty() && now >= nextPeriodic_) {
            emitLocked(takeFrameLocked());
            // The next frame is due a period from now, not from the last due time, so a late round
            // moves the schedule instead of sending a burst.
            nextPeriodic_ = now + std::chrono::milliseconds(p);
        }
    }
}

void UnitSimulator::setPhysics(const Physics& physics) {
    std::lock_guard lock(mutex_);
    physics_ = physics;
    updateStressLocked();
}

void UnitSimulator::setUpNewtonianSample() {
    Readings r;
    r.status = 1;
    r.temperature = 100;
    r.tempSetPoint = 100;
    setReadings(r);
    Physics physics;
    // Rates are per second, so a temperature set point 50 away is reached within 50 ms of unit
    // time.
    physics.tempRate = 1000;
    physics.pressRate = 100000;
    physics.viscosityCp = 50;
    setPhysics(physics);
}

QByteArray UnitSimulator::advance(double seconds) {
    std::lock_guard lock(mutex_);
    QByteArray sent;
    if (seconds > 0) {
        const double end = unitTimeMs_ + seconds * 1000.0;
        // The unit's own frames, each with the readings of its moment.
        while (reportsPerSecond_ > 0 && nextReportMs_ <= end) {
            advanceLocked((nextReportMs_ - unitTimeMs_) / 1000.0);
            unitTimeMs_ = nextReportMs_;
            nextReportMs_ += 1000.0 / reportsPerSecond_;
            // While silent, in transfer mode or closed, report times pass without a frame, so none
            // is sent late.
            if (silent_ || transferMode_ || master_ < 0) continue;
            const QByteArray frame = takeFrameLocked();
            emitLocked(frame);
            sent += frame;
        }
        advanceLocked((end - unitTimeMs_) / 1000.0);
        unitTimeMs_ = end;
    }
    // Transfer pieces due by the new unit time follow. The return holds every byte sent here.
    return sent + sendDueOnAdvance();
}

void UnitSimulator::setReportsOnAdvance(int framesPerSecond) {
    std::lock_guard lock(mutex_);
    reportsPerSecond_ = std::max(0, framesPerSecond);
    // The first report falls one period after the current unit time. 0 or less stops reports.
    if (reportsPerSecond_ > 0) nextReportMs_ = unitTimeMs_ + 1000.0 / reportsPerSecond_;
}

int UnitSimulator::reportsOnAdvance() const {
    std::lock_guard lock(mutex_);
    return reportsPerSecond_;
}

void UnitSimulator::ignoreStops(int stops) {
    std::lock_guard lock(mutex_);
    stopsIgnored_ = std::max(0, stops);
}

void UnitSimulator::advanceLocked(double seconds) {
    if (seconds <= 0) return;
    // Moves value toward target by rate·seconds without overshooting. For example, 70 toward 100
    // at 10/s over 2 s gives 90, and the next 2 s reaches 100. A rate of 0 or less holds the
    // value.
    auto toward = [seconds](double& value, double target, double rate) {
        if (rate <= 0) return;
        const double step = rate * seconds;
        if (std::abs(target - value) <= step)
            value = target;
        else
            value += target > value ? step : -step;
    };
    toward(readings_.temperature, readings_.tempSetPoint, physics_.tempRate);
    toward(readings_.pressure, readings_.pressSetPoint, physics_.pressRate);
    updateStressLocked();
}

void UnitSimulator::setSensorVoltage(double volts) {
    std::lock_guard lock(mutex_);
    readings_.field9 = number(volts, 4);
    // field10 is made present, even if empty, so frames get a tenth field after the voltage.
    if (!readings_.field10) readings_.field10 = QByteArray();
}

void UnitSimulator::updateStressLocked() {
    // Applies only with a viscosity set. Without one, stress stays as readings or code 8 left it.
    if (physics_.viscosityCp) readings_.stress = *physics_.viscosityCp * readings_.speed * kShearRatePerRpm / 100.0;
}

QByteArray UnitSimulator::noise(int length, unsigned seed) {
    QByteArray noise;
    // The same seed and length always give the same bytes, and seed 0 is taken as 1.
    unsigned x = seed ? seed : 1;
    while (noise.size() < length) {
        x = x * 1103515245u + 12345u;
        // Bits 16 and up pick one of the 95 characters from space upward. Commas are skipped so
        // noise never adds a field.
        const char c = char(0x20 + (x >> 16) % 95);
        if (c != ',') noise += c;
    }
    return noise;
}

void UnitSimulator::sendNoise(int length, unsigned seed) { sendRaw(noise(length, seed)); }

QByteArray UnitSimulator::faultBytes(LineFault fault, unsigned seed) const {
    switch (fault) {
    case LineFault::None: return {};
    case LineFault::Noise8: return noise(8, seed);
    case LineFault::Noise20: return noise(20, seed);
    case LineFault::FieldsAlone: return "#01,1,2";
    case LineFault::Frame7: return frameWithCommas(7);
    case LineFault::Frame10: return frameWithCommas(10);
    }
    return {};
}

QByteArray UnitSimulator::frameWithCommas(int commas) const {
    QByteArray f = statusFrame();
    f.chop(1);  // code 26
    // The fields are cut to commas+1 or padded with "0". For example, a nine-field frame with 10
    // commas gets two "0" fields appended.
    QList<QByteArray> fields = f.split(',');
    while (fields.size() > commas + 1) fields.removeLast();
    while (fields.size() < commas + 1) fields.append("0");
    return fields.join(',') + char(26);
}

void UnitSimulator::sendFrameWithCommas(int commas) { sendRaw(frameWithCommas(commas)); }

void UnitSimulator::setSplit(int pieces, int gapMs) {
    std::lock_guard lock(mutex_);
    // 1 piece means frames go unsplit, and a negative gap becomes 0.
    splitPieces_ = std::max(1, pieces);
    splitGapMs_ = std::max(0, gapMs);
}

void UnitSimulator::setMagnetPosition(double atZeroPsi, double perPsi) {
    std::lock_guard lock(mutex_);
    // Applies to every later frame. runMagnetReading takes precedence while its frames last.
    magnetLaw_ = std::make_pair(atZeroPsi, perPsi);
}

void UnitSimulator::runMagnetReading(int frames, double reading) {
    std::lock_guard lock(mutex_);
    magnetFrames_ = frames;
    magnetRun_ = reading;
}

void UnitSimulator::runOverTemperature(int frames, double temperatureF) {
    std::lock_guard lock(mutex_);
    overTempFrames_ = frames;
    overTemp_ = temperatureF;
}

void UnitSimulator::runOverPressure(int frames, double pressurePsi) {
    std::lock_guard lock(mutex_);
    overPressFrames_ = frames;
    overPress_ = pressurePsi;
}

void UnitSimulator::runStatus(int frames, int status) {
    std::lock_guard lock(mutex_);
    statusFrames_ = frames;
    runStatus_ = status;
}

void UnitSimulator::closeLocked() {
    // Queued and partial bytes are dropped, since there is no terminal left for them.
    vanishRequested_ = false;
    outQueue_.clear();
    inBuffer_.clear();
    if (slaveKeep_ >= 0) ::close(slaveKeep_);
    if (master_ >= 0) ::close(master_);
    slaveKeep_ = -1;
    master_ = -1;
}

void UnitSimulator::vanish() {
    {
        std::lock_guard lock(mutex_);
        // With no thread, the terminal is closed at once. Otherwise the thread closes it in its
        // next round, and this waits up to about a second for that.
        if (!running_) {
            closeLocked();
            return;
        }
        vanishRequested_ = true;  // the thread closes what it polls
    }
    for (int i = 0; i < 1000 && !vanished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool UnitSimulator::vanished() const {
    std::lock_guard lock(mutex_);
    return master_ < 0;
}

void UnitSimulator::start() {
    // A second start makes no second thread.
    if (running_) return;
    running_ = true;
    thread_ = std::thread([this] { loop(); });
}

void UnitSimulator::stop() {
    // loop checks running_ every round, so the join waits for one round at most.
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

int UnitSimulator::pump(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int handled = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Each round polls for up to 20 ms or the time left, whichever is shorter.
        handled += serviceOnce(int(std::max<long long>(0, std::min<long long>(left, 20))));
        std::lock_guard lock(mutex_);
        if (master_ < 0) break;
        // The pump ends once something was handled, nothing is queued and no input is left unread.
        if (handled > 0 && outQueue_.empty()) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 0) <= 0) break;
        }
    } while (Clock::now() < deadline);
    return handled;
}

bool UnitSimulator::waitUntilAnswered(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (master_ < 0) return true;
            pollfd pfd{master_, POLLIN, 0};
            // Input held back by refuseWrites does not count as unanswered.
            const bool unread = !refusingWrites_ && ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN);
            const bool due = !outQueue_.empty() && outQueue_.front().first <= Clock::now();
            // A closed terminal, or nothing unread and nothing due, counts as answered.
            if (!unread && !due) return true;
        }
        if (Clock::now() >= deadline) return false;
        // With the thread running this only waits. Without it, this services the terminal itself.
        if (running_)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
            serviceOnce(10);
    }
}

bool UnitSimulator::waitForCommands(size_t count, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Counts every command recorded since clearCommands.
            if (commands_.size() >= count) return true;
        }
        if (Clock::now() >= deadline) return false;
        if (running_)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
            serviceOnce(10);
    }
}

std::vector<UnitSimulator::Command> UnitSimulator::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void UnitSimulator::clearCommands() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

}  // namespace testing_support

namespace testing_support {

void UnitSimulator::setTorqueRun(const std::vector<std::pair<double, double>>& stressAngle, bool withEnd, int gapMs) {
    std::lock_guard lock(mutex_);
    // Replayed on each code 3 command, unless the unit is silent.
    torqueRun_ = stressAngle;
    torqueWithEnd_ = withEnd;
    torqueGapMs_ = gapMs;
}

QByteArray UnitSimulator::torquePointFrame(double stress, double angle) {
    // Numbers in QByteArray::number's default form, so 1.5 is written "1.5".
    return char(8) + QByteArray::number(stress) + ',' + QByteArray::number(angle) + char(26);
}

QByteArray UnitSimulator::torqueEndFrame() { return QByteArray(1, char(9)) + char(26); }

}  // namespace testing_support
