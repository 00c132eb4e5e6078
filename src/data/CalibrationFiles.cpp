/*
 * Reads and writes the calibration text files of the data folder: one line per unit for the swell
 * sensor and the two PVT pistons, the torque value and coefficient tables, and the bob file. Every
 * read opens through openForReading, which refuses folders, non-files and links, then goes through
 * readLines or readSmallFile. Every write goes through writeWhole, which replaces the whole file
 * at once. Per-unit files are rewritten by rewriteUnitLine, which keeps the other units' lines.
 * Helpers report a Failure (number and reason), which the public functions turn into the message
 * of a result struct.
 */
#include "data/CalibrationFiles.h"

#include "data/DataFiles.h"
#include "data/Numbers.h"
#include "platform/DurableFile.h"
#include "platform/FolderFile.h"
#include "platform/HeldFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <unistd.h>

namespace calibration {

namespace {

// Error numbers of the messages that carry one, as the operator has known
// them: file not found, path/file access, subscript out of range.
constexpr int kErrFileNotFound = 53;
// Used for every read or write failure other than a missing file.
constexpr int kErrAccess = 75;
// Also used when the unit number itself is out of range.
constexpr int kErrTooManyLines = 9;

// SaveSwellCalibration reads at most this many lines, and readLines reports more when the file
// goes on.
constexpr int kMaxSwellLines = 18;  // a longer Calib.dat is not saved over

// A calibration file is a few hundred bytes; anything far larger is not one,
// and no line is read past this length.
constexpr qint64 kMaxLineBytes = 64 * 1024;

// Prefix of every read failure of a swell or piston line.
const QString kReadError = QStringLiteral("ERROR reading calibration data - ");

// Number 0 and an empty reason until a helper fills it; ReadBobInfo tests the number to tell a
// missing file apart.
struct Failure {
    int number = 0;
    QString reason;
};

// Reads lines (CR LF, LF or a lone CR end a line; the end itself is not
// kept) up to `maxLines`. `more` tells whether the file holds further text.
bool readLines(QFile& file, int maxLines, QList<QByteArray>& lines, bool& more, Failure& failure) {
    lines.clear();
    more = false;
    QByteArray line;
    bool inLine = false;
    char c = 0;
    // The file is read one byte at a time. For example, "a\r\nb" and "a\rb\n" both give the two
    // lines "a" and "b".
    while (file.getChar(&c)) {
        if (c == '\r' || c == '\n') {
            // After a CR the next byte is peeked; anything but LF is pushed back to start the next
            // line, and at end of file there is nothing to push back.
            if (c == '\r') {
                char next = 0;
                if (file.getChar(&next) && next != '\n') file.ungetChar(next);
            }
            // When maxLines lines are already held, a further line end means more text. With
            // maxLines 2, "a\nb\n" ends with more false, but "a\nb\n\n" sets more at the third
            // line end.
            if (lines.size() == maxLines) {
                more = true;
                return true;
            }
            lines.append(line);
            line.clear();
            inLine = false;
            continue;
        }
        // Any byte after maxLines lines also counts as more; the rest of the file stays unread.
        if (lines.size() == maxLines) {
            more = true;
            return true;
        }
        // The test comes before the append, so a line may hold exactly kMaxLineBytes bytes and the
        // next byte fails; the reported line number counts from 1.
        if (line.size() >= kMaxLineBytes) {
            failure = {kErrAccess, QStringLiteral("line %1 of %2 is too long")
                                       .arg(lines.size() + 1)
                                       .arg(heldfolder::Shown(file.fileName()))};
            return false;
        }
        line.append(c);
        inLine = true;
    }
    // getChar returns false both at end of file and on an error; error() tells them apart.
    if (file.error() != QFileDevice::NoError) {
        failure = {kErrAccess, QStringLiteral("%1: %2").arg(heldfolder::Shown(file.fileName()), file.errorString())};
        return false;
    }
    // A last line without a line end is kept. An empty file, or one ending in a line break, adds
    // nothing more; a lone "\n" still gives one empty line.
    if (inLine) lines.append(line);
    return true;
}

// Opens a data-folder file for reading; false with the failure when it is
// missing or cannot be opened.
// Every calibration file is opened by this one rule: a file that is there
// but cannot be read is named with the system's reason.
bool openForReading(QFile& file, Failure& failure) {
    // QFileInfo follows links, so exists() is false for a link to nothing; such a link passes the
    // first test through isSymLink and is refused below with its own reason.
    const QFileInfo info(file.fileName());
    if (!info.exists() && !info.isSymLink()) {
        failure = {kErrFileNotFound, QStringLiteral("File not found: %1").arg(heldfolder::Shown(file.fileName()))};
        return false;
    }
    QString why;
    // The first matching reason wins; a link to a real file passes every test before it and is
    // still refused at isSymLink.
    if (!info.exists())
        why = QStringLiteral("it is a link to nothing");
    else if (info.isDir())
        why = QStringLiteral("it is a folder");
    else if (!info.isFile())  // a FIFO would hold the open until something writes to it
        why = QStringLiteral("it is not a file");
    else if (info.isSymLink())  // a file outside the folder
        why = QStringLiteral("it is ") + folderfile::NotAFile(file.fileName());
    if (why.isEmpty()) {
        // Opened in its folder without waiting, never through a link put there since.
        const int fd = folderfile::OpenForReading(file.fileName(), &why);
        // If QFile cannot take over the descriptor, it is closed here so it does not leak, and
        // QFile's error becomes the reason.
        if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            why = file.errorString();
        }
    }
    // Every refusal or open failure other than a missing name is reported as kErrAccess with the
    // shown file name.
    if (!why.isEmpty()) {
        failure = {kErrAccess, QStringLiteral("%1: %2").arg(heldfolder::Shown(file.fileName()), why)};
        return false;
    }
    return true;
}

// Writes `content` to `path` through a temporary file in the same folder,
// never through a link at either name.
bool writeWhole(const QString& path, const QByteArray& content, Failure& failure) {
    QString why;
    if (durable::ReplaceFile(path, content, &why)) return true;
    failure = {kErrAccess, QStringLiteral("%1: %2").arg(heldfolder::Shown(path), why)};
    return false;
}

// Text is written as Latin-1 to match fromLatin1 on reading; characters outside Latin-1 are not
// kept as they were.
QByteArray toFileText(const QString& s) { return s.toLatin1(); }

// Rewrites line `unit` of a per-unit file with `line`, the other lines of
// the first 8 kept. `maxKept` lines are read; a file holding more is an
// error when `tooLongIsError` (else the rest is dropped).
bool rewriteUnitLine(const QString& path, int unit, const QString& line, int maxKept, bool tooLongIsError,
                     Failure& failure) {
    // The unit is checked before the file is touched.
    if (unit < 1 || unit > unit::kUnitCount) {
        failure = {kErrTooManyLines, QStringLiteral("Subscript out of range (unit %1)").arg(unit)};
        return false;
    }
    QList<QByteArray> kept;
    // A missing file starts from no lines; a name that exists still goes through every refusal of
    // openForReading.
    if (QFileInfo::exists(path)) {
        QFile in(path);
        if (!openForReading(in, failure)) return false;
        bool more = false;
        if (!readLines(in, maxKept, kept, more, failure)) return false;
        // When tooLongIsError is false, more is ignored and the lines after maxKept are dropped.
        if (more && tooLongIsError) {
            failure = {kErrTooManyLines,
                       QStringLiteral("Subscript out of range (%1 holds more than %2 lines)")
                           .arg(heldfolder::Shown(path))
                           .arg(maxKept)};
            return false;
        }
    }
    QByteArray content;
    for (int n = 1; n <= unit::kUnitCount; ++n) {
        if (n == unit)
            content += toFileText(line);
        else if (n <= kept.size())
            content += kept[n - 1];
        content += "\r\n";
    }
    return writeWhole(path, content, failure);
}

// The line of `unit` (1 .. unit::kUnitCount) of a per-unit file, or nothing when the file
// ends before it. `failure` is set when the file cannot be read.
enum class LineRead { Found, Missing, Failed };
LineRead readUnitLine(const QString& path, int unit, QString& line, Failure& failure) {
    QFile file(path);
    if (!openForReading(file, failure)) return LineRead::Failed;
    QList<QByteArray> lines;
    bool more = false;
    // Only as many lines as the unit number are read, so later lines are never looked at.
    if (!readLines(file, unit, lines, more, failure)) return LineRead::Failed;
    // An out-of-range unit reports Missing, not Failed, though the file has already been opened.
    if (unit < 1 || unit > unit::kUnitCount || lines.size() < unit) return LineRead::Missing;
    line = QString::fromLatin1(lines[unit - 1]);
    return LineRead::Found;
}

QString numberFailure(const QString& item) {
    // Only the first 40 characters of the item are quoted.
    return QStringLiteral("Type mismatch: \"%1\" is not a number").arg(item.left(40));
}

// Splits on commas and line ends; blanks around an item removed, empty items
// skipped.
QStringList numberItems(const QString& text) {
    QStringList items;
    QString item;
    auto flush = [&] {
        const QString t = item.trimmed();
        if (!t.isEmpty()) items.append(t);
        item.clear();
    };
    // "1, 2,,3\r\n" gives "1", "2" and "3". Because empty items are skipped, "1,,2" yields two
    // items, not three, and later items move up one position.
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            flush();
        else
            item.append(c);
    }
    flush();
    return items;
}

