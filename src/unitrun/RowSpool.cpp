#include "unitrun/RowSpool.h"

#include "data/Globals.h"
#include "data/clsConnection.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FolderFile.h"
#include "platform/TrapErrors.h"
#include "unitrun/TestsHeld.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace runloop {

namespace {

// The first line of a spool file: what it is, and the form of its lines. A
// file begun by the format before is read as well, and so are its lines.
const QByteArray kFormatLine = QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 2\n");
const QByteArray kFormerFormatLine =
    QByteArrayLiteral("Z3080DAQ recorded points waiting for the database, format 1\n");
// A line: the entry number, the columns TEST_ID .. CYCLE_NO, the test's name,
// its TEST_TIME, how many equal rows came before it, the checksum. A line of
// the format before has neither the TEST_TIME nor the count.
constexpr int kFirstColumn = resultcol::TestId;
constexpr int kLastColumn = resultcol::CycleNo;
constexpr int kColumnCount = kLastColumn - kFirstColumn + 1;
constexpr int kFormerFieldCount = 1 + kColumnCount + 1 + 1;
constexpr int kFieldCount = kFormerFieldCount + 2;
// What a line holds where a value is not known.
const QByteArray kNotKnown = QByteArrayLiteral("-");
// The lines that cannot be read which the start's message names (it counts them all).
constexpr int kLinesNamed = 3;
// The most of the spool read at once: far beyond the points of any run.
constexpr qint64 kSpoolReadLimit = 4LL * 1024 * 1024 * 1024;
// The rows stored between two reports of the start's progress.
constexpr int kProgressRows = 500;
// The start's storing stopped by its progress (StoringProgress): undone, the rows stay in the spool.
struct StartStopped {};

// The rows of TEST_RESULT equal to one (IS: a column both hold no number in counts as the same).
const QString kAlikeWhere = QStringLiteral(
    " FROM TEST_RESULT WHERE TEST_ID IS ? AND RAMP_NO IS ? AND RAMP_STEP_NO IS ? AND RESULT_TIME IS ? "
    "AND RESULT_SAMPLE_TEMP IS ? AND RESULT_PRESS IS ? AND RESULT_SPEED IS ? AND RESULT_SHEAR_STRESS IS ? "
    "AND RESULT_TYPE_ID IS ? AND RESULT_BATH_TEMP IS ? AND CYCLE_NO IS ?");
// How many there are; the newest of them deleted.
const QString kCountAlikeSql = QStringLiteral("SELECT COUNT(*)") + kAlikeWhere;
const QString kTakeOutSql = QStringLiteral(
    "DELETE FROM TEST_RESULT WHERE TEST_RESULT_ID = (SELECT MAX(TEST_RESULT_ID)") + kAlikeWhere + QLatin1Char(')');

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray checksumText(const QByteArray& body) {
    return QByteArray::number(crc32(body), 16).rightJustified(8, '0');
}

// The shortest text that reads back to the same double (its sign kept on a zero too).
QByteArray numberText(double v) {
    if (v == 0 && std::signbit(v)) return QByteArrayLiteral("-0");
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// The columns of a row, as a line holds them: the rows TEST_RESULT counts as equal (kCountAlikeSql) have one.
QByteArray columnsText(const ResultPoint& row) {
    QByteArray text;
    for (int c = kFirstColumn; c <= kLastColumn; ++c) text += ' ' + numberText(row[c]);
    return text;
}

// The columns of a row and its test, as a line holds them.
QByteArray rowText(const SpooledRow& r) {
    QByteArray text = columnsText(r.row);
    text += ' ' + r.test.toUtf8().toPercentEncoding();
    text += ' ' + (r.started.isEmpty() ? kNotKnown : r.started.toUtf8().toPercentEncoding());
    return text;
}

QByteArray encode(const SpooledRow& r) {
    QByteArray body = QByteArray::number(r.id) + rowText(r) + ' ' +
                      (r.before < 0 ? kNotKnown : QByteArray::number(r.before));
    return body + ' ' + checksumText(body) + '\n';
}

// A line without its newline; nothing (and *why) when it is not one of ours.
std::optional<SpooledRow> decode(const QByteArray& line, QString* why) {
    const int last = line.lastIndexOf(' ');
    if (last < 0 || line.mid(last + 1) != checksumText(line.left(last))) {
        *why = QStringLiteral("its checksum does not match");
        return std::nullopt;
    }
    const QList<QByteArray> f = line.split(' ');
    SpooledRow r;
    bool ok = f.size() == kFieldCount || f.size() == kFormerFieldCount;
    if (ok) r.id = f[0].toLongLong(&ok);
    // The last entry number is never read: the entry after it would have none.
    ok = ok && r.id > 0 && r.id < std::numeric_limits<qint64>::max();
    for (int c = kFirstColumn; ok && c <= kLastColumn; ++c) r.row[c] = f[1 + c - kFirstColumn].toDouble(&ok);
    constexpr int name = 1 + kColumnCount;
    if (ok && f.size() == kFieldCount) {
        if (f[name + 1] != kNotKnown) r.started = QString::fromUtf8(QByteArray::fromPercentEncoding(f[name + 1]));
        if (f[name + 2] != kNotKnown) r.before = f[name + 2].toInt(&ok);
        ok = ok && r.before >= -1;
    }
    if (!ok) {
        *why = QStringLiteral("it is not a recorded point");
        return std::nullopt;
    }
    r.test = QString::fromUtf8(QByteArray::fromPercentEncoding(f[name]));
    return r;
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Whether the file at `path` ends a line (or holds nothing, or cannot be read).
bool endsWithNewline(const QString& path) {
    QString why;
    const int fd = folderfile::OpenForReading(path, &why);
    if (fd < 0) return true;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return true;
    }
    if (f.size() == 0 || !f.seek(f.size() - 1)) return true;
    char last = 0;
    return !f.getChar(&last) || last == '\n';
}

// A name beside the spool for what is set aside from it: "<spool>.<what>-<yyyyMMdd-HHmmss>", one not taken.
QString asideName(const QString& path, const QString& what) {
    const QString base = path + QLatin1Char('.') + what + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Whatever is at a name takes it, a link to nothing too.
    for (int n = 2; folderfile::KindAt(name) != folderfile::Kind::Missing; ++n) name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// A row's TEST_ID as a key, 0 for a value no test can have (a damaged or
// foreign line: not a whole number, or out of range).
qint32 testKeyOf(const SpooledRow& r) {
    const double key = r.row[resultcol::TestId];
    if (!(key >= 1 && key <= std::numeric_limits<qint32>::max() && std::floor(key) == key)) return 0;
    return qint32(key);
}

template <class Rows, class RowOf>
QString testsTextOf(const Rows& rows, RowOf rowOf) {
    // "test "Mud A": 29 points; test "Cement": 2 points", the tests in the
    // order of their first row, each name once (whatever TEST_ID its rows hold).
    std::vector<std::pair<QString, int>> tests;
    for (const auto& item : rows) {
        const SpooledRow& r = rowOf(item);
        auto it = std::find_if(tests.begin(), tests.end(), [&r](const auto& t) { return t.first == r.test; });
        if (it == tests.end()) tests.push_back({r.test, 1});
        else ++it->second;
    }
    QStringList parts;
    for (const auto& t : tests) parts << QStringLiteral("test \"%1\": %2").arg(t.first, SpoolPointsText(t.second));
    return parts.join(QStringLiteral("; "));
}

QString linesText(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}

void bindRow(db::Command& cmd, const ResultPoint& row) {
    for (int c = kFirstColumn; c <= kLastColumn; ++c) cmd.setValue(c - kFirstColumn, row[c]);
}

// The parameters of a statement on a row's columns TEST_ID .. CYCLE_NO, in order.
void addRowParameters(db::Command& cmd) {
    for (int c = kFirstColumn; c <= kLastColumn; ++c)
        cmd.appendParameter(QStringLiteral("p%1").arg(c), db::adDouble);
}

}  // namespace

bool SameResultRow(const ResultPoint& a, const ResultPoint& b) {
    for (int c = kFirstColumn; c <= kLastColumn; ++c)
        if (!(a[c] == b[c] || (std::isnan(a[c]) && std::isnan(b[c])))) return false;
    return true;
}

namespace {
// A statement on the rows of TEST_RESULT equal to `row` (kAlikeWhere), run.
std::shared_ptr<db::RowSet> onRowsAlike(db::Connection* connection, const QString& sql, const ResultPoint& row) {
    if (!connection || !connection->isOpen())
        throw db::DbError(db::ErrNotOpen, QStringLiteral("the database is not open"));
    db::Command command(connection, sql);
    addRowParameters(command);
    bindRow(command, row);
    return command.execute();
}
}  // namespace

int CountStoredAlike(db::Connection* connection, const ResultPoint& row) {
    return onRowsAlike(connection, kCountAlikeSql, row)->columns[0][0].toInt();
}

void TakeOutStoredRow(db::Connection* connection, const ResultPoint& row) { onRowsAlike(connection, kTakeOutSql, row); }

QString SpoolStoringText(int done, int total) {
    return QStringLiteral("Storing the recorded points kept from the last run: %1 of %2 ...")
        .arg(QLocale().toString(done), QLocale().toString(total));
}

QString SpoolPointsText(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString SpoolWriteFailedMessage(const QString& file, const QString& reason) {
    return QStringLiteral("Recorded points waiting for the database cannot be kept in %1 (%2): they are held in "
                          "memory only, and are lost if the program ends before the database takes them.")
        .arg(file, reason);
}

QString SpoolWritableAgainMessage(const QString& file) {
    return QStringLiteral("Recorded points waiting for the database are kept in %1 again: none is held in memory "
                          "only now, and none is lost if the program ends. They are stored once the database takes "
                          "them.")
        .arg(file);
}

QString SpoolUnreadableMessage(const QString& file, const QString& why, const QString& keptAs) {
    const QString text =
        QStringLiteral("The file of recorded points waiting for the database, %1, cannot be read (%2); no point "
                       "was stored from it.")
            .arg(file, why);
    if (keptAs.isEmpty())
        return text + QStringLiteral(" It could not be set aside and is left as it is; points waiting are held in "
                                     "memory only.");
    return text + QStringLiteral(" It is kept as %1.").arg(keptAs);
}

QString SpoolWrittenAgainMessage(const QString& file, const QString& held) {
    return QStringLiteral("The file of recorded points waiting for the database, %1, was deleted or replaced while "
                          "points waited in it. It is written again from the points the program held of it (%2): "
                          "they are on the disk again.")
        .arg(file, held);
}

QString SpoolNotWrittenAgainMessage(const QString& file, const QString& reason, const QString& held) {
    return QStringLiteral("The file of recorded points waiting for the database, %1, was deleted or replaced while "
                          "points waited in it, and cannot be written again (%2): those points (%3) and the points "
                          "that wait after them are held in memory only, and are lost if the program ends before "
                          "the database takes them.")
        .arg(file, reason, held);
}

QString SpoolRewriteFailedMessage(const QString& file, const QString& reason, const QString& stillHeld) {
    if (stillHeld.isEmpty())
        return QStringLiteral("The file of recorded points waiting for the database, %1, cannot be written anew (%2); "
                              "it is left as it was.")
            .arg(file, reason);
    return QStringLiteral("The file of recorded points waiting for the database, %1, cannot be written anew (%2): "
                          "it still holds points that were stored or dropped since (%3). Their tests cannot be "
                          "deleted until it is written anew; of those points, the next start stores the ones the "
                          "database does not hold.")
        .arg(file, reason, stillHeld);
}

RowSpool& RowSpool::Program() {
    static RowSpool spool;
    return spool;
}

QString RowSpool::Path() const { return gAppPath.isEmpty() ? QString() : dataFile(kSpoolFileName); }

void RowSpool::follow() {
    const QString path = Path();
    if (path != path_) {
        file_.Close();
        path_ = path;
        loaded_ = false;
        entries_.clear();
        stale_.clear();
        onDisk_ = false;
        failing_ = false;
        rewriteFailing_ = false;
        lost_ = false;
        fileId_.reset();
    }
    if (loaded_ || path_.isEmpty()) return;
    Reading reading;
    if (const std::optional<Unreadable> u = load(&reading)) {
        ui::Notify(SpoolUnreadableMessage(fileName(path_), u->why, u->keptAs));
        return;
    }
    // Lines that cannot be read found here are set aside as the start sets them aside.
    if (reading.unreadable.empty()) return;
    const QString aside = asideName(path_, QStringLiteral("unreadable"));
    QString error;
    if (!durable::WriteNewFile(aside, reading.unreadable.join(QByteArray()), &error)) {
        entries_.clear();
        blocked_ = error;
        ui::Notify(SpoolUnreadableMessage(fileName(path_), reading.why.join(QStringLiteral("; ")), QString()));
        return;
    }
    if (!rewrite({}) && reading.torn) cutTornLine(reading);
}

void RowSpool::cutTornLine(const Reading& reading) {
    // The next row must not follow a line cut off at its end.
    QString error;
    if (!durable::TruncateFile(path_, reading.completeSize, &error)) blocked_ = error;
}

std::optional<RowSpool::Unreadable> RowSpool::load(Reading* reading) {
    file_.Close();
    loaded_ = true;
    entries_.clear();
    stale_.clear();
    onDisk_ = false;
    blocked_.clear();
    rewriteFailing_ = false;
    mayEndMidLine_ = false;
    failedLine_.clear();
    nextId_ = 1;
    lost_ = false;
    fileId_.reset();
    // No file holds no row.
    const folderfile::Kind kind = folderfile::KindAt(path_);
    if (kind == folderfile::Kind::Missing) return std::nullopt;
    // A link, a FIFO or a device at the name is said and left as it is: no
    // row is read from it, and none is written through it.
    if (kind == folderfile::Kind::Link || kind == folderfile::Kind::Special)
        return Unreadable{QString(), folderfile::NotAFileWhy(path_)};

    auto setAside = [this](const QString& why) {
        entries_.clear();
        const QString keptAs = asideName(path_, QStringLiteral("unreadable"));
        QString error;
        bool renamed = false;
        durable::RenameFile(path_, keptAs, &error, &renamed);
        if (renamed) return Unreadable{fileName(keptAs), why};
        blocked_ = error;
        return Unreadable{QString(), why};
    };

    // Read as a file of the folder's own (a folder at the name is set aside).
    QByteArray data;
    QString why;
    if (!folderfile::Read(path_, kSpoolReadLimit, &data, &why)) return setAside(why);
    // A file of no bytes holds no row.
    if (data.isEmpty()) return std::nullopt;
    // Complete lines, and what follows the last newline: a line being written
    // at a kill, or a whole line whose newline was never written.
    const qsizetype complete = data.lastIndexOf('\n') + 1;
    QList<QByteArray> lines = data.left(complete).split('\n');
    lines.removeLast();
    const QByteArray torn = data.mid(complete);
    if (!lines.isEmpty() && lines[0] + '\n' != kFormatLine && lines[0] + '\n' != kFormerFormatLine)
        return setAside(QStringLiteral("line 1: not a file of recorded points of this program"));
    auto unreadable = [reading](const QByteArray& line, qsizetype number, const QString& why) {
        reading->unreadable.push_back(line + '\n');
        if (reading->why.size() < kLinesNamed) reading->why << QStringLiteral("line %1: %2").arg(number).arg(why);
    };
    // Each entry number met: the entry holding it and its line's number.
    QHash<qint64, std::pair<std::size_t, qsizetype>> numbers;
    auto read = [&](const QByteArray& line, qsizetype number) {
        QString why;
        std::optional<SpooledRow> r = decode(line, &why);
        if (r) {
            if (const auto first = numbers.constFind(r->id); first != numbers.constEnd()) {
                // The same line again (a row written again after a write that
                // was said to fail) is the one point; another line of that
                // number is not a row of this file.
                if (entries_[first->first].line == line + '\n') return;
                r.reset();
                why = QStringLiteral("its entry number is that of line %1").arg(first->second);
            }
        }
        if (!r) {
            unreadable(line, number, why);
            return;
        }
        numbers.insert(r->id, {entries_.size(), number});
        entries_.push_back({*r, line + '\n'});
        nextId_ = std::max(nextId_, r->id + 1);
    };
    for (qsizetype i = 1; i < lines.size(); ++i) read(lines[i], i + 1);
    if (lines.isEmpty()) {
        // A format line cut off is a file that was being begun: it holds no row, and goes.
        if (kFormatLine.startsWith(torn) || kFormerFormatLine.startsWith(torn)) {
            QString error;
            if (!durable::RemoveFile(path_, &error)) blocked_ = error;
            return std::nullopt;
        }
        // Anything else without a newline never was a spool.
        return setAside(QStringLiteral("line 1: not a file of recorded points of this program"));
    }
    reading->completeSize = complete;
    if (!torn.isEmpty()) {
        QString why;
        if (decode(torn, &why)) {
            // A whole line (its checksum matches) that lacks only its newline:
            // a row like any other; the next row written begins a line of its own.
            read(torn, lines.size() + 1);
            reading->completeSize = data.size();
            mayEndMidLine_ = true;
        } else {
            reading->torn = true;
            unreadable(torn, lines.size() + 1, QStringLiteral("cut off at its end"));
        }
    }
    onDisk_ = complete > 0;
    if (onDisk_) fileId_ = durable::IdOf(path_);
    return std::nullopt;
}

void RowSpool::writeFailed(const QString& reason) {
    if (failing_) return;
    failing_ = true;
    ui::Notify(SpoolWriteFailedMessage(fileName(path_), reason));
}

bool RowSpool::stillItsFile() const {
    // A file held open is held by its inode: while it is, no other file can
    // take that inode, so its name still naming it means it is still linked.
    if (file_.IsOpen() && !file_.Linked()) return false;
    const std::optional<durable::FileId> named = durable::IdOf(path_);
    return named && named == fileId_;
}

bool RowSpool::KeepItsFile() {
    follow();
    if (path_.isEmpty() || (!lost_ && (!onDisk_ || stillItsFile()))) return true;
    return writeAgain();
}

bool RowSpool::writeAgain() {
    file_.Close();
    // What the lost file still held of rows stored or dropped went with it.
    stale_.clear();
    rewriteFailing_ = false;
    mayEndMidLine_ = false;
    if (entries_.empty()) {
        // No row was lost with it; whatever is under its name now is not the spool's.
        lost_ = false;
        onDisk_ = false;
        fileId_.reset();
        return true;
    }
    QByteArray all = kFormatLine;
    for (const Entry& e : entries_) all += e.line;
    const QString held = testsTextOf(entries_, [](const Entry& e) -> const SpooledRow& { return e.row; });
    QString error;
    if (!durable::ReplaceFile(path_, all, &error)) {
        onDisk_ = false;
        fileId_.reset();
        if (!lost_ || !failing_) ui::Notify(SpoolNotWrittenAgainMessage(fileName(path_), error, held));
        lost_ = true;
        failing_ = true;
        return false;
    }
    lost_ = false;
    onDisk_ = true;
    failing_ = false;
    fileId_ = durable::IdOf(path_);
    ui::Notify(SpoolWrittenAgainMessage(fileName(path_), held));
    return true;
}

qint32 RowSpool::HighestTestId() {
    follow();
    qint32 highest = 0;
    for (const Entry& e : entries_) highest = std::max(highest, testKeyOf(e.row));
    return highest;
}

qint64 RowSpool::Keep(const ResultPoint& row, const QString& test, const QDateTime& started, int before) {
    follow();
    if (path_.isEmpty()) return 0;
    if (!blocked_.isEmpty()) {
        writeFailed(blocked_);
        return 0;
    }
    if (nextId_ == std::numeric_limits<qint64>::max()) {
        writeFailed(QStringLiteral("its entry numbers are used up"));
        return 0;
    }
    Entry e;
    e.row = {nextId_, row, test, started.isValid() ? db::dateToDb(started) : QString(), before};
    e.line = encode(e.row);
    if (!failedLine_.isEmpty()) {
        // The row of a write that failed, written again: the same line, its
        // entry number kept for it, so that should the failed write have
        // reached the file after all the start reads the two as one point.
        SpooledRow again = e.row;
        again.id = failedId_;
        if (encode(again) == failedLine_) {
            e.row = again;
            e.line = failedLine_;
        }
    }
    // Never into a file that is no longer the spool's: it is written again first.
    if (!KeepItsFile()) return 0;
    QByteArray bytes = onDisk_ ? e.line : kFormatLine + e.line;
    if (onDisk_ && mayEndMidLine_ && !endsWithNewline(path_)) bytes.prepend('\n');
    QString error;
    if (!file_.Append(path_, bytes, &error)) {
        // Opened afresh for the next row: the disk that refused may be another by then.
        file_.Close();
        // Its entry number is not another row's: the bytes may be on the disk all the same.
        failedLine_ = e.line;
        failedId_ = e.row.id;
        if (e.row.id == nextId_) ++nextId_;
        mayEndMidLine_ = true;
        writeFailed(error);
        return 0;
    }
    onDisk_ = true;
    fileId_ = file_.Linked();
    failing_ = false;
    mayEndMidLine_ = false;
    if (e.row.id == failedId_) failedLine_.clear();
    if (e.row.id == nextId_) ++nextId_;
    const qint64 id = e.row.id;
    entries_.push_back(std::move(e));
    return id;
}

void RowSpool::Release(const std::vector<qint64>& ids) {
    if (std::all_of(ids.begin(), ids.end(), [](qint64 id) { return id == 0; })) return;
    follow();
    const auto gone = std::stable_partition(entries_.begin(), entries_.end(), [&ids](const Entry& e) {
        return std::find(ids.begin(), ids.end(), e.row.id) == ids.end();
    });
    if (gone == entries_.end()) return;
    std::vector<Entry> leaving(std::make_move_iterator(gone), std::make_move_iterator(entries_.end()));
    entries_.erase(gone, entries_.end());
    rewrite(leaving);
}

bool RowSpool::rewrite(const std::vector<Entry>& leaving) {
    // A file that is not the spool's any more holds nothing to take out of it.
    if (lost_ || (onDisk_ && !stillItsFile())) return writeAgain();
    file_.Close();
    QString error;
    bool ok;
    if (entries_.empty()) {
        // A file whose name went although its folder could not be flushed is gone all the same.
        ok = durable::RemoveFile(path_, &error) || folderfile::KindAt(path_) == folderfile::Kind::Missing;
    } else {
        QByteArray all = kFormatLine;
        for (const Entry& e : entries_) all += e.line;
        ok = durable::ReplaceFile(path_, all, &error);
    }
    if (ok) {
        onDisk_ = !entries_.empty();
        fileId_ = onDisk_ ? durable::IdOf(path_) : std::nullopt;
        mayEndMidLine_ = false;
        stale_.clear();
        rewriteFailing_ = false;
        return true;
    }
    // The file still holds what was to leave it: it counts as waiting until a rewrite succeeds.
    stale_.insert(stale_.end(), leaving.begin(), leaving.end());
    if (!rewriteFailing_) {
        rewriteFailing_ = true;
        ui::Notify(SpoolRewriteFailedMessage(fileName(path_), error,
                                             testsTextOf(stale_, [](const Entry& e) -> const SpooledRow& {
                                                 return e.row;
                                             })));
    }
    return false;
}

std::vector<SpooledRow> RowSpool::Rows() {
    follow();
    std::vector<SpooledRow> rows;
    rows.reserve(entries_.size());
    for (const Entry& e : entries_) rows.push_back(e.row);
    return rows;
}

int RowSpool::CountOf(qint32 testId) {
    follow();
    if (!stale_.empty()) rewrite({});
    auto of = [testId](const Entry& e) { return testKeyOf(e.row) == testId; };
    return int(std::count_if(entries_.begin(), entries_.end(), of) + std::count_if(stale_.begin(), stale_.end(), of));
}

std::vector<RowSpool::Entry> RowSpool::takeOtherTests(db::Connection* connection, std::vector<Entry>& rows) {
    TestLookup test(connection);
    // Each test a row names, looked up once: its key, name and TEST_TIME.
    QHash<QString, bool> held;
    auto holds = [&](const SpooledRow& r) {
        const qint32 key = testKeyOf(r);
        if (key == 0) return false;
        const QString identity = QString::number(key) + QChar(0x1f) + r.test + QChar(0x1f) + r.started;
        if (const auto known = held.constFind(identity); known != held.constEnd()) return *known;
        const bool same = test.Holds(key, r.test, r.started);
        held.insert(identity, same);
        return same;
    };
    std::vector<Entry> others;
    std::vector<Entry> own;
    for (Entry& e : rows) (holds(e.row) ? own : others).push_back(std::move(e));
    rows = std::move(own);
    return others;
}

std::vector<bool> RowSpool::storeOnce(clsConnection* connection, const std::vector<Entry>& rows,
                                      const StoringProgress& progress, SpoolAtStart* result) {
    db::Connection* db = connection->ADOConnection();
    db::Command count(db, kCountAlikeSql);
    db::Command insert(db, clsTEST_RESULT::kInsertSql);
    addRowParameters(count);
    addRowParameters(insert);
    int stored = 0;
    int already = 0;
    std::vector<bool> now;
    const int total = int(rows.size());
    auto goOn = [&](int done) {
        if (progress && !progress(done, total)) throw StartStopped();
    };
    RunInTransaction(connection, [&] {
        stored = 0;
        already = 0;
        now.assign(rows.size(), false);
        goOn(0);
        // Rows equal in every column (the key TEST_RESULT counts them by):
        // TEST_RESULT's count of them, taken where the first of them is met
        // (before any row of them is inserted), and those of the spool met so far.
        QHash<QByteArray, std::pair<int, int>> alike;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0 && i % kProgressRows == 0) goOn(int(i));
            const Entry& e = rows[i];
            const QByteArray key = columnsText(e.row.row);
            auto it = alike.find(key);
            if (it == alike.end()) {
                bindRow(count, e.row.row);
                it = alike.insert(key, {count.execute()->columns[0][0].toInt(), 0});
            }
            // A row is stored when TEST_RESULT holds more rows equal to it than
            // came before it (a line of the format before: those of the spool).
            const int before = e.row.before >= 0 ? e.row.before : it->second;
            ++it->second;
            if (it->first > before) {
                ++already;
                continue;
            }
            bindRow(insert, e.row.row);
            insert.execute();
            now[i] = true;
            ++stored;
        }
        goOn(total);
    });
    result->stored = stored;
    result->alreadyStored = already;
    return now;
}

QString RowSpool::ownRowsText(const std::vector<Entry>& rows, const std::vector<bool>& storedNow,
                              const SpoolAtStart& result) const {
    auto rowOf = [](const Entry* e) -> const SpooledRow& { return e->row; };
    // The rows stored now, or (none stored now) those held already, or (refused) all of them.
    std::vector<const Entry*> named;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (result.waiting > 0 || storedNow.empty() || result.stored == 0 || storedNow[i]) named.push_back(&rows[i]);
    const QString tests = testsTextOf(named, rowOf);
    if (result.waiting > 0 && result.stopped)
        return QStringLiteral("Recorded points kept from the last run were not stored: the start was stopped before "
                              "they were (%1: %2). They stay in %3 and are stored at the next start.")
            .arg(SpoolPointsText(result.waiting), tests, fileName(path_));
    if (result.waiting > 0)
        return QStringLiteral("Recorded points kept from the last run could not be stored: %1 (%2). The database "
                              "refuses them (%3); they stay in %4 and are stored at the next start.")
            .arg(SpoolPointsText(result.waiting), tests, result.refusal, fileName(path_));
    if (result.stored > 0)
        return QStringLiteral("Recorded points kept from the last run are stored now: %1 (%2).%3")
            .arg(SpoolPointsText(result.stored), tests,
                 result.alreadyStored > 0
                     ? QStringLiteral(" %1 had been stored already.").arg(SpoolPointsText(result.alreadyStored))
                     : QString());
    return QStringLiteral("The recorded points kept from the last run had been stored already: %1 (%2).")
        .arg(SpoolPointsText(result.alreadyStored), tests);
}

QString RowSpool::otherTestsText(const std::vector<Entry>& rows, const SpoolAtStart& result,
                                 const QString& error) const {
    const QString text = QStringLiteral("Recorded points kept from the last run whose test the database does not "
                                        "hold as they were recorded (deleted, renamed, or another database) are "
                                        "not stored: %1 (%2).")
                             .arg(SpoolPointsText(int(rows.size())),
                                  testsTextOf(rows, [](const Entry& e) -> const SpooledRow& { return e.row; }));
    if (result.otherTestsName.isEmpty())
        return text + QStringLiteral(" They could not be set aside (%1) and stay in %2, never stored.")
                          .arg(error, fileName(path_));
    return text + QStringLiteral(" They are kept in %1 and never stored from there.").arg(result.otherTestsName);
}

QString RowSpool::unreadableLinesText(const Reading& reading, const SpoolAtStart& result) const {
    const int count = int(reading.unreadable.size());
    return QStringLiteral("%1 of %2 could not be read (%3%4) and %5 not stored; %6 kept in %7.")
        .arg(linesText(count), fileName(path_), reading.why.join(QStringLiteral("; ")),
             count > reading.why.size() ? QStringLiteral("; ...") : QString(),
             count == 1 ? QStringLiteral("was") : QStringLiteral("were"),
             count == 1 ? QStringLiteral("it is") : QStringLiteral("they are"), result.unreadableName);
}

SpoolAtStart RowSpool::StoreAtStart(clsConnection* connection, const StoringProgress& progress) {
    SpoolAtStart result;
    // Read afresh, whatever was read before.
    file_.Close();
    path_ = Path();
    entries_.clear();
    stale_.clear();
    onDisk_ = false;
    failing_ = false;
    rewriteFailing_ = false;
    loaded_ = path_.isEmpty();
    if (path_.isEmpty()) return result;
    QStringList said;
    auto tell = [&] {
        if (said.isEmpty()) return;
        result.message = said.join(QStringLiteral("\r\r"));
        ui::MsgBox(result.message);
    };

    // The lines that cannot be read, set aside first: nothing is stored from
    // a spool that could not be set aside.
    Reading reading;
    if (const std::optional<Unreadable> u = load(&reading)) {
        result.unreadableName = u->keptAs;
        said << SpoolUnreadableMessage(fileName(path_), u->why, u->keptAs);
    }
    bool changed = false;
    if (!reading.unreadable.empty()) {
        const QString aside = asideName(path_, QStringLiteral("unreadable"));
        QString error;
        if (!durable::WriteNewFile(aside, reading.unreadable.join(QByteArray()), &error)) {
            entries_.clear();
            blocked_ = error;
            said << SpoolUnreadableMessage(fileName(path_), reading.why.join(QStringLiteral("; ")), QString());
            tell();
            return result;
        }
        result.unreadableName = fileName(aside);
        result.unreadableLines = int(reading.unreadable.size());
        changed = true;
    }

    // The rows of tests the database does not hold as they were recorded go
    // aside; the others are stored into their tests.
    const std::vector<Entry> read = entries_;
    std::vector<Entry> own = read;
    std::vector<Entry> others;
    bool sorted = false;
    bool othersAside = false;
    bool ownStored = own.empty();
    std::vector<bool> storedNow;
    QString asideError;
    if (!own.empty()) {
        try {
            db::Connection* db = connection ? connection->ADOConnection() : nullptr;
            if (!db || !db->isOpen())
                throw db::DbError(db::ErrNotOpen, QStringLiteral("the database is not open"));
            others = takeOtherTests(db, own);
            sorted = true;
            if (!others.empty()) {
                QByteArray lines = kFormatLine;
                for (const Entry& e : others) lines += e.line;
                const QString aside = asideName(path_, QStringLiteral("not-stored"));
                othersAside = durable::WriteNewFile(aside, lines, &asideError);
                if (othersAside) result.otherTestsName = fileName(aside);
                result.otherTests = int(others.size());
            }
            if (!own.empty()) storedNow = storeOnce(connection, own, progress, &result);
            ownStored = true;
        } catch (const StartStopped&) {
            result.stopped = true;
        } catch (...) {
            result.refusal = CurrentError().description;
        }
    }

    // The spool keeps what waits: the rows of their tests the database
    // refused, and those of other tests that could not be set aside.
    const std::vector<Entry>& ownRows = sorted ? own : read;
    entries_.clear();
    std::vector<Entry> leaving;
    for (const Entry& e : read) {
        const bool isOther = std::any_of(others.begin(), others.end(), [&e](const Entry& o) { return o.row.id == e.row.id; });
        const bool stays = isOther ? !othersAside : !ownStored;
        (stays ? entries_ : leaving).push_back(e);
    }
    if (!ownStored) result.waiting = int(ownRows.size());
    if (changed || !leaving.empty()) {
        // A rewrite that failed leaves the file as it was, but for a line cut off at its end.
        if (!rewrite(leaving) && reading.torn) cutTornLine(reading);
    }

    if (!ownRows.empty()) said << ownRowsText(ownRows, storedNow, result);
    if (!others.empty()) said << otherTestsText(others, result, asideError);
    if (result.unreadableLines > 0) said << unreadableLinesText(reading, result);
    tell();
    return result;
}

}  // namespace runloop
