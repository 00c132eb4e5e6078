#pragma once
// The signals that ask the process to end, taken into the event loop.
//
// SIGTERM (a logout, a shutdown, a service manager, `kill`) and SIGINT
// (Ctrl+C in the terminal that started the program) no longer end the
// process where it stands: their handler only writes the signal's number
// into a pipe, and a socket notifier on the pipe's other end hands the first
// of them to the event loop, in whatever loop runs then (the main one, or a
// modal dialog's). A signal after the first changes nothing. SIGHUP (the
// terminal closed) ends nothing: it is taken and dropped.
//
// One object at a time in the process; it is meant to live as long as the
// program. Its destruction puts the default actions back.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class EndSignals : public QObject {
public:
    // Takes SIGTERM, SIGINT and SIGHUP from now on; `ended` is called in the
    // event loop, once, with the first of SIGTERM and SIGINT received.
    // Throws std::runtime_error when the pipe cannot be made.
    explicit EndSignals(std::function<void(int signal)> ended, QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The first signal that asked the process to end; 0 while none has.
    int Received() const { return received_; }

    // "SIGTERM", "SIGINT", ...: the name of a signal, for what the program says.
    static QString Name(int signal);

private:
    void readPipe();

    std::function<void(int)> ended_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int received_ = 0;
};