// Items first .. end - 1 of a list (fewer where the list is shorter) as
// numbers, appended to `numbers`; false, the item said in `error`, at the
// first item that is not a number.
bool strictNumbers(const QStringList& items, int first, int end, std::vector<double>& numbers, QString& error) {
    // A shorter list returns true with fewer numbers appended, so callers check the count
    // themselves.
    for (int i = first; i < items.size() && i < end; ++i) {
        const std::optional<double> x = StrictNumber(items[i]);
        if (!x) {
            error = numberFailure(items[i]);
            return false;
        }
        numbers.push_back(*x);
    }
    return true;
}

// The first item of a line: blanks removed; a quoted item without its quotes.
QString firstItem(const QString& line) {
    int i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) ++i;
    // A quoted item keeps its inner blanks, and a missing closing quote takes the rest of the
    // line; an unquoted item ends at the first comma and is trimmed.
    if (i < line.size() && line[i] == QLatin1Char('"')) {
        const int end = line.indexOf(QLatin1Char('"'), i + 1);
        return end < 0 ? line.mid(i + 1) : line.mid(i + 1, end - i - 1);
    }
    const int comma = line.indexOf(QLatin1Char(','), i);
    return (comma < 0 ? line.mid(i) : line.mid(i, comma - i)).trimmed();
}

}  // namespace

