/*
 * Takes the program's hold on its data folder and, when that fails, builds the refusal text and
 * says it on stderr and in a critical box. The constructor's members are made in declaration
 * order: the lock first, then a holding of the lock's folder descriptor, then the two reserved
 * files whose paths come through heldfolder::Reach. Take keeps the object only when the lock is
 * held; otherwise it picks the in-use or the lock-failed message and returns nullptr.
 */
#include "mainwindow/DataFolderHold.h"

#include "data/Globals.h"
#include "platform/Dialogs.h"
#include "unitrun/RowSpool.h"

#include <QDir>
#include <cstdio>

namespace {
void tellOnStderr(const QString& text) {
    // The newline is added before the conversion to the local 8-bit encoding, and the flush gets
    // the line out even when the program ends right after.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
}  // namespace

QString FolderInUseMessage(const QString& folder, qint64 holder) {
    return QStringLiteral("The data folder %1 is in use by another Z3080DAQ program%2. Only one program may use a "
                          "data folder at a time: this one opens nothing and ends.")
        .arg(QDir::toNativeSeparators(folder),
             holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString());
}

QString FolderLockFailedMessage(const QString& folder, const QString& failedOn, const QString& reason) {
    // Both paths go through cleanPath, so "/data/lab/" and "/data/lab" count as the folder itself
    // and get the shorter wording.
    const QString what = QDir::cleanPath(failedOn) == QDir::cleanPath(folder)
                             ? QStringLiteral("the folder itself could not be locked")
                             : QStringLiteral("its lock file %1 could not be taken").arg(QDir::toNativeSeparators(failedOn));
    return QStringLiteral("The data folder %1 cannot be held: %2 (%3). Only one program may use a data folder at a "
                          "time, which cannot be made sure without the lock: this one opens nothing and ends.")
        .arg(QDir::toNativeSeparators(folder), what, reason);
}

DataFolderHold::DataFolderHold(const QString& folder)
    : lock_(folder, kLockFileName),
      holding_(lock_.folderDescriptor()),
      lockFile_(QDir(heldfolder::Reach(folder)).filePath(kLockFileName)),
      spoolFile_(QDir(heldfolder::Reach(folder)).filePath(kSpoolFileName)) {}

QString DataFolderHold::WorkingFolder() {
    const QString current = QDir::currentPath();
    return current.isEmpty() ? qEnvironmentVariable("PWD") : current;
}

std::unique_ptr<DataFolderHold> DataFolderHold::Take(const QString& folder) {
    std::unique_ptr<DataFolderHold> hold(new DataFolderHold(folder));
    // Otherwise the lock says whether another process holds the folder; the folder is made
    // absolute so that a relative one is named in full.
    if (hold->lock_.held()) return hold;
    const QString text = hold->lock_.heldElsewhere()
                             ? FolderInUseMessage(QDir(folder).absolutePath(), hold->lock_.holder())
                             : FolderLockFailedMessage(QDir(folder).absolutePath(), hold->lock_.failedOn(),
                                                       hold->lock_.error());
    tellOnStderr(text);
    ui::MsgBox(text, ui::vbCritical);
    return nullptr;
}
