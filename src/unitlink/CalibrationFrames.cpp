/*
 * Builds the text frames an application sends to a unit for a torque calibration and parses the
 * unit's replies. The start, run and coefficient frames are made of control codes and formatted
 * numbers. One helper lists the coefficient fields, so the frame and the list of changed values
 * always agree. TorqueReplyParser keeps unfinished text and a piece count between calls, so reads
 * must reach Parse in arrival order. PVT and swell readings leave framing to ReadReplyFrames and
 * keep field 9 of the newest good frame.
 */
#include "unitlink/CalibrationFrames.h"

#include "data/Numbers.h"
#include "unitlink/UnitProtocol.h"

#include <cmath>

namespace unit {

namespace {
constexpr char kCr = 13;
constexpr char kEnd = 26;
// The uchar cast keeps codes above 127 from turning into negative chars.
QString code(char c) { return QString(QChar(uchar(c))); }
}  // namespace

QString CalibrationStartFrame(const std::vector<double>& viscosities, int bobNumber) {
    QString frame = code(kCalibrationStartCode);
    for (int i = 0; i < kTorqueSetValues; ++i) {
        // Missing viscosities are padded with 0.0, so the frame always carries exactly
        // kTorqueSetValues fields, each ended by code 26.
        const double v = i < int(viscosities.size()) ? viscosities[size_t(i)] : 0.0;
        frame += Format(std::fabs(v), QStringLiteral("000.0")) + code(kEnd);
    }
    // The bob number follows the last code 26 with no separator of its own, and code 13 closes the
    // frame.
    return frame + Str(bobNumber) + code(kCr);
}

QString CalibrationRunFrame() { return code(kCalibrationRunCode) + code(kCr); }

namespace {
// The fields of the coefficient frame, in order, as the frame writes them.
std::vector<CoefficientInFrame> coefficientFields(double a, int n, const std::vector<double>& A,
                                                  const std::vector<double>& B) {
    std::vector<CoefficientInFrame> fields;
    fields.push_back({QStringLiteral("a"), a, Format(a, QStringLiteral("####.#"))});
    fields.push_back({QStringLiteral("n"), double(n), Format(double(n), QStringLiteral("##"))});
    // The same loop runs over A and then B, through pointers to the tables; n = 2 gives A(0),
    // A(1), A(2), B(0), B(1), B(2).
    for (const auto& [name, table] : {std::pair{QStringLiteral("A"), &A}, std::pair{QStringLiteral("B"), &B}})
        for (int i = 0; i <= n; ++i) {
            const double v = i < int(table->size()) ? (*table)[size_t(i)] : 0.0;
            fields.push_back({name + QStringLiteral("(%1)").arg(i), v, Format(v, QStringLiteral("0.##"))});
        }
    return fields;
}
}  // namespace

QString CoefficientFrame(double a, int n, const std::vector<double>& A, const std::vector<double>& B) {
    QString frame = code(kCoefficientCode);
    // Every field gets a trailing comma, the last one included, before code 13.
    for (const CoefficientInFrame& f : coefficientFields(a, n, A, B)) frame += f.sent + QLatin1Char(',');
    return frame + code(kCr);
}

std::vector<CoefficientInFrame> CoefficientsTheFrameChanges(double a, int n, const std::vector<double>& A,
                                                            const std::vector<double>& B) {
    std::vector<CoefficientInFrame> changed;
    for (const CoefficientInFrame& f : coefficientFields(a, n, A, B))
        if (Val(f.sent) != f.value) changed.push_back(f);
    return changed;
}

TorqueReplyResult TorqueReplyParser::Parse(const QString& received) {
    TorqueReplyResult result;
    buffer_ += received;
    const QChar end{uchar(kEnd)};
    for (;;) {
        // Each code 26 ends one piece; text after the last one stays buffered for the next call.
        const qsizetype z = buffer_.indexOf(end);
        if (z < 0) break;
        QString piece = buffer_.left(z);
        // Noise before the frame's code is skipped.
        qsizetype start = 0;
        while (start < piece.size() && piece[start] != QChar(uchar(kTorquePointCode)) &&
               piece[start] != QChar(uchar(kTorqueEndCode)))
            ++start;
        // The count rises for every piece, the end frame included, so first is true only for the
        // first piece after Clear().
        const bool first = pieces_++ == 0;
        // The whole buffer is cleared, not trimmed, so text after the end frame in this read is
        // discarded; points gathered earlier in this call are still returned.
        if (start < piece.size() && piece[start] == QChar(uchar(kTorqueEndCode))) {
            result.ended = true;
            buffer_.clear();
            return result;
        }
        buffer_.remove(0, z + 1);
        const qsizetype comma = piece.indexOf(QLatin1Char(','), start);
        // The piece is rejected when it has no code 8, no comma after the code, or a second comma.
        if (start >= piece.size() || comma < 0 || piece.indexOf(QLatin1Char(','), comma + 1) >= 0) {
            ++result.dropped;
            const qsizetype commas = piece.count(QLatin1Char(','));
            // Text without a comma is noise; a whole status frame loses nothing.
            const bool statusFrame = start >= piece.size() && (commas == 8 || commas == 9);
            if (commas > 0 && !statusFrame && !first) ++result.broken;
            continue;
        }
        // Stress lies between the code and the comma; the angle is all the text after the comma.
        const std::optional<double> stress = ReadingNumber(piece.mid(start + 1, comma - start - 1));
        const std::optional<double> angle = ReadingNumber(piece.mid(comma + 1));
        if (!stress || !angle) {
            // A point garbled on the line: a point lost.
            ++result.dropped;
            ++result.broken;
            continue;
        }
        result.points.push_back(TorquePoint{*stress, *angle});
    }
    // Complete pieces are already removed here, so only an unterminated tail can pass the limit.
    if (buffer_.size() > kMaxBuffer) {
        buffer_.clear();
        result.bufferCut = true;
    }
    return result;
}

CalibrationRead CalibrationReading(ReceiveBuffer& buffer, const QString& received, const ReadingFields& fields,
                                   const std::function<quint32(const UnitStatusFrame& frame)>& arrival) {
    CalibrationRead read;
    buffer.text += received;
    const FramePass pass = ReadReplyFrames(buffer, 8, 9, fields, [&](const UnitStatusFrame& frame) {
        // Exactly 9 fields: a rest after the last comma is the 9th.
        const int count = frame.commas + (frame.text.endsWith(QLatin1Char(',')) ? 0 : 1);
        if (count != 9) {
            ++read.spoilt;
            return;
        }
        read.read = true;
        read.reading = frame.value(9);  // 0 for a blank field
        read.arrivedMs = arrival ? arrival(frame) : 0;
    });
    // Frames that ReadReplyFrames itself rejected count as spoilt too.
    read.spoilt += pass.framesDropped;
    return read;
}

CalibrationRead CalibrationReading(ReceiveBuffer& buffer, const std::vector<comm::CommPort::ArrivedText>& reads,
                                   const ReadingFields& fields) {
    CalibrationRead total;
    for (const comm::CommPort::ArrivedText& r : reads) {
        // The buffer is shared across reads, so a frame split between reads takes the stamp of the
        // read that brought its code 26.
        const CalibrationRead read =
            CalibrationReading(buffer, r.text, fields, [&](const UnitStatusFrame&) { return r.arrivedMs; });
        // A later good read overwrites an earlier one, so total ends with the newest reading.
        if (read.read) {
            total.read = true;
            total.reading = read.reading;
            total.arrivedMs = read.arrivedMs;
        }
        total.spoilt += read.spoilt;
    }
    return total;
}

}  // namespace unit
