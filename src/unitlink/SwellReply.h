#pragma once
// The swell test's side of the unit line: its reader of the unit's reply
// frames and the swell computation, without any window.
//
// A swell frame is a status frame with exactly 9 commas (10 fields), taken
// by the frame loop of UnitProtocol.h; field 9 carries the displacement
// sensor's voltage. Every good frame updates the status, the readings and the
// counts of the swell safety watch (SafetyWatch.h), whose trips the parse
// lists for the run to react to. The reader shows nothing and stops nothing.
//
// A frame with a voltage then gives, through the unit's sensor calibration,
// the corrected voltage, the sensor length, the length change since zeroing
// and the swell percentage of the sample.
//
// The sensor law per segment k (1 up to V2, 2 above): L = A(k) + B(k)·log10(V),
// lengths in inches. The voltage is corrected for the sample's temperature
// against the reference temperature: Vc = (6.03e-7 x (T - Tref)² + 1) x V.
// The length change adds 4.0e-7 inch per psi of sample pressure.

#include "data/CalibrationFiles.h"
#include "unitlink/SafetyWatch.h"
#include "unitlink/UnitProtocol.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace swell {

// The sensor calibration of one unit (the calibration file's line): the
// three spacer voltages v1 .. v3 and the A and B of both segments.
using SwellCalibration = calibration::SwellCalibration;

inline constexpr double kTempCorrection = 6.03e-7;   // per °F²
inline constexpr double kPressCorrection = 4.0e-7;   // inch per psi
inline constexpr double kDefaultRefTempF = 74.0;

// The voltage corrected for the sample temperature.
double CorrectedVoltage(double rawVoltage, double sampleTempF, double refTempF);
// Segment 1 up to and including V2, else 2.
int SegmentOf(const SwellCalibration& cal, double voltage);
// A(k) + B(k) x log10(voltage); std::domain_error for a voltage <= 0.
double SensorLength(const SwellCalibration& cal, double voltage);
// The swell percentage kept with one decimal (Format "##0.#" read back).
double SwellPercentOf(double lengthChange, double sampleLength);

// The corrected voltage as the swell window shows it (volts).
inline const QString kCorrectedVoltMask = QStringLiteral("#0.0####");

// The quantities of the last good frame and the zeroing they are taken against.
struct SwellState {
    // zeroing (set by the window's ZERO; ZeroVoltage 0 = not zeroed)
    double RefTemp = kDefaultRefTempF;
    float ZeroVoltage = 0;
    double ZeroLength = 0;
    double SampleLength = 0;  // inch; 0 = not zeroed
    // readings
    double SampleTemp = 0;
    double SampleSpeed = 0;
    double SamplePress = 0;
    double RawVoltage = 0;
    double CorrectedVolts = 0;
    double SensorLength = 0;
    double LengthChange = 0;
    double SwellPercent = 0;

    // What the end of a run clears: the lengths of the zeroing, which must be
    // done again before the next run (ZeroVoltage stays).
    void DropZeroing() {
        ZeroLength = 0;
        SampleLength = 0;
    }
    // A run has ended the zeroing it was taken with (ZeroVoltage stays, the
    // lengths are dropped): until the next zeroing the length change and the
    // swell stay those of the run's last frame, together.
    bool ZeroingDropped() const { return ZeroVoltage != 0 && !(SampleLength > 0); }
};

// The label texts that the window shows, named after its labels; a label
// whose text is not set keeps what it shows.
struct SwellTexts {
    std::optional<QString> lblActiveFlag;
    std::optional<QString> lbltemp1, lblSpeed, lblPress;
    std::optional<QString> lblvolt, lblen, lbldist, lblswell;
};

struct SwellReplyResult {
    int framesParsed = 0;   // good frames, framesBefore among them
    int framesBefore = 0;   // good frames received before the last set-point frame
    int framesDropped = 0;
    bool bufferCut = false;
    bool enableExit = false;  // a "Cooling" status was read
    bool voltageRead = false; // a frame carried a sensor voltage (RawVoltage is its)
    std::vector<unit::SafetyTrip> trips;  // trips made, in order, for the run to react to
    SwellTexts texts;
};

// The readings of a swell unit's frame: fields 2, 4 and 6, and field 9 when
// the frame carries a voltage. The swell window's parser and the calibration
// window's swell tab read a frame only when it holds them as numbers
// (unit::HoldsReadings).
inline const unit::ReadingFields kSwellReadingFields{{2, 4, 6}, {9}};

// The reader of one window: its receive buffer, its safety watch and the
// calibration of the window's own unit.
class SwellReplyParser {
public:
    unit::ReceiveBuffer buffer;
    // The trip counts and the pressure limit (the caller sets the maximum
    // pressure in force before it parses).
    unit::SafetyWatch watch{unit::WatchedTest::Swell};
    SwellCalibration calibration;
    SwellState state;

    // Appends the text and reads every complete frame in it. A frame that
    // does not fit, or whose temperature, speed, pressure or voltage (field
    // 9 when not blank) is no number, is dropped alone and reading goes on
    // with the next; a
    // frame without a voltage, or read before the sensor was zeroed, updates
    // the readings and trips and skips what it cannot compute. A trip ends
    // the run, and with it the zeroing (SwellState::DropZeroing): from the
    // trip's frame on, the sensor length is read while the length change and
    // the swell keep the run's last figures (SwellState::ZeroingDropped).
    SwellReplyResult Parse(const QString& received);
    // A set-point frame goes out: what came is read into the receive buffer
    // and marked as of before it (unit::ReadReplyFrames). Parsed at the next tick.
    void MarkSetPoint(const QString& received) { buffer.MarkSetPoint(received); }

    // The counts ShutDown clears.
    void ResetCounts() { watch.ResetCounts(); }

private:
    void readFrame(const unit::UnitStatusFrame& frame, SwellReplyResult& result);
    void swellPart(const unit::UnitStatusFrame& frame, SwellReplyResult& result);
};

}  // namespace swell
