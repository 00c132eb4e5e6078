// Fuzz target: arbitrary bytes as the spool of recorded points the last run
// left (Z3080daq.spool), read by the start without a database (the start
// with one: fuzz_spool_store).
//
// Besides crashes and hangs it checks what must hold: a file that is not a
// spool is kept whole under the name the start gives and none of its rows is
// taken; in one that is, every line is either a row kept for the next start
// (there is no database to take them), the same line as one of those (one
// row), or a line set aside, as it was, in the file the start names; each
// row is kept once, and only a line whose checksum holds (every whole line
// whose checksum is wrong is set aside); a row kept after them begins a
// line of its own (also after a whole last line without its newline) and is
// read back.

#include "FuzzSupport.h"
#include "data/Globals.h"
#include "unitrun/RowSpool.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <limits>

using fuzzing::check;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The run's scratch folder: removed when the run ends, or when a check fails.
QTemporaryDir& scratch() {
    static QTemporaryDir dir(fuzzing::scratchTemplate());
    return dir;
}
void expect(bool condition) {
    if (!condition) scratch().remove();
    check(condition);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::silenceDialogs();
    const QTemporaryDir& dir = scratch();
    gAppPath = dir.path();
    const QDir folder(dir.path());
    for (const QString& name : folder.entryList(QDir::Files)) QFile::remove(folder.filePath(name));
    const QString spool = folder.filePath(kSpoolFileName);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(spool);
        check(f.open(QIODevice::WriteOnly));
        check(f.write(bytes) == bytes.size());
    }

    runloop::RowSpool& s = runloop::RowSpool::Program();
    const runloop::SpoolAtStart r = s.StoreAtStart(nullptr);
    expect(r.stored == 0 && r.alreadyStored == 0 && r.otherTests == 0);
    if (!r.unreadableName.isEmpty() && r.unreadableLines == 0) {
        // Not a spool at all: kept whole.
        expect(r.waiting == 0);
        expect(readFile(folder.filePath(r.unreadableName)) == bytes);
        expect(!QFile::exists(spool));
        expect(s.Rows().empty());
        return 0;
    }
    expect(r.waiting == int(s.Rows().size()));
    const QByteArray left = readFile(spool);
    // Written anew (whole lines), or left as it was.
    expect(left.isEmpty() || left.endsWith('\n') || left == bytes);
    const QByteArray aside = r.unreadableName.isEmpty() ? QByteArray() : readFile(folder.filePath(r.unreadableName));
    expect(aside.count('\n') == r.unreadableLines);

    // Every line after the first is a row that waits or a line set aside,
    // as it was: nothing lost, nothing made up.
    const qsizetype complete = bytes.lastIndexOf('\n') + 1;
    const bool tornFormatLine = complete == 0;
    const int lines = tornFormatLine ? 0 : int(bytes.left(complete).count('\n')) - 1 + (complete < bytes.size() ? 1 : 0);
    // The rows kept, each once: lines met again (equal to a row kept) are that row.
    QList<QByteArray> rows = left.split('\n').mid(1);
    rows.removeAll(QByteArray());
    if (left == bytes && !r.unreadableLines) {
        // Left as it was: its rows are its distinct lines.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    expect(int(rows.size()) == r.waiting);
    QList<QByteArray> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    expect(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    int again = 0;
    if (!tornFormatLine) {
        QList<QByteArray> all = bytes.left(complete).split('\n').mid(1);
        all.removeLast();
        if (complete < bytes.size()) all << bytes.mid(complete);
        QSet<QByteArray> met;
        for (const QByteArray& line : all) {
            if (met.contains(line) && std::binary_search(sorted.begin(), sorted.end(), line)) ++again;
            met.insert(line);
        }
        expect(r.waiting + r.unreadableLines + again == lines);
    }
    // A row kept ends with its own checksum; every whole line whose checksum
    // is wrong is among those set aside.
    for (const QByteArray& row : rows) expect(fuzzing::spoolChecksumHolds(row));
    if (!tornFormatLine) {
        const QList<QByteArray> asideLines = aside.split('\n');
        QList<QByteArray> whole = bytes.left(complete).split('\n').mid(1);
        whole.removeLast();
        for (const QByteArray& line : whole)
            if (!fuzzing::spoolChecksumHolds(line)) expect(asideLines.contains(line));
    }
    QList<QByteArray> kept = rows + aside.split('\n');
    for (const QByteArray& line : kept)
        expect(line.isEmpty() || bytes.contains('\n' + line + '\n') || bytes.endsWith('\n' + line));

    // A row kept now reads back after those, and the start reads them all;
    // only a file whose entry numbers are used up (an entry holding the one
    // before the largest) takes no row.
    ResultPoint p;
    p[resultcol::TestId] = 1;
    p[resultcol::ResultTime] = double(size);
    bool usedUp = false;
    for (const runloop::SpooledRow& row : s.Rows())
        usedUp = usedUp || row.id == std::numeric_limits<qint64>::max() - 1;
    const qint64 id = s.Keep(p, QStringLiteral("fuzz"));
    expect(usedUp ? id == 0 : id > 0);
    expect(s.StoreAtStart(nullptr).waiting == r.waiting + (usedUp ? 0 : 1));
    return 0;
}
