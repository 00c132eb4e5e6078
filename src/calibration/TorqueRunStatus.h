#pragma once
// The status line of the torque tab: what it says of a torque run, and the
// mean square error above which a fitted run is no success.

#include <QString>

namespace calibration {

// The mean square error a fitted run may have and be a success: the status
// line's, and the torque report's recommendation (TorqueReport).
inline constexpr double kMaxTorqueMse = 750;

// The status texts of a finished torque run.
QString TorqueSuccessText();  // "Calibration Completed Successfully."
QString TorqueProblemText();  // "Calibration Completed, Problem detected. "
QString TorqueRunningText();  // "Calibration in Progress."
QString TorqueNotStartedText();  // "Calibration not started." (a start that sent nothing)
// A run cut short (its line lost, its unit silent, a failed start): no
// result, and never "Completed".
QString TorqueCutShortText();  // "Calibration stopped before its end: no result."
// What a lost line's message says of the run it ended.
QString TorqueRunEndedText();  // "The torque calibration has ended; no calibration was taken."


// The question of a way out of the window while a torque run is under way,
// naming its unit ("Unit 2"): Yes stops the run (the stop frame) and goes.
QString TorqueRunWayOutQuestion(const QString& unit);
// A way out whose stop frame the line did not take.
QString TorqueStopNotSentText(const QString& unit);

}  // namespace calibration
