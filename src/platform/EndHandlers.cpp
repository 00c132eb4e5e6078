#include "platform/EndHandlers.h"

#include "platform/EndStops.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

namespace endstops {

namespace {

// The crashes whose default ends the process where it stands.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::terminate_handler gTerminateBefore = nullptr;

// The stop frames, then the signal again with its default action: blocked
// while this runs, it is taken as the handler returns (a fault that comes
// again from its instruction is taken so too).
extern "C" void onCrash(int signal) {
    const int saved = errno;
    WriteEveryStop();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    errno = saved;
}

// Nothing: the write that met no reader fails with EPIPE, and nothing ends.
extern "C" void onBrokenPipe(int) {}

void onExit() { WriteEveryStop(); }

[[noreturn]] void onTerminate() {
    WriteEveryStop();
    if (gTerminateBefore) gTerminateBefore();
    std::abort();
}

// The calling thread's alternate signal stack, let go with the thread.
struct AlternateStack {
    void* base = nullptr;
    size_t size = 0;
    ~AlternateStack() {
        if (!base) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(base, size);
    }
};

}  // namespace

void GuardThisThread() {
    thread_local AlternateStack stack;
    if (stack.base) return;
    const size_t size = std::max<size_t>(size_t(64) * 1024, size_t(SIGSTKSZ) * 4);
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    stack_t alternate{};
    alternate.ss_sp = base;
    alternate.ss_size = size;
    if (::sigaltstack(&alternate, nullptr) != 0) {
        ::munmap(base, size);
        return;
    }
    stack.base = base;
    stack.size = size;
}

void InstallEndHandlers() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    GuardThisThread();
    for (const int signal : kCrashSignals) {
        struct sigaction action {};
        action.sa_handler = onCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(signal, &action, nullptr);
    }
    struct sigaction pipe {};
    pipe.sa_handler = onBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &pipe, nullptr);
    gTerminateBefore = std::set_terminate(onTerminate);
    std::atexit(onExit);
}

}  // namespace endstops
