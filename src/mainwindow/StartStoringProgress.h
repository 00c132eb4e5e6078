#pragma once
// The start's storing of the points kept from the last run (RowSpool's
// StoreAtStart), shown as it goes when it is more than a moment's work
// (more than runloop::kRowsStoredInAMoment rows): Qt's progress dialog with
// the count ("Storing the recorded points kept from the last run: 1,500 of
// 300,000 ..."), application-modal, before the main window comes up. The
// dialog has no Cancel button; closed all the same (Escape, the window's
// close), it stops the storing, which loses nothing: the rows stay in the
// spool for the next start.

#include "unitrun/RowSpool.h"

#include <memory>

class QProgressDialog;

class StartStoringProgress {
public:
    StartStoringProgress();
    ~StartStoringProgress();
    StartStoringProgress(const StartStoringProgress&) = delete;
    StartStoringProgress& operator=(const StartStoringProgress&) = delete;

    // What StoreAtStart reports to; it must not outlive this object.
    runloop::StoringProgress Reporter();
    // The dialog, once shown (nullptr before, and for a spool of a moment's work).
    QProgressDialog* Dialog() const { return dialog_.get(); }

private:
    bool moveOn(int done, int total);

    std::unique_ptr<QProgressDialog> dialog_;
};
