#pragma once
// What the fuzz targets share: message boxes that answer at once, a scratch
// folder for the files a target writes (with a copy of the empty database
// for a target built with Z3080_EMPTY_DB), and the check that stops the run
// on a broken promise.

#include "platform/Dialogs.h"

#ifdef Z3080_EMPTY_DB
#include "data/Globals.h"
#include "data/clsConnection.h"
#include "platform/Database.h"

#include <QFile>
#endif

#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzzing {

class SilentDialogs : public ui::Handler {
public:
    int message(const ui::MessageRequest&) override { return ui::vbOK; }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest&) override { return std::nullopt; }
};

// Installs the silent dialogs once per process.
inline void silenceDialogs() {
    static SilentDialogs dialogs;
    static const bool installed = (ui::setHandler(&dialogs), true);
    (void)installed;
}

// The template of a target's scratch folder: in memory (/dev/shm) where
// there is one, so that the flushes of every input cost no disk.
inline QString scratchTemplate() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/z3080-fuzz-XXXXXX") : QString();
}

// A failed check says which one before it stops the run, so that a finding
// names its check however the compiler inlined it.
inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s:%d\n", file, line);
    std::abort();
}

#ifdef Z3080_EMPTY_DB
// Copies the empty database into the scratch folder and opens it on `conn`
// with its flushes off (the copy is thrown away). The connection opens the
// database of the working folder: the scratch folder for the opening only,
// so that a corpus given by a relative path still replays.
inline void openScratchDatabase(const QString& folder, clsConnection& conn) {
    const QString file = QDir(folder).filePath(kDatabaseFileName);
    check(QFile::copy(QStringLiteral(Z3080_EMPTY_DB), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString working = QDir::currentPath();
    QDir::setCurrent(folder);
    conn.OpenDB();
    QDir::setCurrent(working);
    check(conn.ADOConnection() && conn.ADOConnection()->isOpen());
    db::Command(conn.ADOConnection(), QStringLiteral("PRAGMA synchronous = OFF")).execute();
}
#endif

}  // namespace fuzzing
