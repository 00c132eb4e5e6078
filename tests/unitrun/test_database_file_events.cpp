// What the program says when the database file it holds is deleted, when
// what it held cannot be written out yet, and when its folder is removed: at
// once, at Exit (with what is kept and what is lost) and once at the next
// start, from the note it leaves in the data folder.

#include "unitrun/DatabaseFileEvents.h"

#include "data/Globals.h"
#include "platform/Database.h"
#include "platform/HeldFolder.h"
#include "support/DatabaseFaults.h"
#include "support/SavedGlobals.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::SavedGlobals;
using testing_support::ScriptedDialogs;
using testing_support::TempDb;

namespace {

// The program's watch of its database file, in a data folder of its own.
class DatabaseFileEvents : public ::testing::Test {
protected:
    void SetUp() override {
        gAppPath = tmp.dir();
        runloop::WatchDatabaseFile();
    }
    void TearDown() override { db::SetFileEventHandler(nullptr); }

    SavedGlobals saved;
    TempDb tmp;
    ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(DatabaseFileEvents, ADeletedDatabaseIsSaidAtOnceAtExitAndOnceAtTheNextStart) {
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
    const QString note = QDir(tmp.dir()).filePath(kDatabaseLostNoteName);
    ASSERT_TRUE(QFile::exists(note));
    dialogs.messages.clear();
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(), "When the program ran last: " + said);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].prompt, "When the program ran last: " + said);
    EXPECT_FALSE(QFile::exists(note));
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// A member of the folder's group puts a link at the note, to a file of their
// own outside the folder: the note is not written through it (the message
// says so, naming the link) and the next start does not show what it names;
// the file is as it was. A note of the program's own holding control bytes
// is shown without them.
TEST_F(DatabaseFileEvents, ALinkAtTheNoteIsNeitherWrittenNorShownAndANoteIsShownSafely) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("notes.txt");
    const QByteArray notes = "a member's own notes\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notes);
    }
    const QString note = QDir(tmp.dir()).filePath(kDatabaseLostNoteName);
    ASSERT_TRUE(QFile::link(target, note));

    db::Connection c;
    c.open(tmp.path());
    ASSERT_TRUE(QFile::remove(tmp.path()));
    db::Command insert(&c, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (7, 1)");
    EXPECT_THROW(insert.execute(), db::DbError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString refused = note + " is a symbolic link to " + target + ", not a file of the folder's own";
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("The note Z3080daq.lost.txt for the next start could not be "
                                                    "written (" + refused + ")."))
        << dialogs.messages[0].prompt.toStdString();

    dialogs.messages.clear();
    const QString said = runloop::SayDatabaseLostAtStart();
    EXPECT_EQ(said, "The note Z3080daq.lost.txt of the last run cannot be read (" + refused + "); it is left as it is.");
    EXPECT_FALSE(said.contains("a member's own notes"));
    EXPECT_TRUE(QFileInfo(note).isSymLink());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), notes);

    // A note holding control bytes and text that is not UTF-8.
    ASSERT_TRUE(QFile::remove(note));
    {
        QFile n(note);
        ASSERT_TRUE(n.open(QIODevice::WriteOnly));
        n.write(QByteArray("lost\x1b[2J\x07\xff here\n", 15));
    }
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(), QStringLiteral("When the program ran last: lost\uFFFD[2J\uFFFD\uFFFD here"));

    // A FIFO that nothing writes: refused at once by name, and left.
    ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0666), 0);
    EXPECT_EQ(runloop::SayDatabaseLostAtStart(),
              "The note Z3080daq.lost.txt of the last run cannot be read (" + note +
                  " is a FIFO, not a file); it is left as it is.");
    EXPECT_TRUE(QFileInfo::exists(note));
}

// The database deleted while its folder refuses files: what is said at
// each moment is true then. At once: held while the program runs, written
// out once there is room, lost only if the program ends first (and the note
// for the next start, which cannot be written either, waits). Once the
// folder takes files again: written out now, named, and the note is written.
TEST_F(DatabaseFileEvents, AKeptFileRefusedIsSaidHeldAndIsWrittenOutOnceTheFolderTakesFiles) {

    db::Connection c;
    c.open(tmp.path());
    db::Command insert(&c, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (7, 1)");
    insert.execute();
    ASSERT_TRUE(QFile::remove(tmp.path()));
    testing_support::RefusingFolder refusing(tmp.dir());
    if (!refusing.refusing) GTEST_SKIP() << "the folder cannot be made immutable here";
    EXPECT_THROW(insert.execute(), db::DbError);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString said = dialogs.messages[0].prompt;
    EXPECT_TRUE(said.contains("What it held could not be written out yet (")) << said.toStdString();
    EXPECT_TRUE(said.contains("the program holds it while it runs")) << said.toStdString();
    EXPECT_TRUE(said.contains("it is lost only if the program ends first.")) << said.toStdString();
    const QString note = QDir(tmp.dir()).filePath(kDatabaseLostNoteName);
    EXPECT_FALSE(QFile::exists(note));

    refusing.Allow();
    EXPECT_EQ(db::WriteOutHeld(), 0);
    const QStringList kept = QDir(tmp.dir()).entryList({"Z3080daq-kept-*.accdb"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QDir(tmp.dir()).filePath(kept[0]);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].prompt,
              QStringLiteral("What the program held of the database %1 is written out now. What it held, every point "
                             "stored until then, is written out to %2.")
                  .arg(tmp.path(), keptPath));
    // The note is written with what is true at the next start, as is Exit.
    dialogs.messages.clear();
    const QString atExit = runloop::DatabaseLostAtExit();
    EXPECT_TRUE(atExit.contains("is written out to " + keptPath)) << atExit.toStdString();
    EXPECT_FALSE(atExit.contains("could not")) << atExit.toStdString();
    const QString atStart = runloop::SayDatabaseLostAtStart();
    EXPECT_TRUE(atStart.contains("is written out to " + keptPath)) << atStart.toStdString();
}

// The data folder removed under the program: the message says the folder is
// gone, by the name it had (never "(deleted)" nor the way the program
// reaches it), and that the points from now on are held in memory only, as
// the spool's own message says then.
TEST_F(DatabaseFileEvents, ARemovedFolderIsSaidToBeGoneByTheNameItHad) {
    const QString folder = tmp.dir();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Held {
        int fd;
        heldfolder::Holding holding{fd};
        ~Held() { ::close(fd); }
    } held{fd};
    gAppPath = heldfolder::Path();

    db::Connection c;
    c.open(tmp.path());
    db::Command insert(&c, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (7, 1)");
    insert.execute();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_THROW(insert.execute(), db::DbError);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString said = dialogs.messages[0].prompt;
    EXPECT_TRUE(said.startsWith(QStringLiteral("The folder %1 of the database Z3080daq.accdb was removed while the "
                                               "program held it; the folder is gone.")
                                    .arg(folder)))
        << said.toStdString();
    EXPECT_FALSE(said.contains("(deleted)")) << said.toStdString();
    EXPECT_FALSE(said.contains("/proc/")) << said.toStdString();
    EXPECT_TRUE(said.contains("held in memory only")) << said.toStdString();
    EXPECT_FALSE(said.contains("wait in Z3080daq.spool")) << said.toStdString();
    EXPECT_EQ(heldfolder::Shown(heldfolder::Path() + "/x"), folder + "/x");
}
