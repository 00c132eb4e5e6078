/*
 * Applies the unit's trip rules. Watches and TripMessage say which trips each test kind has and
 * how it words them. A parse calls BeginParse, then per frame Status, Temperature, Pressure and
 * Position, then InactiveStop. Each counts readings beyond a limit, and at its count calls
 * tripped, which clears the counts and ends the run for later frames. ReactToTrips then shuts down
 * and shows messages while keeping the watch as the parse left it.
 */
#include "unitlink/SafetyWatch.h"

#include "unitlink/UnitProtocol.h"

namespace unit {

// Temperature and pressure trips belong to every kind, position only to PVT, and hardware inactive
// only to rheology.
bool Watches(WatchedTest test, SafetyTrip trip) {
    switch (trip) {
    case SafetyTrip::OverTemperature:
    case SafetyTrip::OverPressure: return true;
    case SafetyTrip::PositionTop:
    case SafetyTrip::PositionBottom: return test == WatchedTest::Pvt;
    case SafetyTrip::HardwareInactive: return test == WatchedTest::Rheology;
    }
    return false;
}

QString TripMessage(WatchedTest test, SafetyTrip trip) {
    // An unwatched pair, such as Rheology with PositionTop, gives an empty message.
    if (!Watches(test, trip)) return QString();
    switch (trip) {
    case SafetyTrip::OverTemperature:
        return test == WatchedTest::Rheology ? QStringLiteral("Temperature too high, test shutting down.")
                                             : QStringLiteral("Temperature too high, test will be stopped ");
    case SafetyTrip::OverPressure:
        switch (test) {
        case WatchedTest::Rheology: return QStringLiteral("Pressure too high, test shutting down.");
        case WatchedTest::Simple: return QStringLiteral("Pressure too high, test will be stopped ");
        case WatchedTest::Pvt:
        case WatchedTest::Swell: return QStringLiteral("pressure too high, will be shut down");
        }
        break;
    case SafetyTrip::PositionTop:
        return QStringLiteral("The magnet position is too close to the top.test will be stopped");
    case SafetyTrip::PositionBottom:
        return QStringLiteral("The magnet position is too close to the bottom.test will be stopped");
    case SafetyTrip::HardwareInactive: return QStringLiteral("Hardware inactive, test will be stopped.");
    }
    return QString();
}

void SafetyWatch::ResetCounts() {
    counts = SafetyCounts{};
    firstSetPoint_ = FirstSetPoint::NotSent;
    // A limit the last reading was beyond becomes held, and a hold already on stays on.
    tempHeld_ = tempHeld_ || tempBeyond_;
    pressHeld_ = pressHeld_ || pressBeyond_;
}

void SafetyWatch::BeginParse(bool running) {
    // Holds are let go only as a test starts, not on each parse of a run already going.
    if (running && !parseRunning_) tempHeld_ = pressHeld_ = false;
    parseRunning_ = running;
    running_ = running;
}

SafetyTrip SafetyWatch::tripped(SafetyTrip trip) {
    // The run stops here: the counts start afresh and the frames after this
    // one are read with no test running.
    ResetCounts();
    running_ = false;
    frameStopped_ = true;
    return trip;
}

void SafetyWatch::OutputSent() {
    tempHeld_ = pressHeld_ = false;
    // Only the first output after a reset moves NotSent to Sent. Later ones leave Sent or After as
    // it is.
    if (firstSetPoint_ == FirstSetPoint::NotSent) firstSetPoint_ = FirstSetPoint::Sent;
}

void SafetyWatch::Status(int status, bool beforeMark) {
    if (!Watches(test_, SafetyTrip::HardwareInactive)) return;
    // The frames before the run's first set points are the idle unit's.
    if (firstSetPoint_ == FirstSetPoint::Sent && !beforeMark) firstSetPoint_ = FirstSetPoint::After;
    // Any frame that is not inactive, running and after the first set point restarts the count at
    // 0, so only frames in a row reach kInactiveStopCount.
    if (running_ && status == kStatusInactive && firstSetPoint_ == FirstSetPoint::After)
        ++counts.inactive;
    else
        counts.inactive = 0;
}

std::optional<SafetyTrip> SafetyWatch::Temperature(double sampleTempF) {
    frameStopped_ = false;  // a frame's readings begin with its temperature
    tempBeyond_ = sampleTempF > kMaxSampleTempF;
    if (!tempBeyond_) {
        counts.overTemperature = 0;
        tempHeld_ = false;
        return std::nullopt;
    }
    if (tempHeld_) return std::nullopt;
    // Pre-increment: the tenth frame in a row above kMaxSampleTempF trips.
    if (++counts.overTemperature >= kOverTemperatureTripCount) return tripped(SafetyTrip::OverTemperature);
    return std::nullopt;
}

std::optional<SafetyTrip> SafetyWatch::Pressure(double pressurePsi) {
    pressBeyond_ = pressurePsi > pressureLimit_;
    if (!pressBeyond_) {
        counts.overPressure = 0;
        pressHeld_ = false;
        return std::nullopt;
    }
    // Beyond in the frame whose temperature stopped the run: held as well.
    if (pressHeld_ || frameStopped_) {
        // Setting the hold keeps later frames of the same over-pressure from counting.
        pressHeld_ = true;
        return std::nullopt;
    }
    if (++counts.overPressure >= kOverPressureTripCount) return tripped(SafetyTrip::OverPressure);
    return std::nullopt;
}

std::optional<SafetyTrip> SafetyWatch::Position(double reading, double correctedReading, double topReading,
                                                double bottomReading) {
    if (!running_ || !Watches(test_, SafetyTrip::PositionTop)) return std::nullopt;
    // A negative raw reading counts as at the top. Readings run highest first, so topReading is
    // the largest.
    if (reading < 0 || correctedReading >= topReading) {
        // Top and bottom share one count. After 19 top readings, bottom readings bring it to 20
        // and 21, and only 21, a multiple of 3, trips.
        if (++counts.position % kPositionTopTripCount == 0) return tripped(SafetyTrip::PositionTop);
    } else if (correctedReading <= bottomReading) {
        if (++counts.position % kPositionBottomTripCount == 0) return tripped(SafetyTrip::PositionBottom);
    } else {
        counts.position = 0;
    }
    return std::nullopt;
}

std::optional<SafetyTrip> SafetyWatch::InactiveStop(bool runGoing) {
    // The count alone does not trip while no run is going.
    if (!Watches(test_, SafetyTrip::HardwareInactive) || !runGoing || counts.inactive < kInactiveStopCount)
        return std::nullopt;
    return tripped(SafetyTrip::HardwareInactive);
}

void ReactToTrips(SafetyWatch& watch, const std::vector<SafetyTrip>& trips, const std::function<void()>& shutDown,
                  const std::function<bool(const QString&)>& show) {
    for (const SafetyTrip trip : trips) {
        const QString message = watch.Message(trip);
        {
            // Put back what the frames after the trip counted, whether
            // ShutDown returns or fails.
            struct KeepCounts {
                SafetyWatch& watch;
                // A full copy of the watch, so anything shutDown changes in it, holds and first
                // set-point state included, is undone as this scope closes.
                SafetyWatch kept;
                ~KeepCounts() { watch = kept; }
            } keep{watch, watch};
            if (shutDown) shutDown();
        }
        // A false from show ends the loop, so later trips get neither shutDown nor message.
        if (show && !show(message)) return;
    }
}

}  // namespace unit
