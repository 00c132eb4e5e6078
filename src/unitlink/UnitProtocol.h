#pragma once
// The line protocol between the application and an instrument unit.
//
// Command frames (application to unit) start with a control character that
// says what they are and, but for the manual temperature frame, end with a
// carriage return. Numbers are written with fixed masks: temperatures in °F
// "000.0", pressures in psi "00000", speeds in rpm "000.000", whatever unit
// system the operator sees.
//
// Reply frames (unit to application) are comma-separated texts ended by
// character 26, sent by the unit on its own (no command is acknowledged):
//   field 1  a lead character and a two-digit status ("#01"; the first comma is
//            the frame's 4th character)
//   field 2  sample temperature, °F          field 6  pressure, psi
//   field 3  temperature set point, °F       field 7  gel reading, as a stress (DialReading)
//   field 4  rotor speed, rpm                field 8  pressure set point, psi (text)
//   field 5  shear stress of the standard bob, dyn/cm²
//   field 9  (and 10 in frames with 9 commas) readings of the other test kinds.
// A frame that does not fit is dropped without a message. A reading is a
// number the unit sent: each field a reader takes as a reading (and the two
// status digits) must read whole as a number (ReadingNumber, the rule of the
// download's records too); a frame with a field that does not ("1Z0.0",
// "15O0", a blank field: line noise on a digit) is spoilt like a frame that
// does not fit. Every reply parser (this one, PvtReply.h and SwellReply.h)
// takes its frames through one frame loop, ReadReplyFrames, naming the
// fields it reads (ReadingFields), and gives only its reading of a frame.
//
// Here too: the status captions, the zero command, and the transfer of a test
// the unit stored by itself (ParseStoredTransfer; its reads in
// StoredTransferRead.h).
//
// UnitReplyParser is the reply side of a rheology test window (and of the
// simple test): its receive buffer, live readings, the texts of the reading
// boxes, the status caption, and the readings handed to its safety watch
// (SafetyWatch.h), whose trips the parse lists. The window keeps one, feeds it
// on every tick, reacts to the trips and shows what it returns; the parser
// itself shows nothing and stops nothing.

#include "analysis/DisplayMasks.h"
#include "unitlink/SafetyWatch.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace comm {
class CommPort;
}

namespace unit {

// The line's settings (comm::CommPort::Settings): every window that opens a
// unit's port (the test container's unit windows, the calibration window).
inline const QString kPortSettings = QStringLiteral("115200,n,8,1");

// Control characters of the line.
inline constexpr char kSetPointCode = 1;      // set points; alone: the download request
inline constexpr char kEndOfTransfer = 2;     // ends a stored-test transfer
inline constexpr char kEndOfRecord = 3;       // ends a stored-test record
inline constexpr char kStopCode = 4;
inline constexpr char kZeroCode = 8;
inline constexpr char kManualTemperatureCode = 9;
inline constexpr char kCarriageReturn = 13;
inline constexpr char kEndOfReply = 26;       // ends a reply frame

// ---- Command frames ------------------------------------------------------

// code 1, temperature "000.0", ",", pressure "00000", ",", speed "000.000",
// the bob number with its sign position (" 1"; no comma before it), code 13.
// The bob number is 1, 2 or 5 for the rheology and simple tests, 1 for the
// PVT and swell tests.
QString SetPointFrame(double temperatureF, double pressurePsi, double speedRpm, int bobNumber);
QString StopFrame();              // code 4, code 13
QString ZeroFrame();              // code 8, code 13
QString DownloadRequestFrame();   // code 1, code 13
// code 9, temperature "000.0", code 26 (no carriage return).
QString ManualTemperatureFrame(double temperatureF);

// ---- Status ----------------------------------------------------------------

// The caption of a status code: 0 "InActive", 1 "Running Test", 2 and 5
// "Calibrating", 3 "Purge", 4 "Cooling", 6 "Ramping", 7 "Preheating",
// 99 "None Exist"; nullopt for any other code (the caption stays as it was).
std::optional<QString> StatusCaption(int status);
inline constexpr int kStatusInactive = 0;
inline constexpr int kStatusCooling = 4;  // a cooling unit lets the window be closed
// The caption the run loop shows when the unit has stopped answering.
QString NoResponseCaption();

// ---- Bob ----------------------------------------------------------------------

// 1.7023 / the bob's shear rate per rpm (bob::ShearRatePerRpm): divides the
// standard bob's stress into this bob's stress.
double StressDivisor(double shearRateFactor);

// ---- Reply frames ------------------------------------------------------------

// A reading field of a unit's frame or stored record: the whole field
// (blanks around it aside) a finite number (StrictNumber); none for an empty
// field, a letter among the digits or anything else.
std::optional<double> ReadingNumber(const QString& field);

struct UnitStatusFrame {
    QString text;        // the frame without its code 26
    QStringList fields;  // fields[0] is field 1; the text after the last comma is the last field
    int commas = 0;
    int status = 0;      // characters 2 and 3 read as a number, to the nearest whole (halves to even)
    bool beforeMark = false;  // received before the last set-point frame went out (ReadReplyFrames)

