/*
 * Opens, reads, renames, removes and makes names of a folder by the folder's descriptor and the
 * name's last part, so a link at the name is looked at as a link and not followed. Folder finds
 * that descriptor; openInFolder opens the name with O_NOFOLLOW and O_NONBLOCK, and keepIfFile then
 * refuses anything that is not a regular file and makes the descriptor blocking again. Every
 * failure passes through failWith, which fills the optional why and errnum and yields -1. refuse
 * prefers NotAFileWhy's sentence, which names the file and what it is, over the system's words.
 */
#include "platform/FolderFile.h"

#include "platform/HeldFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folderfile {

namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString shown(const QString& path) { return heldfolder::Shown(QFileInfo(path).absoluteFilePath()); }

// The folder of a path, as a descriptor (the held folder's own when the
// path is in it), and the path's last part.
class Folder {
public:
    // When the path's folder equals the held folder's path, the held descriptor is used and is not
    // closed here. Any other folder is opened O_PATH, which is enough for the *at calls, and the
    // destructor closes it.
    explicit Folder(const QString& path) {
        const QFileInfo info(path);
        name_ = QFile::encodeName(info.fileName());
        const QString folder = info.absolutePath();
        if (!heldfolder::Path().isEmpty() && folder == heldfolder::Path()) {
            fd_ = heldfolder::Descriptor();
        } else {
            fd_ = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            owned_ = fd_ >= 0;
        }
        // errno is saved at once, before any later call can change it.
        err_ = fd_ < 0 ? errno : 0;
    }
    ~Folder() {
        if (owned_) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }
    const char* name() const { return name_.constData(); }
    int error() const { return err_; }

private:
    int fd_ = -1;
    bool owned_ = false;
    int err_ = 0;
    QByteArray name_;
};

// Both outputs are optional. The result is always -1, so callers that return bool ignore it.
int failWith(int err, const QString& text, QString* why, int* errnum) {
    if (why) *why = text;
    if (errnum) *errnum = err;
    return -1;
}

// The refusal of what is at `path` when it is not a file, else the system's reason.
int refuse(const QString& path, int err, QString* why, int* errnum) {
    // NotAFileWhy looks at the name again. It is empty for a regular file or a missing name, and
    // then the system's reason is used.
    const QString notFile = NotAFileWhy(path);
    return failWith(err, notFile.isEmpty() ? reason(err) : notFile, why, errnum);
}

// `fd` checked to be a regular file and made blocking again; -1 (closed) otherwise.
int keepIfFile(int fd, const QString& path, QString* why, int* errnum) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return failWith(err, reason(err), why, errnum);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder gives EISDIR and any other non-file gives EINVAL. The text still comes from
        // NotAFileWhy, which names the kind.
        return refuse(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, why, errnum);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK was needed only so the open could not wait. Clearing it lets reads and writes on
    // the regular file block as usual. When F_GETFL fails, the flags are left as they are.
    if (flags >= 0 && (flags & O_NONBLOCK)) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Opens the name of `path` in its folder with `flags`, O_NOFOLLOW and
// O_NONBLOCK (a FIFO opens at once, or fails), then keepIfFile.
int openInFolder(const QString& path, int flags, QString* why, int* errnum, mode_t mode = 0666) {
    const Folder folder(path);
    if (folder.fd() < 0) return failWith(folder.error(), reason(folder.error()), why, errnum);
    // With O_NOFOLLOW a link at the name fails with ELOOP. refuse then turns this into "<path> is
    // a symbolic link to ..., not a file of the folder's own".
    const int fd = ::openat(folder.fd(), folder.name(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int err = errno;
        // A FIFO opened for writing with no reader fails (ENXIO): said as a FIFO.
        return refuse(path, err, why, errnum);
    }
    return keepIfFile(fd, path, why, errnum);
}

}  // namespace

