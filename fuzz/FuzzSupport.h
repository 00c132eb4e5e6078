#pragma once
// What the fuzz targets share: message boxes that answer at once, a scratch
// folder for the files a target writes (with a copy of the empty database
// for a target built with Z3080_EMPTY_DB), the check that stops the run
// on a broken promise, and the reply parsers' readings read by a rule of
// their own.

#include "platform/Dialogs.h"

#ifdef Z3080_EMPTY_DB
#include "data/Globals.h"
#include "data/clsConnection.h"
#include "platform/Database.h"

#include <QFile>
#endif

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdio>
#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

namespace fuzzing {

class SilentDialogs : public ui::Handler {
public:
    int message(const ui::MessageRequest&) override { return ui::vbOK; }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest&) override { return std::nullopt; }
};

// Installs the silent dialogs once per process.
inline void silenceDialogs() {
    static SilentDialogs dialogs;
    static const bool installed = (ui::setHandler(&dialogs), true);
    (void)installed;
}

// The template of a target's scratch folder: in memory (/dev/shm) where
// there is one, so that the flushes of every input cost no disk.
inline QString scratchTemplate() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/z3080-fuzz-XXXXXX") : QString();
}

// A failed check says which one before it stops the run, so that a finding
// names its check however the compiler inlined it.
inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s:%d\n", file, line);
    std::abort();
}

// The readings a reply parser may show after reading `line` in pieces of
// `piece` characters: for each field n of `taken`, the values of field n in
// the frames whose fields `numbers` are all whole numbers and whose fields
// `numbersOrBlank` are whole numbers or blank, by this reading of its own: a
// sign, digits with one point, an exponent, blanks around, nothing else. A
// frame is the text before a code 26, from the code 26 before it or from a
// piece's start (a buffer emptied at its limit or by a trip). 0 stands too:
// the value before any frame.
inline std::vector<std::set<double>> wholeNumberReadings(const QString& line, qsizetype piece,
                                                          const std::vector<int>& taken,
                                                          const std::vector<int>& numbers,
                                                          const std::vector<int>& numbersOrBlank) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    auto whole = [](const QString& field) { return number.match(field.trimmed()).hasMatch(); };
    std::vector<std::set<double>> values(taken.size(), std::set<double>{0.0});
    qsizetype segment = 0;
    for (qsizetype end; (end = line.indexOf(QChar(26), segment)) >= 0; segment = end + 1) {
        for (qsizetype start = segment; start < end; start = (start / piece + 1) * piece) {
            const QStringList fields = line.mid(start, end - start).split(QLatin1Char(','));
            auto field = [&](int n) { return fields.value(n - 1); };
            bool good = true;
            for (int n : numbers) good = good && whole(field(n));
            for (int n : numbersOrBlank) good = good && (field(n).trimmed().isEmpty() || whole(field(n)));
            if (!good) continue;
            for (size_t i = 0; i < taken.size(); ++i)
                if (whole(field(taken[i]))) values[i].insert(field(taken[i]).trimmed().toDouble());
        }
    }
    return values;
}

#ifdef Z3080_EMPTY_DB
// Copies the empty database into the scratch folder and opens it on `conn`
// with its flushes off (the copy is thrown away). The connection opens the
// database of the working folder: the scratch folder for the opening only,
// so that a corpus given by a relative path still replays.
inline void openScratchDatabase(const QString& folder, clsConnection& conn) {
    const QString file = QDir(folder).filePath(kDatabaseFileName);
    check(QFile::copy(QStringLiteral(Z3080_EMPTY_DB), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString working = QDir::currentPath();
    QDir::setCurrent(folder);
    conn.OpenDB();
    QDir::setCurrent(working);
    check(conn.ADOConnection() && conn.ADOConnection()->isOpen());
    db::Command(conn.ADOConnection(), QStringLiteral("PRAGMA synchronous = OFF")).execute();
}
#endif

// A spool line's checksum as the targets reckon it by themselves (CRC-32 of
// the line before its last blank, eight hexadecimal digits), so that a
// spool that takes a line whose checksum is wrong is caught.
inline QByteArray spoolChecksum(const QByteArray& body) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : body) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return QByteArray::number(~crc, 16).rightJustified(8, '0');
}
inline QByteArray withSpoolChecksum(const QByteArray& body) { return body + ' ' + spoolChecksum(body); }
// Whether a spool line (without its newline) ends with its own checksum.
inline bool spoolChecksumHolds(const QByteArray& line) {
    const qsizetype last = line.lastIndexOf(' ');
    return last >= 0 && line.mid(last + 1) == spoolChecksum(line.left(last));
}

}  // namespace fuzzing
