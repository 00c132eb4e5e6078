// Fuzz target: the spool of recorded points the last run left
// (Z3080daq.spool), stored by the start into a database holding three tests
// ("Mud A" twice under two keys and two start times, and "Cement").
//
// The input's first byte says how its other bytes make the file: bit 0 ends
// every line after the first with its checksum (so that lines reach the
// identity check and the storing), bits 1 and 2 put the format line of this
// format or of the one before in front; bits 3 to 7 store the columns of
// lines 2 to 6 into TEST_RESULT before the start (a start killed after its
// inserts, before the spool was written anew).
//
// Besides crashes and hangs it checks what must hold, against a count of
// its own: of each row (its columns TEST_ID .. CYCLE_NO, as TEST_RESULT
// holds them), TEST_RESULT gains no more rows than the file holds distinct
// lines of it (a line met twice is one point), and the start's message
// says how many it stored now; every line after the format line is
// accounted for (stored + stored already + other tests + unreadable +
// waiting + lines met before = lines); TEST_RESULT gains exactly the rows
// said to be stored, and none under a key TEST_INFO does not hold; a file
// that is not a spool is kept whole and stores nothing; the file of rows of
// other tests, read again as a spool, stores nothing; a second start stores
// nothing; a line whose checksum is wrong is set aside and stores nothing.
//
// The scratch folder (the database and the spool) is removed when the run
// ends, and the working folder is left as it was, so that a corpus given by
// a relative path is read and written where it was given.

#include "FuzzSupport.h"
#include "data/Globals.h"
#include "data/clsConnection.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "unitrun/RowSpool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

using fuzzing::check;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data folder with its database, opened once; its tests added once.
struct Folder {
    QTemporaryDir dir{fuzzing::scratchTemplate()};
    clsConnection conn;
    Folder() {
        check(dir.isValid());
        fuzzing::openScratchDatabase(dir.path(), conn);
        const QDateTime day(QDate(2026, 12, 1), QTime(9, 30, 15));
        addTest(1, QStringLiteral("Mud A"), day);
        addTest(2, QStringLiteral("Cement"), day.addSecs(3600));
        addTest(3, QStringLiteral("Mud A"), day.addDays(1));
    }
    void sql(const QString& statement) { db::Command(conn.ADOConnection(), statement).execute(); }
    int number(const QString& query) {
        return db::Command(conn.ADOConnection(), query).execute()->columns[0][0].toInt();
    }
    // The rows TEST_RESULT holds equal to `columns` (TEST_ID .. CYCLE_NO).
    int countAlike(const std::vector<double>& columns) {
        db::Command count(conn.ADOConnection(),
                          QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT WHERE TEST_ID IS ? AND RAMP_NO IS ? AND "
                                         "RAMP_STEP_NO IS ? AND RESULT_TIME IS ? AND RESULT_SAMPLE_TEMP IS ? AND "
                                         "RESULT_PRESS IS ? AND RESULT_SPEED IS ? AND RESULT_SHEAR_STRESS IS ? AND "
                                         "RESULT_TYPE_ID IS ? AND RESULT_BATH_TEMP IS ? AND CYCLE_NO IS ?"));
        for (int c = 0; c < 11; ++c) {
            count.appendParameter(QStringLiteral("p%1").arg(c), db::adDouble);
            count.setValue(c, columns[size_t(c)]);
        }
        return count.execute()->columns[0][0].toInt();
    }
    void addTest(qint32 id, const QString& name, const QDateTime& started) {
        db::Command cmd(conn.ADOConnection(),
                        QStringLiteral("INSERT INTO TEST_INFO (TEST_ID, TEST_NAME, TEST_TIME) VALUES (?, ?, ?)"));
        cmd.appendParameter(QStringLiteral("id"), db::adInteger);
        cmd.appendParameter(QStringLiteral("name"), db::adVarChar, 250);
        cmd.appendParameter(QStringLiteral("time"), db::adDBTimeStamp);
        cmd.setValue(0, id);
        cmd.setValue(1, name);
        cmd.setValue(2, started);
        cmd.execute();
    }
    // The columns TEST_ID .. CYCLE_NO of a line, inserted as a row when they
    // are numbers and name one of the tests.
    void insertColumnsOf(const QByteArray& line) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 12) return;
        db::Command insert(conn.ADOConnection(), clsTEST_RESULT::kInsertSql);
        for (int c = 0; c < 11; ++c) {
            bool ok = false;
            const double v = f[1 + c].toDouble(&ok);
            if (!ok || (c == 0 && v != 1 && v != 2 && v != 3)) return;
            insert.appendParameter(QStringLiteral("p%1").arg(c), db::adDouble);
            insert.setValue(c, v);
        }
        insert.execute();
    }
    void clear() {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            if (!name.startsWith(kDatabaseFileName)) QFile::remove(dir.filePath(name));
        sql(QStringLiteral("DELETE FROM TEST_RESULT"));
    }
};

