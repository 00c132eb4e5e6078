// The database's files in its folder: whether the file the connection opened
// (and its -wal) is still the one the folder holds under its name, with the
// content the connection left in it; a -wal gone made again. A database
// gone, replaced or changed is written out by DatabaseWriteOut.cpp.

#include "platform/Database.h"
#include "platform/DatabaseFileParts.h"
#include "platform/DatabaseHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace filedetail {

namespace {
std::function<void(const FileEvent&)>& fileEventHandler() {
    static std::function<void(const FileEvent&)> handler;
    return handler;
}

}  // namespace

void tell(const FileEvent& event) {
    if (const auto& handler = fileEventHandler()) handler(event);
}

QString firstColumn(sqlite3* handle, const char* text, QString* second) {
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

QString folderPathNow(int folder, const QString& before, bool* gone) {
    struct stat st;
    *gone = ::fstat(folder, &st) == 0 && st.st_nlink == 0;
    if (*gone) return before;
    const QString now = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget();
    return now.isEmpty() || now.endsWith(QStringLiteral(" (deleted)")) ? before : now;
}

}  // namespace filedetail

using namespace filedetail;

namespace {
// The stamps the program's own checkpoints left on a file (by its device and
// inode), for every connection of the program to that file: a checkpoint of
// one connection explains the file's move to the others.
std::mutex& checkpointsMutex() {
    static std::mutex m;
    return m;
}
template <class Stamp>
std::map<std::pair<quint64, quint64>, Stamp>& checkpointStamps() {
    static std::map<std::pair<quint64, quint64>, Stamp> stamps;
    return stamps;
}

}  // namespace

void SetFileEventHandler(std::function<void(const FileEvent&)> handler) { fileEventHandler() = std::move(handler); }

Connection::FileId Connection::idOf(const QString& name) const {
    struct stat st;
    if (folderFd_ < 0 || ::fstatat(folderFd_, QFile::encodeName(name).constData(), &st, 0) != 0) return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

namespace {
template <class Stamp>
Stamp stampOf(const struct stat& st) {
    return {qint64(st.st_size), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec), qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}
}  // namespace

QByteArray Connection::readHeader() {
    sqlite3_file* file = nullptr;
    sqlite3* handle = sqliteHandle(db_);
    QByteArray header(100, '\0');
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return QByteArray();
    // A file shorter than the header reads as zeros past its end.
    const int rc = file->pMethods->xRead(file, header.data(), int(header.size()), 0);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? header : QByteArray();
}

void Connection::takeStamp(bool withVersion) {
    struct stat st;
    if (folderFd_ < 0 || ::fstatat(folderFd_, QFile::encodeName(fileName_).constData(), &st, 0) != 0) return;
    stamp_ = stampOf<FileStamp>(st);
    header_ = readHeader();
    if (const std::optional<qint64> version = withVersion ? dataVersion() : std::nullopt) dataVersion_ = *version;
}

bool Connection::movedAsExplained(const FileStamp& now) {
    {
        // The program's own checkpoint, of this connection or another.
        std::lock_guard<std::mutex> lock(checkpointsMutex());
        const auto& stamps = checkpointStamps<FileStamp>();
        const auto found = stamps.find({fileId_.device, fileId_.inode});
        if (found != stamps.end() && found->second == now) {
            stamp_ = now;
            return true;
        }
    }
    if (!sqliteHandle(db_)) return true;
    const QByteArray header = readHeader();
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return false;
    // Another connection's commit. Without a -wal the connection writes
    // into the file itself at every commit and rollback: there only a file
    // that is no longer a database is taken for another's.
    const std::optional<qint64> version = dataVersion();
    const bool explained = (version && *version != dataVersion_) || !wal_;
    const bool written = now.size != stamp_.size || now.modifiedSec != stamp_.modifiedSec ||
                         now.modifiedNsec != stamp_.modifiedNsec || header != header_;
    if (!explained && written) return false;
    // A change time alone: a chmod, a link, a backup tool's.
    stamp_ = now;
    header_ = header;
    if (version) dataVersion_ = *version;
    return true;
}

int Connection::walHook(void* connection, ::sqlite3* handle, const char*, int frames) {
    auto* self = static_cast<Connection*>(connection);
    if (frames < kCheckpointFrames || self->folderFd_ < 0) return SQLITE_OK;
    // Only into the file as the connection left it: one changed since is
    // found by the next statement's check, and never written.
    struct stat st;
    if (::fstatat(self->folderFd_, QFile::encodeName(self->fileName_).constData(), &st, 0) != 0 ||
        quint64(st.st_dev) != self->fileId_.device || quint64(st.st_ino) != self->fileId_.inode ||
        stampOf<FileStamp>(st) != self->stamp_)
        return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // No statement runs inside the hook: the data_version stays as it was.
    self->checkpointed(false);
    return SQLITE_OK;
}

void Connection::checkpointed(bool withVersion) {
    takeStamp(withVersion);
    std::lock_guard<std::mutex> lock(checkpointsMutex());
    checkpointStamps<FileStamp>()[{fileId_.device, fileId_.inode}] = stamp_;
}

Connection::FileState Connection::checkFile() {
    if (!isOpen() || !fileId_.valid) return FileState::InPlace;
    struct stat st;
    if (::fstatat(folderFd_, QFile::encodeName(fileName_).constData(), &st, 0) != 0)
        // A folder that may no longer be searched tells nothing of the file.
        return errno == ENOENT || errno == ENOTDIR ? FileState::Deleted : FileState::InPlace;
    if (quint64(st.st_dev) != fileId_.device || quint64(st.st_ino) != fileId_.inode) return FileState::Replaced;
    // Its content: the size and change time from the same stat, the header
    // read only when they moved.
    const FileStamp now = stampOf<FileStamp>(st);
    if (now != stamp_ && !movedAsExplained(now)) return FileState::Changed;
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
        case FileState::WalGone: {
            if (!makeWalAgain())
                throw DbError(ErrWalGone, QStringLiteral("the -wal file of %1 was deleted, and another connection "
                                                         "holds the database")
                                              .arg(fileName_));
            bool gone = false;
            tell({FileEvent::WalMade,
                  QDir(folderPathNow(folderFd_, QFileInfo(path_).absolutePath(), &gone)).filePath(fileName_), QString(),
                  QString(), QString(), gone, false});
            return;
        }
        case FileState::Deleted: abandon(FileEvent::Deleted); break;
        case FileState::Replaced: abandon(FileEvent::Replaced); break;
        case FileState::Changed: abandon(FileEvent::Changed); break;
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
    // Written into the file, in part at least, whether or not it was whole.
    checkpointed(true);
    if (busy != QLatin1String("0")) return false;
    // Leaving write-ahead logging closes the -wal (its name is gone: nothing
    // is deleted); taking it again makes a new one.
    if (firstColumn(handle, "PRAGMA journal_mode = DELETE") != QLatin1String("delete")) return false;
    const bool wal = firstColumn(handle, "PRAGMA journal_mode = WAL") == QLatin1String("wal");
    // Without it the rollback journal keeps every commit as safe.
    walId_ = wal ? idOf(fileName_ + QStringLiteral("-wal")) : FileId{};
    shmId_ = wal ? idOf(fileName_ + QStringLiteral("-shm")) : FileId{};
    wal_ = wal;
    // The program's own writes into the file.
    checkpointed(true);
    return true;
}

}  // namespace db
