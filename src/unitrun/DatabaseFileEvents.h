#pragma once
// What the program says when the database file it holds is no longer the
// file in its data folder (db::FileEvent, found before a statement): at once,
// at Exit, and at the next start.
//
//  - its -wal deleted: what the database held is in the database file again
//    and a new -wal is made; said once, nothing is lost;
//  - the database file deleted, another file in its place, or its content
//    changed behind the database's back: nothing more is stored in it (that
//    file is never written again). What it held is written out to a new
//    file beside it, which the message names (for a file changed in place,
//    what the program could still read of it, naming the tables it could
//    not). While that cannot be written (a full disk, a folder that refuses
//    files) the program holds it, says so, and tries again every
//    kWriteOutRetryMs and at Exit; once it is written that is said too. The
//    points recorded from then on wait for the database, kept in the spool
//    (or, when the spool cannot take them, held in memory, and each unit's
//    status bar says so), and are stored at the next start into the
//    database then in the folder. A folder removed is said to be gone. The
//    words, as they will be true at the next start, are kept in
//    kDatabaseLostNoteName, which the next start shows once and removes
//    (tried again like the file written out while it cannot be written),
//    and Exit says them again with what is lost if it ends now.

#include "data/Globals.h"
#include "platform/Database.h"

#include <QString>

namespace runloop {

// How often what could not be written out is tried again.
inline constexpr int kWriteOutRetryMs = 5000;

// The program's words for an event: as things stand now, or (`ended`) as
// they stand once the program has ended (for the next start, and at Exit).
QString DatabaseFileMessage(const db::FileEvent& event, bool ended = false);

// Makes the program say every event (db::SetFileEventHandler): a notice at
// once (ui::Notify), and for a database deleted or replaced the note for the
// next start.
void WatchDatabaseFile();

// At Exit: what became of the database this run held when it was deleted or
// replaced, what was kept and where, and what is lost ("" when it stayed in
// its place): what is still held is tried a last time first. The points
// waiting are the program's (WaitingRows).
QString DatabaseLostAtExit();

// At start: the note of the last run, said once (ui::MsgBox) and removed.
// The text said ("" when there was none).
QString SayDatabaseLostAtStart();

}  // namespace runloop
