// Fuzz target: arbitrary bytes as the data folder's ports.txt, the map of
// port numbers to devices, read for every port number a window may open
// (and some it may not).
//
// The top two bits of the first byte say what stands in the map's place:
// 0 the bytes as a file, 1 a folder, 2 a link to nothing, 3 the file without
// any permission (unreadable unless run as root). The whole input is the
// file's text either way.
//
// Besides crashes and hangs it checks what must hold: a number outside 1 ..
// 255 has no device. A map that is there but cannot be read gives no device
// for any number, and its refusal names the file. A map of UTF-8 text with a
// line that is not blank, a "#" comment or "N=device" gives no device for
// any number, the refusal naming its first such line; a refusal of a line's
// form names such a line. Otherwise every number has
// a device, or a refusal naming the file's line; a device has no blanks at
// its ends and no NUL or other control character (the system would open the
// part before a NUL), and is the port's own default or a text of the file
// (bytes that are no UTF-8 and carriage returns aside). A message quotes at
// most a short piece of a long device.

#include "FuzzSupport.h"
#include "platform/CommPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using fuzzing::check;

namespace {

// A control character by this target's own reading: C0, DEL and C1.
bool holdsControl(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return true;
    return false;
}

// The number of the first line of text that is not blank, a "#" comment or
// "N=device" with N an integer; 0 when every line is one of those.
int firstLineInAnotherForm(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        if (eq > 0) line.left(eq).trimmed().toInt(&ok);
        if (!ok) return i + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir(fuzzing::scratchTemplate());
    static const bool unset = [] {
        for (int n = 0; n <= 256; ++n) qunsetenv(comm::PortEnvironmentVariable(n).toLatin1().constData());
        return true;
    }();
    (void)unset;
    check(dir.isValid());
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString map = QDir(dir.path()).filePath(QString::fromLatin1(comm::kPortMapFileName));
    const int kind = size > 0 ? data[0] >> 6 : 0;
    const bool unreadable = kind == 1 || kind == 2 || (kind == 3 && ::geteuid() != 0);
    QFile::remove(map);
    QDir(dir.path()).rmdir(QString::fromLatin1(comm::kPortMapFileName));
    if (kind == 1) {
        check(QDir(dir.path()).mkdir(QString::fromLatin1(comm::kPortMapFileName)));
    } else if (kind == 2) {
        check(QFile::link(map + QStringLiteral(".gone"), map));
    } else {
        QFile f(map);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
        f.close();
        if (kind == 3) QFile::setPermissions(map, {});
    }
    // Bytes that are no UTF-8 may be read as a different number of
    // replacement characters, and the file is read as text (every carriage
    // return dropped): the comparison leaves those out.
    const QString text =
        QString::fromUtf8(bytes).remove(QChar::ReplacementCharacter).remove(QLatin1Char('\r'));
    // A line's form is judged only on text that reads back as its bytes
    // (the reader takes a byte order mark away).
    const bool plainText =
        QString::fromUtf8(bytes).toUtf8() == bytes && !bytes.startsWith(QByteArray("\xEF\xBB\xBF"));
    const int otherForm =
        plainText ? firstLineInAnotherForm(QString::fromUtf8(bytes).remove(QLatin1Char('\r'))) : 0;
    const QString formRefused = QStringLiteral(" is not \"N=device\": ");
    const int fromInput = size > 1 ? int(data[1]) : 1;
    for (int n : {-1, 0, 1, 2, 20, 255, 256, fromInput}) {
        const comm::DeviceLookup found = comm::LookUpDevice(n, dir.path());
        const QString device = comm::DevicePath(n, dir.path());
        check(device == found.device);
        if (n < 1 || n > 255) {
            check(device.isEmpty() && found.refusal.isEmpty());
            continue;
        }
        if (unreadable) {
            check(device.isEmpty());
            check(found.refusal.contains(map));
            continue;
        }
        check(device.isEmpty() != found.refusal.isEmpty());
        if (otherForm > 0)
            check(found.refusal.startsWith(QStringLiteral("line %1 of the port map %2 ").arg(otherForm).arg(map)) &&
                  found.refusal.contains(formRefused));
        if (plainText && found.refusal.contains(formRefused)) check(otherForm > 0);
        if (device.isEmpty()) {
            check(found.refusal.startsWith(QStringLiteral("line ")) && found.refusal.contains(map));
            check(found.refusal.size() < 400);
            continue;
        }
        check(!device.contains(QChar(0)));
        check(!holdsControl(device));
        check(device == device.trimmed());
        check(device == QStringLiteral("/dev/ttyS%1").arg(n - 1) ||
              text.contains(QString(device).remove(QChar::ReplacementCharacter)));
        const QString name = comm::PortName(n, device);
        check(name.size() < 200);
        check(device.size() > 80 || name.contains(device));
    }
    QFile::setPermissions(map, QFile::ReadOwner | QFile::WriteOwner);
    return 0;
}
