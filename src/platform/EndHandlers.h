#pragma once
// The ends of the process that still run code, each made to write the stop
// frames of the units the program has set going (EndStops::WriteEveryStop)
// before the process goes:
//  - the process's exit: the program's own, and one called from a library
//    (Qt's xcb plugin calls exit(1) on a lost X display), on the thread
//    that calls it, while the others still run (an atexit handler);
//  - std::terminate (an exception nobody caught), then the terminate
//    handler that was there before it (which aborts);
//  - SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (a crash, abort()): on an
//    alternate signal stack where the thread has one (GuardThisThread, so
//    that a stack overflow still writes), then the signal taken again with
//    its default action (a core dump, the status a crash gives).
// SIGPIPE ends nothing: a reader gone from the standard output or error (a
// `| tee` ended by Ctrl+C) only fails the write. Its handler does nothing;
// unlike SIG_IGN it is not handed on to the programs this one starts.
//
// The ends that run nothing (SIGKILL, _exit, a power cut) write nothing;
// neither does a lost Wayland display (Qt's Wayland client ends with
// _exit).

namespace endstops {

// Installs the handlers above, once for the process (later calls do
// nothing), with an alternate signal stack for the calling thread. They stay
// for the process's life.
void InstallEndHandlers();

// An alternate signal stack for the calling thread, once (it goes with the
// thread): a crash of this thread, a stack overflow too, then writes the
// stop frames. Every thread that writes to a unit or runs long takes one.
void GuardThisThread();

}  // namespace endstops
