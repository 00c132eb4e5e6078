// Fuzz target: arbitrary bytes as the data folder's ports.txt, the map of
// port numbers to devices, read for every port number a window may open
// (and some it may not).
//
// Besides crashes and hangs it checks what must hold: a number outside 1 ..
// 255 has no device; any other has one, without blanks at its ends or a line
// break inside, that is either the port's own default or a text of the file
// (bytes that are no UTF-8 and carriage returns aside).

#include "FuzzSupport.h"
#include "platform/CommPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir(fuzzing::scratchTemplate());
    static const bool unset = [] {
        for (int n = 0; n <= 256; ++n) qunsetenv(comm::PortEnvironmentVariable(n).toLatin1().constData());
        return true;
    }();
    (void)unset;
    check(dir.isValid());
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(comm::kPortMapFileName)));
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
    }
    // Bytes that are no UTF-8 may be read as a different number of
    // replacement characters, and the file is read as text (every carriage
    // return dropped): the comparison leaves those out.
    const QString text =
        QString::fromUtf8(bytes).remove(QChar::ReplacementCharacter).remove(QLatin1Char('\r'));
    const int fromInput = size > 0 ? int(data[0]) : 1;
    for (int n : {-1, 0, 1, 2, 20, 255, 256, fromInput}) {
        const QString device = comm::DevicePath(n, dir.path());
        if (n < 1 || n > 255) {
            check(device.isEmpty());
            continue;
        }
        check(!device.isEmpty());
        check(device == device.trimmed());
        check(!device.contains(QLatin1Char('\n')) && !device.contains(QLatin1Char('\r')));
        check(device == QStringLiteral("/dev/ttyS%1").arg(n - 1) ||
              text.contains(QString(device).remove(QChar::ReplacementCharacter)));
        check(comm::PortName(n, device).contains(device));
    }
    return 0;
}
