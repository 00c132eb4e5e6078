#pragma once
// What the fuzz targets share: message boxes that answer at once, a scratch
// folder for the files a target writes, and the check that stops the run on
// a broken promise.

#include "platform/Dialogs.h"

#include <QDir>
#include <QString>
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

inline void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzzing
