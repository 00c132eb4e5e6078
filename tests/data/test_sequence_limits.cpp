// What a step of a stored sequence may hold: each value at its limits and
// beyond them (negatives and values that are no finite number included), in
// the units as stored and as the editor shows them, the step numbers, and the
// messages that name the step and the value.

#include "data/Globals.h"
#include "data/SequenceLimits.h"
#include "data/Settings.h"
#include "data/Units.h"

#include <gtest/gtest.h>
#include <limits>

using namespace seqlimits;

namespace {

// Values that are no finite number, fed below to every field of a step and of a ramp entry and to
// each standalone fit check, all of which must refuse all three.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each test starts and ends in unit system 1, so a test that switches to system 2 leaves neither
// its limits nor its labels to the next; the °F ranges expected below rest on this.
class SequenceLimits : public ::testing::Test {
protected:
    void SetUp() override { units(1); }
    void TearDown() override { units(1); }
    // The global unit system is set before SetUnitLabels, which the tests show derives gMaxTemp
    // and gMinTemp from it; in the other order the limits of the previous system would stay.
    void units(int system) {
        gUnitSystem = system;
        SetUnitLabels();
    }
};

// A step that fits, with one value changed.
Step fine() {
    // Every value lies inside its range, and the number 2 follows the previous number 1 that each
    // CheckStep call below passes, so a failure can only come from the one field a case changes.
    Step s;
    s.number = 2;
    s.minutes = 10;
    s.temperature = 150;
    s.speed = 300;
    s.pressure = 1000;
    s.interval = 5;
    s.cycles = 1;
    s.rampFlag = 0;
    return s;
}

}  // namespace

TEST_F(SequenceLimits, TheTemperatureLimitsOfBothUnitSystemsAndTheHighestStored) {
    EXPECT_EQ(gMaxTemp, kMaxTempF);
    EXPECT_EQ(gMinTemp, kMinTempF);
    // StoredLimits gives the ranges as the file stores them; in system 1 they equal the °F limits
    // shown.
    EXPECT_EQ(StoredLimits(30000).maxTemp, kMaxTempF);
    units(2);
    // The SI limits are the °F ones to the nearest whole °C ...
    EXPECT_EQ(gMaxTemp, ConvertTempInt(kMaxTempF, QString()));
    // Both ends go through ConvertTempInt, so the SI constants and the converted °F ones must
    // agree to the degree.
    EXPECT_EQ(gMinTemp, ConvertTempInt(kMinTempF, QString()));
    EXPECT_EQ(gMaxTemp, kMaxTempC);
    EXPECT_EQ(gMinTemp, kMinTempC);
    // ... and 316 °C is stored as 601 °F, the highest a stored step holds.
    EXPECT_EQ(StoredLimits(30000).maxTemp, kMaxStoredTempF);
    // Under SI only the upper stored end moves; the lower one stays the °F minimum.
    EXPECT_EQ(StoredLimits(30000).minTemp, kMinTempF);
}

