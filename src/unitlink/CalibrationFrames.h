#pragma once
// The frames of a unit's calibrations, beside the test frames of
// UnitProtocol.h.
//
// Torque calibration:
//   application to unit
//     start        code 7, the 21 set viscosities each "000.0" + code 26, the
//                  bob number with its sign position (" 2"), code 13
//     run          code 3, code 13 (one second after the start frame)
//     coefficients code 6, a "####.#" ",", n "##" ",", A(0..n) "0.##" ",",
//                  B(0..n) "0.##" ",", code 13
//   unit to application
//     point        code 8, shear stress (dyn/cm²), ",", angle (deg), code 26
//     end          code 9, anything, code 26: the calibration is over; what
//                  follows it in the same read is discarded
//
// PVT piston and swell sensor calibrations send nothing: they read field 9
// of the unit's status frames (the magnet position, the sensor voltage).

#include "platform/CommPort.h"
#include "unitlink/UnitProtocol.h"

#include <QString>
#include <functional>
#include <vector>

namespace unit {

inline constexpr char kCalibrationRunCode = 3;
inline constexpr char kCoefficientCode = 6;
inline constexpr char kCalibrationStartCode = 7;
inline constexpr char kTorquePointCode = 8;
inline constexpr char kTorqueEndCode = 9;
inline constexpr int kTorqueSetValues = 21;  // viscosities at 20 .. 40 °C

// The start frame: each viscosity made positive and formatted "000.0"
// (-12.34 gives 012.3); missing values count as 0, values past the 21st are
// not sent.
QString CalibrationStartFrame(const std::vector<double>& viscosities, int bobNumber);
QString CalibrationRunFrame();  // code 3, code 13
// The coefficient frame of a torque coefficient table (A and B hold n + 1
// values each; missing ones count as 0).
QString CoefficientFrame(double a, int n, const std::vector<double>& A, const std::vector<double>& B);

// A field of the coefficient frame: its name ("a", "n", "A(0)" .. "B(n)"),
// the table's value and the text the frame carries for it.
struct CoefficientInFrame {
    QString name;
    double value = 0;
    QString sent;
};
// The coefficients that the frame does not carry as the table holds them:
// the fields, in frame order, whose text reads back as another number (a
// = 1234.56 goes as "1234.6", A(1) = 0.004 as "0."); none when the unit
// gets the table as it is.
std::vector<CoefficientInFrame> CoefficientsTheFrameChanges(double a, int n, const std::vector<double>& A,
                                                            const std::vector<double>& B);

struct TorquePoint {
    double stress = 0;  // dyn/cm²
    double angle = 0;   // degrees
};

struct TorqueReplyResult {
    std::vector<TorquePoint> points;  // points completed by this read, in order
    bool ended = false;               // the end frame arrived (the buffer is then empty)
    int dropped = 0;                  // pieces up to a code 26 that were no point frame
    // Of the dropped pieces, those that hold a comma and are no whole status
    // frame (a status frame holds 8 or 9 commas): the rest of a frame whose
    // head never came, a point frame run into another frame, or a point
    // whose numbers were garbled. Text was lost there, perhaps a point.
    // Text without a comma is noise. The first
    // piece after Clear() is not counted: it may be the rest of a frame cut
    // off when the port's input was cleared.
    int broken = 0;
    bool bufferCut = false;           // text without a code 26 grew past the limit and was dropped
};

// The receive side of a torque calibration. Text arrives in any pieces; a
// frame still arriving waits in the buffer for the next read. Text before a
// code 8 or 9 inside a piece is noise and skipped; a piece up to a code 26
// that holds no code 8 with one comma after it, nor a code 9 (a status
// frame, garbage, a point frame run into another frame) is dropped through
// its code 26 and is not a point. A point frame whose stress or angle does
// not read whole as a number (ReadingNumber, UnitProtocol.h) is dropped too,
// and counted as broken: a point was lost there.
class TorqueReplyParser {
public:
    TorqueReplyResult Parse(const QString& received);
    void Clear() {
        buffer_.clear();
        pieces_ = 0;
    }
    const QString& buffer() const { return buffer_; }

    // Text without any code 26 is never longer than this: a point frame is
    // well under a hundred characters.
    static constexpr qsizetype kMaxBuffer = 4096;

private:
    QString buffer_;
    int pieces_ = 0;  // pieces up to a code 26 since Clear()
};

// What the frames of one read of a PVT or swell calibration tab give.
struct CalibrationRead {
    // A good frame came; `reading` and `arrivedMs` are those of the newest.
    bool read = false;
    double reading = 0;   // its field 9; 0 when the field is blank (no reading)
    quint32 arrivedMs = 0;
    int spoilt = 0;       // frames that did not fit or held a reading that is no number
};

// The reading of a PVT or swell calibration tab, by the frame rule of every
// reply parser (ReadReplyFrames, UnitProtocol.h): what the port gave is
// added to `buffer` and cut into frames at code 26; a frame still arriving
// waits there for the next read. A frame is good when its first comma is its
// 4th character, its status digits are a number, it holds exactly 9 fields
// (every comma ends a field; a non-empty rest after the last comma is one
// more) and each of the unit's reading fields is a number (HoldsReadings:
// kPvtReadingFields, swell::kSwellReadingFields), field 9 a number or blank.
// A spoilt frame gives no reading and renews no age; the frames behind it in
// the same read are read. The reading is field 9 of the newest good frame,
// as old as that frame: the arrival of its code 26 as the ports' reading
// thread stamped it (the read-by-read form below), not the moment the tab
// took it. `arrival` gives each good frame its moment (none: arrivedMs
// stays 0).
CalibrationRead CalibrationReading(ReceiveBuffer& buffer, const QString& received, const ReadingFields& fields,
                                   const std::function<quint32(const UnitStatusFrame& frame)>& arrival = {});
// The same for what the port gave read by read (comm::CommPort::
// InputByArrival): a frame is as old as the read its code 26 came in, so
// the reading is as old as its own frame's bytes, not the tab's read.
CalibrationRead CalibrationReading(ReceiveBuffer& buffer, const std::vector<comm::CommPort::ArrivedText>& reads,
                                   const ReadingFields& fields);

}  // namespace unit
