// A process that ends as the test asks, with the end handlers of the
// program installed and a unit's entry registered on a file: each end that
// still runs code writes the entry's frames there (the off frame "\x0b",
// then the stop frame "\x04\r").
//
//   z3080_end_driver <end> <file> [<second file>]
//
// The ends: exit (exit(1)), terminate (std::terminate), segv (a write
// through a null pointer), overflow (a stack overflow), abort (abort()),
// bus, fpe, ill (the signal raised), brokenpipe (a write to a pipe nobody
// reads, then exit(0)), cleared (the entry of the second file registered,
// then the first file's cleared, then exit(1)), underway (a thread holds a
// write to the unit, the exit comes while it holds it, and it writes "S"
// once the end has barred the writes), barred (an end, then a write and a registering tried after
// it: exit status 3 when both are refused), readeroverflow (a stack overflow
// on the ports' reading thread, in the listener of a line the thread reads).
// No core file is written.

#include "platform/EndHandlers.h"
#include "platform/EndStops.h"
#include "platform/PortReading.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kStop[] = "\x04\r";
constexpr char kOff[] = "\x0b";

int openFile(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600); }

// Deep enough for any stack; the frames are kept by writing them.
int recurse(volatile char* above, int depth) {
    volatile char frame[4096];
    frame[0] = char(depth);
    frame[4095] = above ? above[0] : 0;
    return depth < 1000000000 ? recurse(frame, depth + 1) + frame[4095] : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: z3080_end_driver <end> <file> [<second file>]\n", stderr);
        return 2;
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    endstops::InstallEndHandlers();
    const char* end = argv[1];
    const int fd = openFile(argv[2]);
    if (fd < 0 || !endstops::Register(fd, kStop, kOff)) return 2;
    auto is = [&](const char* name) { return std::strcmp(end, name) == 0; };

    if (is("exit")) std::exit(1);
    if (is("terminate")) std::terminate();
    if (is("segv")) {
        int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    if (is("overflow")) return recurse(nullptr, 0);
    if (is("readeroverflow")) {
        int pipe[2];
        if (::pipe2(pipe, O_NONBLOCK) != 0) return 2;
        static const auto line = std::make_shared<comm::PortLine>();
        line->Listen([](const QByteArray&, quint32, qint64) { recurse(nullptr, 0); });
        line->Attach(pipe[0]);
        if (::write(pipe[1], "x", 1) != 1) return 2;
        // The reading thread ends the process; a long wait is a fault.
        std::this_thread::sleep_for(std::chrono::seconds(50));
        return 2;
    }
    if (is("abort")) std::abort();
    if (is("bus")) std::raise(SIGBUS);
    if (is("fpe")) std::raise(SIGFPE);
    if (is("ill")) std::raise(SIGILL);
    if (is("brokenpipe")) {
        int pipe[2];
        if (::pipe(pipe) != 0) return 2;
        ::close(pipe[0]);
        const bool refused = ::write(pipe[1], "x", 1) < 0 && errno == EPIPE;
        std::exit(refused ? 0 : 2);
    }
    if (is("cleared") && argc > 3) {
        const int second = openFile(argv[3]);
        if (second < 0 || !endstops::Register(second, kStop)) return 2;
        endstops::Clear(fd);
        std::exit(1);
    }
    if (is("underway")) {
        std::atomic<bool> inside{false};
        std::thread writer([&] {
            const endstops::UnitWrite writing;
            inside = true;
            // The end bars the writes first, then waits for this one.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!endstops::WritesBarred() && std::chrono::steady_clock::now() < deadline) {
            }
            if (!writing.Barred()) [[maybe_unused]] const ssize_t n = ::write(fd, "S", 1);
        });
        writer.detach();
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::exit(1);
    }
    if (is("barred")) {
        endstops::WriteEveryStop();
        const endstops::UnitWrite writing;
        const bool refused = writing.Barred() && endstops::WritesBarred() && !endstops::Register(fd + 1, kStop);
        ::_exit(refused ? 3 : 2);
    }
    return 2;
}
