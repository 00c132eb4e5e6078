#include "platform/EndSignals.h"

#include "platform/EndHandlers.h"

#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The pipe the handler writes into: [0] read by the notifier, [1] written.
int gPipe[2] = {-1, -1};

// Nothing but a write: the one thing a handler may do safely here.
extern "C" void onEndSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe holds a signal already: this one changes nothing anyway.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

// A handler that takes the signal and does nothing: SIGHUP ends nothing.
// (Unlike SIG_IGN it is not handed on to the programs this one starts.)
extern "C" void onIgnoredSignal(int) {}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(std::function<void(int signal)> ended, QObject* parent)
    : QObject(parent), ended_(std::move(ended)) {
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("The pipe of the end signals cannot be made: ") + std::strerror(errno));
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
    endstops::InstallEndHandlers();
    for (const int signal : EndingSignals()) {
        // A handler of another part already there (a profiler's SIGPROF)
        // is left to it.
        struct sigaction before {};
        ::sigaction(signal, nullptr, &before);
        if ((before.sa_flags & SA_SIGINFO) == 0 && (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN)) {
            install(signal, onEndSignal);
            taken_.push_back(signal);
        }
    }
    install(SIGHUP, onIgnoredSignal);
}

EndSignals::~EndSignals() {
    for (const int signal : taken_) install(signal, SIG_DFL);
    install(SIGHUP, SIG_DFL);
    notifier_.reset();
    // What came meanwhile belongs to no one now.
    unsigned char bytes[64];
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
}

void EndSignals::readPipe() {
    unsigned char bytes[64];
    ssize_t n;
    int first = 0;
    while ((n = ::read(gPipe[0], bytes, sizeof bytes)) > 0)
        if (first == 0) first = bytes[0];
    // A signal after the first, however soon, changes nothing.
    if (first == 0 || received_ != 0) return;
    received_ = first;
    if (ended_) ended_(first);
}

std::vector<int> EndSignals::EndingSignals() {
    std::vector<int> ending{SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                            SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending.push_back(signal);
    return ending;
}

QString EndSignals::Name(int signal) {
    if (signal >= SIGRTMIN && signal <= SIGRTMAX)
        return signal == SIGRTMIN ? QStringLiteral("SIGRTMIN") : QStringLiteral("SIGRTMIN+%1").arg(signal - SIGRTMIN);
    if (const char* abbreviation = ::sigabbrev_np(signal)) return QStringLiteral("SIG") + QLatin1String(abbreviation);
    return QStringLiteral("signal %1").arg(signal);
}
