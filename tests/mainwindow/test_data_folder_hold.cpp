// One program per data folder: the program holds its data folder from its
// start, before the database or the spool is opened; a second program on the
// same folder opens nothing and says which folder is in use and by which
// process; a lock left by a killed program does not block the next start;
// programs on different folders run side by side. Shown in the process (the
// hold itself, and the file dialogs refusing the folder's own files) and
// with the real program started as a child process.

#include "data/CalibrationFiles.h"
#include "data/DataFiles.h"
#include "data/Globals.h"
#include "data/Settings.h"
#include "data/clsConnection.h"
#include "mainwindow/DataFolderHold.h"
#include "platform/Database.h"
#include "platform/CommPort.h"
#include "platform/Dialogs.h"
#include "platform/HeldFolder.h"
#include "platform/Workbook.h"
#include "unitrun/RowSpool.h"
#include "support/SavedGlobals.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDb.h"
#include "ProgramProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QThread>
#include <functional>
#include <dlfcn.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::InFolder;
using testing_support::SavedGlobals;
using testing_support::ScriptedDialogs;
using testing_support::TempDb;
using unit_tests::kNobody;
using unit_tests::Program;
using unit_tests::StartAs;

namespace {

TEST(DataFolderHold, ASecondHoldOfTheFolderIsRefusedNamingTheFolderAndTheProcess) {
    TempDb a;
    TempDb b;
    ScriptedDialogs dialogs;
    auto first = DataFolderHold::Take(a.dir());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->lock().held());
    EXPECT_TRUE(dialogs.messages.empty());

    EXPECT_FALSE(DataFolderHold::Take(a.dir()));
    const QString said = FolderInUseMessage(QDir(a.dir()).absolutePath(), qint64(::getpid()));
    EXPECT_EQ(dialogs.texts(), QStringList{said});
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(a.dir()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("(process %1)").arg(::getpid()))) << said.toStdString();

    // Another folder is held side by side.
    dialogs.clear();
    const auto other = DataFolderHold::Take(b.dir());
    ASSERT_TRUE(other);
    EXPECT_TRUE(dialogs.messages.empty());

    // Let go, the folder is held again.
    first.reset();
    EXPECT_TRUE(DataFolderHold::Take(a.dir()));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A start in a working folder removed after the shell entered it: the system
// gives no path for it, and the refusal names it as the shell does ($PWD),
// not as an empty name.
TEST(DataFolderHold, AWorkingFolderRemovedIsNamedInTheRefusal) {
    ScriptedDialogs dialogs;
    const QString removed = QDir(QDir::tempPath()).filePath(QStringLiteral("z3080-removed-%1").arg(::getpid()));
    ASSERT_TRUE(QDir().mkpath(removed));
    const QByteArray before = QFile::encodeName(QDir::currentPath());
    const QByteArray pwdBefore = qgetenv("PWD");
    struct Back {
        QByteArray folder, pwd;
        ~Back() {
            if (::chdir(folder.constData()) != 0) ADD_FAILURE() << "could not return to " << folder.constData();
            qputenv("PWD", pwd);
        }
    } back{before, pwdBefore};
    ASSERT_EQ(::chdir(QFile::encodeName(removed).constData()), 0);
    qputenv("PWD", QFile::encodeName(removed));
    ASSERT_TRUE(QDir().rmdir(removed));
    ASSERT_TRUE(QDir::currentPath().isEmpty()) << "the system still gives the removed folder's path";

    EXPECT_EQ(DataFolderHold::WorkingFolder(), removed);
    EXPECT_FALSE(DataFolderHold::Take(DataFolderHold::WorkingFolder()));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("The data folder %1 cannot be held: ").arg(removed)))
        << dialogs.texts()[0].toStdString();
}

