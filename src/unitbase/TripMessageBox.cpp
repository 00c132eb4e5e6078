/*
 * Shows the trip message with only an OK button, always returning true.
 */
#include "unitbase/TripMessageBox.h"

#include "platform/Dialogs.h"

namespace unit {

bool TripMessageBox(const QString& message) {
    ui::Notify(message, ui::vbOKOnly);
    return true;
}

}  // namespace unit
