#pragma once
// The signals that ask the process to end, taken into the event loop.
//
// SIGTERM (a shutdown, a service manager, `kill`), SIGINT (Ctrl+C in the
// terminal that started the program), SIGQUIT (Ctrl+\ there), SIGUSR1,
// SIGUSR2, SIGALRM and every other signal whose default action ends the
// process (EndingSignals) no longer end it where it stands: their handler
// only writes the signal's number into a pipe, and a socket notifier on the
// pipe's other end hands the first of them to the event loop, in whatever
// loop runs then (the main one, or a modal dialog's). A signal after the
// first changes nothing. SIGHUP (the terminal closed) ends nothing: it is
// taken and dropped. A signal another part of the process handles already
// (a profiler's SIGPROF) is left to it.
//
// The crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and SIGPIPE are not
// among them: the first object installs, once for the process, the handlers
// of platform/EndHandlers (each crash, the exit and std::terminate write the
// units' stop frames; SIGPIPE ends nothing).
//
// One object at a time in the process; it is meant to live as long as the
// program. Its destruction puts the default actions back (the end handlers
// stay).

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class EndSignals : public QObject {
public:
    // Takes the signals above from now on; `ended` is called in the event
    // loop, once, with the first of EndingSignals received.
    // Throws std::runtime_error when the pipe cannot be made.
    explicit EndSignals(std::function<void(int signal)> ended, QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The first signal that asked the process to end; 0 while none has.
    int Received() const { return received_; }

    // "SIGTERM", "SIGINT", "SIGRTMIN+3", ...: the name of a signal, for what
    // the program says.
    static QString Name(int signal);
    // The signals that end the program in order: every signal whose default
    // action ends the process, but SIGKILL and SIGSTOP (no handler takes
    // them), SIGHUP (it ends nothing), SIGPIPE and the crashes (above).
    static std::vector<int> EndingSignals();

private:
    void readPipe();

    std::function<void(int)> ended_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<int> taken_;  // the EndingSignals this object handles
    int received_ = 0;
};
