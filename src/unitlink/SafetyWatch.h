#pragma once
// The safety watch of a test on a unit: the trips that stop a run on the
// unit's own readings, their counts, and the message each test kind shows
// for each trip.
//
// A reply parser hands the watch the readings of every frame, in the order
// it reads the frame's fields, and lists the trips the watch reports in its
// parse result; the run then reacts to them (ReactToTrips). The rules (the
// numbers are the constants below; the operator's guide gives them too):
//  - over-temperature: frames in a row with the sample above its maximum;
//  - over-pressure: frames in a row above the limit, the maximum pressure in
//    force plus a margin (the caller sets the maximum: SetMaxPressure);
//  - magnet position (PVT), while a test runs: a reading at or beyond the top
//    of the piston calibration (a negative reading too) or at or below its
//    bottom. Top and bottom readings add to one count, which trips when it
//    comes to a multiple of the top's count at the top or of the bottom's at
//    the bottom; a reading between clears it, and no test running leaves it
//    as it is;
//  - hardware inactive (rheology): "InActive" status frames in a row while a
//    step runs (any other frame, or a frame with no step running, clears the
//    count); it is checked once after each parse (InactiveStop), not frame by
//    frame. Only frames received after the run's first set-point frame count
//    (OutputSent, then the first frame not of before its mark): until then
//    the unit is idle by right, however many frames a second it sends.
// The temperature and pressure trips take frames in a row, so that one bad
// frame does not stop a test; their counts count every frame, a test running
// or not.
//
// A trip clears every count and, for the frames after it in the same parse,
// ends the run: they count as frames read with no test running, as when the
// run's ShutDown took effect in the middle of the parse.
//
// One stop frame and one message per trip: a stop (a trip, or the run's
// ShutDown for any reason: Stop, the end of the run, the pressure band)
// holds the temperature and pressure limits that the last reading was
// beyond (a trip on a frame's temperature: the frame's pressure too).
// Readings that stay beyond a held limit count nothing, so a unit
// that goes on reporting the same over-pressure after it was stopped is not
// stopped and told again and again. A reading within the limit ends
// the hold, and so do a test that starts (the first parse with a test
// running) and every frame the window sends that sets the unit going again
// (OutputSent: set points, an oscillation): from then on the readings count
// again from 0, so an output started over a limit trips after its full
// count of frames (kOverTemperatureTripCount, kOverPressureTripCount).

#include "data/SequenceLimits.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace unit {

class UnitLink;

// The test kinds, each with its trips and its words.
enum class WatchedTest {
    Rheology,  // the rheology window: temperature, pressure, hardware inactive
    Pvt,       // the PVT window: temperature, pressure, magnet position
    Swell,     // the swell window: temperature, pressure
    Simple,    // the simple test: temperature, pressure
};

enum class SafetyTrip { OverTemperature, OverPressure, PositionTop, PositionBottom, HardwareInactive };

// Over-temperature: sample readings above this count, and this many in a row trip.
// A sample held at the highest set point a stored step holds never counts.
inline constexpr double kMaxSampleTempF = 610.0;
static_assert(kMaxSampleTempF > seqlimits::kMaxStoredTempF, "the trip lies above every stored set point");
inline constexpr int kOverTemperatureTripCount = 10;
// Over-pressure: readings above the maximum pressure in force plus the margin
// count, and this many in a row trip. The maximum stands at the default until
// the caller sets one.
inline constexpr double kPressMarginPsi = 500.0;
inline constexpr int kOverPressureTripCount = 10;
// Magnet position: the shared count trips at each multiple of the top's
// count on a reading at the top, of the bottom's on a reading at the bottom.
inline constexpr int kPositionTopTripCount = 20;
inline constexpr int kPositionBottomTripCount = 3;
// Hardware inactive: "InActive" frames in a row that stop a step.
inline constexpr int kInactiveStopCount = 10;

// Whether a test kind has that trip.
bool Watches(WatchedTest test, SafetyTrip trip);
// The message a test kind shows for a trip (empty for a trip it does not
// have). The kinds word the same trip differently, each as its window always
// has; the texts are here alone, and every window shows its trips through this.
QString TripMessage(WatchedTest test, SafetyTrip trip);

struct SafetyCounts {
    int overTemperature = 0;
    int overPressure = 0;
    int position = 0;  // top and bottom readings together
    int inactive = 0;
};

class SafetyWatch {
public:
    explicit SafetyWatch(WatchedTest test = WatchedTest::Rheology) : test_(test) {}

