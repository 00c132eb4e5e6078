/*
 * Ends what windows told the units, with or without the operator, and ties the one EndOnSignals to
 * a file-local pointer so that EndedOnSignal can be asked from anywhere.
 */
#include "mainwindow/ProgramEnd.h"

#include "calibration/frmCalibrateTorque.h"
#include "platform/Dialogs.h"
#include "platform/TrapErrors.h"
#include "unitbase/UnitWindow.h"

#include <QCoreApplication>
#include <cstdio>

namespace programend {

bool EndWhatUnitsWereTold(Asked asked) {
    if (frmCalibrateTorque* calibration = frmCalibrateTorque::Instance()) {
        if (asked == Asked::Nobody)
            calibration->StopTorqueRun();
        else if (!calibration->StopTorqueRunToLeave())
            return false;
    }
    UnitWindow::EndWhatUnitsWereTold();
    return true;
}

void EndUnasked() {
    // Lives for the whole of EndUnasked, so a box raised by either step goes to stderr.
    const ui::NobodyToAnswer nobody;
    // Each part goes on after a failure of the one before: a unit stopped
    // is worth more than the message of another's failure.
    TrapErrors([] { UnitWindow::StopEveryTestUnasked(); });
    TrapErrors([] { EndWhatUnitsWereTold(Asked::Nobody); });
}

namespace {
const EndOnSignals* gEndOnSignals = nullptr;
}  // namespace

bool EndedOnSignal() { return gEndOnSignals && gEndOnSignals->Ended(); }

}  // namespace programend

EndOnSignals::EndOnSignals()
    : signals_([this](int signal) {
          const QString line = QStringLiteral("Z3080DAQ: %1 received: the running tests are stopped and the program ends.\n")
                                   .arg(EndSignals::Name(signal));
          std::fputs(line.toLocal8Bit().constData(), stderr);
          std::fflush(stderr);
          // Kept in nobody_, so every box after the signal is written to stderr, also after
          // EndUnasked returns, until this object goes.
          nobody_ = std::make_unique<ui::NobodyToAnswer>();
          programend::EndUnasked();
          QCoreApplication::exit(0);
      }) {
    programend::gEndOnSignals = this;
}

EndOnSignals::~EndOnSignals() {
    // Clears the pointer only when it is still this object; EndedOnSignal is then false.
    if (programend::gEndOnSignals == this) programend::gEndOnSignals = nullptr;
}
