// What a connection does with its database file once it was deleted,
// replaced or changed behind its back (found by checkFile, DatabaseFile.cpp):
// what it holds written out to a new file beside it, and that file of its
// name never written again; held while it cannot be written out.

#include "platform/Database.h"
#include "platform/DatabaseFileParts.h"
#include "platform/DatabaseHandle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace filedetail;

namespace {
// "<name>-kept-<yyyyMMdd-HHmmss>[-n].<suffix>": a name no file of the folder has.
QString keptName(int folder, const QString& name) {
    const QFileInfo fi(name);
    const QString stem = fi.completeBaseName() + QStringLiteral("-kept-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix;
        struct stat st;
        if (::fstatat(folder, QFile::encodeName(candidate).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return candidate;
    }
}

// A name in the folder of descriptor `folder` as a path that reaches it
// through the descriptor, whatever the folder's name is now.
QString throughFolder(int folder, const QString& name) {
    return QStringLiteral("/proc/self/fd/%1/%2").arg(folder).arg(name);
}

// The connections holding what a file gone held, not yet written out.
std::mutex& heldMutex() {
    static std::mutex m;
    return m;
}
std::vector<Connection*>& heldConnections() {
    static std::vector<Connection*> held;
    return held;
}

// A database file's methods that refuse every read and write of it: put in
// place of SQLite's own for a file changed behind its back, so that the
// connection reads only what it holds itself (its cache, its -wal) and never
// writes into that file again.
int refuseRead(sqlite3_file*, void*, int, sqlite3_int64) { return SQLITE_IOERR_READ; }
int refuseWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_IOERR_WRITE; }
int refuseTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_IOERR_TRUNCATE; }

void refuseFileAccess(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return;
    static std::mutex m;
    static std::map<const sqlite3_io_methods*, sqlite3_io_methods> refusing;
    std::lock_guard<std::mutex> lock(m);
    for (const auto& [original, methods] : refusing)
        if (file->pMethods == &methods) return;  // refused already
    sqlite3_io_methods& methods = refusing[file->pMethods];
    methods = *file->pMethods;
    methods.xRead = &refuseRead;
    methods.xWrite = &refuseWrite;
    methods.xTruncate = &refuseTruncate;
    methods.iVersion = std::min(methods.iVersion, 2);  // no memory-mapped reads either
    file->pMethods = &methods;
}

// A name quoted for SQL.
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

// Runs `text` on `handle`; "" or the engine's words.
QString run(sqlite3* handle, const QString& text) {
    char* error = nullptr;
    if (sqlite3_exec(handle, text.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK) return QString();
    const QString why = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_free(error);
    return why.isEmpty() ? QStringLiteral("error") : why;
}

// Copies what `source` can still read into the empty database at `path`,
// table by table: the tables it could not read, by name; "" and *why when
// nothing could be copied.
QString copyReadable(sqlite3* source, const QString& path, QString* why, QStringList* unread) {
    QStringList tables, schema;
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(source, "SELECT type, name, sql FROM main.sqlite_master WHERE sql NOT NULL ORDER BY rowid",
                               -1, &stmt, nullptr) != SQLITE_OK) {
            *why = QString::fromUtf8(sqlite3_errmsg(source));
            return QString();
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            if (type == QLatin1String("table")) tables << name;
            if (!name.startsWith(QLatin1String("sqlite_")))
                schema << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
        }
        if (rc != SQLITE_DONE) *why = QString::fromUtf8(sqlite3_errmsg(source));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return QString();
    }
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory");
        sqlite3_close(dest);
        return QString();
    }
    QString failed;
    for (const QString& statement : schema)
        if (failed.isEmpty()) failed = run(dest, statement);
    sqlite3_close(dest);
    if (!failed.isEmpty()) {
        *why = failed;
        return QString();
    }
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(source, "ATTACH DATABASE ? AS kept", -1, &attach, nullptr);
    const QByteArray name = QFile::encodeName(path);
    sqlite3_bind_text(attach, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int attached = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (attached != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errmsg(source));
        return QString();
    }
    int copied = 0;
    for (const QString& table : tables) {
        const QString t = quoted(table);
        // Each table whole or not at all: a page it cannot read stops it.
        if (run(source, QStringLiteral("INSERT INTO kept.%1 SELECT * FROM main.%1").arg(t)).isEmpty())
            ++copied;
        else
            *unread << table;
    }
    const QString detached = run(source, QStringLiteral("DETACH DATABASE kept"));
    if (copied == 0 || !detached.isEmpty()) {
        *why = detached.isEmpty() ? QStringLiteral("none of its tables could be read") : detached;
        return QString();
    }
    return path;
}
}  // namespace