// ---- Swell sensor ---------------------------------------------------------

SwellReadResult ReadSwellCalibration(int unit) {
    SwellReadResult result;
    QString line;
    Failure failure;
    const LineRead read = readUnitLine(FindDataFile(kSwellFileName), unit, line, failure);
    if (read == LineRead::Failed) {
        result.status = SwellReadResult::FileError;
        result.message = kReadError + failure.reason;
        return result;
    }
    // A blank line counts as no saved data, the same as a missing line.
    if (read == LineRead::Missing || line.trimmed().isEmpty()) {
        result.status = SwellReadResult::NoLine;
        result.message = QStringLiteral("No calibration data saved, please complete calibration first");
        return result;
    }
    std::vector<double> v;
    QString error;
    // Only the first seven items are parsed, so anything after them is ignored even when it is not
    // a number.
    if (!strictNumbers(numberItems(line), 0, 7, v, error)) {
        result.status = SwellReadResult::FileError;
        result.message = kReadError + error;
        return result;
    }
    if (v.size() < 7) {
        result.status = SwellReadResult::FileError;
        result.message = kReadError + QStringLiteral("Input past end of line: the line of unit %1 holds %2 of 7 numbers")
                                          .arg(unit)
                                          .arg(v.size());
        return result;
    }
    SwellCalibration& d = result.data;
    // The layout is v1, v2, v3, then A[1], B[1], A[2], B[2]; index 0 of A and B is not set here.
    d.v1 = v[0];
    d.v2 = v[1];
    d.v3 = v[2];
    d.A[1] = v[3];
    d.B[1] = v[4];
    d.A[2] = v[5];
    d.B[2] = v[6];
    // A pair whose two coefficients are both zero marks the unit as not calibrated; result.data is
    // still filled in by then.
    if ((d.A[1] == 0 && d.B[1] == 0) || (d.A[2] == 0 && d.B[2] == 0)) {
        result.status = SwellReadResult::NotCalibrated;
        result.message = QStringLiteral("Unit ") + QString::number(unit) + QStringLiteral("  not calibrated yet!");
        return result;
    }
    result.status = SwellReadResult::Ok;
    return result;
}

QString SwellLine(const QString& v1, const QString& v2, const QString& v3, double a1, double b1, double a2,
                  double b2) {
    // The same seven-item order ReadSwellCalibration reads. v1 to v3 go in as given, the rest
    // through PrintNumber; there is no line end, since rewriteUnitLine adds CR LF.
    return v1 + QLatin1Char(',') + v2 + QLatin1Char(',') + v3 + QLatin1Char(',') + PrintNumber(a1) +
           QLatin1Char(',') + PrintNumber(b1) + QLatin1Char(',') + PrintNumber(a2) + QLatin1Char(',') +
           PrintNumber(b2);
}

