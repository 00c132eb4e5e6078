/*
 * Computes a run's timing and set-point arithmetic: milliseconds rounded to whole seconds, which
 * elapsed seconds record a point, and the next temperature and pressure commands. FirstTempCommand
 * opens a temperature step from the sample and CorrectedTempCommand advances it from the previous
 * command. Both share the cooled and heated helpers, which clamp at the target; NextPressCommand
 * clamps pressure steps the same way.
 */
#include "unitrun/SetPoints.h"

#include <algorithm>
#include <cmath>

namespace runloop {

// ---- time ----------------------------------------------------------------------------

double RoundEven(double value) { return std::nearbyint(value); }

qint64 WholeSeconds(qint64 milliseconds) { return qint64(RoundEven(double(milliseconds) / 1000.0)); }

bool IsRecordingPoint(double interval, qint64 elapsedSec, bool zeroCounts) {
    if (interval == 0 || !std::isfinite(interval)) return false;
    // An interval of 0.4 rounds to 0, so the check below records nothing instead of taking fmod by
    // zero.
    const double every = RoundEven(interval);
    if (every == 0) return false;
    if (elapsedSec == 0) return zeroCounts;
    return std::fmod(double(elapsedSec), every) == 0;
}

// ---- set points ------------------------------------------------------------------------

double TempIncrement(double rate, double periodSec) {
    const double forPeriod = rate * (periodSec / 60);  // at 120 s: 2r
    if (rate <= 1) return forPeriod;
    // Between 1 and 6 the factor rises linearly: rate 3 over 120 s gives 6 x (1 + 0.3 x 2 / 5) =
    // 6.72 °F.
    if (rate < 6) return forPeriod * (1 + 0.3 * (rate - 1) / 5);
    return forPeriod * 1.3;
}

double DirectedTempRate(double sampleTemp, double targetTemp, double rate) {
    if (sampleTemp > targetTemp) return -std::fabs(rate);
    if (sampleTemp < targetTemp) return std::fabs(rate);
    return 0;
}

namespace {
double cooled(double sampleTemp, double targetTemp) {
    const double c = sampleTemp - kCoolingMarginF;
    return c <= targetTemp ? targetTemp : c;
}
double heated(double from, double rate, double targetTemp, double periodSec) {
    const double c = from + TempIncrement(rate, periodSec);
    return c >= targetTemp ? targetTemp : c;
}
}  // namespace

double FirstTempCommand(double rate, double sampleTemp, double targetTemp, double periodSec) {
    if (rate < 0) return cooled(sampleTemp, targetTemp);
    if (rate == 0) return targetTemp;
    return heated(sampleTemp, rate, targetTemp, periodSec);
}

double CorrectedTempCommand(double rate, double command, double sampleTemp, double targetTemp, double periodSec) {
    if (rate < 0) return cooled(sampleTemp, targetTemp);
    // A zero rate holds the previous command, whereas FirstTempCommand jumps straight to the
    // target.
    if (rate == 0) return command;
    return heated(command, rate, targetTemp, periodSec);
}

double NextPressCommand(double rate, double command, double targetPress) {
    if (rate == 0) return targetPress;
    const double c = command + rate;
    // Falling ramp: command 100, rate -30, target 80 gives 80, not 70.
    if (rate < 0) return c <= targetPress ? targetPress : c;
    return c >= targetPress ? targetPress : c;
}

}  // namespace runloop
