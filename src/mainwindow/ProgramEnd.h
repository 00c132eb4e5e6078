#pragma once
// How the program ends what its windows told the units, at Exit and on a
// signal to end.
//
// Exit (the main window's close, after the operator's Yes) and a signal to
// end (SIGTERM, SIGINT, EndSignals::EndingSignals) go out by one path: what windows told units outside
// a test is ended (EndWhatUnitsWereTold). A signal is asked of nobody:
// before that, what Exit would refuse or ask about is done without a
// question (EndUnasked).

#include "platform/Dialogs.h"
#include "platform/EndSignals.h"

#include <memory>

namespace programend {

// Who answers a way out's questions.
enum class Asked { Operator, Nobody };

// The last step of every end of the program: a torque run under way is
// asked about (frmCalibrateTorque::StopTorqueRunToLeave: No keeps the
// program, and nothing is ended) or, asked of nobody, gets its stop frame at
// once; then every oscillation and every set point sent with no test
// running gets its off or stop frame (UnitWindow::EndWhatUnitsWereTold).
// True when the program ends.
bool EndWhatUnitsWereTold(Asked asked);

// The end nobody is asked about: every running test stopped as its Stop
// stops it and the points waiting tried once more
// (UnitWindow::StopEveryTestUnasked: those the database refuses stay in the
// spool for the next start), then EndWhatUnitsWereTold(Asked::Nobody). No
// box is shown or waited for meanwhile: what would be said is written to
// the standard error (ui::NobodyToAnswer).
void EndUnasked();

// True once a signal has ended the program (EndOnSignals): what the start
// still has under way (storing the last run's spool) stops there.
bool EndedOnSignal();

}  // namespace programend

// SIGTERM, SIGINT and every other signal to end (EndSignals::EndingSignals)
// end the program in order: EndUnasked, then every event loop is left (a
// modal dialog's or question's too) and the program exits with 0. The ends
// that cannot go in order (a crash, a lost display) write the units' stop
// frames by themselves (platform/EndHandlers, installed with the signals). From the signal on, nobody answers a box: one shown later (by the
// start, or while the program comes down) is written to the standard error
// (ui::NobodyToAnswer). A second signal changes nothing. SIGHUP ends nothing
// (EndSignals). One for the program, made before anything that may show a
// box.
class EndOnSignals {
public:
    EndOnSignals();
    ~EndOnSignals();
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;
    // True once a signal has ended the program: an event loop not started
    // yet (the main one, after the start) must not be started.
    bool Ended() const { return signals_.Received() != 0; }

private:
    EndSignals signals_;
    std::unique_ptr<ui::NobodyToAnswer> nobody_;
};