    WatchedTest test() const { return test_; }
    QString Message(SafetyTrip trip) const { return TripMessage(test_, trip); }

    // The maximum pressure in force (psi): readings above it plus
    // kPressMarginPsi count towards the over-pressure trip.
    void SetMaxPressure(double maxPressPsi) { pressureLimit_ = maxPressPsi + kPressMarginPsi; }
    double PressureLimit() const { return pressureLimit_; }

    SafetyCounts counts;
    // What the run's ShutDown clears (and the run's first set-point frame
    // is to come again); the limits the last reading was beyond are held.
    void ResetCounts();

    // The start of a parse: whether a test runs while its frames are read
    // (the rheology and simple tests: a step runs; the PVT test: a test runs;
    // the swell test: any run state but idle). A test that starts ends the
    // holds.
    void BeginParse(bool running);
    // Whether a test runs for the frame being read: false after a trip.
    bool Running() const { return running_; }
    // A frame that sets the unit going went out (set points, an oscillation):
    // every limit an earlier stop held is let go, and readings beyond it
    // count from 0 towards their trip. The run's first: the inactive count
    // starts with the frames received after it.
    void OutputSent();

    // One frame's readings, in the order the parser reads them. Each returns
    // the trip it makes, if any.
    // The frame's status, for the inactive count (rheology); beforeMark: it
    // was received before the last set-point frame went out
    // (UnitStatusFrame::beforeMark).
    void Status(int status, bool beforeMark);
    std::optional<SafetyTrip> Temperature(double sampleTempF);
    std::optional<SafetyTrip> Pressure(double pressurePsi);
    // The magnet reading (PVT) as received, corrected to the reference
    // temperature, against the first (top) and last (bottom) reading of the
    // piston calibration.
    std::optional<SafetyTrip> Position(double reading, double correctedReading, double topReading,
                                       double bottomReading);

    // The link that watches the unit's port as its bytes arrive (UnitLink.h):
    // while it watches, the temperature and pressure trips are its own,
    // made and stopped on the reading thread, and ReactToTrips reacts to
    // those in place of this watch's (none: this watch's, as parsed).
    void UseLink(UnitLink* link) { link_ = link; }
    UnitLink* Link() const { return link_; }
    // Whether a test ran as the last parse began.
    bool ParseRunning() const { return parseRunning_; }
    // The pressure limit of another watch (the window's, for its link's).
    void FollowLimit(const SafetyWatch& other) { pressureLimit_ = other.pressureLimit_; }
    // The temperature and pressure counts and holds of another watch (the
    // window's as a test starts: its first parse let the holds go for the
    // frames it read, some of which its link had read as of before).
    void FollowCounts(const SafetyWatch& other);

    // After a parse: the hardware-inactive stop, when a run is going (runGoing:
    // any run state but idle) and the count has come to kInactiveStopCount.
    std::optional<SafetyTrip> InactiveStop(bool runGoing);

private:
    SafetyTrip tripped(SafetyTrip trip);

    WatchedTest test_;
    double pressureLimit_ = seqlimits::kMaxPressPsi + kPressMarginPsi;
    bool running_ = false;        // for the frame being read
    bool parseRunning_ = false;   // as the last parse began
    // The last reading was beyond the limit; the limit is held.
    bool tempBeyond_ = false, pressBeyond_ = false;
    bool tempHeld_ = false, pressHeld_ = false;
    bool frameStopped_ = false;   // a trip stopped the run on the frame being read
    // The run's first set-point frame: not yet sent (every stop clears it:
    // ResetCounts), sent with its frames of before still to read, or heard
    // after (the inactive count counts).
    enum class FirstSetPoint { NotSent, Sent, After } firstSetPoint_ = FirstSetPoint::NotSent;
    UnitLink* link_ = nullptr;
};

// What a run does on the trips of one parse (those of the watch's link in
// place of its temperature and pressure trips while the link watches), in order, before it shows the
// parse's readings: for each trip its ShutDown (the stop frame, the run
// ended), then the trip's message through `show`, which returns false when
// the window went away with the message (nothing more is done then).
//
// The counts were cleared (and the limits held) at the trip itself, in the
// parse, and the frames after it counted afresh; ShutDown clears the counts
// too, but here it comes after those frames, so what they counted is kept
// (also when ShutDown fails).
void ReactToTrips(SafetyWatch& watch, const std::vector<SafetyTrip>& trips, const std::function<void()>& shutDown,
                  const std::function<bool(const QString& message)>& show);
}  // namespace unit
