#include "unitrun/DatabaseFileEvents.h"

#include "data/Globals.h"
#include "platform/Dialogs.h"
#include "platform/DurableFile.h"
#include "platform/FolderFile.h"
#include "platform/HeldFolder.h"
#include "unitrun/RowSpool.h"
#include "unitrun/WaitingRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <optional>

namespace runloop {

namespace {
// The database deleted, replaced or changed in this run, as it stands now
// (none while it stays).
std::optional<db::FileEvent>& lostThisRun() {
    static std::optional<db::FileEvent> event;
    return event;
}
// The note for the next start not written yet (its words), "" when it is.
QString& noteDue() {
    static QString text;
    return text;
}

// The most of the note read and shown: the program writes a few lines.
constexpr qint64 kLostNoteLimit = 16 * 1024;

// Writes the note for the next start (in the folder, never through a link
// at its name); false while it cannot be, with the reason in *why.
bool writeNote(const QString& text, QString* why = nullptr) {
    noteDue() = text;
    if (gAppPath.isEmpty()) return true;
    QString error;
    if (!durable::ReplaceFile(dataFile(kDatabaseLostNoteName), text.toUtf8() + '\n', &error)) {
        if (why) *why = error;
        return false;
    }
    noteDue().clear();
    return true;
}

// What the program still holds: a database not written out, a note not written.
bool anythingDue() {
    const auto& event = lostThisRun();
    return !noteDue().isEmpty() || (event && event->keptAs.isEmpty() && !event->folderGone);
}

// Tries again what could not be written: the databases held, the note.
void tryAgain() {
    db::WriteOutHeld();  // each one written is told (and noted) by the watch
    if (!noteDue().isEmpty()) writeNote(noteDue());
}

// Every few seconds while something is due.
void retryWhileDue() {
    static QTimer* timer = nullptr;
    if (!timer) {
        if (!QCoreApplication::instance()) return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kWriteOutRetryMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            tryAgain();
            if (!anythingDue()) timer->stop();
        });
    }
    if (anythingDue() && !timer->isActive()) timer->start();
}

QString whatBecameOf(const db::FileEvent& event) {
    if (event.folderGone)
        return QStringLiteral("The folder %1 of the database %2 was removed while the program held it; the folder is "
                              "gone.")
            .arg(QFileInfo(event.path).absolutePath(), QFileInfo(event.path).fileName());
    switch (event.kind) {
        case db::FileEvent::Deleted:
            return QStringLiteral("The database %1 was deleted while the program held it.").arg(event.path);
        case db::FileEvent::Replaced:
            return QStringLiteral("Another file took the place of the database %1 while the program held it; that "
                                  "file is not written.")
                .arg(event.path);
        default:
            return QStringLiteral("The database %1 was changed by another program while the program held it (cut "
                                  "short, or another file copied over it); that file is not written again.")
                .arg(event.path);
    }
}

// Where what the database held is: written out, held, or lost.
QString whereItsContentIs(const db::FileEvent& event, bool ended) {
    if (!event.keptAs.isEmpty()) {
        if (event.unread.isEmpty())
            return QStringLiteral("What it held, every point stored until %1, is written out to %2.")
                .arg(event.later ? QStringLiteral("then") : QStringLiteral("now"), event.keptAs);
        return QStringLiteral("What the program could still read of it, every table but %1, is written out to %2; "
                              "the tables %1 could not be read back as they were, and are not in it.")
            .arg(event.unread, event.keptAs);
    }
    if (ended)
        return QStringLiteral("What it held could not be written out (%1): it was lost when the program ended.")
            .arg(event.why);
    if (event.folderGone)
        return QStringLiteral("What it held cannot be written out there (%1): the program holds it while it runs, "
                              "and it is lost when the program ends.")
            .arg(event.why);
    return QStringLiteral("What it held could not be written out yet (%1): the program holds it while it runs, tries "
                          "again every few seconds and writes it out once there is room; it is lost only if the "
                          "program ends first.")
        .arg(event.why);
}

QString pointsFromNow(const db::FileEvent& event) {
    // The spool is in the data folder: gone with it, rows are held in memory only.
    if (event.folderGone && heldfolder::Gone())
        return QStringLiteral(" The points recorded from now on cannot be kept in %1, whose folder is gone: they are "
                              "held in memory only, and are lost when the program ends.")
            .arg(kSpoolFileName);
    QString text = QStringLiteral(" The points recorded from now on wait in %1 and are stored at the next start, "
                                  "into the database then in the folder, each only into its own test")
                       .arg(kSpoolFileName);
    if (!event.keptAs.isEmpty())
        text += QStringLiteral(": put %1 in the place of %2 before the next start to store them with it")
                    .arg(QFileInfo(event.keptAs).fileName(), QFileInfo(event.path).fileName());
    return text + QLatin1Char('.');
}
}  // namespace

QString DatabaseFileMessage(const db::FileEvent& event, bool ended) {
    const QString wal = QFileInfo(event.path).fileName() + QStringLiteral("-wal");
    if (event.kind == db::FileEvent::WalMade)
        return QStringLiteral("The file %1 of the database %2 was deleted while the program held it. What the "
                              "database held is written into %2 and a new %1 is made: no stored point is lost.")
            .arg(wal, event.path);
    if (event.later && !ended)
        return QStringLiteral("What the program held of the database %1 is written out now. ").arg(event.path) +
               whereItsContentIs(event, false);
    return whatBecameOf(event) + QStringLiteral(" Nothing more is stored in the database the program held. ") +
           whereItsContentIs(event, ended) + pointsFromNow(event);
}

void WatchDatabaseFile() {
    // A run of its own: nothing of one watched before.
    lostThisRun().reset();
    noteDue().clear();
    db::SetFileEventHandler([](const db::FileEvent& event) {
        QString text = DatabaseFileMessage(event);
        if (event.kind != db::FileEvent::WalMade) {
            lostThisRun() = event;
            // For the next start, which may come after a kill: true then.
            db::FileEvent noted = event;
            noted.later = false;
            QString why;
            if (!writeNote(DatabaseFileMessage(noted, true), &why))
                text += QStringLiteral("\nThe note %1 for the next start could not be written (%2).")
                            .arg(kDatabaseLostNoteName, why);
            retryWhileDue();
        }
        const ui::NotifySource program{QString()};
        ui::Notify(text, ui::vbOKOnly + ui::vbExclamation);
    });
}

QString DatabaseLostAtExit() {
    if (!lostThisRun()) return QString();
    tryAgain();
    db::FileEvent event = *lostThisRun();
    event.later = false;
    QString text = DatabaseFileMessage(event, true);
    writeNote(text);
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
