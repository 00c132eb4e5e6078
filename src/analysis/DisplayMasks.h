#pragma once
// The number masks of the result grids, the test windows' boxes, the sequence
// editor's grids and the calibration boxes, one home each, named by what
// they show. The main window's grid of a stored test
// (ResultGridLines) and the live grid of a running test's window write the
// same quantities with masks of their own, as each has always shown them: a
// stored and a live mask of one quantity are two names here, never one mask
// taken for the other. A mask a report writes is that report's own
// (src/reports). The PVT density's masks, a stored test's, the live grid's
// and the live box's, are in PvtDensity.h.

#include <QString>

namespace displaymask {

// ---- the main window's result grid (a stored test, ResultGridLines) ----------
namespace stored {
// Rheology: columns 3 to 11 of a sample line, and the extra line of an
// analysis that is not accepted where it differs.
inline const QString kRheologyMinutes = QStringLiteral("0.#");
inline const QString kRheologyMinutesExtraLine = QStringLiteral("#.#");
inline const QString kRheologyTemperature = QStringLiteral("##0.0");
inline const QString kRheologyPressure = QStringLiteral("###0");
inline const QString kRheologyShearRate = QStringLiteral("###0");
inline const QString kRheologyShearRateExtraLine = QStringLiteral("###0.####");
inline const QString kRheologySpeed = QStringLiteral("###0.##");
inline const QString kRheologyStress = QStringLiteral("###0.####");
inline const QString kRheologyViscosity = QStringLiteral("###0.##");
inline const QString kRheologyGelDial = QStringLiteral("###0.###");
inline const QString kRheologyStressDial = QStringLiteral("##0.####");

// PVT (the density: kPvtDensityMask).
inline const QString kPvtMinutes = QStringLiteral("0.##");
inline const QString kPvtTemperature = QStringLiteral("###0.0");
inline const QString kPvtPressure = QStringLiteral("########0");
inline const QString kPvtSpeed = QStringLiteral("###0.0#");
inline const QString kPvtHeight = QStringLiteral("###0.######");
inline const QString kPvtRawPosition = QStringLiteral("###0.######");

// Swell: the length change in CGS (inches) and SI (mm), the swell per cent
// of a line and of a cycle's last line.
inline const QString kSwellMinutes = QStringLiteral("0.##");
inline const QString kSwellTemperature = QStringLiteral("#0.#");
inline const QString kSwellPressure = QStringLiteral("#0");
inline const QString kSwellSpeed = QStringLiteral("#0");
inline const QString kSwellLengthCgs = QStringLiteral("#0.####");
inline const QString kSwellLengthSi = QStringLiteral("#0.##");
inline const QString kSwellPercent = QStringLiteral("0.##%");
inline const QString kSwellPercentLastLine = QStringLiteral("0.#%");
inline const QString kSwellRawVoltage = QStringLiteral("#0.###########");
}  // namespace stored

// ---- the live grids and boxes of a running test's window ---------------------
namespace live {
// The rheology window's result grid (RheologyResultGrid).
inline const QString kRheologyMinutes = QStringLiteral("0.##");
inline const QString kRheologyTemperature = QStringLiteral("##0.0");
inline const QString kRheologyPressure = QStringLiteral("###0");
inline const QString kRheologyShearRate = QStringLiteral("###0");
inline const QString kRheologySpeed = QStringLiteral("###0.##");
inline const QString kRheologyStress = QStringLiteral("###0.####");
inline const QString kRheologyViscosity = QStringLiteral("###0.##");
inline const QString kRheologyGelDial = QStringLiteral("###0.###");
inline const QString kRheologyStressDial = QStringLiteral("##0.####");

// The PVT window's result grid (PvtResultGrid; the density: kPvtLiveDensityMask).
inline const QString kPvtMinutes = QStringLiteral("##0.##");
inline const QString kPvtTemperature = QStringLiteral("###0.##");
inline const QString kPvtPressure = QStringLiteral("###0");
inline const QString kPvtSpeed = QStringLiteral("###0.##");
inline const QString kPvtHeight = QStringLiteral("#0.0####");

// The swell window's result grid (frmSWMTest::gridCells): the length change
// as the unit system shows it, the swell in per cent.
inline const QString kSwellMinutes = QStringLiteral("#0.0");
inline const QString kSwellTemperature = QStringLiteral("#0.#");
inline const QString kSwellPressure = QStringLiteral("#0");
inline const QString kSwellSpeed = QStringLiteral("#0");
inline const QString kSwellLength = QStringLiteral("#0.####");
inline const QString kSwellPercent = QStringLiteral("#0.##");

// The set-point boxes of the swell window's step (temperature, pressure,
// speed), its sample length box, and the PVT window's speed set point box.
inline const QString kSwellSetPointBox = QStringLiteral("###0");
inline const QString kSwellSampleLengthBox = QStringLiteral("##.##");
inline const QString kPvtSpeedSetPointBox = QStringLiteral("##0.##");

// The reading boxes of a running test's window, as its reply parser fills
// them. The rheology window's (UnitReplyParser): the sample's and the set
// point's temperature, the shear stress, the dial readings of the stress
// and the gel, and the speed, shear rate and viscosity (ReplyStyle's
// defaults; the simple test window's own are below):
inline const QString kRheologyTemperatureBox = QStringLiteral("##0.0");
inline const QString kRheologyStressBox = QStringLiteral("##0.0");
inline const QString kRheologyStressDialBox = QStringLiteral("###0.0");
inline const QString kRheologyGelDialBox = QStringLiteral("##0.0");
inline const QString kRheologySpeedBox = QStringLiteral("###0.##");
inline const QString kRheologyShearRateBox = QStringLiteral("###0");
inline const QString kRheologyViscosityBox = QStringLiteral("###0.0");
// The PVT window's (PvtReplyParser; the density: kPvtLiveDensityBoxMask):
inline const QString kPvtHeightBox = QStringLiteral("#0.0###");
inline const QString kPvtTemperatureBox = QStringLiteral("##0.0");  // the sample's and the set point's
inline const QString kPvtSpeedBox = QStringLiteral("##0");
inline const QString kPvtPressureBox = QStringLiteral("##0");
// The swell window's (SwellReplyParser; the corrected voltage: kCorrectedVoltMask):
inline const QString kSwellTemperatureBox = QStringLiteral("##0.#");
inline const QString kSwellSpeedBox = QStringLiteral("##0");
inline const QString kSwellPercentBox = QStringLiteral("##0.0##");
// The simple test window's shear rate and viscosity (SimpleTestRun; its
// speed is shown as the unit sends it).
inline const QString kSimpleTestShearRateBox = QStringLiteral("####.##");
inline const QString kSimpleTestViscosityBox = QStringLiteral("####.#");
}  // namespace live

// ---- the sequence editor's grids (SequenceGrids) ------------------------------
namespace sequence {
// A stored step as the step grid shows it: time, temperature, temperature
// ramp rate and speed with two decimals at most, the temperature error
// whole; a shear rate (steps and ramp entries alike) with three.
inline const QString kStepMinutes = QStringLiteral("##0.##");
inline const QString kStepTemperature = QStringLiteral("##0.##");
inline const QString kStepTemperatureError = QStringLiteral("##0");
inline const QString kStepTemperatureRate = QStringLiteral("##0.##");
inline const QString kStepSpeed = QStringLiteral("##0.##");
inline const QString kShearRate = QStringLiteral("####0.###");
// A stored ramp entry: its time, speed and interval, whole.
inline const QString kRampSeconds = QStringLiteral("##0");
inline const QString kRampSpeed = QStringLiteral("####0");
inline const QString kRampInterval = QStringLiteral("##0");
// The steps the builder fills from its boxes.
inline const QString kBuiltTemperature = QStringLiteral("##0");  // and its error
inline const QString kBuiltTemperatureRate = QStringLiteral("##0.##");
inline const QString kBuiltSpeed = QStringLiteral("##0.##");
inline const QString kBuiltPressure = QStringLiteral("##0");  // and its ramp rate
// The new temperature and pressure of steps pasted.
inline const QString kPastedTemperature = QStringLiteral("##0");
inline const QString kPastedPressure = QStringLiteral("####0");
}  // namespace sequence

// ---- the calibrations' boxes ---------------------------------------------------
namespace calibration {
// The calibration window: a logarithm of a reading (the PVT and swell tabs'
// live reading, the swell steps' voltages), the torque fit's slope and mean
// square error, each PVT piston's intercept and slope, the swell fit's four
// constants.
inline const QString kLogReading = QStringLiteral("#0.00000");
inline const QString kTorqueSlope = QStringLiteral("#0.0####");
inline const QString kTorqueFitError = QStringLiteral("#0.0##");
inline const QString kPvtIntercept = QStringLiteral("##0.0########");
inline const QString kPvtSlope = QStringLiteral("#0.0####");
inline const QString kSwellConstant = QStringLiteral("#0.0####");
// The swell window's calibration boxes: the voltages, intercepts and slopes
// of its unit's calibration.
inline const QString kSwellWindowCalibration = QStringLiteral("#0.0#####");
}  // namespace calibration

}  // namespace displaymask
