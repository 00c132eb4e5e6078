#pragma once
// The reading side of every open serial port (comm::CommPort): one thread of
// the process reads each open port's descriptor with poll(2) as its bytes
// arrive, stamps each read with its arrival time (tick::ClockNow) and keeps
// the bytes for the port's owner to take. The thread does nothing else: it
// opens no file, runs no statement, writes nothing to the standard error and
// never waits for a window. A port's listener (set by its owner) is told of
// each read on the thread that made it, and may write to the line from
// there (WriteBytes).
//
// The owner's thread takes what was read (TakeArrived) and may read what the
// system holds itself first (Pump): whoever reads first hands the bytes on, in
// their order, under the line's read lock, so a window that reads before it
// acts loses no byte to the thread and finds every byte that arrived by then.
//
// Writes to a line (the owner's frames, a listener's) go one at a time under
// the line's write lock, each waiting at most comm::kWriteWaitMs for room.
//
// A line is cut from the thread (Detach) before its descriptor closes, so no
// read ever goes to a descriptor number the system has handed to something
// else. Tests may keep the thread from starting (SetReadingThread(false)):
// the lines are then read only by their owners' Pump.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace comm {

// What a line's listener is told of each read: the bytes, their arrival time
// and the line's count of bytes received up to and including them.
using LineListener = std::function<void(const QByteArray& bytes, quint32 arrivedMs, qint64 receivedTo)>;

class PortLine : public std::enable_shared_from_this<PortLine> {
public:
    // ---- the owner's side (the port's thread) -----------------------------------
    // The descriptor opened; the line is read from now on (by the thread when
    // it runs). Resets what was received.
    void Attach(int descriptor);
    // Cut from the thread and its owner's reads: no read or write reaches
    // the descriptor after this returns. Call before the descriptor closes.
    void Detach();
    bool Attached() const;
    // Reads what the system holds now, on the calling thread.
    void Pump();
    // The bytes received and not yet taken that arrived by `byMs` (all of
    // them when none is given), at most `maxBytes` of them (0: no limit). The
    // arrival time of the last byte taken is kept (LastArrival).
    QByteArray TakeArrived(qsizetype maxBytes = 0, std::optional<quint32> byMs = std::nullopt);
    // The bytes received and not yet taken that arrived by `byMs` (all of
    // them when none is given), read by read: each read's bytes with their
    // arrival time, oldest first. LastArrival is the last one's.
    struct ArrivedBytes {
        QByteArray bytes;
        quint32 atMs = 0;
    };
    std::vector<ArrivedBytes> TakeArrivedReads(std::optional<quint32> byMs = std::nullopt);
    // The same as TakeArrived without taking them.
    QByteArray PeekArrived(std::optional<quint32> byMs = std::nullopt) const;
    qsizetype Waiting() const;
    quint32 LastArrival() const;
    // The count of bytes taken since the line was attached.
    qint64 Taken() const;
    // Why the line is lost (the device gone), once a read found it so; empty
    // while it is not.
    QString Lost() const;
    void Listen(LineListener listener);

    // ---- any thread -------------------------------------------------------------------
    // Writes the bytes whole, waiting at most comm::kWriteWaitMs for room.
    // Empty on success, else the system's reason or how much was taken.
    // From an end of the program on (endstops::WritesBarred) nothing is
    // written: the reason is EndingReason.
    QString WriteBytes(const QByteArray& bytes);
    static QString EndingReason();

private:
    friend class ReadingThread;
    void pumpLocked();
    // The count of bytes received up to the last read that arrived by `byMs`.
    qint64 arrivedByLocked(std::optional<quint32> byMs) const;
    int descriptor() const;

    mutable std::mutex readLock_;
    std::mutex writeLock_;
    int fd_ = -1;          // under both locks to change; either to read
    int writeFd_ = -1;     // under writeLock_
    QByteArray buffer_;    // received, not taken
    struct Arrival {
        qint64 receivedTo;  // the count of bytes received after this read
        quint32 atMs;
    };
    std::deque<Arrival> arrivals_;  // those of the bytes in buffer_
    qint64 received_ = 0, taken_ = 0;
    quint32 lastArrival_ = 0;
    QString lost_;
    LineListener listener_;
};

// Whether the reading thread runs (by default it does); false keeps it from
// starting, for tests that read every line by hand. Returns what was set.
bool SetReadingThread(bool on);

}  // namespace comm