    // Field n (1-based) as text; empty when the frame has no such field.
    QString field(int n) const;
    // Field n read as a number (ReadingNumber); 0 when it is none, which a
    // frame handed on by ReadReplyFrames never has among its ReadingFields.
    double value(int n) const;
    // Field n is empty (blanks aside) or absent: it carries no reading.
    bool blank(int n) const;
};

// The fields a reader takes as readings. A frame is taken only when each
// field of `numbers` reads as a number and each field of `numbersOrBlank` is
// a number or blank (absent too: a reading the frame does not carry).
struct ReadingFields {
    std::vector<int> numbers;
    std::vector<int> numbersOrBlank;
};
// The frame holds its readings as numbers.
bool HoldsReadings(const UnitStatusFrame& frame, const ReadingFields& fields);

// The frames a test kind's reply parser reads: the commas a frame holds and
// the fields it must hold as readings. The link that watches the kind's unit
// as its bytes arrive (UnitLink.h) reads the same frames.
struct ReplyFrameRule {
    int minCommas = 8;
    int maxCommas = 9;
    ReadingFields fields;
    bool wholePressure = false;  // the pressure is read to whole psi (the swell test)
};
// Rheology and simple test: 8 or 9 commas, fields 2 to 7 readings. PVT: 8 or
// 9 commas, kPvtReadingFields (PvtReply.h). Swell: 9 commas,
// swell::kSwellReadingFields (SwellReply.h).
const ReplyFrameRule& FrameRuleOf(WatchedTest test);
// A frame's pressure (field 6) as the kind reads it.
double FramePressure(const ReplyFrameRule& rule, const UnitStatusFrame& frame);

enum class FrameTake {
    Frame,       // a frame was taken and cut from the buffer with its code 26
    Dropped,     // the first frame did not fit and was cut with its code 26
    Incomplete,  // no code 26 in the buffer: nothing was taken
};

// Cuts the first frame from a receive buffer. A frame fits when the first
// comma of the buffer is its 4th character, its two status digits read as a
// number and the frame holds between minCommas and maxCommas commas (8 or 9
// for the rheology window; the swell window asks for exactly 9).
FrameTake TakeUnitStatusFrame(QString& buffer, UnitStatusFrame& frame, int minCommas = 8, int maxCommas = 9);

// True when text received from the unit holds the end of a reply frame
// (code 26): the unit is sending, whether or not the frame is parsed.
bool HoldsFrameEnd(const QString& received);

// The live readings (stored units) that the parser fills.
struct UnitReadings {
    double mSampleTemp = 0;        // °F, field 2
    double mTempSetPointRead = 0;  // °F, field 3
    double mSpeed = 0;             // rpm, field 4
    double mShearRate = 0;         // 1/s, mShearRateFactor x mSpeed
    double mShearStress = 0;       // dyn/cm², field 5 / mStressDivisor
    double mPressure = 0;          // psi, field 6
    double mGel = 0;               // field 7
};

// The texts of the reading boxes, named after the boxes.
struct UnitReadingTexts {
    QString txtSampleTemp;
    QString txtTempSetPoint;
    QString txtspeed;
    QString txtShearrate;
    QString txtShearStress;
    QString txtFann;
    QString txtPressure;
    QString txtGelAngle;
    QString txtPressSetPoint;
    QString txtVisc;
};

// The most text the receive buffer keeps between calls. A frame is well under
// a hundred characters; a buffer beyond this holds a backlog that can no
// longer be worked off (a unit sending bad frames faster than one a tick) or
// noise without any code 26. It is then cut back to the text after its last
// code 26, and emptied when that is still too long.
inline constexpr qsizetype kMaxReplyBuffer = 4096;

// ---- The frame loop of every reply parser ---------------------------------------

// What one pass of the frame loop did.
struct FramePass {
    int framesParsed = 0;             // good frames, those before the set-point mark among them
    int framesBefore = 0;             // good frames received before the last set-point frame went out
    int framesDropped = 0;            // frames that did not fit or held no number, skipped
    bool bufferCut = false;           // the receive buffer was cut back to its limit
    std::optional<QString> caption;   // the status caption of the last known status parsed
    bool enableExit = false;          // a "Cooling" status was parsed
};

// The receive buffer of a reply parser: what the port gave that is not yet
// read as frames, and how many characters at its head were received before
// the last set-point frame went out (the set-point mark).
struct ReceiveBuffer {
    QString text;
    qsizetype beforeMark = 0;

