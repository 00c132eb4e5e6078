#pragma once
// One program per data folder: the program holds its data folder for its
// whole life (a FolderLock on the folder itself and its kLockFileName),
// taken at start before the database or the spool is opened. Two programs on one folder
// would each store the other's waiting rows and rewrite the other's spool.
// While held, the folder's own files that are no database file (the lock
// file, the spool) are refused by the file dialogs (db::ReservedFile), and the
// program reaches the folder's files through the lock's descriptor of the
// folder (heldfolder::Holding): a folder renamed under the program keeps them.

#include "platform/Database.h"
#include "platform/FolderLock.h"
#include "platform/HeldFolder.h"

#include <QString>
#include <memory>

class DataFolderHold {
public:
    // Holds `folder`. When another program holds it, says which folder and,
    // where known, which process (FolderInUseMessage) on stderr and in a
    // message box, and returns nullptr: the caller then opens nothing and ends.
    // So too, saying the folder, the lock file and the system's reason
    // (FolderLockFailedMessage), when the lock cannot be taken at all: a
    // folder used without its lock could be another program's at the same
    // time (one that runs as another user, say), so there is no exception.
    static std::unique_ptr<DataFolderHold> Take(const QString& folder);
    // The data folder a start takes: the working folder. One removed after
    // the shell entered it has no path the system gives (QDir::currentPath
    // is empty); it is then the shell's name of it ($PWD), so that the
    // refusal names the folder it cannot hold.
    static QString WorkingFolder();

    const FolderLock& lock() const { return lock_; }

private:
    explicit DataFolderHold(const QString& folder);

    FolderLock lock_;
    heldfolder::Holding holding_;
    db::ReservedFile lockFile_;
    db::ReservedFile spoolFile_;
};

// "The data folder /data/lab is in use by another Z3080DAQ program (process
// 4711). Only one program may use a data folder at a time: this one opens
// nothing and ends." (without the process when it is not known, holder 0).
QString FolderInUseMessage(const QString& folder, qint64 holder);

// "The data folder /data/lab cannot be held: its lock file
// /data/lab/Z3080daq.lock could not be taken (Permission denied: ...). Only
// one program may use a data folder at a time, which cannot be made sure
// without the lock: this one opens nothing and ends." When `failedOn` is the
// folder itself (one this user may not read, say): "... cannot be held: the
// folder itself could not be locked (Permission denied). ..."
QString FolderLockFailedMessage(const QString& folder, const QString& failedOn, const QString& reason);