// The file dialogs refuse the folder's own files while it is held (the lock
// file, the spool), as they refuse the database's: a file written there
// would replace the spool's rows or the lock; once let go they are files
// like any other.
TEST(DataFolderHold, TheFileDialogsRefuseTheLockFileAndTheSpool) {
    TempDb folder;
    const QString lockFile = QDir(folder.dir()).filePath(kLockFileName);
    const QString spool = QDir(folder.dir()).filePath(kSpoolFileName);
    auto hold = DataFolderHold::Take(folder.dir());
    ASSERT_TRUE(hold);
    for (const QString& pick : {lockFile, spool, QDir(folder.dir()).filePath(QStringLiteral("../")) +
                                                     QFileInfo(folder.dir()).fileName() + QLatin1Char('/') +
                                                     kSpoolFileName}) {
        SCOPED_TRACE(pick.toStdString());
        for (const bool save : {false, true}) {
            ScriptedDialogs dialogs;
            dialogs.files = {pick};  // then Cancel
            ui::FileRequest request;
            request.initialDir = folder.dir();
            EXPECT_FALSE(save ? ui::GetSaveFileName(request) : ui::GetOpenFileName(request));
            EXPECT_EQ(dialogs.texts(), QStringList{ui::FileInUseText(pick)});
            EXPECT_TRUE(ui::FileInUseText(pick).contains(QStringLiteral("keeps for itself"))) << pick.toStdString();
        }
    }
    hold.reset();
    for (const QString& pick : {lockFile, spool}) {
        ScriptedDialogs dialogs;
        dialogs.files = {pick};
        EXPECT_EQ(ui::GetSaveFileName(ui::FileRequest{}), pick);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// The held folder renamed and a new folder made under its old name: every
// file the program reads or writes in its data folder by itself is the
// renamed folder's (the spool, the settings file, the calibration files, the
// bob file, the port map, a report), none is the new folder's, and a message
// names a file by the folder's present name.
TEST(DataFolderHold, ARenamedFolderKeepsEveryFileTheProgramReachesByItself) {
    qunsetenv("Z3080_PORT_1");
    TempDb folder;
    const QString named = folder.dir();
    const QString moved = named + QStringLiteral(".moved");
    SavedGlobals saved;
    ScriptedDialogs dialogs;
    {
        InFolder in(named);
        auto hold = DataFolderHold::Take(named);
        ASSERT_TRUE(hold);
        clsConnection conn;
        conn.OpenDB();
        ASSERT_TRUE(conn.ADOConnection() && conn.ADOConnection()->isOpen());
        InitialLineSlots settings;
        ReadInitialFile(settings);

        ASSERT_TRUE(QDir().rename(named, moved));
        ASSERT_TRUE(QDir().mkdir(named));
        struct PutBack {
            QString named, moved;
            ~PutBack() {
                QDir(named).removeRecursively();
                QDir().rename(moved, named);
            }
        } putBack{named, moved};
        // What each folder's port map gives port 1.
        auto writeMap = [](const QString& dir, const QByteArray& line) {
            QFile map(QDir(dir).filePath(QString::fromLatin1(comm::kPortMapFileName)));
            ASSERT_TRUE(map.open(QIODevice::WriteOnly));
            map.write(line);
        };
        writeMap(moved, "1=/dev/of-the-held-folder\n");
        writeMap(named, "1=/dev/of-the-new-folder\n");
        const QStringList newFolderHad = QDir(named).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        EXPECT_EQ(comm::DevicePath(1, gAppPath), "/dev/of-the-held-folder");
        EXPECT_TRUE(WriteInitialFile(settings));
        EXPECT_TRUE(calibration::SaveSwellCalibration(1, QStringLiteral("1,2,3")).ok);
        EXPECT_TRUE(calibration::SavePistonCalibration(calibration::Piston::Large, 1, QStringLiteral("1,2,3")).ok);
        EXPECT_TRUE(calibration::WriteBobInfo(QStringLiteral("B2")).ok);
        EXPECT_EQ(calibration::ReadBobInfo().bob, "B2");
        ResultPoint row{};
        row[resultcol::TestId] = 1;
        EXPECT_GT(runloop::RowSpool::Program().Keep(row, QStringLiteral("Mud")), 0);
        Workbook book;
        const QString report = book.saveInFolder(ReportsFolder(), QStringLiteral("Mud"));
        ASSERT_FALSE(report.isEmpty()) << book.error().toStdString();

        for (const QString& file : {kSettingsFileName, calibration::kSwellFileName, calibration::kLargePistonFileName,
                                    calibration::kBobFileName, kSpoolFileName,
                                    QStringLiteral("reports/Mud.xlsx")})
            EXPECT_TRUE(QFile::exists(QDir(moved).filePath(file))) << file.toStdString();
        EXPECT_EQ(QDir(named).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  newFolderHad);
        EXPECT_EQ(heldfolder::Shown(report), QDir(moved).filePath(QStringLiteral("reports/Mud.xlsx")));

        // A port map that cannot be read, named as the operator finds it.
        ASSERT_TRUE(QFile::remove(QDir(moved).filePath(QString::fromLatin1(comm::kPortMapFileName))));
        ASSERT_TRUE(QDir(moved).mkdir(QString::fromLatin1(comm::kPortMapFileName)));
        const QString refusal = comm::LookUpDevice(1, gAppPath).refusal;
        EXPECT_TRUE(refusal.contains(QDir(moved).filePath(QString::fromLatin1(comm::kPortMapFileName))))
            << refusal.toStdString();
        runloop::RowSpool::Program().Release({1});
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
}

// ---------------------------------------------------------------- the real program


bool until(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000) return false;
        QThread::msleep(20);
    }
    return true;
}

// The process the folder's lock file names.
qint64 namedHolder(const QString& folder) {
    QFile f(QDir(folder).filePath(kLockFileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool opensTheDatabase(const Program& p, const QString& database) {
    return p.openFiles().contains(QFileInfo(database).canonicalFilePath());
}

TEST(OneProgramPerDataFolder, ASecondStartOpensNothingAndAKilledProgramLeavesNoLock) {
    TempDb folder;
    TempDb elsewhere;
    const QString database = folder.path();
    const QString canonical = QFileInfo(folder.dir()).canonicalFilePath();

    auto first = std::make_unique<Program>(folder.dir());
    ASSERT_TRUE(until([&] { return namedHolder(folder.dir()) == first->pid() && opensTheDatabase(*first, database); }));

    {
        Program second(folder.dir());
        const QString said = FolderInUseMessage(canonical, first->pid());
        const QString err = second.stderrHolding(said);
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
        // It waits in its message box, having opened none of the folder's files.
        QThread::msleep(200);
        ASSERT_TRUE(second.running());
        for (const QString& file : second.openFiles())
            EXPECT_FALSE(file.startsWith(canonical)) << file.toStdString();
        EXPECT_EQ(namedHolder(folder.dir()), first->pid());
    }

    // A program on another folder runs side by side.
    Program beside(elsewhere.dir());
    ASSERT_TRUE(until([&] { return namedHolder(elsewhere.dir()) == beside.pid() && opensTheDatabase(beside, elsewhere.path()); }));

    // Killed, the first leaves its lock file but no lock: the next start takes the folder.
    first->kill();
    Program next(folder.dir());
    ASSERT_TRUE(until([&] { return namedHolder(folder.dir()) == next.pid() && opensTheDatabase(next, database); }));
    EXPECT_FALSE(next.stderrHolding(QString()).contains(QStringLiteral("in use")));
}


// ---------------------------------------------------------------- the lock file changed under a running program

// What is done to the lock file of a running program.
enum class LockFileChange { Removed, Replaced, Renamed };

const char* describe(LockFileChange change) {
    switch (change) {
    case LockFileChange::Removed: return "the lock file removed";
    case LockFileChange::Replaced: return "the lock file removed and made anew";
    case LockFileChange::Renamed: return "the lock file renamed";
    }
    return "";
}

void change(LockFileChange how, const QString& lockFile) {
    switch (how) {
    case LockFileChange::Removed: ASSERT_TRUE(QFile::remove(lockFile)); break;
    case LockFileChange::Replaced: {
        ASSERT_TRUE(QFile::remove(lockFile));
        QFile anew(lockFile);
        ASSERT_TRUE(anew.open(QIODevice::WriteOnly));
        break;
    }
    case LockFileChange::Renamed: ASSERT_TRUE(QFile::rename(lockFile, lockFile + QStringLiteral(".stale"))); break;
    }
}

// ---------------------------------------------------------------- a lock that cannot be taken

// The operator's Return on the X server of the tests, through its XTEST
// extension (libXtst, loaded when there): nullptr-free only where both are.
class XServerKeys {
public:
    XServerKeys() {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFlush"));
        keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(::dlsym(x11_, "XKeysymToKeycode"));
        key_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(xtst_, "XTestFakeKeyEvent"));
        if (open_ && close_ && flush_ && keycode_ && key_) display_ = open_(nullptr);
    }
    ~XServerKeys() {
        if (display_) close_(display_);
        if (xtst_) ::dlclose(xtst_);
        if (x11_) ::dlclose(x11_);
    }
    bool usable() const { return display_ != nullptr; }
    void pressReturn() {
        const unsigned code = keycode_(display_, 0xff0d);  // XK_Return
        key_(display_, code, 1, 0);
        key_(display_, code, 0, 0);
        flush_(display_);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*flush_)(void*) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
};

// The data folder's files as they are: names, sizes, times and contents
// (the lock file's place read as a link, not followed).
QStringList folderState(const QString& folder) {
    QStringList state;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                QDir::Name)) {
        QString line = f.fileName();
        if (f.isSymLink()) {
            line += QStringLiteral(" -> ") + f.symLinkTarget();
        } else {
            struct stat st {};
            ::stat(QFile::encodeName(f.filePath()).constData(), &st);
            line += QStringLiteral(" %1 %2.%3").arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
            QFile file(f.filePath());
            if (::geteuid() == 0 && f.isFile() && file.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ') + QString::fromLatin1(
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        state << line;
    }
    return state;
}

// Whether nobody can run the program (the tree it lives in may be closed to it).
bool nobodyCanRunTheProgram() {
    QProcess check;
    check.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(126);
    });
    check.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("test -x \"$0\""),
                                             QStringLiteral(Z3080_PROGRAM)});
    return check.waitForFinished(30000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

// A data folder whose lock cannot be taken, the way `lockCase` makes it.
// The program started there opens nothing: it says on stderr why (the folder,
// the lock file and the system's reason) and waits in its message box; the
// folder's files are as they were (no database journal, no spool, the lock
// file's place untouched). Where the operator's Return can be given (on the
// X server of the tests) the box is closed and the program ends with 1.
enum class LockCase { DanglingLink, UnreadableFile, FolderNotWritable };

void aStartThatCannotTakeTheLock(LockCase lockCase, bool onTheXServer) {
    TempDb folder;
    const QString canonical = QFileInfo(folder.dir()).canonicalFilePath();
    const QString lockFile = QDir(canonical).filePath(kLockFileName);
    StartAs as;
    as.onTheXServer = onTheXServer;
    // A folder closed to writing is opened again, so that it can be removed.
    struct Reopened {
        QString folder;
        ~Reopened() {
            if (!folder.isEmpty()) ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
    } reopened;
    QString reason;
    if (lockCase == LockCase::DanglingLink) {
        ASSERT_TRUE(QFile::link(QDir(canonical).filePath(QStringLiteral("elsewhere.lock")), lockFile));
        reason = QStringLiteral("it is a symbolic link to ");
    } else if (lockCase == LockCase::FolderNotWritable) {
        // No lock file, in a folder this user may read but not write: the
        // file cannot be made, which is the cause, not that there is none.
        if (::geteuid() == 0) {
            if (!nobodyCanRunTheProgram()) GTEST_SKIP() << "the user nobody cannot run " << Z3080_PROGRAM;
            ASSERT_EQ(::chmod(QFile::encodeName(canonical).constData(), 0755), 0);
            as.nobody = true;
            as.onTheXServer = false;
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(canonical).constData(), 0555), 0);
        }
        reopened.folder = canonical;
        reason = QStringLiteral("Permission denied: this user may not write the folder");
    } else {
        // A lock file left by another user's program, closed to this one's.
        QFile left(lockFile);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("4711\n");
        left.close();
        if (::geteuid() == 0) {
            // Root opens any file: the program runs as nobody, on a folder
            // open to it, where only the lock file (root's, 0600) keeps it out.
            if (!nobodyCanRunTheProgram()) GTEST_SKIP() << "the user nobody cannot run " << Z3080_PROGRAM;
            ASSERT_EQ(::chmod(QFile::encodeName(canonical).constData(), 0777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0666), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0600), 0);
            as.nobody = true;
            as.onTheXServer = false;  // the X server's key is root's
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0), 0);
        }
        reason = QStringLiteral("Permission denied: the file belongs to ");
    }
    const QStringList before = folderState(canonical);

    Program program(canonical, as);
    const QString said = FolderLockFailedMessage(canonical, lockFile, reason);
    const QString saidUpToTheReason = said.left(said.indexOf(reason) + reason.size());
    const QString err = program.stderrHolding(saidUpToTheReason);
    EXPECT_TRUE(err.contains(saidUpToTheReason)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("this one opens nothing and ends."))) << err.toStdString();

    // It waits in its message box, having opened none of the folder's files.
    QThread::msleep(200);
    ASSERT_TRUE(program.running());
    for (const QString& file : program.openFiles()) EXPECT_FALSE(file.startsWith(canonical)) << file.toStdString();
    EXPECT_EQ(folderState(canonical), before);

    if (!as.onTheXServer) return;  // killed: nothing answers the box offscreen
    XServerKeys keys;
    if (!keys.usable()) GTEST_SKIP() << "no XTEST on this X server (libXtst)";
    int ended = -1;
    for (int tries = 0; tries < 100 && ended < 0; ++tries) {
        keys.pressReturn();  // once the box has the keyboard, it closes
        ended = program.endedWith(200);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(folderState(canonical), before);
}

