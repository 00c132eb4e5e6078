#pragma once
// What the program says when the database file it holds is no longer the
// file in its data folder (db::FileEvent, found before a statement): at once,
// at Exit, and at the next start.
//
//  - its -wal deleted: what the database held is in the database file again
//    and a new -wal is made; said once, nothing is lost;
//  - the database file deleted, or another file in its place: nothing more
//    is stored in it (that other file is never written). What it held is
//    written out to a new file beside it, which the message names; the
//    points recorded from then on wait for the database, kept in the spool
//    (or, when the spool cannot take them, held in memory, and each unit's
//    status bar says so), and are stored at the next start into the
//    database then in the folder. The same words are kept in
//    kDatabaseLostNoteName, which the next start shows once and removes,
//    and Exit says them again with what is lost if it ends now.

#include "platform/Database.h"

#include <QString>

namespace runloop {

// The note the next start shows: what became of the database of the last run.
inline const QString kDatabaseLostNoteName = QStringLiteral("Z3080daq.lost.txt");

// The program's words for an event.
QString DatabaseFileMessage(const db::FileEvent& event);

// Makes the program say every event (db::SetFileEventHandler): a notice at
// once (ui::Notify), and for a database deleted or replaced the note for the
// next start.
void WatchDatabaseFile();

// At Exit: what became of the database this run held when it was deleted or
// replaced, what was kept and where, and what is lost ("" when it stayed in
// its place). The points waiting are the program's (WaitingRows).
QString DatabaseLostAtExit();

// At start: the note of the last run, said once (ui::MsgBox) and removed.
// The text said ("" when there was none).
QString SayDatabaseLostAtStart();

}  // namespace runloop