QString Connection::writeOut(QString* why, QString* unread) {
    sqlite3* source = sqliteHandle(db_);
    if (!source) {
        *why = QStringLiteral("the connection is not SQLite's");
        return QString();
    }
    const QString keptAs = keptName(folderFd_, fileName_);
    const QByteArray name = QFile::encodeName(throughFolder(folderFd_, keptAs));
    // Made here, never an existing file: SQLite opens it then, and writes it.
    const int fd = ::openat(folderFd_, QFile::encodeName(keptAs).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }
    ::close(fd);
    if (held_ && held_->kind == FileEvent::Changed) {
        QStringList tables;
        if (copyReadable(source, QString::fromLocal8Bit(name), why, &tables).isEmpty()) {
            ::unlinkat(folderFd_, QFile::encodeName(keptAs).constData(), 0);
            return QString();
        }
        *unread = tables.join(QStringLiteral(", "));
        return keptAs;
    }
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(dest);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = finished;
        }
    }
    if (rc != SQLITE_OK) {
        *why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(dest);
        ::unlinkat(folderFd_, QFile::encodeName(keptAs).constData(), 0);
        return QString();
    }
    sqlite3_close(dest);
    return keptAs;
}

void Connection::abandon(FileEvent::Kind kind) {
    bool gone = false;
    const QString folder = folderPathNow(folderFd_, QFileInfo(path_).absolutePath(), &gone);
    held_ = FileEvent{kind, QDir(folder).filePath(fileName_), QString(), QString(), QString(), gone, false};
    sqlite3* handle = sqliteHandle(db_);
    if (kind == FileEvent::Changed) {
        // The file of that name is another's now, whatever it holds: not
        // read from again (what it holds is not what the connection wrote)
        // and never written. Our -wal and -shm go from beside it, so that no
        // opening reads them into it; the connection keeps them open and
        // reads what they hold until it is let go.
        refuseFileAccess(handle);
        for (const auto& [suffix, id] : {std::pair{QStringLiteral("-wal"), walId_}, std::pair{QStringLiteral("-shm"), shmId_}})
            if (id.valid && idOf(fileName_ + suffix) == id)
                ::unlinkat(folderFd_, QFile::encodeName(fileName_ + suffix).constData(), 0);
    } else if (handle && walId_.valid && idOf(fileName_ + QStringLiteral("-wal")) == walId_) {
        // Our own -wal still by its name beside a file that is not ours
        // would be read into that file by the next opening: emptied into the
        // file we hold, which no name reaches any more.
        firstColumn(handle, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    {
        std::lock_guard<std::mutex> lock(heldMutex());
        heldConnections().push_back(this);
    }
    const bool written = tryWriteOut();
    const FileEvent event = *held_;
    if (written) letGo();
    tell(event);
}

bool Connection::tryWriteOut() {
    FileEvent& event = *held_;
    bool gone = false;
    const QString folder = folderPathNow(folderFd_, QFileInfo(path_).absolutePath(), &gone);
    event.folderGone = gone;
    if (!gone) event.path = QDir(folder).filePath(fileName_);
    QString keptAs;
    if (!isOpen())
        event.why = QStringLiteral("the connection was closed");
    else if (gone)
        event.why = QStringLiteral("its folder is gone");
    else
        keptAs = writeOut(&event.why, &event.unread);
    if (!keptAs.isEmpty()) {
        event.keptAs = QDir(folder).filePath(keptAs);
        event.why.clear();
    }
    const QString file = fileName_;
    lost_ = (event.kind == FileEvent::Deleted  ? QStringLiteral("the database file %1 was deleted")
             : event.kind == FileEvent::Changed ? QStringLiteral("the database file %1 was changed by another program")
                                                : QStringLiteral("another file took the place of the database file %1"))
                .arg(file) +
            (event.keptAs.isEmpty()
                 ? QStringLiteral("; what it held could not be written out yet (%1)").arg(event.why)
                 : QStringLiteral("; what it held is in %1").arg(QFileInfo(event.keptAs).fileName()));
    return !keptAs.isEmpty();
}

void Connection::letGo() {
    if (sqlite3* handle = sqliteHandle(db_)) {
        // Closing would delete the -wal and -shm by their names.
        int keep = 1;
        sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
        // Nor is a file changed in place checkpointed into at the close.
        if (held_ && held_->kind == FileEvent::Changed)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    db_.close();
    fileId_ = walId_ = shmId_ = FileId{};
    held_.reset();
    std::lock_guard<std::mutex> lock(heldMutex());
    auto& held = heldConnections();
    held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

int WriteOutHeld() {
    std::vector<Connection*> held;
    {
        std::lock_guard<std::mutex> lock(heldMutex());
        held = heldConnections();
    }
    int still = 0;
    for (Connection* c : held) {
        if (!c->held_ || !c->tryWriteOut()) {
            ++still;
            continue;
        }
        FileEvent event = *c->held_;
        event.later = true;
        c->letGo();
        tell(event);
    }
    return still;
}

}  // namespace db
