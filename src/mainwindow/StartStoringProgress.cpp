#include "mainwindow/StartStoringProgress.h"

#include "mainwindow/ProgramEnd.h"

#include <QProgressDialog>

StartStoringProgress::StartStoringProgress() = default;
StartStoringProgress::~StartStoringProgress() = default;

runloop::StoringProgress StartStoringProgress::Reporter() {
    return [this](int done, int total) { return moveOn(done, total); };
}

bool StartStoringProgress::moveOn(int done, int total) {
    if (total <= runloop::kRowsStoredInAMoment) return true;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>();
        dialog_->setObjectName(QStringLiteral("StartStoringProgress"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setCancelButton(nullptr);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, total);
    }
    dialog_->setLabelText(runloop::SpoolStoringText(done, total));
    // Shown at the first value; from then on each value lets the dialog's events through (Qt's own).
    dialog_->setValue(done);
    if (done >= total) dialog_->hide();
    // A signal to end stops the storing as a cancel does: what it has not
    // stored stays in the spool for the next start.
    return !dialog_->wasCanceled() && !programend::EndedOnSignal();
}