// The folder is the run's alone: it goes when the run ends, or when a check fails.
Folder* g_folder = nullptr;
void removeFolder() {
    delete g_folder;
    g_folder = nullptr;
}
void expect(bool condition) {
    if (!condition) removeFolder();
    check(condition);
}

// The columns TEST_ID .. CYCLE_NO of a line (after its entry number), as
// TEST_RESULT tells rows apart (no number, -0 and 0 alike); none when they
// are not all numbers.
std::optional<std::vector<double>> columnsOf(const QByteArray& line) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() < 12) return std::nullopt;
    std::vector<double> columns;
    for (int c = 0; c < 11; ++c) {
        bool ok = false;
        double v = f[1 + c].toDouble(&ok);
        if (!ok) return std::nullopt;
        if (v == 0) v = 0;
        columns.push_back(v);
    }
    return columns;
}
QByteArray keyOf(const std::vector<double>& columns) {
    QByteArray key;
    for (const double v : columns) key += (std::isnan(v) ? QByteArray("nan") : QByteArray::number(v, 'g', 17)) + ' ';
    return key;
}

const QByteArray kFormatLine = QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 2\n");
const QByteArray kFormerFormatLine =
    QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 1\n");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::silenceDialogs();
    if (!g_folder) {
        g_folder = new Folder;  // kept for the whole run
        std::atexit(removeFolder);
    }
    Folder* const folder = g_folder;
    folder->clear();
    gAppPath = folder->dir.path();
    const quint8 mode = data[0];
    QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // The file as the mode makes it.
    QByteArray bytes;
    if (mode & 0x02) bytes = kFormatLine;
    else if (mode & 0x04) bytes = kFormerFormatLine;
    QList<QByteArray> lines = body.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        const bool formatLine = bytes.isEmpty() && i == 0;
        if (last && lines[i].isEmpty()) break;
        bytes += (mode & 0x01) && !formatLine ? fuzzing::withSpoolChecksum(lines[i]) : lines[i];
        if (!last) bytes += '\n';
    }
    QFile f(folder->dir.filePath(kSpoolFileName));
    check(f.open(QIODevice::WriteOnly));
    check(f.write(bytes) == bytes.size());
    f.close();

    // Rows a killed start stored already.
    const QList<QByteArray> fileLines = bytes.split('\n');
    for (int i = 0; i < 5; ++i)
        if ((mode & (0x08 << i)) && i + 1 < fileLines.size()) folder->insertColumnsOf(fileLines[i + 1]);
    const int before = folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT"));

    // The file's distinct lines after the first (a last one without its
    // newline too), by the row they would store, and TEST_RESULT's rows of
    // each such row before the start.
    std::map<QByteArray, std::set<QByteArray>> linesOf;
    std::map<QByteArray, std::vector<double>> rowOf;
    // Only a line whose checksum holds can be stored: a line whose checksum
    // is wrong is set aside (counted below) and stores nothing.
    int wrongChecksums = 0;
    for (qsizetype i = 1; i < fileLines.size(); ++i) {
        const bool whole = i + 1 < fileLines.size();
        if (!fuzzing::spoolChecksumHolds(fileLines[i])) {
            if (whole) ++wrongChecksums;
            continue;
        }
        if (const auto columns = columnsOf(fileLines[i])) {
            const QByteArray key = keyOf(*columns);
            linesOf[key].insert(fileLines[i]);
            rowOf[key] = *columns;
        }
    }
    std::map<QByteArray, int> heldBefore;
    for (const auto& [key, columns] : rowOf) heldBefore[key] = folder->countAlike(columns);

    runloop::RowSpool& s = runloop::RowSpool::Program();
    const runloop::SpoolAtStart r = s.StoreAtStart(&folder->conn);
    const int after = folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT"));
    expect(after == before + r.stored);
    expect(folder->number(QStringLiteral(
              "SELECT COUNT(*) FROM TEST_RESULT WHERE TEST_ID NOT IN (SELECT TEST_ID FROM TEST_INFO)")) == 0);
    // Each distinct line stores one row at most: a line met again stores nothing.
    int added = 0;
    for (const auto& [key, columns] : rowOf) {
        const int gained = folder->countAlike(columns) - heldBefore[key];
        expect(gained >= 0 && gained <= int(linesOf[key].size()));
        added += gained;
    }
    expect(added == after - before);
    if (added > 0) expect(r.message.contains(QStringLiteral("stored now: %1 point").arg(added)));

    const qsizetype complete = bytes.lastIndexOf('\n') + 1;
    const bool spool = complete > 0 && (bytes.startsWith(kFormatLine) || bytes.startsWith(kFormerFormatLine));
    if (!r.unreadableName.isEmpty() && r.unreadableLines == 0) {
        // Not a spool at all: kept whole, nothing taken from it.
        expect(!spool);
        expect(r.stored == 0 && r.alreadyStored == 0 && r.otherTests == 0 && r.waiting == 0);
        expect(readFile(folder->dir.filePath(r.unreadableName)) == bytes);
        return 0;
    }
    if (spool) {
        const int count = int(bytes.left(complete).count('\n')) - 1 + (complete < bytes.size() ? 1 : 0);
        // Of the lines that were read as rows, those met again are one point each.
        QList<QByteArray> all = bytes.split('\n').mid(1);
        if (complete == bytes.size()) all.removeLast();
        std::set<QByteArray> met;
        int again = 0;
        for (const QByteArray& line : all)
            if (!met.insert(line).second && columnsOf(line)) ++again;
        expect(r.unreadableLines >= wrongChecksums);
        expect(r.stored + r.alreadyStored + r.otherTests + r.unreadableLines + r.waiting <= count);
        expect(r.stored + r.alreadyStored + r.otherTests + r.unreadableLines + r.waiting >= count - again);
    } else {
        // A format line cut off: a file being begun, with no row.
        expect(r.stored + r.alreadyStored + r.otherTests + r.unreadableLines + r.waiting == 0);
    }

    // The rows of other tests, read again as a spool, store nothing.
    if (!r.otherTestsName.isEmpty()) {
        const QString aside = folder->dir.filePath(r.otherTestsName);
        expect(readFile(aside).count('\n') == 1 + r.otherTests);
        const QString spoolPath = folder->dir.filePath(kSpoolFileName);
        QFile::remove(spoolPath);
        expect(QFile::rename(aside, spoolPath));
        const runloop::SpoolAtStart again = s.StoreAtStart(&folder->conn);
        expect(again.stored == 0 && again.alreadyStored == 0 && again.otherTests == r.otherTests);
        expect(folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT")) == after);
    }

    // A second start stores nothing more.
    if (r.waiting == 0) {
        const runloop::SpoolAtStart next = s.StoreAtStart(&folder->conn);
        expect(next.stored == 0);
        expect(folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT")) == after);
    }
    return 0;
}