TEST_F(SequenceLimits, EachValueOfAStepAsStored) {
    // The member pointer lets one loop set any double field of a fresh step; an empty message
    // means the step must fit.
    struct Case {
        const char* name;
        double Step::*value;
        double v;
        QString message;  // empty: fits
    };
    // Step time, interval and cycle count have two messages: below the range they are out of
    // range, above the top they are beyond what a run can hold. Temperature, speed and pressure
    // say out of range both ways. Speed still fits a hair below 0, and the step-number rule
    // compares with the previous number passed in.
    const Case cases[] = {
        {"temperature at 0", &Step::temperature, 0, ""},
        {"temperature at 600", &Step::temperature, 600, ""},
        {"temperature above", &Step::temperature, 99999, "Step 2: the temperature (°F) 99999 is out of range (0 to 600)."},
        {"temperature below", &Step::temperature, -500, "Step 2: the temperature (°F) -500 is out of range (0 to 600)."},
        {"speed at 600", &Step::speed, 600, ""},
        {"speed a hair below 0", &Step::speed, -0.0001, ""},
        {"speed above", &Step::speed, 1e6, "Step 2: the speed (rpm) 1000000 is out of range (0 to 600)."},
        {"speed below", &Step::speed, -300, "Step 2: the speed (rpm) -300 is out of range (0 to 600)."},
        {"pressure at 0", &Step::pressure, 0, ""},
        {"pressure at the maximum", &Step::pressure, 20000, ""},
        {"pressure above", &Step::pressure, 25000, "Step 2: the pressure (psi) 25000 is out of range (0 to 20000)."},
        {"pressure below", &Step::pressure, -1000, "Step 2: the pressure (psi) -1000 is out of range (0 to 20000)."},
        {"one cycle", &Step::cycles, 1, ""},
        {"most cycles", &Step::cycles, 10000, ""},
        {"no cycle", &Step::cycles, 0, "Step 2: the cycle count 0 is out of range (1 to 10000)."},
        {"negative cycles", &Step::cycles, -3, "Step 2: the cycle count -3 is out of range (1 to 10000)."},
        {"endless cycles", &Step::cycles, 1e300,
         "Step 2: the cycle count 1E+300 is beyond what a run can hold (at most 10000)."},
        {"no step time", &Step::minutes, 0, ""},
        {"longest step", &Step::minutes, 71582, ""},
        {"negative step time", &Step::minutes, -5, "Step 2: the step time (min) -5 is out of range (0 to 71582)."},
        {"step time beyond the clock", &Step::minutes, 71583,
         "Step 2: the step time (min) 71583 is beyond what a run can hold (at most 71582)."},
        {"no recording", &Step::interval, 0, ""},
        {"negative interval", &Step::interval, -10,
         "Step 2: the record interval (sec) -10 is out of range (0 to 4294967)."},
        {"interval beyond the clock", &Step::interval, 4294968,
         "Step 2: the record interval (sec) 4294968 is beyond what a run can hold (at most 4294967)."},
        {"ramp flag 1", &Step::rampFlag, 1, ""},
        {"ramp flag 7", &Step::rampFlag, 7, "Step 2: the ramp flag 7 is neither 0 nor 1."},
        {"ramp flag -1", &Step::rampFlag, -1, "Step 2: the ramp flag -1 is neither 0 nor 1."},
        {"a number above the one before", &Step::number, 5, ""},
        {"a repeated step number", &Step::number, 1,
         "Step 2: the step number 1 is not above the number of the step before it (1)."},
        {"a step number out of order", &Step::number, 0, "Step 2: the step number 0 is not a whole number from 1."},
        {"a step number that is no whole number", &Step::number, 2.5,
         "Step 2: the step number 2.5 is not a whole number from 1."},
    };
    // The argument sets the pressure ceiling, as the pressure cases' range of 0 to 20000 shows.
    const Limits limits = StoredLimits(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step s = fine();
        s.*c.value = c.v;
        // Step 2, whose step before has number 1. The result is empty when the step fits;
        // otherwise it holds the message and the value it names.
        const auto p = CheckStep(2, s, 1, limits);
        if (c.message.isEmpty()) {
            // The streamed message is built only when the expectation fails, that is when a
            // problem came back, so p is not empty there.
            EXPECT_FALSE(p) << p->message.toStdString();
            continue;
        }
        ASSERT_TRUE(p);
        EXPECT_EQ(p->message, c.message);
        // The problem carries the value as set, not a rounded or converted one.
        EXPECT_EQ(p->value, c.v);
    }
}

TEST_F(SequenceLimits, AValueThatIsNoFiniteNumberNeverFits) {
    const Limits limits = StoredLimits(30000);
    for (double v : {kNan, kInf, -kInf}) {
        SCOPED_TRACE(v);
        // Eleven fields, including the two rates and the temperature error that fine() leaves at
        // their defaults.
        for (double Step::*value : {&Step::number, &Step::minutes, &Step::temperature, &Step::speed, &Step::pressure,
                                    &Step::interval, &Step::cycles, &Step::rampFlag, &Step::tolerance,
                                    &Step::tempRate, &Step::pressRate}) {
            Step s = fine();
            s.*value = v;
            EXPECT_TRUE(CheckStep(2, s, 1, limits));
        }
        for (double RampEntry::*value : {&RampEntry::seconds, &RampEntry::speed, &RampEntry::interval}) {
            // Ramp time 30 s, speed 100, interval 5: an entry that fits, so only the field changed
            // can fail.
            RampEntry e{30, 100, 5};
            e.*value = v;
            EXPECT_TRUE(CheckRampEntry(1, e, limits));
        }
        // The standalone checks used while typing must refuse the same values as the step checks.
        EXPECT_FALSE(StepMinutesFit(v));
        EXPECT_FALSE(SecondsFit(v));
        EXPECT_FALSE(CyclesFit(v));
        EXPECT_FALSE(InsertMinutesFit(v));
        EXPECT_FALSE(RateFits(v));
        EXPECT_FALSE(TypedRateFits(v));
        EXPECT_FALSE(ToleranceFits(v));
    }
}

