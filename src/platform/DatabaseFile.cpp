// The database's files in its folder: whether the file the connection opened
// (and its -wal) is still the one the folder holds under its name, and what
// the connection does when it is not (a -wal made again; a database gone or
// replaced written out and never written again).

#include "platform/Database.h"
#include "platform/DatabaseHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {
std::function<void(const FileEvent&)>& fileEventHandler() {
    static std::function<void(const FileEvent&)> handler;
    return handler;
}

// One statement of the connection that gives one row; its first column as
// text ("" when it failed or gave no row).
QString firstColumn(sqlite3* handle, const char* text, QString* second = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    QString value;
    if (sqlite3_prepare_v2(handle, text, -1, &stmt, nullptr) == SQLITE_OK && stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (second && sqlite3_column_count(stmt) > 1)
            *second = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    return value;
}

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

// The folder's path now (its name may have changed since it was opened).
QString folderPathNow(int folder, const QString& before) {
    const QString now = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget();
    return now.isEmpty() ? before : now;
}
}  // namespace

void SetFileEventHandler(std::function<void(const FileEvent&)> handler) { fileEventHandler() = std::move(handler); }

Connection::FileId Connection::idOf(const QString& name) const {
    struct stat st;
    if (folderFd_ < 0 || ::fstatat(folderFd_, QFile::encodeName(name).constData(), &st, 0) != 0) return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

Connection::FileState Connection::checkFile() const {
    if (!isOpen() || !fileId_.valid) return FileState::InPlace;
    struct stat st;
    if (::fstatat(folderFd_, QFile::encodeName(fileName_).constData(), &st, 0) != 0)
        // A folder that may no longer be searched tells nothing of the file.
        return errno == ENOENT || errno == ENOTDIR ? FileState::Deleted : FileState::InPlace;
    if (quint64(st.st_dev) != fileId_.device || quint64(st.st_ino) != fileId_.inode) return FileState::Replaced;
    // The -wal by its name alone: a stat of the log SQLite is writing slows the
    // sync of every commit after it (by a third of a point's store on ext4),
    // while whether its name is there costs next to nothing. A log deleted
    // under the connection is what this finds.
    if (walId_.valid && ::faccessat(folderFd_, QFile::encodeName(fileName_ + QStringLiteral("-wal")).constData(), F_OK, 0) != 0 &&
        errno == ENOENT)
        return FileState::WalGone;
    return FileState::InPlace;
}

void Connection::guardFile() {
    switch (checkFile()) {
        case FileState::InPlace: return;
        case FileState::WalGone:
            if (!makeWalAgain())
                throw DbError(ErrWalGone, QStringLiteral("the -wal file of %1 was deleted, and another connection "
                                                         "holds the database")
                                              .arg(fileName_));
            if (const auto& handler = fileEventHandler())
                handler({FileEvent::WalMade,
                         QDir(folderPathNow(folderFd_, QFileInfo(path_).absolutePath())).filePath(fileName_), QString(),
                         QString()});
            return;
        case FileState::Deleted: abandon(FileEvent::Deleted); break;
        case FileState::Replaced: abandon(FileEvent::Replaced); break;
    }
    requireOpen();  // refused from now on
}

bool Connection::makeWalAgain() {
    sqlite3* handle = sqliteHandle(db_);
    if (!handle) return false;
    // What the -wal that is gone holds goes into the database file: whole,
    // or the -wal is not given up.
    QString log;
    const QString busy = firstColumn(handle, "PRAGMA wal_checkpoint(TRUNCATE)", &log);
    if (busy != QLatin1String("0")) return false;
    // Leaving write-ahead logging closes the -wal (its name is gone: nothing
    // is deleted); taking it again makes a new one.
    if (firstColumn(handle, "PRAGMA journal_mode = DELETE") != QLatin1String("delete")) return false;
    const bool wal = firstColumn(handle, "PRAGMA journal_mode = WAL") == QLatin1String("wal");
    // Without it the rollback journal keeps every commit as safe.
    walId_ = wal ? idOf(fileName_ + QStringLiteral("-wal")) : FileId{};
    return true;
}

QString Connection::writeOut(QString* why) {
    sqlite3* source = sqliteHandle(db_);
    if (!source) {
        *why = QStringLiteral("the connection is not SQLite's");
        return QString();
    }
    const QString keptAs = keptName(folderFd_, fileName_);
    const QByteArray name = QFile::encodeName(throughFolder(folderFd_, keptAs));
    // Made here, never an existing file nor through a link at its name:
    // SQLite opens it then, and writes it.
    const int fd = ::openat(folderFd_, QFile::encodeName(keptAs).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }
    ::close(fd);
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
    const QString folder = folderPathNow(folderFd_, QFileInfo(path_).absolutePath());
    FileEvent event{kind, QDir(folder).filePath(fileName_), QString(), QString()};
    const QString keptAs = writeOut(&event.why);
    if (!keptAs.isEmpty()) event.keptAs = QDir(folder).filePath(keptAs);
    if (sqlite3* handle = sqliteHandle(db_)) {
        // Our own -wal still by its name beside a file that is not ours
        // would be read into that file by the next opening: emptied into the
        // file we hold. Another -wal of that name is not touched.
        if (walId_.valid && idOf(fileName_ + QStringLiteral("-wal")) == walId_)
            firstColumn(handle, "PRAGMA wal_checkpoint(TRUNCATE)");
        // Closing would delete the -wal and -shm by their names.
        int keep = 1;
        sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    db_.close();
    const QString file = fileName_;
    lost_ = (kind == FileEvent::Deleted ? QStringLiteral("the database file %1 was deleted")
                                        : QStringLiteral("another file took the place of the database file %1"))
                .arg(file) +
            (event.keptAs.isEmpty()
                 ? QStringLiteral("; what it held could not be written out (%1)").arg(event.why)
                 : QStringLiteral("; what it held is in %1").arg(QFileInfo(event.keptAs).fileName()));
    fileId_ = walId_ = FileId{};
    if (const auto& handler = fileEventHandler()) handler(event);
}

}  // namespace db
