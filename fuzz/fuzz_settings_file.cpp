// Fuzz target: the settings file ("initial.txt" of the data folder) as the
// program finds it at start-up, and its unit port lines as the test
// container and the calibration window read them.
//
// The first byte says what stands in the file's place (its value modulo 4):
// 0 the other bytes as the file, 1 a folder, 2 a link to nothing, 3 a link
// to a file whose every read fails (/proc/self/mem). Inputs reach past the
// 64 KiB a port reader might stop at (scripts/fuzz.sh gives this target its
// own length limit).
//
// Besides crashes and hangs it checks what every window relies on:
//  - the container's port reading (ReadUnitPorts) is this target's own
//    reading of the whole file: its lines split at CR LF, CR or LF, units
//    1 to 8 by ReadPortLine, 62 when the file has fewer lines;
//  - the start-up reads the same ports;
//  - a file that is there but cannot be read fails the container, is named
//    by the start-up (its number or the file), and is neither replaced nor
//    copied;
//  - after the start-up a unit system and a K unit that exist, a scale
//    factor a layout can use, and a file rewritten in its normal form, which
//    reads back to the same settings, the same bytes and the same ports.
//
// It works in a scratch folder in memory (fuzzing::scratchTemplate), removed
// when the run ends.

#include "FuzzSupport.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/UnitPorts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

using fuzzing::check;

namespace {

// Message boxes answered at once, the last prompt kept.
class RecordingDialogs : public fuzzing::SilentDialogs {
public:
    int message(const ui::MessageRequest& r) override {
        prompts.push_back(r.prompt);
        return ui::vbOK;
    }
    std::vector<QString> prompts;
};

RecordingDialogs& dialogs() {
    static RecordingDialogs d;
    static const bool installed = (ui::setHandler(&d), true);
    (void)installed;
    return d;
}

QString settingsPath() { return dataFile(kSettingsFileName); }

QByteArray readSettings() {
    QFile f(settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ports of units 1 to 8 as the container reads them, and the number of
// the failure that stopped the read (0: none).
struct PortRead {
    std::vector<int> ports;
    int failure = 0;
    bool operator==(const PortRead&) const = default;
};

PortRead containerPorts() {
    PortRead r;
    try {
        unit::ReadUnitPorts(unit::kUnitCount, [&](int u, int p) {
            check(u == int(r.ports.size()) + 1);
            r.ports.push_back(p);
        });
    } catch (const unit::PortFileError& e) {
        r.failure = e.number();
    }
    return r;
}

// This target's own reading: the whole file split into lines, each port line
// by ReadPortLine.
PortRead expectedPorts(const QByteArray& bytes) {
    std::vector<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(QString::fromLatin1(bytes.mid(start, i - start)));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(QString::fromLatin1(bytes.mid(start)));
    PortRead r;
    for (size_t k = 0; k < size_t(unit::kUnitCount); ++k) {
        if (k >= lines.size()) {
            r.failure = 62;
            break;
        }
        const PortLine line = ReadPortLine(lines[k]);
        if (!line.ok()) {
            r.failure = line.failure.number;
            break;
        }
        r.ports.push_back(line.port);
    }
    return r;
}

void place(int kind, const QByteArray& bytes) {
    const QString path = settingsPath();
    QFile::remove(path);
    QDir(gAppPath).rmdir(kSettingsFileName);
    QFile::remove(dataFile(kSettingsCopyName));
    switch (kind) {
    case 1: check(QDir(gAppPath).mkdir(kSettingsFileName)); break;
    case 2: check(QFile::link(path + QStringLiteral(".gone"), path)); break;
    case 3: check(QFile::link(QStringLiteral("/proc/self/mem"), path)); break;
    default: {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder(fuzzing::scratchTemplate());
    check(folder.isValid());
    gAppPath = folder.path();
    if (size == 0) return 0;
    RecordingDialogs& boxes = dialogs();
    const int kind = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    place(kind, bytes);

    const PortRead before = containerPorts();
    InitialLineSlots lines;
    gBySR = false;
    boxes.prompts.clear();
    ReadInitialFile(lines);
    check(gUnitSystem == 1 || gUnitSystem == 2);
    check(gKUnit == 1 || gKUnit == 2);
    check(ScaleFactorInRange(gSF));

    if (kind != 0) {
        // Refused, named by the start-up with the same number, left in place.
        check(before.ports.empty() && before.failure != 0);
        check(!boxes.prompts.empty());
        const QString& shown = boxes.prompts.front();
        check(shown.contains(QString::number(before.failure)) || shown.contains(kSettingsFileName));
        const QFileInfo info(settingsPath());
        check(kind == 1 ? info.isDir() : info.isSymLink());
        check(!QFileInfo::exists(dataFile(kSettingsCopyName)));
        check(containerPorts() == before);
        return 0;
    }

    check(before == expectedPorts(bytes));
    // The start-up read the same ports (it keeps the first 20 lines).
    for (size_t k = 0; k < before.ports.size(); ++k) check(ReadPortLine(lines[k + 1]).port == before.ports[k]);

    const QByteArray normal = readSettings();
    const int unitSystem = gUnitSystem;
    const short kUnit = gKUnit;
    const double sf = gSF;
    const bool bySR = gBySR;
    const PortRead ports = containerPorts();
    check(ports == expectedPorts(normal));
    check(ports.failure == 0);
    // A port line read before the rewrite keeps its port.
    for (size_t k = 0; k < before.ports.size(); ++k) check(ports.ports[k] == before.ports[k]);

    InitialLineSlots again;
    ReadInitialFile(again);
    // The file holds the factor in 15 digits: the same text, if not every bit
    // of a longer number read the first time.
    check(gUnitSystem == unitSystem && gKUnit == kUnit && CStr(gSF) == CStr(sf) && gBySR == bySR);
    check(readSettings() == normal);
    check(containerPorts() == ports);
    return 0;
}
