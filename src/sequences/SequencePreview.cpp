#include "sequences/SequencePreview.h"

#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/PeChart.h"
#include "sequences/SequenceGrids.h"
#include "unitrun/SetPoints.h"

#include <algorithm>
#include <cmath>

namespace seqpreview {

namespace {

// Whole number nearest to v, halves to the even neighbour.
double roundEven(double v) { return std::nearbyint(v); }

class Builder {
public:
    QVector<ProfilePoint> points;

    bool full() const { return points.size() >= kMaxPoints; }

    void advanceSeconds(double seconds) { clock_ = roundEven(clock_ + seconds); }
    double clock() const { return clock_; }
    void append(double rate, double temperature, double pressure) {
        if (full()) return;
        points.append(ProfilePoint{clock_ / 60, rate, temperature, pressure});
    }

private:
    double clock_ = 0;  // whole seconds
};

}  // namespace

namespace {

// A quantity of a step as the run commands it: its command now, and the
// step's target and signed rate (temperatures in °F).
struct Commanded {
    double command = 0;
    double target = 0;
    double rate = 0;
};

// How long past its time a step is drawn at most while its temperature is
// not reached (a rate too small to move the command).
constexpr double kLongestOverrunSec = 7 * 24 * 3600;

// One cycle of a step as the run commands it, the sample taken to follow the
// commands: the set points at its start (the temperature from the one
// reached, the pressure from the step before's), then a pressure ramp step
// every kPressPeriodSec and a temperature correction every kTempPeriodSec,
// each drawn as a stair, until the step's end: its time, or, while the
// temperature commanded is beyond the step's error of its target, the
// correction that brings it within. Returns the temperature commanded last
// (°F), which the next step starts from.
double stepAsRun(Builder& b, double durationSec, double rate, double tempError, Commanded temp, Commanded press,
                 double targetTempShown) {
    // Shown in the display unit; the target as typed.
    const auto shownTemp = [&](double f) { return f == temp.target ? targetTempShown : TempToDisplay(f); };
    const double directed = runloop::DirectedTempRate(temp.command, temp.target, temp.rate);
    temp.command = runloop::FirstTempCommand(directed, temp.command, temp.target);
    press.command = runloop::NextPressCommand(press.rate, press.command, press.target);
    const double startSec = b.clock();
    b.append(rate, shownTemp(temp.command), press.command);
    const auto reached = [&] { return directed == 0 || std::fabs(temp.target - temp.command) <= tempError; };
    double end = durationSec;
    const double period = std::min(runloop::kPressPeriodSec, runloop::kTempPeriodSec);
    for (double t = period; !b.full(); t += period) {
        if (t >= durationSec && reached()) break;
        if (t > durationSec + kLongestOverrunSec) break;
        const double tempBefore = temp.command, pressBefore = press.command;
        if (std::fmod(t, runloop::kTempPeriodSec) == 0 && directed != 0)
            temp.command = runloop::CorrectedTempCommand(directed, temp.command, temp.command, temp.target);
        if (std::fmod(t, runloop::kPressPeriodSec) == 0 && press.rate != 0 && press.command != press.target)
            press.command = runloop::NextPressCommand(press.rate, press.command, press.target);
        if (temp.command == tempBefore && press.command == pressBefore) continue;
        b.advanceSeconds(startSec + t - b.clock());
        b.append(rate, shownTemp(tempBefore), pressBefore);
        b.append(rate, shownTemp(temp.command), press.command);
        // A step kept beyond its time by its temperature ends once reached.
        if (t > end) end = t;
    }
    b.advanceSeconds(startSec + end - b.clock());
    b.append(rate, shownTemp(temp.command), press.command);
    return temp.command;
}

}  // namespace

std::optional<QVector<ProfilePoint>> BuildProfile(const SequenceGridTexts& grids) {
    const int rows = int(grids.steps.size());
    if (rows < 2) return std::nullopt;
    auto num = [&grids](int r, int c) { return Val(grids.step(r, c)); };

    Builder b;
    const double t1 = num(1, 2);
    const double start = TempFromDisplay(t1) < 70 ? t1 : TempToDisplay(70);
    b.append(num(1, 5), start, 0);
    // The temperature reached, in °F (the run's unit), and a display degree in °F.
    double reachedF = TempFromDisplay(start);
    const double degreeF = TempFromDisplay(1) - TempFromDisplay(0);

    for (int r = 1; r < rows && !b.full(); ++r) {
        const double durationSec = num(r, 1) * 60;
        const double t = num(r, 2);
        const double sr = num(r, 5);
        const double cycles = std::min(roundEven(num(r, 9)), double(kMaxPoints));  // every cycle adds a point
        const bool shearRamp = num(r, 10) == 1;
        // Every cycle's pressure ramps from the step before's pressure, as the run's does.
        const double pressFrom = r == 1 ? 0 : num(r - 1, 6);
        for (int cycle = 1; cycle <= cycles && !b.full(); ++cycle) {
            const Commanded temp{reachedF, TempFromDisplay(t), num(r, 4) * degreeF};
            const Commanded press{pressFrom, num(r, 6), num(r, 7)};
            reachedF = stepAsRun(b, durationSec, sr, std::fabs(num(r, 3)) * degreeF, temp, press, t);
            if (shearRamp) {
                // A ramp entry commands the step's targets, at its own rate.
                for (int e = 1; e < grids.ramps.size() && !b.full(); ++e) {
                    const QString time = grids.ramp(e, 0);
                    if (time.isEmpty()) break;
                    const double s = Val(grids.ramp(e, 1));
                    b.append(s, t, num(r, 6));
                    b.advanceSeconds(Val(time));
                    b.append(s, t, num(r, 6));
                }
                reachedF = TempFromDisplay(t);
            }
        }
    }
    return b.points;
}

void Initial_Chart_All(PeChart& g) {
    using namespace pesgo;
    const qint32 colours[3] = {peRgb(0, 128, 0), peRgb(255, 0, 0), peRgb(0, 0, 128)};
    // Each scale titled with its quantity and unit, as the step grid heads them.
    const QString titles[3] = {seqgrid::StepSpeedHeader(gBySR), QStringLiteral("Temperature ") + gTempLabel,
                               QStringLiteral("Pressure ") + gPressLabel};
    // Each curve named in the legend as its scale names it (By Speed: the
    // speed's curve is "Speed", not "Shear Rate").
    QString labels[3];
    for (int s = 0; s < 3; ++s) labels[s] = titles[s].left(titles[s].lastIndexOf(QStringLiteral(" ("))).trimmed();

    g.setProp(226, qint16(0));
    g.setProp(93, qint16(0));
    g.setProp(226, -99999);
    g.setProp(93, -99999);
    g.setProp(3, true);
    g.setProp(Subsets, qint16(3));
    g.setProp(Points, qint16(0));
    g.setProp(YData, 0, 0, 0.0f);
    g.setProp(YData, 0, 1, 0.0f);
    g.setProp(256, false);
    for (int s = 0; s < 3; ++s) g.setProp(SubsetLabel, s, labels[s]);
    for (int s = 0; s < 3; ++s) g.setProp(MultiAxesSubsets, s, qint16(1));
    g.setProp(OverlapMultiAxes, 0, qint16(3));
    for (int s = 0; s < 3; ++s) g.setProp(134, s, qint16(5));
    for (int s = 0; s < 3; ++s) g.setProp(SubsetColor, s, colours[s]);
    // A plan: each quantity steps from one value to the next at one time,
    // drawn as the line through its points.
    for (int s = 0; s < 3; ++s) g.setProp(SubsetJoined, s, true);
    g.setProp(64, true);
    for (int k = 0; k < 3; ++k) {
        g.setProp(WorkingAxis, qint16(k));
        g.setProp(XAxisLabel, unitlabel::TimeTitle());
        g.setProp(YAxisColor, colours[k]);
        g.setProp(YAxisLabel, titles[k]);
    }
    g.setProp(MainTitle, "");
    g.setProp(SubTitle, "");
    g.setProp(223, true);
    g.setProp(137, qint16(0));
    g.setProp(141, true);
    g.setProp(142, true);
    g.setProp(43, qint16(3));
    g.setProp(228, qint16(0));
    g.setProp(203, qint16(0));
    g.setProp(98, qint16(3));
    g.setProp(223, true);
    g.setProp(204, qint16(1));
    g.setProp(178, qint16(70));
    g.setProp(XAxisScale, qint16(ScaleLinear));
    g.setProp(140, qint16(3));
    g.setProp(Action, qint16(ActionRedraw));
}

void PlotProfile(PeChart& g, const QVector<ProfilePoint>& points) {
    using namespace pesgo;
    g.setProp(Points, int(points.size()));
    for (int j = 0; j < points.size(); ++j) {
        const ProfilePoint& pt = points[j];
        const double values[3] = {pt.rate, pt.temperature, pt.pressure};
        for (int s = 0; s < 3; ++s) {
            g.setProp(XData, s, j, float(pt.minutes));
            g.setProp(YData, s, j, float(values[s]));
        }
    }
    g.setProp(Action, qint16(ActionRedraw));
}

bool BuildPreviewProfile(PeChart& chart, const SequenceGridTexts& grids) {
    const std::optional<QVector<ProfilePoint>> points = BuildProfile(grids);
    chart.setProp(pesgo::Action, qint16(pesgo::ActionNewChart));
    Initial_Chart_All(chart);
    // No step: the empty preview, not the plan of the sequence shown before.
    PlotProfile(chart, points.value_or(QVector<ProfilePoint>()));
    return points.has_value();
}

}  // namespace seqpreview
