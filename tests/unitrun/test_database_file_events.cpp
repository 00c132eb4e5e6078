// What the program says when the database file it holds is deleted: at
// once, at Exit (with what is kept and what is lost) and once at the next
// start, from the note it leaves in the data folder.

#include "unitrun/DatabaseFileEvents.h"

#include "data/Globals.h"
#include "platform/Database.h"
#include "support/SavedGlobals.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testing_support::SavedGlobals;
using testing_support::ScriptedDialogs;
using testing_support::TempDb;

TEST(DatabaseFileEvents, ADeletedDatabaseIsSaidAtOnceAtExitAndOnceAtTheNextStart) {
    SavedGlobals saved;
    TempDb tmp;
    gAppPath = tmp.dir();
    ScriptedDialogs dialogs;
    runloop::WatchDatabaseFile();
    struct Unwatch {
        ~Unwatch() { db::SetFileEventHandler(nullptr); }
    } unwatch;
    EXPECT_EQ(runloop::DatabaseLostAtExit(), "");

    db::Connection c;
    c.open(tmp.path());
    ASSERT_TRUE(QFile::remove(tmp.path()));
    db::Command insert(&c, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (7, 1)");
    EXPECT_THROW(insert.execute(), db::DbError);

    // At once: what happened, where what it held is, where the points go.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString said = dialogs.messages[0].prompt;
    const QStringList kept = QDir(tmp.dir()).entryList({"Z3080daq-kept-*.accdb"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(said.startsWith(QStringLiteral("The database %1 was deleted while the program held it. Nothing more "
                                               "is stored in the database the program held. What it held, every "
                                               "point stored until now, is written out to %2.")
                                    .arg(tmp.path(), QDir(tmp.dir()).filePath(kept[0]))))
        << said.toStdString();
    EXPECT_TRUE(said.contains("wait in Z3080daq.spool")) << said.toStdString();

    // At Exit, the same.
    EXPECT_TRUE(runloop::DatabaseLostAtExit().startsWith(said));

    // The next start says it once, and the note goes.
    const QString note = QDir(tmp.dir()).filePath(runloop::kDatabaseLostNoteName);
    ASSERT_TRUE(QFile::exists(note));
    dialogs.messages.clear();
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(), "When the program ran last: " + said);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].prompt, "When the program ran last: " + said);
    EXPECT_FALSE(QFile::exists(note));
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}