SaveResult SaveSwellCalibration(int unit, const QString& line) {
    SaveResult result;
    Failure failure;
    // The file is read up to kMaxSwellLines lines, and one holding more is refused instead of
    // being cut short.
    if (rewriteUnitLine(FindDataFile(kSwellFileName), unit, line, kMaxSwellLines, true, failure)) {
        result.ok = true;
        return result;
    }
    // The message is "reason - number", and a title is set only on failure.
    result.message = failure.reason + QStringLiteral(" - ") + Str(failure.number);
    result.title = QStringLiteral("Form_Load Error");
    return result;
}

// ---- PVT pistons ----------------------------------------------------------

QString PistonFileName(Piston piston) {
    return piston == Piston::Large ? kLargePistonFileName : kSmallPistonFileName;
}

// The large piston has 5 calibration points, the small one 4.
int PistonPointCount(Piston piston) { return piston == Piston::Large ? 5 : 4; }

PistonReadResult ReadPistonCalibration(Piston piston, int unit) {
    PistonReadResult result;
    QString line;
    Failure failure;
    const LineRead read = readUnitLine(FindDataFile(PistonFileName(piston)), unit, line, failure);
    if (read == LineRead::Failed) {
        result.status = PistonReadResult::FileError;
        result.message = kReadError + failure.reason;
        return result;
    }
    if (read == LineRead::Missing) {
        result.status = PistonReadResult::NoLine;
        result.message = QStringLiteral("No calibration data found.  Please calibrate.");
        return result;
    }
    const int n = PistonPointCount(piston);
    const QStringList items = numberItems(line);
    const std::optional<double> count = items.isEmpty() ? std::nullopt : StrictNumber(items[0]);
    // The first item must equal the piston's point count exactly, so a line saved for the other
    // piston size is reported as a mismatch.
    if (!count || *count != n) {
        result.status = PistonReadResult::CountMismatch;
        result.message = QStringLiteral("No matching calibration data found.  Please calibrate.");
        return result;
    }
    // The layout is count, n heights, n readings, n - 1 slopes and n - 1 intercepts, which makes
    // 4n - 1 items. Items 1 to needed - 1 are parsed, giving 4n - 2 numbers; for n = 5 that is 18
    // numbers after the count.
    const int needed = 4 * n - 1;
    std::vector<double> v;
    QString error;
    if (!strictNumbers(items, 1, needed, v, error)) {
        result.status = PistonReadResult::FileError;
        result.message = kReadError + error;
        return result;
    }
    if (int(v.size()) < needed - 1) {
        result.status = PistonReadResult::FileError;
        // The count reported adds 1 for the count item, so it is compared with needed.
        result.message =
            kReadError + QStringLiteral("Input past end of line: the line of unit %1 holds %2 of %3 numbers")
                             .arg(unit)
                             .arg(v.size() + 1)
                             .arg(needed);
        return result;
    }
    PistonCalibration& d = result.data;
    d.count = n;
    d.heights.assign(v.begin(), v.begin() + n);
    d.readings.assign(v.begin() + n, v.begin() + 2 * n);
    // slopes[0] and intercepts[0] stay 0. For n = 5, slopes come from v[10..13] and intercepts
    // from v[14..17].
    d.slopes.assign(n, 0.0);
    d.intercepts.assign(n, 0.0);
    for (int k = 1; k < n; ++k) {
        d.slopes[k] = v[2 * n + k - 1];
        d.intercepts[k] = v[3 * n + k - 2];
    }
    // The readings must fall strictly; on failure the parsed data is cleared so nothing half-valid
    // is returned.
    if (!PistonReadingsFall(d.readings)) {
        result.data = PistonCalibration{};
        result.status = PistonReadResult::NotFalling;
        result.message = QStringLiteral("The piston calibration of unit %1 in %2 has readings that do not fall from "
                                        "the top (position 1) to the bottom, as the PVT test reads them.  Please "
                                        "calibrate.")
                             .arg(unit)
                             .arg(PistonFileName(piston));
        return result;
    }
    result.status = PistonReadResult::Ok;
    return result;
}

bool PistonReadingsFall(const std::vector<double>& readings) {
    // Equal neighbours fail the test, while an empty or single reading passes.
    for (size_t i = 1; i < readings.size(); ++i)
        if (!(readings[i] < readings[i - 1])) return false;
    return true;
}