Kind KindAt(const QString& path) {
    const Folder folder(path);
    struct stat st {};
    // A folder that cannot be opened gives Missing only for ENOENT. Any other error gives Unknown.
    if (folder.fd() < 0) return folder.error() == ENOENT ? Kind::Missing : Kind::Unknown;
    if (::fstatat(folder.fd(), folder.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unknown;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISREG(st.st_mode)) return Kind::File;
    return Kind::Special;
}

QString NotAFile(const QString& path) {
    const Folder folder(path);
    struct stat st {};
    if (folder.fd() < 0 || ::fstatat(folder.fd(), folder.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return QString();
    if (S_ISREG(st.st_mode)) return QString();
    if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("a FIFO, not a file");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device, not a file");
    if (!S_ISLNK(st.st_mode)) return QStringLiteral("not a file");
    // readlinkat does not end the text with a zero. The buffer is cut to the n bytes read, and
    // left empty when the call fails.
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlinkat(folder.fd(), folder.name(), target.data(), size_t(target.size()));
    target.resize(n > 0 ? n : 0);
    const QString to = QFile::decodeName(target);
    struct stat named {};
    QString where;
    // Flags 0 follow the link only to learn whether it leads anywhere. When it does, where stays
    // empty.
    if (::fstatat(folder.fd(), folder.name(), &named, 0) != 0)
        where = errno == ELOOP ? QStringLiteral(", which leads nowhere (a link loop)")
                               : QStringLiteral(", which leads nowhere (%1)").arg(reason(errno));
    return QStringLiteral("a symbolic link to %1%2, not a file of the folder's own").arg(to, where);
}

QString NotAFileWhy(const QString& path) {
    const QString cause = NotAFile(path);
    return cause.isEmpty() ? QString() : shown(path) + QStringLiteral(" is ") + cause;
}

int OpenForReading(const QString& path, QString* why, int* errnum) {
    return openInFolder(path, O_RDONLY, why, errnum);
}

bool Read(const QString& path, qint64 limit, QByteArray* bytes, QString* why, int* errnum) {
    bytes->clear();
    const int fd = OpenForReading(path, why, errnum);
    if (fd < 0) return false;
    struct stat st {};
    // An oversized file is refused before any read. For example, with limit 1000 a 5000-byte file
    // gives EFBIG and "... is larger than 1000 bytes". If fstat fails the check is skipped, and
    // the loop still keeps to the bound.
    if (::fstat(fd, &st) == 0 && qint64(st.st_size) > limit) {
        ::close(fd);
        failWith(EFBIG, QStringLiteral("%1 is larger than %2 bytes").arg(shown(path)).arg(limit), why, errnum);
        return false;
    }
    // No more than the bound, even of a file that grows while it is read.
    char buffer[65536];
    while (bytes->size() < limit) {
        // Each read asks for no more than what is left of the bound. With limit 100000, after
        // 65536 bytes it asks for 34464. At the limit the loop stops, and later bytes are neither
        // read nor reported.
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(qint64(sizeof buffer), limit - bytes->size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            failWith(err, reason(err), why, errnum);
            return false;
        }
        if (n == 0) break;
        bytes->append(buffer, n);
    }
    ::close(fd);
    return true;
}

int OpenForAppend(const QString& path, bool create, bool* made, QString* why, int* errnum) {
    if (made) *made = false;
    int err = 0;
    // The existing file is tried first. Only ENOENT with create leads to O_CREAT | O_EXCL, so a
    // name made between the two calls fails with EEXIST instead of being opened. The local err
    // means errnum is written only on failure.
    int fd = openInFolder(path, O_WRONLY | O_APPEND, why, &err);
    if (fd < 0 && err == ENOENT && create) {
        fd = openInFolder(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, why, &err);
        if (fd >= 0 && made) *made = true;
    }
    if (fd < 0 && errnum) *errnum = err;
    return fd;
}

int OpenForWriting(const QString& path, QString* why, int* errnum) { return openInFolder(path, O_WRONLY, why, errnum); }

int MakeNew(const QString& path, QString* why, int* errnum) {
    return openInFolder(path, O_WRONLY | O_CREAT | O_EXCL, why, errnum);
}

bool Rename(const QString& from, const QString& to, bool noReplace, QString* why, int* errnum) {
    const Folder source(from);
    const Folder target(to);
    if (source.fd() < 0 || target.fd() < 0) {
        const int err = source.fd() < 0 ? source.error() : target.error();
        failWith(err, reason(err), why, errnum);
        return false;
    }
    struct stat st {};
    // The target name is looked at as itself. With noReplace any entry there is refused. Otherwise
    // only a regular file may be replaced: a folder gives EISDIR, and a link or a special file
    // gives ELOOP.
    if (::fstatat(target.fd(), target.name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (noReplace) {
            failWith(EEXIST, reason(EEXIST), why, errnum);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            refuse(to, S_ISDIR(st.st_mode) ? EISDIR : ELOOP, why, errnum);
            return false;
        }
    }
    // RENAME_NOREPLACE lets the system itself refuse a name that appears after the check above.
    const unsigned flags = noReplace ? RENAME_NOREPLACE : 0;
    if (::renameat2(source.fd(), source.name(), target.fd(), target.name(), flags) != 0) {
        // A file system without the flag: the name was looked at just before.
        if (!(noReplace && errno == EINVAL) ||
            ::renameat(source.fd(), source.name(), target.fd(), target.name()) != 0) {
            const int err = errno;
            failWith(err, reason(err), why, errnum);
            return false;
        }
    }
    return true;
}

bool Remove(const QString& path, QString* why) {
    const Folder folder(path);
    if (folder.fd() < 0) {
        // A missing folder, and so a missing name, counts as removed.
        if (folder.error() == ENOENT) return true;
        failWith(folder.error(), reason(folder.error()), why, nullptr);
        return false;
    }
    // ENOENT is success, because the name is already gone.
    if (::unlinkat(folder.fd(), folder.name(), 0) == 0 || errno == ENOENT) return true;
    failWith(errno, reason(errno), why, nullptr);
    return false;
}

bool SyncFolderOf(const QString& path, QString* why) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // This is opened by path and O_RDONLY, not through Folder, because a descriptor opened O_PATH
    // cannot be passed to fsync.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failWith(errno, reason(errno), why, nullptr);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // errno is saved before close can change it.
    const int err = errno;
    ::close(fd);
    if (!ok) failWith(err, reason(err), why, nullptr);
    return ok;
}

bool MakeFolder(const QString& path, QString* why) {
    const Folder folder(path);
    if (folder.fd() < 0) {
        failWith(folder.error(), reason(folder.error()), why, nullptr);
        return false;
    }
    if (::mkdirat(folder.fd(), folder.name(), 0777) == 0) return true;
    const int err = errno;
    // EEXIST is accepted only when the name itself is a folder. KindAt does not follow links, so a
    // link to a folder is refused through refuse.
    if (err == EEXIST && KindAt(path) == Kind::Folder) return true;
    refuse(path, err, why, nullptr);
    return false;
}

QString Printable(const QByteArray& bytes, qsizetype limit) {
    // Every control or format character except a newline or a tab becomes U+FFFD.
    QString text = QString::fromUtf8(bytes);  // invalid sequences become U+FFFD
    for (QChar& c : text)
        if ((c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) && c != QLatin1Char('\n') &&
            c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    // limit counts UTF-16 units. For example, "abcdef" with limit 3 becomes "abc...".
    if (text.size() > limit) text = text.left(limit) + QStringLiteral("...");
    return text;
}

}  // namespace folderfile
