/*
 * Turns the PVT unit's reply text into live readings, box texts and safety trips. Parse reads each
 * frame ReadReplyFrames accepts, handing temperature then pressure to the watch. A frame with a
 * non-blank field 9 goes on to decodePosition, which corrects the magnet reading, checks it
 * against the calibration's ends, and derives a zeroed height and a density. The result's flags
 * say which texts changed.
 */
#include "unitlink/PvtReply.h"

#include "analysis/DisplayMasks.h"
#include "analysis/PvtDensity.h"
#include "data/Numbers.h"
#include "data/Units.h"
#include "platform/CommPort.h"

#include <cmath>

namespace unit {

// ---- calibration ---------------------------------------------------------------

bool PvtCalibration::loaded() const {
    // count is tested first, so a negative count fails before its wrapped size_t value matters.
    const size_t n = size_t(count);
    return count >= 2 && heights.size() == n && readings.size() == n && slopes.size() == n &&
           intercepts.size() == n;
}

// Readings run highest first, so the first reading the value reaches picks its segment, and 0 is
// never returned. With readings {900, 600, 300}: 950 and 700 give 1, 400 gives 2, and 100 falls
// through to 2.
int PvtCalibration::segmentOf(double rc) const {
    if (rc >= readings[0]) return 1;
    for (int i = 1; i <= count - 1; ++i)
        if (rc >= readings[size_t(i)]) return i;
    return count - 1;
}

// ---- the parser ----------------------------------------------------------------------

PvtReplyResult PvtReplyParser::ParsePvtReply(comm::CommPort& port, bool testRunning) {
    // A port that could not be opened reads as a silent unit.
    return Parse(port.PortOpen() ? port.Input() : QString(), testRunning);
}

std::optional<double> PvtReplyParser::HeightOf(double rc) const {
    // The negated test also turns away a NaN reading.
    if (!(rc > 0) || !calibration.loaded()) return std::nullopt;
    const size_t i = size_t(calibration.segmentOf(rc));
    const double y = calibration.slopes[i] * Log10(rc) + calibration.intercepts[i];
    double h = std::pow(10.0, y) - 2.1;
    // Example: SampleTemp 172 and RefTemp 72 scale the height by 1 - 100 x 1.23e-5 = 0.99877.
    h = h * (1 - (SampleTemp - RefTemp) * 1.23e-5);
    if (!std::isfinite(h)) return std::nullopt;
    return h;
}

std::optional<double> PvtReplyParser::DensityAt(double height, double pressure) const {
    return PvtLiveDensity(height, pressure, PistonRadius, iniVol, iniDensity);
}

void PvtReplyParser::decodePosition(const UnitStatusFrame& frame, PvtReplyResult& result) {
    // The raw reading and positionRead are set before the calibration check, so they hold even
    // when nothing more is computed.
    RawPosition = frame.value(9);
    result.positionRead = true;
    if (!calibration.loaded()) return;
    // The reading corrected to the reference temperature.
    const double rc = RawPosition * (((SampleTemp - RefTemp) * 5 / 9 / 100) * 0.03 + 1.0);

    // The reading above gains 0.03 for each 100 °C the sample is over RefTemp: 172 against 72
    // gives x1.0167. A trip does not end this frame's work, so its height and density are still
    // computed.
    if (const auto trip =
            watch.Position(RawPosition, rc, calibration.readings[0], calibration.readings[size_t(calibration.count - 1)])) {
        result.trips.push_back(*trip);
        buffer.Clear();
    }

    const std::optional<double> height = HeightOf(rc);
    if (!height) return;
    SampleHeight = *height - ZeroOffset;
    texts.txtHigh = Format(-SampleHeight, displaymask::live::kPvtHeightBox);
    result.heightChanged = true;

    // SamplePress comes from this same frame, read before decodePosition was called.
    if (const std::optional<double> density = DensityAt(SampleHeight, SamplePress)) {
        Density = *density;
        texts.txtDensity = Format(Density, kPvtLiveDensityBoxMask);
        result.densityChanged = true;
    }
}

PvtReplyResult PvtReplyParser::Parse(const QString& received, bool testRunning) {
    PvtReplyResult result;
    buffer.text += received;
    // Called before any frame so the watch knows whether a test runs. A test that starts here lets
    // held limits go.
    watch.BeginParse(testRunning);
    auto listTrip = [&](std::optional<SafetyTrip> trip) {
        if (trip) result.trips.push_back(*trip);
    };

    // The frames of the PVT window's rule: fields 2, 3, 4, 6 and 8 are
    // readings, and field 9 when the frame carries a magnet position
    // (kPvtReadingFields).
    const ReplyFrameRule& rule = FrameRuleOf(WatchedTest::Pvt);
    result.Take(ReadReplyFrames(buffer, rule.minCommas, rule.maxCommas, rule.fields, [&](const UnitStatusFrame& frame) {
        // Temperature goes to the watch before pressure because Temperature clears the
        // frame-stopped flag that Pressure reads.
        SampleTemp = frame.value(2);
        texts.txtSampleTemp = Format(TempToDisplay(SampleTemp), displaymask::live::kPvtTemperatureBox);
        listTrip(watch.Temperature(SampleTemp));

        TempSetPoint = frame.value(3);
        texts.txtTempSetPoint = Format(TempToDisplay(TempSetPoint), displaymask::live::kPvtTemperatureBox);
        SampleSpeed = frame.value(4);
        texts.txtSpeed = Str(Val(Format(SampleSpeed, displaymask::live::kPvtSpeedBox)));
        SamplePress = frame.value(6);
        texts.txtPressure = Str(Val(Format(SamplePress, displaymask::live::kPvtPressureBox)));
        listTrip(watch.Pressure(SamplePress));
        texts.txtPressSetPoint = Str(frame.value(8));

        // Decoded last, so the position works with this frame's SampleTemp and SamplePress.
        if (frame.commas == 9 && !frame.blank(9)) decodePosition(frame, result);
    }));
    return result;
}

}  // namespace unit
