// Whether a unit is heard and its readings are its present ones, tick by
// tick on a manual clock: the rule every unit window shows "No Response" by
// and every run records its points by.

#include "unitrun/ReadingsAge.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace runloop;
using testing_support::ManualClock;

namespace {

// What one tick found: frames parsed, only frames that could not be read
// (noise in front, a wrong comma count), none, or only good frames read as
// of before the set points (received before the frame went out, or on the
// tick after a step's set points); or, within the tick before, a set-point
// frame sent.
enum class Input { Frame, Bad, Nothing, BeforeFrame, SetPoints };

struct Tick {
    int afterMs;  // since the tick before
    Input input;
    bool silent;  // after it
    bool fresh;
};

}  // namespace

TEST(ReadingsAge, OneTickWithoutAFrameIsTheLinesWayTwoAreSilence) {
    constexpr Input F = Input::Frame, B = Input::Bad, N = Input::Nothing, DF = Input::BeforeFrame,
                    SP = Input::SetPoints;
    const struct Case {
        const char* name;
        std::vector<Tick> ticks;
    } cases[] = {
        {"frames every second", {{0, F, false, true}, {1000, F, false, true}, {1000, F, false, true}}},
        // A frame late or split across a tick: the next tick reads it.
        {"every other tick without a frame",
         {{0, F, false, true}, {1000, N, false, true}, {1000, F, false, true}, {1000, N, false, true},
          {1000, F, false, true}}},
        {"a silence shows on its second tick and its points stop",
         {{0, F, false, true}, {1000, N, false, true}, {1000, N, true, false}, {1000, N, true, false},
          {1000, F, false, true}}},
        // The tick after a step's set points (3 s on) reads its frames as of
        // before them: the unit is heard, but the readings of before are no
        // longer its present ones, on that tick nor on one after it whose
        // frame is late.
        {"set points, then a tick that reads frames as of before them",
         {{0, F, false, true}, {1000, F, false, true}, {3000, DF, false, false}, {1000, N, false, false},
          {1000, F, false, true}}},
        {"set points, then a tick without frames",
         {{0, F, false, true}, {1000, F, false, true}, {3000, N, true, false}}},
        {"set points, a tick with frames of before them, then silence",
         {{0, F, false, true}, {3000, DF, false, false}, {1000, N, false, false}, {1000, N, true, false}}},
        // Set-point frames on ticks a second apart: the readings parsed
        // before the frame are not those of after it, however young.
        {"set points a second after a frame",
         {{0, F, false, true}, {0, SP, false, false}, {1000, DF, false, false}, {1000, F, false, true}}},
        {"set points, then frames parsed at once",
         {{0, F, false, true}, {0, SP, false, false}, {1000, F, false, true}}},
        // Frames again on a tick that reads them as of before set points:
        // the unit is heard, but the readings are those of before the silence.
        {"frames back on a tick that reads them as of before set points",
         {{0, F, false, true}, {1000, N, false, true}, {1000, N, true, false}, {3000, DF, false, false},
          {1000, F, false, true}}},
        // Line faults spoil frames, a few in a row at times: the unit is
        // heard, and the readings of the good frame before stay its present
        // ones within the age rule, as on a tick whose frame is late; the
        // next good frame's are then.
        {"a spoilt frame, then a late one",
         {{0, F, false, true}, {1000, B, false, true}, {1000, N, false, false}, {1000, F, false, true}}},
        {"spoilt frames in a row",
         {{0, F, false, true}, {1000, B, false, true}, {1000, B, false, false}, {1000, N, false, false},
          {1000, B, false, false}, {1000, F, false, true}}},
        // Frames that all fail for more than 10 s since the last good one
        // are no answer: the first tick after it shows it.
        {"only spoilt frames",
         {{0, F, false, true}, {1000, B, false, true}, {9000, B, false, false}, {1000, B, true, false},
          {1000, B, true, false}, {1000, F, false, true}}},
        {"only spoilt frames after frames of before set points",
         {{0, F, false, true}, {0, SP, false, false}, {3000, DF, false, false}, {1000, B, false, false},
          {9000, B, false, false}, {1000, B, true, false}}},
        {"a unit never heard",
         {{0, N, false, false}, {1000, N, false, false}, {1000, N, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ReadingsAge age;
        EXPECT_FALSE(age.Silent());  // before any tick
        EXPECT_FALSE(age.Fresh());
        int n = 0;
        for (const Tick& t : c.ticks) {
            clock.advance(t.afterMs);
            switch (t.input) {
            case Input::Frame: age.Parsed(1, 0); break;
            case Input::Bad: age.Parsed(0, 1); break;
            case Input::Nothing: age.Parsed(0, 0); break;
            case Input::BeforeFrame: age.Parsed(0, 0, 1); break;
            case Input::SetPoints: age.Outdated(); break;
            }
            ++n;
            EXPECT_EQ(age.Silent(), t.silent) << "tick " << n;
            EXPECT_EQ(age.Fresh(), t.fresh) << "tick " << n;
        }
    }
}

// The three limits are three rules: each moves its own answer and no other.
// The moments are the program's own (a tick a second, one late frame
// allowed); a change to one limit changes its row here and no other row.
TEST(ReadingsAge, EachLimitDecidesItsOwnRule) {
    const struct Case {
        const char* rule;
        quint32 lastMsTrue;  // the rule still holds this long after the frame
    } cases[] = {
        {"No Response after no frame", 1500},
        {"readings still fresh", 1500},
        {"a waiting point takes readings", 1500},
    };
    enum { NoResponse, Fresh, Window };
    for (int rule = NoResponse; rule <= Window; ++rule) {
        const Case& c = cases[rule];
        SCOPED_TRACE(c.rule);
        for (const quint32 after : {c.lastMsTrue, c.lastMsTrue + 1}) {
            const bool holds = after == c.lastMsTrue;
            ManualClock clock;
            ReadingsAge age;
            age.Parsed(1, 0);
            const quint32 readMs = clock.ms;
            clock.advance(after);
            switch (rule) {
            case NoResponse: EXPECT_EQ(age.Silent(), !holds) << after << " ms"; break;
            case Fresh: EXPECT_EQ(age.Fresh(), holds) << after << " ms"; break;
            case Window:
                EXPECT_EQ(ReadingsAge::WithinRule(readMs, clock.ms), holds) << "due " << after << " ms after";
                EXPECT_EQ(ReadingsAge::WithinRule(clock.ms, readMs), holds) << "due " << after << " ms before";
                break;
            }
        }
    }
}
