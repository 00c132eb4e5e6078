/*
 * Builds the fixed texts of a torque calibration run for the torque tab's status line and for the
 * window's exit question and notices; the two functions that take a unit put its name in place of
 * %1.
 */
#include "calibration/TorqueRunStatus.h"

namespace calibration {

QString TorqueSuccessText() { return QStringLiteral("Calibration Completed Successfully."); }
QString TorqueProblemText() { return QStringLiteral("Calibration Completed, Problem detected. "); }
QString TorqueRunningText() { return QStringLiteral("Calibration in Progress."); }
QString TorqueNotStartedText() { return QStringLiteral("Calibration not started."); }
QString TorqueCutShortText() { return QStringLiteral("Calibration stopped before its end: no result."); }
QString TorqueRunEndedText() {
    return QStringLiteral("The torque calibration has ended; no calibration was taken.");
}

QString TorqueRunWayOutQuestion(const QString& unit) {
    // The unit text goes in as given: "Unit 2" gives "The torque calibration of Unit 2 is running.
    // Stop it and exit?".
    return QStringLiteral("The torque calibration of %1 is running. Stop it and exit?").arg(unit);
}

QString TorqueStopNotSentText(const QString& unit) {
    // The adjacent literals join into one string before arg fills its single %1.
    return QStringLiteral("The torque calibration of %1 could not be stopped: the unit did not receive the stop "
                          "command. Check that it has stopped.")
        .arg(unit);
}

}  // namespace calibration