TEST_F(SequenceLimits, ARampRateIsItsSizeWithTheSignOfTheChange) {
    // Stored or shown, a rate of either sign and any size fits: the sign is
    // the change's, not the rate's own.
    const Limits stored = StoredLimits(30000);
    // 1e300 of either sign passes for both rates and for the temperature error; only a value that
    // is no finite number is refused, with its own message.
    for (double rate : {0.0, 5.0, -5.0, 1e300, -1e300}) {
        Step s = fine();
        s.tempRate = rate;
        s.pressRate = rate;
        s.tolerance = rate;
        EXPECT_FALSE(CheckStep(2, s, 1, stored)) << rate;
    }
    // Each lambda builds a step with one field made infinite; the message spells the infinities
    // INF and -INF.
    EXPECT_EQ(CheckStep(2, [] { Step s = fine(); s.tempRate = kInf; return s; }(), 1, stored)->message,
              "Step 2: the temperature ramp rate (°F/min) INF is not a finite number.");
    EXPECT_EQ(CheckStep(2, [] { Step s = fine(); s.pressRate = -kInf; return s; }(), 1, stored)->message,
              "Step 2: the pressure ramp rate (psi/min) -INF is not a finite number.");
    EXPECT_EQ(CheckStep(2, [] { Step s = fine(); s.tolerance = kInf; return s; }(), 1, stored)->message,
              "Step 2: the temperature error (°F) INF is not a finite number.");

    // Typed as its size (the insert dialog, the step builder): 0 or more.
    EXPECT_TRUE(TypedRateFits(0));
    EXPECT_TRUE(TypedRateFits(2.5));
    // Unlike a stored speed, a typed rate gets no margin below 0: -0.01 is refused.
    EXPECT_FALSE(TypedRateFits(-0.01));
    // ValueMessage names no step and opens with "The"; its unit label comes from the limits
    // passed.
    EXPECT_EQ(ValueMessage(Field::TempRate, -5, stored),
              "The temperature ramp rate (°F/min) -5 is below 0 (a rate is typed as its size; its sign follows the "
              "change from the step before).");
    units(2);
    // ShownLimits is built after units(2), so the temperature rate label becomes °C/min, while the
    // pressure rate keeps psi/min.
    EXPECT_EQ(ValueMessage(Field::PressRate, -50, ShownLimits(30000)),
              "The pressure ramp rate (psi/min) -50 is below 0 (a rate is typed as its size; its sign follows the "
              "change from the step before).");
    EXPECT_EQ(ValueMessage(Field::TempRate, -2, ShownLimits(30000)),
              "The temperature ramp rate (°C/min) -2 is below 0 (a rate is typed as its size; its sign follows the "
              "change from the step before).");

    // The sign rule: below the step before, negative; level or above, positive.
    EXPECT_EQ(SignedRate(5, 100, 150), -5);
    EXPECT_EQ(SignedRate(-5, 100, 150), -5);
    EXPECT_EQ(SignedRate(-5, 150, 100), 5);
    EXPECT_EQ(SignedRate(-5, 150, 150), 5);
    EXPECT_EQ(SignedRate(5, 0, 0), 5);

    // The insert dialog's own limit of its step's time, below the run's.
    EXPECT_TRUE(InsertMinutesFit(0));
    EXPECT_TRUE(InsertMinutesFit(kMaxInsertMinutes));
    EXPECT_FALSE(InsertMinutesFit(60000.5));
    EXPECT_FALSE(InsertMinutesFit(-1));
    // The insert dialog's ceiling lies below the step-time limit of a run.
    EXPECT_LT(kMaxInsertMinutes, kMaxStepMinutes);
}