QString PistonLine(const std::vector<double>& heights, const std::vector<double>& readings,
                   const std::vector<double>& slopes, const std::vector<double>& intercepts) {
    const size_t n = heights.size();
    auto at = [](const std::vector<double>& a, size_t i) { return i < a.size() ? a[i] : 0.0; };
    // Every item, the last one too, is followed by a comma; numberItems skips the empty item this
    // leaves, so the line reads back. Readings shorter than heights are padded with 0, and slope
    // and intercept 0 are never written. For n = 4 that makes 1 + 4 + 4 + 3 + 3 = 15 items.
    QString line = PrintNumber(double(n)) + QLatin1Char(',');
    for (size_t j = 0; j < n; ++j) line += PrintNumber(heights[j]) + QLatin1Char(',');
    for (size_t j = 0; j < n; ++j) line += PrintNumber(at(readings, j)) + QLatin1Char(',');
    for (size_t k = 1; k < n; ++k) line += PrintNumber(at(slopes, k)) + QLatin1Char(',');
    for (size_t k = 1; k < n; ++k) line += PrintNumber(at(intercepts, k)) + QLatin1Char(',');
    return line;
}

SaveResult SavePistonCalibration(Piston piston, int unit, const QString& line) {
    SaveResult result;
    Failure failure;
    // Lines after unit::kUnitCount are dropped rather than refused.
    if (rewriteUnitLine(FindDataFile(PistonFileName(piston)), unit, line, unit::kUnitCount, false, failure)) {
        result.ok = true;
        return result;
    }
    // Unlike the swell save, the number follows two spaces and no title is set.
    result.message = failure.reason + QStringLiteral("  ") + QString::number(failure.number);
    return result;
}

// ---- Torque value table ---------------------------------------------------

SaveResult SaveTorqueValues(const QString& path, const std::vector<double>& values) {
    SaveResult result;
    // The count is checked before anything is built or written.
    if (values.size() != size_t(kTorqueValues)) {
        result.message = QStringLiteral("A fluid table holds %1 viscosities, not %2").arg(kTorqueValues).arg(values.size());
        return result;
    }
    QByteArray content;
    // Each value is written through CStr on its own CR LF line.
    for (double v : values) content += toFileText(CStr(v)) + "\r\n";
    Failure failure;
    // An empty path is refused after the content is built, so nothing is written for it.
    if (path.isEmpty()) {
        result.message = QStringLiteral("Bad file name or number");
        return result;
    }
    result.ok = writeWhole(path, content, failure);
    if (!result.ok) result.message = failure.reason;
    return result;
}

namespace {
// The whole of a small text file chosen by the operator (at most `limit`
// bytes are read: a table is far smaller).
bool readSmallFile(const QString& path, QString& text, Failure& failure) {
    QFile file(path);
    // The empty path gets error 52, for which there is no named constant.
    if (path.isEmpty()) {
        failure = {52, QStringLiteral("Bad file name or number")};
        return false;
    }
    if (!openForReading(file, failure)) return false;
    // Anything past the first 1 MiB is not read.
    const QByteArray bytes = file.read(1024 * 1024);
    if (file.error() != QFileDevice::NoError) {
        failure = {kErrAccess, QStringLiteral("%1: %2").arg(heldfolder::Shown(file.fileName()), file.errorString())};
        return false;
    }
    text = QString::fromLatin1(bytes);
    return true;
}
}  // namespace