    // A set-point frame goes out: what came is appended and marked as of
    // before it (ReadReplyFrames). Parsed at the next tick.
    void MarkSetPoint(const QString& received) {
        text += received;
        beforeMark = text.size();
    }
    // Empties the buffer; no mark is left.
    void Clear() {
        text.clear();
        beforeMark = 0;
    }
};

// Takes every complete frame of `buffer` holding minCommas to maxCommas
// commas (TakeUnitStatusFrame) whose reading fields are numbers
// (HoldsReadings), reads its status caption and hands the frame to
// `readFrame`, the parser's own reading of it (which may empty the buffer).
// A frame that does not fit, or one with a reading field that is no number,
// is cut with its code 26, counted and skipped (no reading, no caption,
// nothing for the safety watch): the frames behind it are read in the same call, so a tick reads
// every frame that has arrived and its readings are those of its newest
// good frame. A frame still arriving stays in the buffer.
// A frame that begins within the buffer's beforeMark characters is of
// before the set point (counted in framesBefore as well, and handed on
// with its beforeMark set); the count shrinks
// with what is cut. A buffer left longer than kMaxReplyBuffer
// is then cut back to the text after its last code 26, and emptied when
// that is still too long.
FramePass ReadReplyFrames(ReceiveBuffer& buffer, int minCommas, int maxCommas, const ReadingFields& fields,
                          const std::function<void(const UnitStatusFrame& frame)>& readFrame);

// Every reply parser reads the port on each tick; when a set-point frame
// goes out, what the port holds is read into its receive buffer first and
// the buffer marked (MarkSetPoint): the frames up to the mark are older than
// the set point, whenever they are parsed (at the next tick: never inside
// the send, so no trip fires from a send).

// What a parse of the rheology and PVT parsers did, for the window to show.
struct StatusReplyResult {
    int framesParsed = 0;               // good frames, framesBefore among them
    int framesBefore = 0;               // good frames received before the last set-point frame
    int framesDropped = 0;              // frames that did not fit or held no number, skipped
    bool frameDropped = false;          // framesDropped > 0
    bool bufferCut = false;             // the receive buffer was cut back to its limit
    std::optional<QString> caption;     // the status caption to show (last known status parsed)
    bool enableExit = false;            // a "Cooling" status was parsed: enable cmdExit
    std::vector<SafetyTrip> trips;      // trips made, in order, for the run to react to

    // The loop's part of it.
    void Take(const FramePass& pass);
};

// What one parse of the rheology reply parser did.
struct ReplyResult : StatusReplyResult {
    bool readingsChanged() const { return framesParsed > 0; }
};

// Good frames read after the last set-point frame went out.
inline int FramesAfterMark(const StatusReplyResult& r) { return r.framesParsed - r.framesBefore; }

// What the windows that share the reply parser show differently: the masks
// of three reading boxes. The defaults are the rheology window's.
struct ReplyStyle {
    QString speedMask = displaymask::live::kRheologySpeedBox;  // empty: the field as received
    QString shearRateMask = displaymask::live::kRheologyShearRateBox;
    QString viscosityMask = displaymask::live::kRheologyViscosityBox;
};

class UnitReplyParser {
public:
    // The safety watch of the test kind: the rheology window's or the simple test's.
    explicit UnitReplyParser(WatchedTest test = WatchedTest::Rheology) : watch(test) {}

    ReplyStyle style;
    // The trip counts and the pressure limit (the caller sets the maximum
    // pressure in force before it parses).
    SafetyWatch watch;
    // The window's members that the parser keeps.
    UnitReadings readings;
    UnitReadingTexts texts;
    ReceiveBuffer buffer;
    double mShearRateFactor = 1.0;
    double mStressDivisor = 1.0;
    // Whether a bob gave the factors (SetBobRadius). A window that opens
    // with both at 1.0 and no bob (the rheology window, until a test or a
    // download sets one) clears it: the speed is then no shear rate, so the
    // shear-rate and viscosity boxes stay blank; the shear stress is shown
    // as the unit sends it.
    bool mBobKnown = true;