TEST_F(SequenceLimits, RampEntries) {
    const Limits limits = StoredLimits(30000);
    struct Case {
        RampEntry e;
        QString message;
    } cases[] = {
        {{0, 0, 0}, ""},
        {{4294967, 600, 4294967}, ""},
        {{-30, 100, 5}, "Ramp step 3: the ramp time (sec) -30 is out of range (0 to 4294967)."},
        {{1e7, 100, 5}, "Ramp step 3: the ramp time (sec) 10000000 is beyond what a run can hold (at most 4294967)."},
        {{30, -300, 5}, "Ramp step 3: the speed (rpm) -300 is out of range (0 to 600)."},
        {{30, 1e6, 5}, "Ramp step 3: the speed (rpm) 1000000 is out of range (0 to 600)."},
        {{30, 100, -5}, "Ramp step 3: the interval (sec) -5 is out of range (0 to 4294967)."},
    };
    // Ramp time and interval say beyond what a run can hold above their top, while a speed too
    // high is only out of range; entry number 3 appears as Ramp step 3.
    for (const Case& c : cases) {
        const auto p = CheckRampEntry(3, c.e, limits);
        // A missing problem becomes an empty message, so one comparison covers entries that fit
        // and entries that fail.
        EXPECT_EQ(p ? p->message : QString(), c.message);
    }
}

TEST_F(SequenceLimits, TheFirstStepFollowsNoNumber) {
    const Limits limits = StoredLimits(30000);
    Step s = fine();
    s.number = 1;
    // A previous number of 0 marks the first step: 1 fits, while 0 and -1 are refused as no whole
    // number from 1.
    EXPECT_FALSE(CheckStep(1, s, 0, limits));
    s.number = 0;
    EXPECT_TRUE(CheckStep(1, s, 0, limits));
    s.number = -1;
    EXPECT_TRUE(CheckStep(1, s, 0, limits));
    // Numbers may leave gaps, as long as they rise.
    s.number = 7;
    // Step 3 after number 3 may take 7: the numbers only have to rise.
    EXPECT_FALSE(CheckStep(3, s, 3, limits));
}

TEST_F(SequenceLimits, AsTheEditorShowsThem) {
    // By shear rate: the speed limits times the bob's shear rate per rpm.
    const double b1 = 1.7022937028532377;
    // With shear rate shown, the speed range is 0 to 600 times b1, which the message below rounds
    // to 1021.376; 1021.4 lies just above it.
    const Limits bySR = ShownLimits(30000, true, b1);
    EXPECT_TRUE(SpeedFits(600 * b1, bySR));
    EXPECT_FALSE(SpeedFits(1021.4, bySR));
    // The small margin below 0 is scaled by the same factor.
    EXPECT_TRUE(SpeedFits(-0.0001 * b1, bySR));
    Step s = fine();
    s.speed = 2000;
    EXPECT_EQ(CheckStep(2, s, 1, bySR)->message,
              "Step 2: the shear rate (1/s) 2000 is out of range (0 to 1021.376).");
    // Fields other than speed keep their wording and ranges when shear rate is shown.
    EXPECT_EQ(ValueMessage(Field::RampFlag, 7, bySR), "The ramp flag 7 is neither 0 nor 1.");
    EXPECT_EQ(ValueMessage(Field::Minutes, -5, bySR), "The step time (min) -5 is out of range (0 to 71582).");

    // SI: -18 to 316 °C shown; stored as the editor stores them, 0 to 601 °F.
    units(2);
    // Made after units(2), these are the SI ranges as shown, -18 to 316 °C.
    const Limits shown = ShownLimits(30000);
    EXPECT_TRUE(TemperatureFits(-18, shown));
    EXPECT_TRUE(TemperatureFits(316, shown));
    EXPECT_FALSE(TemperatureFits(317, shown));
    s = fine();
    s.temperature = 400;
    EXPECT_EQ(CheckStep(2, s, 1, shown)->message, "Step 2: the temperature (°C) 400 is out of range (-18 to 316).");
    // Stored limits under SI stay in °F, with the top raised to 601 because that is how the editor
    // stores 316 °C.
    const Limits stored = StoredLimits(30000);
    EXPECT_EQ(stored.minTemp, 0);
    EXPECT_EQ(stored.maxTemp, 601);
    EXPECT_EQ(stored.tempUnit, "°F");
    EXPECT_TRUE(TemperatureFits(601, stored));
    EXPECT_FALSE(TemperatureFits(602, stored));
    EXPECT_FALSE(TemperatureFits(-1, stored));
}
