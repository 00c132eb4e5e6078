/*
 * Builds the one-character-coded command frames of an oscillation test and runs single-point and
 * swept output through an OscillationPanel. The panel reads its boxes through the texts callback,
 * checks them as numbers, and sends frames through the send callback. A sweep sends its start
 * frequency at once, then on each Tick of the sweepClock it counts PointTicks and steps PointIndex
 * across IntervalCount equal intervals. The boxes are re-read for every point, so a box that
 * becomes refused, or an exception, ends the sweep.
 */
#include "simpletest/OscillationSweep.h"

#include "data/Numbers.h"
#include "data/UnitLabels.h"

#include <QVector>

#include <cmath>

namespace osc {

namespace {
// Turns a byte value into a one-character string, used for the frame codes.
QString code(char c) { return QString(QChar(uchar(c))); }
}  // namespace

QString OscillationFrame(double strainPercent, double frequencyHz, double temperature) {
    // The strain goes out as a quarter of the typed percent, followed by the frequency and the
    // temperature, separated by commas and closed by the end code.
    return code(kOscillationCode) + Format(strainPercent / 4.0, QStringLiteral("00.00")) + QLatin1Char(',') +
           Format(frequencyHz, QStringLiteral("00.00")) + QLatin1Char(',') +
           Format(temperature, QStringLiteral("000")) + code(kEndCode);
}

QString OffFrame() { return code(kOffCode); }

const QString kStrainBox = QStringLiteral("Strain ") + unitlabel::Percent();
const QString kFrequencyBox = QStringLiteral("Frequency ") + unitlabel::Hertz();
const QString kTempBox = QStringLiteral("Temp Set point ") + unitlabel::Fahrenheit();
const QString kFreqStartBox = QStringLiteral("Start Frequency ") + unitlabel::Hertz();
const QString kFreqEndBox = QStringLiteral("End Frequency ") + unitlabel::Hertz();
const QString kIntervalsBox = QStringLiteral("Intervals");

QString PortErrorMessage() {
    return QStringLiteral("Comm port error.  Please make sure the comm port is valid and available.");
}

std::optional<OscillationPanel::Values> OscillationPanel::read(bool sweep) {
    // With no texts callback every box is empty.
    const PanelTexts t = texts ? texts() : PanelTexts{};
    using Box = typed::NumberBox;
    QVector<Box> boxes;
    // Each frame's own Strain box.
    const QString& strain = sweep ? t.sweepStrain : t.strain;
    boxes.append(Box{kStrainBox, strain, {}, sweep ? QStringLiteral("txtStrain2") : QStringLiteral("txtStrain")});
    if (!sweep) boxes.append(Box{kFrequencyBox, t.frequency, {}, QStringLiteral("txtFreq")});
    boxes.append(Box{kTempBox, t.temperature, {}, QStringLiteral("txtTempSetPoint")});
    if (sweep) {
        boxes.append(Box{kFreqStartBox, t.freqStart, {}, QStringLiteral("txtFreqStart")});
        boxes.append(Box{kFreqEndBox, t.freqEnd, {}, QStringLiteral("txtFreqEnd")});
        // Only Intervals has a value for an empty box (0); the other boxes are given none.
        boxes.append(Box{kIntervalsBox, t.intervals, 0.0, QStringLiteral("txtInterval")});  // empty: none
    }
    // RefusedBox keeps the first refusal for the caller to report, and no values are returned.
    RefusedBox = typed::FirstRefusedNumber(boxes);
    if (RefusedBox) return std::nullopt;
    const auto number = [](const QString& text, std::optional<double> whenEmpty = std::nullopt) {
        return typed::TypedNumber(text, whenEmpty).value_or(0);
    };
    Values v;
    v.strain = number(strain);
    v.temperature = number(t.temperature);
    if (sweep) {
        v.freqStart = number(t.freqStart);
        v.freqEnd = number(t.freqEnd);
        v.intervals = number(t.intervals, 0.0);
    } else {
        v.frequency = number(t.frequency);
    }
    return v;
}

void OscillationPanel::sendPoint(double frequency, const Values& v) {
    if (send) send(OscillationFrame(v.strain, frequency, v.temperature));
}

double OscillationPanel::frequencyOf(long pointIndex, const Values& v) const {
    // Point i lies i/IntervalCount of the way from start to end: start 1, end 5 and 4 intervals
    // give 3 at point 2. With no intervals only the start is used.
    if (IntervalCount <= 0) return v.freqStart;
    return v.freqStart + (v.freqEnd - v.freqStart) / double(IntervalCount) * double(pointIndex);
}

void OscillationPanel::stopSweep() {
    Sweeping = false;
    if (sweepClock) sweepClock(false);
}

bool OscillationPanel::SingleChanged(bool on) {
    RefusedBox.reset();
    if (!on) {
        if (send) send(OffFrame());
        return true;
    }
    const std::optional<Values> v = read(false);
    if (!v) return false;
    sendPoint(v->frequency, *v);
    return true;
}

bool OscillationPanel::SweepChanged(bool on) {
    RefusedBox.reset();
    if (!on) {
        stopSweep();
        if (send) send(OffFrame());
        return true;
    }
    const std::optional<Values> v = read(true);
    // A running sweep stops even when the new values are refused.
    stopSweep();
    if (!v) return false;
    sendPoint(v->freqStart, *v);
    // Whole intervals, as typed when the sweep starts.
    const double intervals = std::floor(v->intervals);
    // Typed 3.7 gives 3 intervals, which is 4 points. Values that are not positive, or not below
    // 1e9, give 0, which leaves the start point alone.
    IntervalCount = intervals > 0 && intervals < 1e9 ? long(intervals) : 0;
    PointTicks = 1;
    PointIndex = 0;
    Sweeping = true;
    if (sweepClock) sweepClock(true);
    return true;
}

void OscillationPanel::Tick() {
    RefusedBox.reset();
    if (!Sweeping) return;
    try {
        // With PointTicks starting at 1, the first point is held for 5 ticks and each later point
        // for 4. Each point change sends an off frame before the new frequency.
        if (PointTicks == 5) {
            if (send) send(OffFrame());
            ++PointIndex;
            if (PointIndex > IntervalCount) {
                stopSweep();
                return;
            }
            const std::optional<Values> v = read(true);
            if (!v) {
                stopSweep();  // the off frame has gone: the unit is left off
                return;
            }
            sendPoint(frequencyOf(PointIndex, *v), *v);
            PointTicks = 1;
        }
        ++PointTicks;
    } catch (...) {
        stopSweep();
        throw;
    }
}

}  // namespace osc
