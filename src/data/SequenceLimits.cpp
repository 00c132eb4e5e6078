/*
 * Checks the values of a sequence step or ramp entry against the fixed run limits and a unit's
 * Limits, and turns the first value that does not fit into a sentence. StoredLimits and
 * ShownLimits build the Limits from the global set-point limits and unit system. The *Fits
 * predicates test one value each. CheckStep and CheckRampEntry apply them in a fixed order, and
 * problem prefixes the place ("Step 3: ..."). clause picks the wording by Field, so the checks and
 * ValueMessage share one text per field.
 */
#include "data/SequenceLimits.h"

#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"

#include <cmath>

namespace seqlimits {

namespace {

// Within [low, high]; never a value that is not a finite number.
bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

// A limit as a message gives it: at most three decimals (a shear rate of the bob).
QString limitText(double v) { return CStr(std::round(v * 1000) / 1000); }

// The value is printed in full by CStr, while the limits go through limitText. For example, a
// shear-rate limit of 600 × 0.12345678 = 74.074068 becomes round(74074.068) / 1000 = 74.074.
QString outOfRange(const QString& what, double value, double low, double high) {
    return QStringLiteral("the %1 %2 is out of range (%3 to %4)").arg(what, CStr(value), limitText(low), limitText(high));
}

// A run's clock or plan: a value above the limit (or no number) is beyond
// what a run can hold; one below the lowest is out of range.
QString runLimit(const QString& what, double value, double low, double high) {
    // A NaN or infinity never compares below low, so it gets the "beyond" wording, as does any
    // value above high. Cycles of 0 read "out of range (1 to 10000)", while 1E+09 reads "beyond
    // what a run can hold (at most 10000)".
    if (std::isfinite(value) && value < low) return outOfRange(what, value, low, high);
    return QStringLiteral("the %1 %2 is beyond what a run can hold (at most %3)").arg(what, CStr(value), CStr(high));
}

// A value that may be any finite number.
QString notFinite(const QString& what, double value) {
    return QStringLiteral("the %1 %2 is not a finite number").arg(what, CStr(value));
}

// A rate: one below 0 is refused only where it is typed as its size.
QString rateClause(const QString& what, double value) {
    // A finite negative rate gets the "below 0" text, and NaN or infinity falls through to
    // notFinite. CheckStep tests rates with RateFits, which takes negatives, so the negative
    // wording arises there only for a non-finite value never, and appears through ValueMessage.
    if (std::isfinite(value) && value < 0)
        return QStringLiteral("the %1 %2 is below 0 (a rate is typed as its size; its sign follows the change from "
                              "the step before)")
            .arg(what, CStr(value));
    return notFinite(what, value);
}

// The unit label is added after the word, e.g. "speed " plus the rpm label, matching how
// Limits::byShearRate says the speeds are given.
QString speedName(const Limits& l) {
    return l.byShearRate ? QStringLiteral("shear rate ") + unitlabel::PerSecond()
                         : QStringLiteral("speed ") + unitlabel::Rpm();
}

// A label's unit without its brackets, as Limits::tempUnit holds it: "°F" of "(°F)".
QString bareUnit(const QString& label) { return label.mid(1, label.size() - 2); }

// The labels of the limits' temperatures and temperature ramp rates: "(°C)"
// and "(°C/min)" where they are given in °C, else "(°F)" and "(°F/min)".
bool inCelsius(const Limits& l) { return l.tempUnit == bareUnit(unitlabel::Celsius()); }
// Only a tempUnit equal to the bracket-stripped Celsius label gets the °C labels. Any other text,
// including the empty tempUnit of a default Limits, gets the °F ones.
QString tempLabel(const Limits& l) { return inCelsius(l) ? unitlabel::Celsius() : unitlabel::Fahrenheit(); }
QString tempRateLabel(const Limits& l) {
    return inCelsius(l) ? unitlabel::CelsiusPerMinute() : unitlabel::FahrenheitPerMinute();
}

// The value as a clause: "the ramp flag 7 is neither 0 nor 1".
QString clause(Field field, double value, const Limits& l, double numberBefore) {
    // Each case names the value with its unit label and the limits of the same Limits the
    // predicate used, so the message matches the check that failed.
    switch (field) {
    case Field::Temperature:
        return outOfRange(QStringLiteral("temperature ") + tempLabel(l), value, l.minTemp, l.maxTemp);
    case Field::Speed:
    case Field::RampSpeed:
        return outOfRange(speedName(l), value, 0, kMaxSpeedRpm * l.perRpm);
    case Field::Pressure: return outOfRange(QStringLiteral("pressure ") + unitlabel::Psi(), value, 0, l.maxPress);
    case Field::Cycles: return runLimit(QStringLiteral("cycle count"), value, kMinCycles, kMaxCycles);
    case Field::Minutes:
        return runLimit(QStringLiteral("step time ") + unitlabel::Minutes(), value, 0, kMaxStepMinutes);
    case Field::Interval:
        return runLimit(QStringLiteral("record interval ") + unitlabel::Seconds(), value, 0, kMaxClockSeconds);
    case Field::RampSeconds:
        return runLimit(QStringLiteral("ramp time ") + unitlabel::Seconds(), value, 0, kMaxClockSeconds);
    case Field::RampInterval:
        return runLimit(QStringLiteral("interval ") + unitlabel::Seconds(), value, 0, kMaxClockSeconds);
    case Field::RampFlag: return QStringLiteral("the ramp flag %1 is neither 0 nor 1").arg(CStr(value));
    case Field::RampEntryNo:
        return QStringLiteral("a sequence holds at most %1 ramp entries").arg(kMaxRampEntries);
    case Field::Tolerance: return notFinite(QStringLiteral("temperature error ") + tempLabel(l), value);
    case Field::TempRate: return rateClause(QStringLiteral("temperature ramp rate ") + tempRateLabel(l), value);
    case Field::PressRate: return rateClause(QStringLiteral("pressure ramp rate ") + unitlabel::PsiPerMinute(), value);
    // A whole number from 1 can fail StepNumberFits only by not being above numberBefore, so that
    // case names the step before. For example, 3 after 3 gives "not above ... (3)", while 2.5 or 0
    // gives "not a whole number from 1".
    case Field::Number:
        if (std::isfinite(value) && value == std::floor(value) && value >= 1)
            return QStringLiteral("the step number %1 is not above the number of the step before it (%2)")
                .arg(CStr(value), CStr(numberBefore));
        return QStringLiteral("the step number %1 is not a whole number from 1").arg(CStr(value));
    }
    // Reached only for a value outside the enumerators; ValueMessage then returns just ".".
    return QString();
}

// Always holds a Problem; the optional return lets CheckStep and the other checks return it as it
// stands. The message is the place, ": ", the clause and a closing point.
std::optional<Problem> problem(const QString& where, Field field, double value, const Limits& l,
                               double numberBefore = 0) {
    return Problem{field, value, where + QStringLiteral(": ") + clause(field, value, l, numberBefore) + QLatin1Char('.')};
}

// A display temperature as the editor stores it: whole °F, halves away from 0.
double storedTemperature(double shown) { return std::round(TempFromDisplay(shown)) + 0.0; }

}  // namespace

// The temperature limits are the display-unit limits converted back to °F and rounded to whole
// degrees, as the editor stores them. Speeds stay in rpm, since byShearRate stays false and perRpm
// stays 1.
Limits StoredLimits(double maxPress) {
    Limits l;
    l.maxPress = maxPress;
    l.minTemp = storedTemperature(gMinTemp);
    l.maxTemp = storedTemperature(gMaxTemp);
    l.tempUnit = bareUnit(unitlabel::Fahrenheit());
    return l;
}

// gUnitSystem 1 selects the °F label; any other value selects °C. perRpm is srFactor only when
// bySR is set, so the speed limits scale by it.
Limits ShownLimits(double maxPress, bool bySR, double srFactor) {
    Limits l;
    l.maxPress = maxPress;
    l.minTemp = gMinTemp;
    l.maxTemp = gMaxTemp;
    l.tempUnit = bareUnit(gUnitSystem == 1 ? unitlabel::Fahrenheit() : unitlabel::Celsius());
    l.byShearRate = bySR;
    l.perRpm = bySR ? srFactor : 1;
    return l;
}

bool StepMinutesFit(double minutes) { return within(minutes, 0, kMaxStepMinutes); }
bool InsertMinutesFit(double minutes) { return within(minutes, 0, kMaxInsertMinutes); }
bool SecondsFit(double seconds) { return within(seconds, 0, kMaxClockSeconds); }
bool CyclesFit(double cycles) { return within(cycles, kMinCycles, kMaxCycles); }
bool TemperatureFits(double t, const Limits& l) { return within(t, l.minTemp, l.maxTemp); }
// The low end also scales: with perRpm 2, a shear rate down to -0.0002 still counts as 0.
bool SpeedFits(double v, const Limits& l) { return within(v, kMinSpeedRpm * l.perRpm, kMaxSpeedRpm * l.perRpm); }
bool PressureFits(double psi, const Limits& l) { return within(psi, 0, l.maxPress); }
// A NaN equals neither 0 nor 1, so it fails here like 7 does.
bool RampFlagFits(double flag) { return flag == 0 || flag == 1; }
bool ToleranceFits(double tolerance) { return std::isfinite(tolerance); }
bool RateFits(double rate) { return std::isfinite(rate); }
bool TypedRateFits(double rate) { return std::isfinite(rate) && rate >= 0; }
// numberBefore is 0 for the first step, so any whole number from 1 fits there; later steps must
// rise strictly, which rules out duplicates.
bool StepNumberFits(double number, double numberBefore) {
    return std::isfinite(number) && number == std::floor(number) && number >= 1 && number > numberBefore;
}

// Equal values give +|rate|, and so does a NaN comparison. For example, rate -5 for 300 after 350
// gives -5, and for 350 after 300 gives 5.
double SignedRate(double rate, double value, double valueBefore) {
    return value < valueBefore ? -std::fabs(rate) : std::fabs(rate);
}

// The checks run in the order the header lists, and only the first failure is reported, so a step
// with several bad values shows one at a time.
std::optional<Problem> CheckStep(int stepNo, const Step& s, double numberBefore, const Limits& l) {
    const QString where = QStringLiteral("Step ") + QString::number(stepNo);
    if (!TemperatureFits(s.temperature, l)) return problem(where, Field::Temperature, s.temperature, l);
    if (!SpeedFits(s.speed, l)) return problem(where, Field::Speed, s.speed, l);
    if (!PressureFits(s.pressure, l)) return problem(where, Field::Pressure, s.pressure, l);
    if (!CyclesFit(s.cycles)) return problem(where, Field::Cycles, s.cycles, l);
    if (!StepMinutesFit(s.minutes)) return problem(where, Field::Minutes, s.minutes, l);
    if (!SecondsFit(s.interval)) return problem(where, Field::Interval, s.interval, l);
    if (!RampFlagFits(s.rampFlag)) return problem(where, Field::RampFlag, s.rampFlag, l);
    // Only the Number check passes numberBefore on, because only its message names the step
    // before.
    if (!StepNumberFits(s.number, numberBefore)) return problem(where, Field::Number, s.number, l, numberBefore);
    if (!ToleranceFits(s.tolerance)) return problem(where, Field::Tolerance, s.tolerance, l);
    if (!RateFits(s.tempRate)) return problem(where, Field::TempRate, s.tempRate, l);
    if (!RateFits(s.pressRate)) return problem(where, Field::PressRate, s.pressRate, l);
    return std::nullopt;
}

std::optional<Problem> CheckRampEntry(int entryNo, const RampEntry& e, const Limits& l) {
    const QString where = QStringLiteral("Ramp step ") + QString::number(entryNo);
    if (!SecondsFit(e.seconds)) return problem(where, Field::RampSeconds, e.seconds, l);
    if (!SpeedFits(e.speed, l)) return problem(where, Field::RampSpeed, e.speed, l);
    if (!SecondsFit(e.interval)) return problem(where, Field::RampInterval, e.interval, l);
    return std::nullopt;
}

// The entry number itself is the Problem's value. A default Limits is enough here, since the
// RampEntryNo clause reads no limits.
std::optional<Problem> CheckRampEntryPlace(int entryNo) {
    if (entryNo <= kMaxRampEntries) return std::nullopt;
    return problem(QStringLiteral("Ramp step ") + QString::number(entryNo), Field::RampEntryNo, entryNo, Limits{});
}

// Any flag other than 1 passes here, including an invalid 7; that case is CheckStep's to report.
std::optional<Problem> CheckRampWanted(int stepNo, const Step& step, int rampEntries) {
    if (step.rampFlag != 1 || rampEntries > 0) return std::nullopt;
    return Problem{Field::RampFlag, step.rampFlag,
                   QStringLiteral("Step ") + QString::number(stepNo) +
                       QStringLiteral(": the ramp flag is 1, but the sequence has no ramp entries.")};
}

// The clause is made a sentence of its own with no place prefix. Only the first letter is raised,
// so "the ramp flag 7 ..." becomes "The ramp flag 7 ...".
QString ValueMessage(Field field, double value, const Limits& limits, double numberBefore) {
    QString s = clause(field, value, limits, numberBefore);
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

}  // namespace seqlimits
