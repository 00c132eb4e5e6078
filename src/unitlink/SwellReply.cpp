#include "unitlink/SwellReply.h"

#include "analysis/DisplayMasks.h"
#include "analysis/SwellPercent.h"
#include "data/Numbers.h"
#include "data/Units.h"

#include <cmath>
#include <stdexcept>

namespace swell {

double CorrectedVoltage(double rawVoltage, double sampleTempF, double refTempF) {
    const double d = sampleTempF - refTempF;
    return (kTempCorrection * d * d + 1.0) * rawVoltage;
}

int SegmentOf(const SwellCalibration& cal, double voltage) { return voltage <= cal.v2 ? 1 : 2; }

double SensorLength(const SwellCalibration& cal, double voltage) {
    const int k = SegmentOf(cal, voltage);
    return cal.A[k] + cal.B[k] * Log10(voltage);
}

double SwellPercentOf(double lengthChange, double sampleLength) {
    // One decimal kept, halves away from zero (the "##0.#" mask read back).
    return std::round(SwellPercent(lengthChange, sampleLength) * 10.0) / 10.0;
}

SwellReplyResult SwellReplyParser::Parse(const QString& received) {
    SwellReplyResult result;
    buffer.text += received;
    // Only a frame that does not fit or holds a reading that is no number
    // (kSwellReadingFields) goes; the next one is read.
    const unit::ReplyFrameRule& rule = unit::FrameRuleOf(unit::WatchedTest::Swell);
    const unit::FramePass pass = unit::ReadReplyFrames(buffer, rule.minCommas, rule.maxCommas, rule.fields,
                                                       [&](const unit::UnitStatusFrame& frame) {
        readFrame(frame, result);
    });
    result.framesParsed = pass.framesParsed;
    result.framesBefore = pass.framesBefore;
    result.framesDropped = pass.framesDropped;
    result.bufferCut = pass.bufferCut;
    result.enableExit = pass.enableExit;
    if (pass.caption) result.texts.lblActiveFlag = pass.caption;
    return result;
}

void SwellReplyParser::readFrame(const unit::UnitStatusFrame& f, SwellReplyResult& result) {
    SwellTexts& t = result.texts;
    auto listTrip = [&](std::optional<unit::SafetyTrip> trip) {
        if (!trip) return;
        result.trips.push_back(*trip);
        state.DropZeroing();
    };

    state.SampleTemp = f.value(2);
    t.lbltemp1 = Format(TempToDisplay(state.SampleTemp), displaymask::live::kSwellTemperatureBox);
    listTrip(watch.Temperature(state.SampleTemp));

    state.SampleSpeed = f.value(4);
    t.lblSpeed = Format(state.SampleSpeed, displaymask::live::kSwellSpeedBox);

    state.SamplePress = unit::FramePressure(unit::FrameRuleOf(unit::WatchedTest::Swell), f);
    t.lblPress = CStr(state.SamplePress);
    listTrip(watch.Pressure(state.SamplePress));

    swellPart(f, result);
}

void SwellReplyParser::swellPart(const unit::UnitStatusFrame& f, SwellReplyResult& result) {
    SwellTexts& t = result.texts;
    // No voltage in this frame (blank or 0): nothing to compute, the readings
    // stand.
    const double volts = f.value(9);
    if (volts == 0) return;
    state.RawVoltage = volts;
    result.voltageRead = true;

    const double vc = CorrectedVoltage(volts, state.SampleTemp, state.RefTemp);
    state.CorrectedVolts = vc;
    // The correction is below a millionth of the reading: shown to the
    // digits of a reading, not with the remainder of the product.
    t.lblvolt = Format(vc, kCorrectedVoltMask);
    // The sensor law needs a positive voltage.
    if (!(vc > 0) || !std::isfinite(vc)) return;

    state.SensorLength = SensorLength(calibration, vc);
    t.lblen = LengthToDisplayText(state.SensorLength);
    // Without the run's zeroing there is no change to take: the last run's
    // length change and swell stay shown side by side.
    if (state.ZeroingDropped()) return;

    state.LengthChange = (state.ZeroVoltage == 0 ? 0.0 : state.SensorLength - state.ZeroLength) +
                         kPressCorrection * state.SamplePress;
    t.lbldist = LengthToDisplayText(state.LengthChange);

    // Before zeroing there is no sample length to take the swell against.
    if (!(state.SampleLength > 0)) return;
    const double pct = SwellPercentOf(state.LengthChange, state.SampleLength);
    if (!std::isfinite(pct)) return;
    state.SwellPercent = pct;
    t.lblswell = Format(state.SwellPercent, displaymask::live::kSwellPercentBox);
}

}  // namespace swell
