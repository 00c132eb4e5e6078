#include "unitlink/UnwatchedRun.h"

#include "unitlink/UnitProtocol.h"

namespace unit {

bool UnwatchedRun::RunningCaption(const QString& caption) {
    for (int status : {1, 6, 7})
        if (caption == StatusCaption(status)) return true;
    return false;
}

bool UnwatchedRun::Reading(const QString& caption, bool ownRun) {
    // The window's own run, or a unit heard in any other state: a new count,
    // and a unit left running later is said again.
    if (ownRun || !RunningCaption(caption)) {
        inARow_ = 0;
        said_ = false;
        return false;
    }
    ++inARow_;
    if (said_ || inARow_ < kReadingsInARow) return false;
    said_ = true;
    return true;
}

void UnwatchedRun::StopSent() {
    inARow_ = 0;
    said_ = false;
}

QString UnwatchedRunMessage(const QString& unitLabel, const QString& caption) {
    return unitLabel + QStringLiteral(" reports \"") + caption +
           QStringLiteral("\" but this window runs nothing on it: the unit holds set points it was not sent from "
                          "here (left by a program that ended, or sent by another). Nothing watches it. Press "
                          "Stop to send it the stop frame.");
}

}  // namespace unit
