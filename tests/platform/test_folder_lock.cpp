// A program's lock on a folder: refused to anyone else while held, naming
// the process holding it, whatever happens to its lock file; free again once
// the holder ends, also when it is killed; other folders apart.

#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("folder.lock");

// A child process that takes the lock, says so through a pipe and waits to be killed.
pid_t holdInChild(const QString& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        FolderLock lock(folder, kName);
        const char held = lock.held() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) _exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    const bool told = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
    return told ? pid : -1;
}

TEST(FolderLock, HeldElsewhereItIsRefusedNamingTheHolder) {
    QTemporaryDir folder;
    QTemporaryDir other;
    {
        FolderLock mine(folder.path(), kName);
        ASSERT_TRUE(mine.held());
        EXPECT_EQ(mine.path(), QDir(folder.path()).filePath(kName));
        // A second lock of the same process is another holder too.
        FolderLock again(folder.path(), kName);
        EXPECT_FALSE(again.held());
        EXPECT_TRUE(again.heldElsewhere());
        EXPECT_EQ(again.holder(), qint64(::getpid()));
        // Another folder is apart.
        EXPECT_TRUE(FolderLock(other.path(), kName).held());
    }
    // Let go, it is free; its file stays.
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(kName)));
    EXPECT_TRUE(FolderLock(folder.path(), kName).held());
}

TEST(FolderLock, AKilledHolderLeavesNoLock) {
    QTemporaryDir folder;
    const pid_t child = holdInChild(folder.path());
    ASSERT_GT(child, 0);
    {
        FolderLock refused(folder.path(), kName);
        EXPECT_FALSE(refused.held());
        EXPECT_TRUE(refused.heldElsewhere());
        EXPECT_EQ(refused.holder(), qint64(child));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    FolderLock next(folder.path(), kName);
    EXPECT_TRUE(next.held());
    QFile f(next.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed().toLongLong(), qint64(::getpid()));
}

// The lock holds on the folder itself: its lock file removed, replaced by a
// new file or renamed while the holder runs, a second program is still
// refused and told the holder; a renamed folder keeps its lock.
TEST(FolderLock, TheFolderStaysHeldWhateverHappensToTheLockFile) {
    const struct {
        const char* what;
        std::function<void(const QString& lockFile)> change;
    } cases[] = {
        {"removed", [](const QString& f) { ASSERT_TRUE(QFile::remove(f)); }},
        {"replaced by a new file",
         [](const QString& f) {
             ASSERT_TRUE(QFile::remove(f));
             QFile anew(f);
             ASSERT_TRUE(anew.open(QIODevice::WriteOnly));
         }},
        {"renamed", [](const QString& f) { ASSERT_TRUE(QFile::rename(f, f + QStringLiteral(".old"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const pid_t child = holdInChild(folder.path());
        ASSERT_GT(child, 0);
        c.change(QDir(folder.path()).filePath(kName));
        {
            FolderLock refused(folder.path(), kName);
            EXPECT_FALSE(refused.held());
            EXPECT_TRUE(refused.heldElsewhere());
            EXPECT_EQ(refused.holder(), qint64(child));
        }
        // The folder renamed, it is held under its new name.
        const QString renamed = folder.path() + QStringLiteral(".moved");
        ASSERT_TRUE(QDir().rename(folder.path(), renamed));
        {
            FolderLock refused(renamed, kName);
            EXPECT_FALSE(refused.held());
            EXPECT_TRUE(refused.heldElsewhere());
            EXPECT_EQ(refused.holder(), qint64(child));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(FolderLock(renamed, kName).held());
        ASSERT_TRUE(QDir().rename(renamed, folder.path()));
    }
}

// A folder this user may only read is held like any other (its lock file
// there, every user's); one this user may not read cannot be locked and says
// so, naming the folder itself (as root, who reads any folder, that case is
// the unprivileged run's).
TEST(FolderLock, AFolderOnlyReadIsHeldAndOneNotReadableSaysSo) {
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(folder.path());
    { ASSERT_TRUE(FolderLock(folder.path(), kName).held()); }  // its lock file made
    ASSERT_EQ(::chmod(name.constData(), 0555), 0);
    {
        const FolderLock lock(folder.path(), kName);
        EXPECT_TRUE(lock.held()) << lock.error().toStdString();
        EXPECT_TRUE(lock.folderHeld());
    }
    ASSERT_EQ(::chmod(name.constData(), 0311), 0);
    if (::geteuid() != 0) {
        const FolderLock lock(folder.path(), kName);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.heldElsewhere());
        EXPECT_EQ(lock.failedOn(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(lock.error(), QStringLiteral("Permission denied"));
    }
    ASSERT_EQ(::chmod(name.constData(), 0700), 0);
}

// Whatever keeps the lock from being taken, it is not held, and why is said:
// a symbolic link in the file's place (dangling or not) is refused, not
// followed; so is anything but a file; a file this user may not open says
// whose it is and its mode (as root, who opens any file, that case is the
// child-process test's of the real program).
TEST(FolderLock, ALockThatCannotBeTakenIsNotHeldAndSaysWhy) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        std::function<void(const QString& lockFile)> put;
        QString reason;
    } cases[] = {
        {"a dangling symbolic link", [](const QString& f) { QFile::link(f + ".gone", f); },
         QStringLiteral("it is a symbolic link to ")},
        {"a symbolic link to a file",
         [](const QString& f) {
             QFile target(f + ".elsewhere");
             ASSERT_TRUE(target.open(QIODevice::WriteOnly));
             QFile::link(target.fileName(), f);
         },
         QStringLiteral("it is a symbolic link to ")},
        {"a folder", [](const QString& f) { QDir().mkdir(f); }, QStringLiteral("Is a directory")},
        {"a FIFO", [](const QString& f) { ::mkfifo(QFile::encodeName(f).constData(), 0666); },
         QStringLiteral("it is not a file")},
        {"a file of mode 000",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.setPermissions(QFileDevice::Permissions());
         },
         root ? QString() : QStringLiteral("Permission denied: the file belongs to ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reason.isEmpty()) continue;  // as root
        QTemporaryDir folder;
        const QString lockFile = QDir(folder.path()).filePath(kName);
        c.put(lockFile);
        const FolderLock lock(folder.path(), kName);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.heldElsewhere());
        EXPECT_TRUE(lock.error().startsWith(c.reason)) << lock.error().toStdString();
        EXPECT_EQ(lock.failedOn(), lockFile);
    }
}

// The lock file is every user's, whatever the umask of the program that made
// it or made it before: another user's program takes the lock on it.
TEST(FolderLock, TheLockFileIsEveryUsersWhateverTheUmask) {
    QTemporaryDir folder;
    const QString lockFile = QDir(folder.path()).filePath(kName);
    const mode_t umaskBefore = ::umask(077);
    {
        const FolderLock lock(folder.path(), kName);
        EXPECT_TRUE(lock.held());
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    // One left at 0600 by an earlier program of this user is opened up too.
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0600), 0);
    EXPECT_TRUE(FolderLock(folder.path(), kName).held());
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    ::umask(umaskBefore);
}

TEST(FolderLock, AFolderWithoutRoomForTheFileIsNeitherHeldNorHeldElsewhere) {
    QTemporaryDir folder;
    FolderLock lock(QDir(folder.path()).filePath(QStringLiteral("missing")), kName);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_FALSE(lock.error().isEmpty());
    EXPECT_EQ(lock.failedOn(), QDir(folder.path()).filePath(QStringLiteral("missing")));
}

}  // namespace
