#include "unitrun/DatabaseFileEvents.h"

#include "data/Globals.h"
#include "platform/Dialogs.h"
#include "platform/DurableFile.h"
#include "platform/FolderFile.h"
#include "unitrun/RowSpool.h"
#include "unitrun/WaitingRows.h"

#include <QFile>
#include <QFileInfo>

namespace runloop {

namespace {
// The most of the note read and shown: the program writes a few lines.
constexpr qint64 kLostNoteLimit = 16 * 1024;

// The words of the database deleted or replaced in this run ("" while it stays).
QString& lostThisRun() {
    static QString text;
    return text;
}
}  // namespace

QString DatabaseFileMessage(const db::FileEvent& event) {
    const QString wal = QFileInfo(event.path).fileName() + QStringLiteral("-wal");
    if (event.kind == db::FileEvent::WalMade)
        return QStringLiteral("The file %1 of the database %2 was deleted while the program held it. What the "
                              "database held is written into %2 and a new %1 is made: no stored point is lost.")
            .arg(wal, event.path);
    QString text = event.kind == db::FileEvent::Deleted
                       ? QStringLiteral("The database %1 was deleted while the program held it.").arg(event.path)
                       : QStringLiteral("Another file took the place of the database %1 while the program held it; "
                                        "that file is not written.")
                             .arg(event.path);
    text += QStringLiteral(" Nothing more is stored in the database the program held. ");
    text += event.keptAs.isEmpty()
                ? QStringLiteral("What it held could not be written out (%1): it is lost when the program ends.")
                      .arg(event.why)
                : QStringLiteral("What it held, every point stored until now, is written out to %1.").arg(event.keptAs);
    text += QStringLiteral(" The points recorded from now on wait in %1 and are stored at the next start, into the "
                           "database then in the folder, each only into its own test")
                .arg(kSpoolFileName);
    if (!event.keptAs.isEmpty())
        text += QStringLiteral(": put %1 in the place of %2 before the next start to store them with it")
                    .arg(QFileInfo(event.keptAs).fileName(), QFileInfo(event.path).fileName());
    return text + QLatin1Char('.');
}

void WatchDatabaseFile() {
    db::SetFileEventHandler([](const db::FileEvent& event) {
        QString text = DatabaseFileMessage(event);
        if (event.kind != db::FileEvent::WalMade) {
            lostThisRun() = text;
            // For the next start, which may come after a kill.
            QString error;
            if (!gAppPath.isEmpty() &&
                !durable::ReplaceFile(dataFile(kDatabaseLostNoteName), text.toUtf8() + '\n', &error))
                text += QStringLiteral("\nThe note %1 for the next start could not be written (%2).")
                            .arg(kDatabaseLostNoteName, error);
        }
        const ui::NotifySource program{QString()};
        ui::Notify(text, ui::vbOKOnly + ui::vbExclamation);
    });
}

QString DatabaseLostAtExit() {
    if (lostThisRun().isEmpty()) return QString();
    QString text = lostThisRun();
    const int waiting = WaitingRows::WaitingInProgram();
    const int inMemory = WaitingRows::InMemoryOnlyInProgram();
    if (waiting - inMemory > 0)
        text += QStringLiteral("\n%1 recorded since then are kept in %2 for the next start.")
                    .arg(SpoolPointsText(waiting - inMemory), kSpoolFileName);
    if (inMemory > 0)
        text += QStringLiteral("\n%1 that could not be kept in %2 are lost.").arg(SpoolPointsText(inMemory), kSpoolFileName);
    return text;
}

QString SayDatabaseLostAtStart() {
    if (gAppPath.isEmpty()) return QString();
    const QString path = dataFile(kDatabaseLostNoteName);
    if (folderfile::KindAt(path) == folderfile::Kind::Missing) return QString();
    // Opened without waiting and never through a link; read only as far as a
    // note of the program's own goes, and shown without its control bytes.
    QByteArray bytes;
    QString why;
    if (!folderfile::Read(path, kLostNoteLimit, &bytes, &why)) {
        const QString text = QStringLiteral("The note %1 of the last run cannot be read (%2); it is left as it is.")
                                 .arg(kDatabaseLostNoteName, why);
        ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation);
        return text;
    }
    const QString text =
        QStringLiteral("When the program ran last: ") + folderfile::Printable(bytes, kLostNoteLimit).trimmed();
    ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation);
    QString error;
    durable::RemoveFile(path, &error);
    return text;
}

}  // namespace runloop