TorqueValuesResult ReadTorqueValues(const QString& path) {
    TorqueValuesResult result;
    QString text;
    Failure failure;
    if (!readSmallFile(path, text, failure)) {
        result.message = failure.reason;
        return result;
    }
    QString t = text;
    // CR LF and lone CR are both turned into LF before the split.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // The line breaks that end the file start no row.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    const QString rows = QStringLiteral(". A fluid table holds %1 lines, the viscosity at 20 to 40 \u00b0C one a "
                                        "line, each a number with a point for decimals.")
                             .arg(kTorqueValues);
    // Each refusal returns the result with ok still false and a message naming the path, the
    // reason and the expected layout.
    auto refuse = [&](const QString& why) {
        result.message = path + QStringLiteral(": ") + why + rows;
        return result;
    };
    std::vector<double> values;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int n = i + 1;
        // A line past the table size is refused before its content is checked.
        if (n > kTorqueValues)
            return refuse(QStringLiteral("line %1 holds \"%2\", past the %3 rows of the table")
                              .arg(n)
                              .arg(line.left(40))
                              .arg(kTorqueValues));
        // Only blank lines at the end were removed, so a blank line inside the table is an error.
        if (line.isEmpty()) return refuse(QStringLiteral("line %1 is empty").arg(n));
        const std::optional<double> x = StrictNumber(line);
        if (!x) {
            // A comma gets its own hint, since StrictNumber takes only a point for decimals.
            const QString why = line.contains(QLatin1Char(',')) ? QStringLiteral("not one number (a comma is no decimal point)")
                                                                 : QStringLiteral("no number");
            return refuse(QStringLiteral("line %1 holds \"%2\", %3").arg(n).arg(line.left(40), why));
        }
        values.push_back(*x);
    }
    if (values.empty()) return refuse(QStringLiteral("the file is empty"));
    // Together with the test at the top of the loop, this means the file must hold exactly
    // kTorqueValues numbers.
    if (values.size() < size_t(kTorqueValues))
        return refuse(QStringLiteral("the file ends after line %1").arg(values.size()));
    result.values = std::move(values);
    result.ok = true;
    return result;
}

// ---- Torque coefficient table ---------------------------------------------

TorqueCoefficientsResult ReadTorqueCoefficients(const QString& path) {
    TorqueCoefficientsResult result;
    QString text;
    Failure failure;
    if (!readSmallFile(path, text, failure)) {
        result.message = failure.reason;
        return result;
    }
    // The layout is a, then the order n, then n + 1 A coefficients and n + 1 B coefficients, which
    // makes 2n + 4 items. For n = 2 that is 8 items; any items after them are ignored.
    const QStringList items = numberItems(text);
    int next = 0;
    // take stops at the first missing or non-numeric item, with the message set and ok left false.
    auto take = [&](double& x) {
        if (next >= items.size()) {
            result.message = QStringLiteral("Input past end of file");
            return false;
        }
        const std::optional<double> v = StrictNumber(items[next]);
        if (!v) {
            result.message = numberFailure(items[next]);
            return false;
        }
        ++next;
        x = *v;
        return true;
    };
    TorqueCoefficients d;
    double n = 0;
    if (!take(d.a) || !take(n)) return result;
    // n must be a whole number from 0 to kMaxCoefficientOrder, so 2.5 or -1 is refused before A
    // and B are sized.
    if (n != std::floor(n) || n < 0 || n > kMaxCoefficientOrder) {
        result.message = QStringLiteral("Subscript out of range: the order n is %1, a whole number from 0 to %2 expected")
                             .arg(CStr(n))
                             .arg(kMaxCoefficientOrder);
        return result;
    }
    d.n = int(n);
    d.A.assign(d.n + 1, 0.0);
    d.B.assign(d.n + 1, 0.0);
    for (double& x : d.A)
        if (!take(x)) return result;
    for (double& x : d.B)
        if (!take(x)) return result;
    result.data = std::move(d);
    result.ok = true;
    return result;
}

// ---- BOBINFO.TXT ----------------------------------------------------------

BobInfoResult ReadBobInfo() {
    BobInfoResult result;
    const QString path = FindDataFile(kBobFileName);
    QFile file(path);
    Failure failure;
    if (!openForReading(file, failure)) {
        // missing is set only for a file that is not there; every other open failure leaves it
        // false.
        result.missing = failure.number == kErrFileNotFound;
        result.message = QStringLiteral("ERROR: %1, %2").arg(failure.number).arg(failure.reason);
        return result;
    }
    QList<QByteArray> lines;
    bool more = false;
    // Only the first line is read.
    if (!readLines(file, 1, lines, more, failure)) {
        result.message = QStringLiteral("ERROR: %1, %2").arg(failure.number).arg(failure.reason);
        return result;
    }
    result.bob = lines.isEmpty() ? QString() : firstItem(QString::fromLatin1(lines[0]));
    // ok needs a non-empty first item; an empty file gives ok false and no message.
    result.ok = !result.bob.isEmpty();
    return result;
}

SaveResult WriteBobInfo(const QString& bob) {
    SaveResult result;
    Failure failure;
    // The whole file is replaced by one CR LF line holding the bob name.
    result.ok = writeWhole(FindDataFile(kBobFileName), toFileText(bob) + "\r\n", failure);
    if (!result.ok) result.message = QStringLiteral("ERROR: %1, %2").arg(failure.number).arg(failure.reason);
    return result;
}

}  // namespace calibration
