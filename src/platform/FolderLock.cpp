#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    if (::lstat(name.constData(), &st) != 0) {
        // No such file, and none could be made: the folder is closed to this user's writing.
        if (errno == ENOENT && (error == EACCES || error == EPERM))
            return systemWords(error) + QStringLiteral(": this user may not write the folder");
        return systemWords(error);
    }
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

// The process the lock file open as `fd` names as the holder: 0 when it names none,
// or one long gone (a holder that could not write its number leaves an
// earlier one's).
qint64 holderNamedIn(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    qint64 holder = n > 0 ? QByteArray(text, int(n)).trimmed().toLongLong() : 0;
    if (holder > 0 && ::kill(pid_t(holder), 0) != 0 && errno == ESRCH) holder = 0;
    return holder;
}

// So too the lock file at `name`, when a file is there.
qint64 holderNamedIn(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st {};
    const qint64 holder = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? holderNamedIn(fd) : 0;
    ::close(fd);
    return holder;
}

// The process holding the system's lock on the folder open as `fd`, as the
// system's table of locks has it ("1: FLOCK  ADVISORY  WRITE 4711
// 08:01:1234 0 EOF": its device in hexadecimal, its node); 0 when not found.
// A file system whose nodes the table gives another device (one volume of
// several) is matched by the node alone where one lock has it.
qint64 folderLockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly)) return 0;
    qint64 sameNode = 0;
    int sameNodeCount = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> field = line.simplified().split(' ');
        // "->" in second place: a process waiting for the lock, not holding it.
        if (field.size() < 6 || field[1] != "FLOCK") continue;
        const QList<QByteArray> id = field[5].split(':');
        bool ok = false;
        const qint64 pid = field[4].toLongLong(&ok);
        if (!ok || id.size() != 3 || id[2].toULongLong() != quint64(st.st_ino) || pid <= 0) continue;
        if (id[0].toUInt(nullptr, 16) == ::major(st.st_dev) && id[1].toUInt(nullptr, 16) == ::minor(st.st_dev))
            return pid;
        sameNode = pid;
        ++sameNodeCount;
    }
    return sameNodeCount == 1 ? sameNode : 0;
}

// A file system that cannot lock a folder opened for reading (errors of
// flock other than "held").
bool cannotLockFolders(int error) {
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

}  // namespace

FolderLock::FolderLock(const QString& folder, const QString& fileName)
    : folder_(QDir(folder).absolutePath()), path_(QDir(folder).absoluteFilePath(fileName)) {
    if (!takeFolder(folder_)) return;
    takeFile();
    if (fd_ < 0 && folderFd_ >= 0) {
        ::close(folderFd_);
        folderFd_ = -1;
        folderLocked_ = false;
    }
}

bool FolderLock::takeFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = systemWords(errno);
        failedOn_ = folder;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        folderFd_ = fd;
        folderLocked_ = true;
        return true;
    }
    const int why = errno;
    if (why == EWOULDBLOCK) {
        heldElsewhere_ = true;
        holder_ = folderLockHolder(fd);
        if (holder_ == 0) holder_ = holderNamedIn(QFile::encodeName(path_));
        ::close(fd);
        return false;
    }
    if (cannotLockFolders(why)) {
        // The lock file alone holds it; the descriptor still reaches the folder.
        folderFd_ = fd;
        return true;
    }
    ::close(fd);
    error_ = systemWords(why);
    failedOn_ = folder;
    return false;
}

void FolderLock::takeFile() {
    const QByteArray name = QFile::encodeName(path_);
    // O_NOFOLLOW: a symbolic link in the file's place is refused, not followed.
    // O_NONBLOCK: a FIFO put there does not hold the open.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, kEveryUser);
    const int notMade = errno;
    // A lock file this user may not write (left so by an older program, or on
    // a read-only disk) is still locked; only its holder is not written down.
    const bool writable = fd >= 0;
    if (!writable && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        // No file there to take for reading: what kept it from being made is the cause.
        error_ = whyNotOpened(name, !writable && errno == ENOENT ? notMade : errno);
        failedOn_ = path_;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = QStringLiteral("it is not a file");
        failedOn_ = path_;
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
            holder_ = holderNamedIn(fd);
        } else {
            error_ = systemWords(why);
            failedOn_ = path_;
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
    if (folderFd_ >= 0) ::close(folderFd_);
}
