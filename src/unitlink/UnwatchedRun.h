#pragma once
// A unit that runs with nothing watching it: its window runs no test, panel
// or Preheat of its own, yet the unit reports a running state, as after a
// program that drove it was killed or crashed, or another that drives it.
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
// It is said once; a reading of any other state (the unit stopped) or the
// window's own stop frame lets it be said again.

#include <QString>

namespace unit {

class UnwatchedRun {
public:
    static constexpr int kReadingsInARow = 5;

    // True for the caption of a running state ("Running Test", "Ramping",
    // "Preheating").
    static bool RunningCaption(const QString& caption);

    // One reading: the caption of its last frame; ownRun while the window
    // runs something of its own on the unit. True once, on the reading that
    // makes kReadingsInARow in a row with the unit left running.
    bool Reading(const QString& caption, bool ownRun);
    // The window sent its unit the stop frame.
    void StopSent();

    int ReadingsInARow() const { return inARow_; }

private:
    int inARow_ = 0;
    bool said_ = false;
};

// What the window says once (ui::Notify) of its unit left running: the unit,
// the state it reports, and that the window's Stop stops it.
QString UnwatchedRunMessage(const QString& unitLabel, const QString& caption);

}  // namespace unit
