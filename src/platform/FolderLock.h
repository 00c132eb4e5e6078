#pragma once
// A lock of the program's own on a folder, held for the life of the object:
// a second program asking for the same folder is refused and told which
// process holds it. The locks are the system's (flock), each taken on one
// descriptor kept open until the end: the system drops them when the process
// ends, however it ends, so a killed program leaves no lock behind.
//
// Two locks, both held: one on the folder itself (a descriptor of the
// folder), which no one removes or replaces while a program holds it, and a
// renamed folder keeps; and one on a lock file in the folder, which names the
// holding process for the next program and keeps out programs that know only
// the file. The folder's is the one that holds whatever happens to the file:
// a lock file removed, replaced or renamed under a running program lets no
// second program in. No descriptor of the lock file is opened or closed
// besides (the file dialogs refuse it, db::ReservedFile), and the program
// never removes it.
//
// Where the file system cannot lock a folder (a network file system that
// takes only locks of files opened for writing), the lock file alone holds it.
//
// The lock file is made readable and writable by every user whatever the
// umask, so that a file left by one user's program never keeps another
// user's from the folder's lock. It must be a file of the folder's own: a
// symbolic link in its place is refused (the lock would be on whatever file
// it names, or nowhere).

#include <QString>

class FolderLock {
public:
    // Tries to take the lock on `folder` through its file `fileName`.
    FolderLock(const QString& folder, const QString& fileName);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const QString& path() const { return path_; }
    // Whether this program holds the folder.
    bool held() const { return fd_ >= 0; }
    // Held through the folder's own lock, not the lock file alone.
    bool folderHeld() const { return folderLocked_; }
    // The descriptor of the folder, open while held (also where the file
    // system cannot lock it): the folder the lock was taken on, whatever its
    // name becomes (see HeldFolder.h); -1 when not held.
    int folderDescriptor() const { return fd_ >= 0 ? folderFd_ : -1; }
    // Held by another program.
    bool heldElsewhere() const { return heldElsewhere_; }
    // The process holding it (heldElsewhere), as its lock file names it; 0
    // when not known.
    qint64 holder() const { return holder_; }
    // Neither: the lock could not be taken (a lock file this user may not
    // open, a symbolic link in its place, a folder where it cannot be made,
    // ...), in the system's words and, where known, the file's owner and mode.
    const QString& error() const { return error_; }
    // What could not be taken (error): the lock file (path), or the folder
    // itself when it cannot be opened or locked.
    const QString& failedOn() const { return failedOn_; }

private:
    bool takeFolder(const QString& folder);
    void takeFile();

    QString folder_;
    QString path_;
    int folderFd_ = -1;
    bool folderLocked_ = false;
    int fd_ = -1;
    bool heldElsewhere_ = false;
    qint64 holder_ = 0;
    QString error_;
    QString failedOn_;
};
