#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kEveryUser = 0666;

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString ownerName(uid_t uid) {
    if (const passwd* user = ::getpwuid(uid)) return QString::fromLocal8Bit(user->pw_name);
    return QString::number(uid);
}

// Why the lock file at `name` could not be opened (errno `error`), in the
// system's words and, for a file that is there, what keeps it from this user.
QString whyNotOpened(const QByteArray& name, int error) {
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return systemWords(error);
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFile::symLinkTarget(QFile::decodeName(name));
        return QStringLiteral("it is a symbolic link%1, not a file of the folder's own")
            .arg(target.isEmpty() ? QString() : QStringLiteral(" to ") + QDir::toNativeSeparators(target));
    }
    if (error == EACCES || error == EPERM)
        return systemWords(error) + QStringLiteral(": the file belongs to %1 and has mode %2")
                                        .arg(ownerName(st.st_uid))
                                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return systemWords(error);
}

}  // namespace

FolderLock::FolderLock(const QString& folder, const QString& fileName)
    : path_(QDir(folder).absoluteFilePath(fileName)) {
    const QByteArray name = QFile::encodeName(path_);
    // O_NOFOLLOW: a symbolic link in the file's place is refused, not followed.
    // O_NONBLOCK: a FIFO put there does not hold the open.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, kEveryUser);
    // A lock file this user may not write (left so by an older program, or on
    // a read-only disk) is still locked; only its holder is not written down.
    const bool writable = fd >= 0;
    if (!writable && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        error_ = whyNotOpened(name, errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = QStringLiteral("it is not a file");
        ::close(fd);
        return;
    }
    // Every user's whatever the umask; the owner of the file (the program
    // that made it, or one of the same user later) can see to that.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != kEveryUser) (void)::fchmod(fd, kEveryUser);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            heldElsewhere_ = true;
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) holder_ = QByteArray(text, int(n)).trimmed().toLongLong();
            // A holder that could not write its number leaves an earlier one's, long gone.
            if (holder_ > 0 && ::kill(pid_t(holder_), 0) != 0 && errno == ESRCH) holder_ = 0;
        } else {
            error_ = systemWords(why);
        }
        ::close(fd);
        return;
    }
    fd_ = fd;
    if (writable) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.constData(), size_t(pid.size()), 0) != pid.size()) {
            // Unknown to the next program, the holder's number; the lock holds all the same.
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}
