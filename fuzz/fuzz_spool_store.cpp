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
// Besides crashes and hangs it checks what must hold: every line after the
// format line is accounted for (stored + stored already + other tests +
// unreadable + waiting = lines); TEST_RESULT gains exactly the rows said to
// be stored, and none under a key TEST_INFO does not hold; a file that is not
// a spool is kept whole and stores nothing; the file of rows of other tests,
// read again as a spool, stores nothing; a second start stores nothing.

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
#include <cstdint>
#include <memory>

using fuzzing::check;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray withChecksum(const QByteArray& body) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : body) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return body + ' ' + QByteArray::number(~crc, 16).rightJustified(8, '0');
}

// The data folder with its database, opened once; its tests added once.
struct Folder {
    QTemporaryDir dir{fuzzing::scratchTemplate()};
    clsConnection conn;
    Folder() {
        check(dir.isValid());
        check(QFile::copy(QStringLiteral(Z3080_EMPTY_DB), dir.filePath(QStringLiteral("Z3080daq.accdb"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("Z3080daq.accdb")), QFile::ReadOwner | QFile::WriteOwner);
        QDir::setCurrent(dir.path());
        conn.OpenDB();
        check(conn.ADOConnection() && conn.ADOConnection()->isOpen());
        sql(QStringLiteral("PRAGMA synchronous = OFF"));
        const QDateTime day(QDate(2026, 12, 1), QTime(9, 30, 15));
        addTest(1, QStringLiteral("Mud A"), day);
        addTest(2, QStringLiteral("Cement"), day.addSecs(3600));
        addTest(3, QStringLiteral("Mud A"), day.addDays(1));
    }
    void sql(const QString& statement) { db::Command(conn.ADOConnection(), statement).execute(); }
    int number(const QString& query) {
        return db::Command(conn.ADOConnection(), query).execute()->columns[0][0].toInt();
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
            if (!name.startsWith(QStringLiteral("Z3080daq.accdb"))) QFile::remove(dir.filePath(name));
        sql(QStringLiteral("DELETE FROM TEST_RESULT"));
    }
};

const QByteArray kFormatLine = QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 2\n");
const QByteArray kFormerFormatLine =
    QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 1\n");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::silenceDialogs();
    static Folder* folder = new Folder;  // kept for the whole run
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
        bytes += (mode & 0x01) && !formatLine ? withChecksum(lines[i]) : lines[i];
        if (!last) bytes += '\n';
    }
    QFile f(folder->dir.filePath(runloop::kSpoolFileName));
    check(f.open(QIODevice::WriteOnly));
    check(f.write(bytes) == bytes.size());
    f.close();

    // Rows a killed start stored already.
    const QList<QByteArray> fileLines = bytes.split('\n');
    for (int i = 0; i < 5; ++i)
        if ((mode & (0x08 << i)) && i + 1 < fileLines.size()) folder->insertColumnsOf(fileLines[i + 1]);
    const int before = folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT"));

    runloop::RowSpool& s = runloop::RowSpool::Program();
    const runloop::SpoolAtStart r = s.StoreAtStart(&folder->conn);
    const int after = folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT"));
    check(after == before + r.stored);
    check(folder->number(QStringLiteral(
              "SELECT COUNT(*) FROM TEST_RESULT WHERE TEST_ID NOT IN (SELECT TEST_ID FROM TEST_INFO)")) == 0);

    const qsizetype complete = bytes.lastIndexOf('\n') + 1;
    const bool spool = complete > 0 && (bytes.startsWith(kFormatLine) || bytes.startsWith(kFormerFormatLine));
    if (!r.unreadableName.isEmpty() && r.unreadableLines == 0) {
        // Not a spool at all: kept whole, nothing taken from it.
        check(!spool);
        check(r.stored == 0 && r.alreadyStored == 0 && r.otherTests == 0 && r.waiting == 0);
        check(readFile(folder->dir.filePath(r.unreadableName)) == bytes);
        return 0;
    }
    if (spool) {
        const int count = int(bytes.left(complete).count('\n')) - 1 + (complete < bytes.size() ? 1 : 0);
        check(r.stored + r.alreadyStored + r.otherTests + r.unreadableLines + r.waiting == count);
    } else {
        // A format line cut off: a file being begun, with no row.
        check(r.stored + r.alreadyStored + r.otherTests + r.unreadableLines + r.waiting == 0);
    }

    // The rows of other tests, read again as a spool, store nothing.
    if (!r.otherTestsName.isEmpty()) {
        const QString aside = folder->dir.filePath(r.otherTestsName);
        check(readFile(aside).count('\n') == 1 + r.otherTests);
        const QString spoolPath = folder->dir.filePath(runloop::kSpoolFileName);
        QFile::remove(spoolPath);
        check(QFile::rename(aside, spoolPath));
        const runloop::SpoolAtStart again = s.StoreAtStart(&folder->conn);
        check(again.stored == 0 && again.alreadyStored == 0 && again.otherTests == r.otherTests);
        check(folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT")) == after);
    }

    // A second start stores nothing more.
    if (r.waiting == 0) {
        const runloop::SpoolAtStart next = s.StoreAtStart(&folder->conn);
        check(next.stored == 0);
        check(folder->number(QStringLiteral("SELECT COUNT(*) FROM TEST_RESULT")) == after);
    }
    return 0;
}