TEST(OneProgramPerDataFolder, ALockThatCannotBeTakenOpensNothingAndSaysWhy) {
    const std::pair<LockCase, const char*> cases[] = {
        {LockCase::DanglingLink, "a dangling symbolic link"},
        {LockCase::UnreadableFile, "a lock file closed to the program"},
        {LockCase::FolderNotWritable, "no lock file, in a folder closed to the program's writing"},
    };
    for (const auto& [c, what] : cases) {
        SCOPED_TRACE(what);
        aStartThatCannotTakeTheLock(c, false);
    }
}

TEST(XDisplayOneProgramPerDataFolder, ARefusedStartEndsWithOneOnceItsBoxIsClosed) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    aStartThatCannotTakeTheLock(LockCase::DanglingLink, true);
}

// A program runs on the folder; its lock file is removed, replaced by a new
// file or renamed (a user deleting it as stale): a second program started
// there is refused all the same, naming the first, opens none of the
// folder's files (the database least of all) and makes no lock file; on the
// X server its box closed by Return, it ends with 1. The first still holds
// the folder.
void aSecondStartAfterTheLockFileChanged(LockFileChange how, bool onTheXServer) {
    SCOPED_TRACE(describe(how));
    TempDb folder;
    const QString canonical = QFileInfo(folder.dir()).canonicalFilePath();
    Program first(canonical);
    ASSERT_TRUE(until([&] { return namedHolder(canonical) == first.pid() && opensTheDatabase(first, folder.path()); }));
    change(how, QDir(canonical).filePath(kLockFileName));
    // The lock file's place as the change left it (the first program's own
    // files change as it runs): the second does not make one there.
    const QFileInfo lockFile(QDir(canonical).filePath(kLockFileName));
    const auto lockFileState = [&] {
        QFileInfo now(lockFile.filePath());
        return now.exists() ? QStringLiteral("a file of %1 bytes").arg(now.size()) : QStringLiteral("none");
    };
    const QString before = lockFileState();

    StartAs as;
    as.onTheXServer = onTheXServer;
    Program second(canonical, as);
    const QString said = FolderInUseMessage(canonical, first.pid());
    const QString err = second.stderrHolding(said);
    EXPECT_TRUE(err.contains(said)) << err.toStdString();
    QThread::msleep(200);
    ASSERT_TRUE(second.running());
    for (const QString& file : second.openFiles()) EXPECT_FALSE(file.startsWith(canonical)) << file.toStdString();
    EXPECT_FALSE(opensTheDatabase(second, folder.path()));
    EXPECT_EQ(lockFileState(), before);
    EXPECT_TRUE(first.running());

    if (!onTheXServer) return;
    XServerKeys keys;
    if (!keys.usable()) GTEST_SKIP() << "no XTEST on this X server (libXtst)";
    int ended = -1;
    for (int tries = 0; tries < 100 && ended < 0; ++tries) {
        keys.pressReturn();
        ended = second.endedWith(200);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(first.running());
}

TEST(OneProgramPerDataFolder, ALockFileRemovedReplacedOrRenamedLetsNoSecondProgramIn) {
    for (const LockFileChange how : {LockFileChange::Removed, LockFileChange::Replaced, LockFileChange::Renamed})
        aSecondStartAfterTheLockFileChanged(how, false);
}

TEST(XDisplayOneProgramPerDataFolder, ASecondStartAfterTheLockFileWentEndsWithOne) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    for (const LockFileChange how : {LockFileChange::Removed, LockFileChange::Replaced, LockFileChange::Renamed})
        aSecondStartAfterTheLockFileChanged(how, true);
}

