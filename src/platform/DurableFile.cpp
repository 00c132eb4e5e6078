#include "platform/DurableFile.h"

#include "platform/FolderFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool fail(QString* error, int err) {
    if (error) *error = reason(err);
    return false;
}

QByteArray nativePath(const QString& path) { return QFileInfo(path).absoluteFilePath().toLocal8Bit(); }

// The file open as `fd`, which replaces the file `old` describes, made like
// it: the same permissions (a spool made group-writable stays so) and the
// same group. The group is the one thing the system may refuse (a group this
// user is not in): the file then keeps the group it was made with.
void keepModeAndGroup(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    if (now.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not this user's to give: the folder's group (setgid) or the user's own.
    }
    // Then the permissions (a change of group may have cleared some).
    (void)::fchmod(fd, old.st_mode & 0777);
}

// Writes all of `bytes` at the file's position; false with errno set otherwise.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The folder holding `path` flushed: a name made, renamed or removed there
// is on the disk.
bool syncFolderOf(const QString& path, QString* error) { return folderfile::SyncFolderOf(path, error); }

}  // namespace

AppendFile::~AppendFile() { Close(); }

void AppendFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool AppendFile::Append(const QString& path, const QByteArray& bytes, QString* error) {
    if (fd_ >= 0 && path != path_) Close();
    bool made = false;
    if (fd_ < 0) {
        // Never through a link, never a FIFO or a device at the name.
        const int fd = folderfile::OpenForAppend(path, true, &made, error);
        if (fd < 0) return false;
        fd_ = fd;
        path_ = path;
    }
    struct stat before {};
    const bool sized = ::fstat(fd_, &before) == 0 && S_ISREG(before.st_mode);
    // A failure leaves the file as it was before the call: what was written
    // of the bytes is cut off (the next record must not follow a torn one),
    // and a file this call made that its folder could not keep goes again,
    // so that a caller's next append begins it anew.
    auto undo = [&](int err) {
        if (made) {
            Close();
            QString ignored;
            folderfile::Remove(path, &ignored);
        } else if (sized && ::ftruncate(fd_, before.st_size) == 0) {
            ::fdatasync(fd_);
        }
        return fail(error, err);
    };
    if (!writeAll(fd_, bytes) || ::fdatasync(fd_) != 0) return undo(errno);
    QString folderError;
    if (made && !syncFolderOf(path, &folderError)) {
        undo(0);
        if (error) *error = folderError;
        return false;
    }
    return true;
}

qint64 AppendFile::Size() const {
    struct stat now {};
    if (fd_ < 0 || ::fstat(fd_, &now) != 0) return -1;
    return qint64(now.st_size);
}

std::optional<FileId> AppendFile::Linked() const {
    struct stat now {};
    if (fd_ < 0 || ::fstat(fd_, &now) != 0 || now.st_nlink == 0) return std::nullopt;
    return FileId{quint64(now.st_dev), quint64(now.st_ino)};
}

std::optional<FileId> IdOf(const QString& path) {
    struct stat now {};
    // The name's own file: a link there is no file of the folder's.
    if (::lstat(nativePath(path).constData(), &now) != 0 || !S_ISREG(now.st_mode)) return std::nullopt;
    return FileId{quint64(now.st_dev), quint64(now.st_ino)};
}

namespace {

// Makes the file at `path` (which must not be there: nothing is opened
// through a link) holding `bytes`, flushed; on a failure no file is left.
// With `like`, the file takes its permissions and group (those the system
// lets this user give).
bool writeFlushed(const QString& path, const QByteArray& bytes, QString* error, const struct stat* like = nullptr,
                  int* errnum = nullptr) {
    const int fd = folderfile::MakeNew(path, error, errnum);
    if (fd < 0) return false;
    if (like) keepModeAndGroup(fd, *like);
    const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (written) return true;
    QString ignored;
    folderfile::Remove(path, &ignored);
    if (errnum) *errnum = err;
    return fail(error, err);
}

// The file at `path`, there and regular, written over in place with `bytes`
// (a folder that takes no new file).
bool writeInPlace(const QString& path, const QByteArray& bytes, QString* error, int* errnum) {
    const int fd = folderfile::OpenForWriting(path, error, errnum);
    if (fd < 0) return false;
    const bool written = ::ftruncate(fd, 0) == 0 && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!written && errnum) *errnum = err;
    return written || fail(error, err);
}

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error, int* errnum, bool inPlaceFallback) {
    // What is at the name must be a file of the folder's own, or nothing: a
    // link there is neither replaced nor followed.
    const folderfile::Kind kind = folderfile::KindAt(path);
    if (kind != folderfile::Kind::File && kind != folderfile::Kind::Missing && kind != folderfile::Kind::Unknown) {
        if (errnum) *errnum = kind == folderfile::Kind::Folder ? EISDIR : ELOOP;
        if (error) *error = folderfile::NotAFileWhy(path);
        return false;
    }
    const QString temporary = path + QStringLiteral(".new");
    // A temporary file an earlier run left (a kill between its write and its
    // rename) goes; anything else at its name is refused, naming it.
    const folderfile::Kind left = folderfile::KindAt(temporary);
    if (left == folderfile::Kind::File) {
        QString ignored;
        folderfile::Remove(temporary, &ignored);
    } else if (left != folderfile::Kind::Missing && left != folderfile::Kind::Unknown) {
        if (errnum) *errnum = left == folderfile::Kind::Folder ? EISDIR : ELOOP;
        if (error) *error = folderfile::NotAFileWhy(temporary);
        return false;
    }
    struct stat old {};
    const QByteArray name = nativePath(path);
    const bool replaces = kind == folderfile::Kind::File && ::stat(name.constData(), &old) == 0 && S_ISREG(old.st_mode);
    int err = 0;
    if (!writeFlushed(temporary, bytes, error, replaces ? &old : nullptr, &err)) {
        if (inPlaceFallback && replaces && (err == EACCES || err == EPERM || err == EROFS))
            return writeInPlace(path, bytes, error, errnum);
        if (errnum) *errnum = err;
        return false;
    }
    if (!folderfile::Rename(temporary, path, false, error, errnum)) {
        QString ignored;
        folderfile::Remove(temporary, &ignored);
        return false;
    }
    return syncFolderOf(path, error);
}

bool TruncateFile(const QString& path, qint64 size, QString* error) {
    const int fd = folderfile::OpenForWriting(path, error);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, off_t(size)) == 0 && ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    return ok || fail(error, err);
}

bool RemoveFile(const QString& path, QString* error) {
    if (folderfile::KindAt(path) == folderfile::Kind::Missing) return true;
    if (!folderfile::Remove(path, error)) return false;
    return syncFolderOf(path, error);
}

bool RenameFile(const QString& from, const QString& to, QString* error, bool* renamed) {
    if (renamed) *renamed = false;
    if (!folderfile::Rename(from, to, true, error)) return false;
    if (renamed) *renamed = true;
    return syncFolderOf(to, error);
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error) {
    if (!writeFlushed(path, bytes, error)) return false;
    if (syncFolderOf(path, error)) return true;
    QString ignored;
    folderfile::Remove(path, &ignored);
    return false;
}

}  // namespace durable
