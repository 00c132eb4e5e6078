#pragma once
// A unit that runs with nothing watching it: its window runs no test, panel
// or Preheat of its own, yet the unit reports a running state, as after a
// program that drove it was killed or crashed, or another that drives it;
// or as a unit that did not obey the window's own stop frame.
//
// The running states are status 1 "Running Test", 6 "Ramping" and
// 7 "Preheating": set points that hold the unit until it is told to stop
// (2 and 5 "Calibrating" belong to the calibration window, 3 "Purge" and
// 4 "Cooling" end by themselves).
//
// A reading is one tick that parsed at least one frame, its state that of
// the last frame (the status caption shown). The unit sends about one frame
// a second: kReadingsInARow readings in a row in a running state, with the
// window running nothing of its own, are a unit left running. The window's
// own stop frame starts the count again, and the window hands in only the
// frames that came after it (UnitWindow::HeardUnit): the frames already on
// the line when it went (still of the run it ended) never count, so five
// readings after the stop frame are needed.
//
// Which of two it is:
//  - after the window's own stop frame (a trip, Stop, a run's end), until
//    the unit is heard in another state: the unit did not obey that stop.
//    It is said once (StopNotObeyedMessage) and the stop frame is sent
//    again at once, then kStopsAgain - 1 more times, kStopAgainMs apart, as
//    long as the unit reports a running state;
//  - with no stop of the window's own outstanding: the unit holds set
//    points it was not sent from here (UnwatchedRunMessage), said once.
// A reading of any other state (the unit stopped), the window's own run or
// its own stop frame lets either be said again.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace unit {

class UnwatchedRun {
public:
    static constexpr int kReadingsInARow = 5;
    // A stop of the window's own that the unit did not obey is sent again
    // this many times, the first as soon as it is known, then this far
    // apart (ms), while the unit goes on reporting a running state.
    static constexpr int kStopsAgain = 3;
    static constexpr quint32 kStopAgainMs = 5000;

    // True for the caption of a running state ("Running Test", "Ramping",
    // "Preheating").
    static bool RunningCaption(const QString& caption);

    // What a reading calls for.
    enum class Heard {
        Nothing,
        LeftRunning,    // say UnwatchedRunMessage
        StopNotObeyed,  // say StopNotObeyedMessage, and send the stop frame again
        StopAgain,      // send the stop frame again
    };
    // One reading: the caption of its last frame; ownRun while the window
    // runs something of its own on the unit; nowMs the millisecond clock
    // (tick::timeGetTime).
    Heard Reading(const QString& caption, bool ownRun, quint32 nowMs);
    // The window sent its unit its own stop frame, at `at` (the time of day
    // the notice names) and nowMs.
    void StopSent(const QDateTime& at, quint32 nowMs);
    // The window sent the stop frame again, as Reading asked (StopNotObeyed,
    // StopAgain).
    void StopSentAgain(quint32 nowMs);

    int ReadingsInARow() const { return inARow_; }
    // The window's own stop the unit has not been heard to obey: the time
    // it went out; empty when none.
    std::optional<QDateTime> StopNotHeeded() const;

private:
    struct OwnStop {
        QDateTime at;
        quint32 lastMs = 0;  // the last time it went, again or not
        int again = 0;       // times sent again
    };
    int inARow_ = 0;
    bool said_ = false;
    std::optional<OwnStop> stop_;
};

// What the window says once (ui::Notify) of its unit left running: the unit,
// the state it reports, and that the window's Stop stops it.
QString UnwatchedRunMessage(const QString& unitLabel, const QString& caption);

// The last readings of a unit as its window's parser holds them (those of
// its newest frame), and the pressure limit its safety watch trips above.
struct LastReadings {
    double sampleTempF = 0;
    double pressurePsi = 0;
    double pressureLimitPsi = 0;
};

// What the window says once (ui::Notify) of a unit that did not obey its own
// stop: the unit, the time of day the stop went, the state the unit still
// reports, its last temperature and pressure (each over its trip limit
// said so), and that the stop frame is sent again.
QString StopNotObeyedMessage(const QString& unitLabel, const QDateTime& stopAt, const QString& caption,
                             const LastReadings& last);

}  // namespace unit