// ---------------------------------------------------------------- a database the start refuses

// A database without a column the program uses: the program started on it
// says so on its standard error (and in its box), naming the file, the table
// and the column, and leaves the file as it was, not even held open.
TEST(RefusedDatabase, AStartOnADatabaseWithoutAColumnSaysWhichAndWritesNothing) {
    TempDb folder;
    const QString canonical = QFileInfo(folder.dir()).canonicalFilePath();
    const QString database = QDir(canonical).filePath(QStringLiteral("Z3080daq.accdb"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        other.setDatabaseName(database);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE TEST_RESULT DROP COLUMN CYCLE_NO")));
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    const auto bytes = [&] {
        QFile f(database);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray before = bytes();

    Program program(canonical);
    const QString said = QStringLiteral("The file '%1' is not a Z3080DAQ database (table TEST_RESULT has no column CYCLE_NO).")
                             .arg(database);
    const QString err = program.stderrHolding(said);
    EXPECT_TRUE(err.contains(said)) << err.toStdString();
    QThread::msleep(200);
    EXPECT_TRUE(program.running());
    EXPECT_FALSE(opensTheDatabase(program, database));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal")));
}

// The first program started under umask 077 (as root here), the second as
// another user (nobody) on the same folder: the lock file is every user's,
// so the second is refused as any second program is, naming the first; once
// the first is gone, the lock file it left takes the other user's program.
TEST(OneProgramPerDataFolder, AnotherUsersProgramIsKeptOutUnderAnyUmask) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
    if (!nobodyCanRunTheProgram()) GTEST_SKIP() << "the user nobody cannot run " << Z3080_PROGRAM;
    TempDb folder;
    const QString canonical = QFileInfo(folder.dir()).canonicalFilePath();
    ASSERT_EQ(::chmod(QFile::encodeName(canonical).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0666), 0);

    StartAs first;
    first.umask = 077;
    auto holder = std::make_unique<Program>(canonical, first);
    ASSERT_TRUE(until([&] { return namedHolder(canonical) == holder->pid() && opensTheDatabase(*holder, folder.path()); }));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(canonical).filePath(kLockFileName)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    StartAs nobody;
    nobody.nobody = true;
    {
        Program second(canonical, nobody);
        const QString said = FolderInUseMessage(canonical, holder->pid());
        const QString err = second.stderrHolding(said);
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
        QThread::msleep(200);
        ASSERT_TRUE(second.running());
        for (const QString& file : second.openFiles()) EXPECT_FALSE(file.startsWith(canonical)) << file.toStdString();
    }

    holder->kill();
    Program next(canonical, nobody);
    ASSERT_TRUE(until([&] { return namedHolder(canonical) == next.pid() && opensTheDatabase(next, folder.path()); }));
}

}  // namespace