    // mShearRateFactor and mStressDivisor of a bob radius (cm); the bob is known.
    void SetBobRadius(double radiusCm);

    // Reads everything the port has received (nothing when the port is
    // closed) and parses it.
    ReplyResult ParseUnitReply(comm::CommPort& port, bool stepRunning);
    // Appends the text to the receive buffer and parses every complete frame:
    // the readings, the texts, the status and what the watch makes of them
    // (the inactive count and the trips). stepRunning: a test runs its steps
    // (runloop::kStepRunning; not in the rheology run's ramps), which the
    // inactive count needs; a trip ends it for the frames after it.
    // A frame that does not fit, or whose fields 2 to 7 are not all numbers,
    // is cut with its code 26, counted and skipped (ReadReplyFrames); a frame
    // still arriving stays in the buffer, which never keeps more than
    // kMaxReplyBuffer characters. The readings are those of the newest good
    // frame.
    ReplyResult Parse(const QString& received, bool stepRunning);

    // A set-point frame goes out: what the port holds is read into the
    // receive buffer (nothing when the port is closed) and marked as of
    // before it. Parsed at the next tick.
    void MarkSetPoint(comm::CommPort& port);
    void MarkSetPoint(const QString& received) { buffer.MarkSetPoint(received); }

    // Empties the receive buffer (Zero button).
    void ClearBuffer() { buffer.Clear(); }
    // The counts ShutDown clears: over-temperature, over-pressure, inactive.
    void ResetCounts() { watch.ResetCounts(); }
};

// cmdZero_Click's work: input length 0, empty receive buffer, the zero frame.
void ZeroUnit(comm::CommPort& port, UnitReplyParser& parser);

// ---- Stored test download ----------------------------------------------------

// One record of a test stored in the unit: nine comma-separated fields ended
// by code 3; after the last record the unit sends code 2. Whole-number fields
// are rounded to the nearest whole number, halves to even.
struct StoredDataRecord {
    double step = 0;          // field 1, whole
    double rampEntry = 0;     // field 2, whole (0 in the step phase)
    double timeSec = 0;       // field 3, whole seconds since the start of the test
    double sampleTemp = 0;    // field 4, °F
    double secondTemp = 0;    // field 5, °F (not used)
    double pressure = 0;      // field 6, psi
    double shearRate = 0;     // field 7, 1/s
    double shearStress = 0;   // field 8, dyn/cm² (as sent)
    double phase = 0;         // field 9 (everything after the 8th comma), whole: 0 step, 1 ramp
};

enum class TransferStatus { Ok, NoResponse, CommunicationError };

struct StoredTransfer {
    TransferStatus status = TransferStatus::NoResponse;
    std::vector<StoredDataRecord> records;  // only when status is Ok
};

// One record (the text before its code 3): nullopt when it holds a control
// character (code 26 above all) or a character above 126, and unless each of
// the nine fields reads wholly as a finite number (blanks around it aside;
// printable text after a 9th comma is not read) and the whole-number fields
// lie within the range of a 32-bit integer. A status frame (whatever its lead
// character and comma count: it ends with code 26) or noise on the line
// inside a transfer thereby spoils the record it lands in.
std::optional<StoredDataRecord> ParseStoredRecord(const QString& record);
// Reads a whole transfer: nothing received is NoResponse; a last character
// other than code 2, anything between the last code 3 and the code 2, or a
// record that ParseStoredRecord refuses, is CommunicationError with no
// records (nothing of a damaged transfer is kept). A lone code 2 is Ok with
// no records: the unit holds no stored test.
StoredTransfer ParseStoredTransfer(const QString& received);
// The timings of the download's reads (StoredTransferRead.h): the first read
// 2 seconds after the request, then one every 0.5 seconds while characters
// keep arriving.
inline constexpr double kTransferFirstWaitSeconds = 2.0;
inline constexpr double kTransferReadWaitSeconds = 0.5;

QString NoResponseMessage();         // "No response from Z3080, please check connection."
QString CommunicationErrorMessage(); // "Communication error from Z3080, please download data again."
QString CommunicationErrorTitle();   // "Communication Error"
QString NoStoredTestMessage();       // a transfer without a record

}  // namespace unit
