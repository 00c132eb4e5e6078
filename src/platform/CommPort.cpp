#include "platform/CommPort.h"

#include "platform/EndStops.h"
#include "platform/FolderFile.h"
#include "platform/HeldFolder.h"
#include "platform/PortReading.h"
#include "platform/RunClock.h"

#include <QSocketNotifier>
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>
#include <QTextStream>
#include <tuple>
#include <unistd.h>

namespace comm {

CommError::CommError(int number, const QString& description, const QString& detail)
    : std::runtime_error((detail.isEmpty() ? description : description + QStringLiteral(" (") + detail +
                                                                 QLatin1Char(')'))
                             .toStdString()),
      number_(number),
      description_(description),
      detail_(detail) {}

QString CommError::fullText() const {
    return detail_.isEmpty() ? description_ : description_ + QStringLiteral(" (") + detail_ + QLatin1Char(')');
}

namespace {

constexpr int kMaxPortNumber = 255;
constexpr int kMaxInputLen = 32767;

CommError errorOf(int number, const QString& detail = QString()) {
    QString text;
    switch (number) {
    case ErrInvalidPropertyValue: text = QStringLiteral("Invalid property value"); break;
    case ErrPortOpenOperation: text = QStringLiteral("Operation not valid while the port is opened"); break;
    case ErrInvalidPortNumber: text = QStringLiteral("Invalid port number"); break;
    case ErrPortAlreadyOpen: text = QStringLiteral("Port already open"); break;
    case ErrSetCommState: text = QStringLiteral("Could not set comm state"); break;
    case ErrPortNotOpen: text = QStringLiteral("Operation valid only when the port is open"); break;
    case ErrReadDevice: text = QStringLiteral("Error reading comm device"); break;
    case ErrWriteDevice: text = QStringLiteral("Error writing comm device"); break;
    default: text = QStringLiteral("Communication error"); break;
    }
    return CommError(number, text, detail);
}

[[noreturn]] void raise(int number, const QString& detail = QString()) { throw errorOf(number, detail); }

// The most characters of a device a message quotes; a longer one is cut.
constexpr int kMaxQuotedDevice = 80;

// A device text holding a NUL or another control character names no device
// of this machine: the system would take only the part before a NUL, and a
// line break or escape in a message would hide what follows.
bool holdsControlCharacter(const QString& device) {
    return std::any_of(device.cbegin(), device.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

// The device in a message: at most kMaxQuotedDevice characters, a longer
// one cut with the count of its characters; a control character shown as
// "?".
QString quotedDevice(const QString& device) {
    QString shown = device.left(kMaxQuotedDevice);
    for (QChar& c : shown)
        if (holdsControlCharacter(QString(c))) c = QLatin1Char('?');
    if (device.size() > kMaxQuotedDevice)
        shown += QStringLiteral("... (%1 characters)").arg(device.size());
    return shown;
}

// A line of the map in another form: its number, the file and the line,
// that the whole map is refused until it is mended, and how a note is written.
QString lineRefusal(const QString& path, int lineNumber, const QString& line) {
    return QStringLiteral("line %1 of the port map %2 is not \"N=device\": \"%3\". A line in another form "
                          "refuses the whole map, whichever port it is about: no port of the map is used until "
                          "that line is mended (a note line begins with \"#\")")
        .arg(lineNumber)
        .arg(path, line);
}

// The "N=device" line of the map file in mapFolder for port N (the last one
// counts; port 0 takes none: the map is only checked); empty device when
// there is none, refusal set when the file is there but cannot be read, holds
// a line that is not blank, a comment or "N=device", or the device it gives
// cannot be one.
DeviceLookup mapFileEntry(int portNumber, const QString& mapFolder) {
    DeviceLookup found;
    if (mapFolder.isEmpty()) return found;
    // Reached through the folder given (the held data folder's descriptor),
    // named in a message by the folder's present name.
    const QString reached = QDir(mapFolder).filePath(QString::fromLatin1(kPortMapFileName));
    const QString path = heldfolder::Shown(reached);
    const QFileInfo info(reached);
    if (!info.exists() && !info.isSymLink()) return found;  // no map file: the defaults
    auto refuse = [&](const QString& why) {
        found.device.clear();
        found.refusal = QStringLiteral("the port map %1 cannot be read: %2").arg(path, why);
        return found;
    };
    if (!info.exists()) return refuse(QStringLiteral("it is a link to nothing"));
    if (info.isDir()) return refuse(QStringLiteral("it is a folder"));
    // A FIFO would hold the open until something writes to it, a device may never end.
    if (!info.isFile()) return refuse(QStringLiteral("it is not a file"));
    // A file of the folder's own: never a file outside it through a link.
    if (info.isSymLink()) return refuse(QStringLiteral("it is ") + folderfile::NotAFile(reached));
    QString why;
    const int fd = folderfile::OpenForReading(reached, &why);
    if (fd < 0) return refuse(why);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(f.errorString());
    }
    QTextStream in(&f);
    int lineNumber = 0, foundLine = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
        // A line in another form ("1:/dev/ttyUSB0", "one=/dev/ttyUSB0", a
        // note without "#") may be meant for any port: the whole map is
        // refused rather than a default device opened in its place.
        if (!ok) {
            found.device.clear();
            found.refusal = lineRefusal(path, lineNumber, quotedDevice(line));
            return found;
        }
        if (portNumber > 0 && n == portNumber) {
            found.device = line.mid(eq + 1).trimmed();
            foundLine = lineNumber;
        }
    }
    if (f.error() != QFileDevice::NoError) return refuse(f.errorString());
    // A line of this port that names no device is no leave to open the
    // default one, which may be another instrument's.
    if (foundLine > 0 && found.device.isEmpty()) {
        found.refusal = QStringLiteral("line %1 of the port map %2 names no device").arg(foundLine).arg(path);
        return found;
    }
    if (holdsControlCharacter(found.device)) {
        const QString device = found.device;
        found.device.clear();
        found.refusal = QStringLiteral("line %1 of the port map %2 gives the device \"%3\", which holds a control "
                                       "character")
                            .arg(foundLine)
                            .arg(path, quotedDevice(device));
    }
    return found;
}

}  // namespace

QString PortEnvironmentVariable(int portNumber) {
    return QStringLiteral("Z3080_PORT_") + QString::number(portNumber);
}

std::optional<CommError> PortMapError(const QString& mapFolder) {
    const QString refusal = mapFileEntry(0, mapFolder).refusal;
    if (refusal.isEmpty()) return std::nullopt;
    return errorOf(ErrInvalidPortNumber, refusal);
}

DeviceLookup LookUpDevice(int portNumber, const QString& mapFolder) {
    DeviceLookup found;
    if (portNumber < 1 || portNumber > kMaxPortNumber) return found;
    const QString variable = PortEnvironmentVariable(portNumber);
    const QString env = qEnvironmentVariable(variable.toLatin1().constData()).trimmed();
    if (!env.isEmpty()) {
        if (holdsControlCharacter(env))
            found.refusal = QStringLiteral("the device \"%1\" of %2 holds a control character")
                                .arg(quotedDevice(env), variable);
        else
            found.device = env;
        return found;
    }
    found = mapFileEntry(portNumber, mapFolder);
    if (found.device.isEmpty() && found.refusal.isEmpty())
        found.device = QStringLiteral("/dev/ttyS") + QString::number(portNumber - 1);
    return found;
}

QString DevicePath(int portNumber, const QString& mapFolder) { return LookUpDevice(portNumber, mapFolder).device; }

QString PortName(int portNumber, const QString& device) {
    return QStringLiteral("port %1 (%2)")
        .arg(portNumber)
        .arg(device.isEmpty() ? QStringLiteral("no device") : quotedDevice(device));
}

CommPort::CommPort() : port_(std::make_unique<QSerialPort>()), line_(std::make_shared<PortLine>()) {}

CommPort::~CommPort() { closePort(); }

int CommPort::Descriptor() const { return port_->isOpen() ? int(port_->handle()) : -1; }

void CommPort::closePort() {
    // No end, reading or write may reach the descriptor's number once the
    // system has given it to another file.
    endstops::Clear(Descriptor());
    line_->Detach();
    if (port_->isOpen()) port_->close();
    port_->clearError();
}

void CommPort::UnitSetGoing(const QString& stop, const QString& off) {
    if (!port_->isOpen()) return;
    endstops::Register(Descriptor(), stop.toLatin1().toStdString(), off.toLatin1().toStdString());
}

void CommPort::UnitStopped() { endstops::Clear(Descriptor()); }

void CommPort::PortNumber(int number) {
    if (PortOpen()) raise(ErrPortOpenOperation);
    if (number < 1 || number > kMaxPortNumber)
        raise(ErrInvalidPortNumber, comm::PortName(number, QString()));
    portNumber_ = number;
}

void CommPort::Settings(const QString& settings) {
    const QStringList parts = settings.split(QLatin1Char(','));
    if (parts.size() != 4) raise(ErrInvalidPropertyValue, QStringLiteral("settings \"") + settings + QLatin1Char('"'));
    bool ok = false;
    const qint64 baud = parts[0].trimmed().toLongLong(&ok);
    const bool baudOk = ok && baud > 0 && baud <= 4000000;
    const QString par = parts[1].trimmed().toLower();
    const bool parOk = par.size() == 1 && QStringLiteral("neoms").contains(par);
    const int data = parts[2].trimmed().toInt(&ok);
    const bool dataOk = ok && data >= 5 && data <= 8;
    const QString stop = parts[3].trimmed();
    const int stopCode = stop == QLatin1String("1") ? 1 : stop == QLatin1String("2") ? 2 : stop == QLatin1String("1.5") ? 3 : 0;
    if (!baudOk || !parOk || !dataOk || stopCode == 0)
        raise(ErrInvalidPropertyValue, QStringLiteral("settings \"") + settings + QLatin1Char('"'));

    const auto old = std::make_tuple(settings_, baud_, parity_, dataBits_, stopBits_);
    settings_ = settings;
    baud_ = qint32(baud);
    parity_ = char(par[0].unicode());
    dataBits_ = data;
    stopBits_ = stopCode;
    if (PortOpen() && !applySettings()) {
        const QString why = port_->errorString();
        port_->clearError();
        std::tie(settings_, baud_, parity_, dataBits_, stopBits_) = old;
        applySettings();
        port_->clearError();
        raise(ErrSetCommState, openDevice_ + QStringLiteral(": ") + why);
    }
}

bool CommPort::PortOpen() const { return port_->isOpen(); }

QString CommPort::DevicePath() const { return PortOpen() ? openDevice_ : comm::DevicePath(portNumber_, mapFolder_); }

QString CommPort::PortName() const { return comm::PortName(portNumber_, DevicePath()); }

// Applies the settings to the open port. Only a refused line setting counts;
// the modem-line calls a pseudo-terminal does not support are not used.
bool CommPort::applySettings() {
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (parity_) {
    case 'e': parity = QSerialPort::EvenParity; break;
    case 'o': parity = QSerialPort::OddParity; break;
    case 'm': parity = QSerialPort::MarkParity; break;
    case 's': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    const auto stop = stopBits_ == 2 ? QSerialPort::TwoStop
                      : stopBits_ == 3 ? QSerialPort::OneAndHalfStop
                                       : QSerialPort::OneStop;
    return port_->setBaudRate(baud_) && port_->setParity(parity) &&
           port_->setDataBits(QSerialPort::DataBits(dataBits_)) && port_->setStopBits(stop) &&
           port_->setFlowControl(QSerialPort::NoFlowControl);
}

void CommPort::PortOpen(bool open) {
    if (!open) {
        closePort();
        return;
    }
    if (port_->isOpen())
        raise(ErrPortAlreadyOpen, comm::PortName(portNumber_, openDevice_));

    // A map that cannot be read or a device that cannot be one opens nothing:
    // never the default device in its place, which may be another instrument.
    const DeviceLookup lookup = LookUpDevice(portNumber_, mapFolder_);
    if (!lookup.refusal.isEmpty())
        raise(ErrInvalidPortNumber, comm::PortName(portNumber_, QString()) + QStringLiteral(": ") + lookup.refusal);
    const QString device = lookup.device;
    const QString what = comm::PortName(portNumber_, device);
    port_->setPortName(device);
    port_->clearError();
    if (!port_->open(QIODevice::ReadWrite)) {
        const auto error = port_->error();
        const QString why = port_->errorString();
        port_->clearError();
        switch (error) {
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            raise(ErrPortAlreadyOpen, what + QStringLiteral(": ") + why);
        default:
            raise(ErrInvalidPortNumber, what + QStringLiteral(": ") + why);
        }
    }
    openDevice_ = device;
    if (!applySettings()) {
        const QString why = port_->errorString();
        closePort();
        port_->clearError();
        raise(ErrSetCommState, what + QStringLiteral(": ") + why);
    }
    port_->clearError();
    // The line is read by the reading thread (PortReading.h) and written
    // with write(2): the serial port object only opens, sets and closes it,
    // and its own notifiers would take bytes from under the thread.
    for (QSocketNotifier* notifier : port_->findChildren<QSocketNotifier*>()) notifier->setEnabled(false);
    line_->Attach(int(port_->handle()));
}

void CommPort::InputLen(int length) {
    if (length < 0 || length > kMaxInputLen) raise(ErrInvalidPropertyValue, QStringLiteral("input length ") + QString::number(length));
    inputLen_ = length;
}

void CommPort::requireOpen() const {
    if (!port_->isOpen()) raise(ErrPortNotOpen, PortName());
}

// Reads what the system holds for the port now (the reading thread may have
// read it already), so that a window's read finds every byte that arrived.
// A device that has gone away (a USB adapter pulled, the far end of a
// terminal closed) fails its reads; the port is closed then, so that the
// window's next polls find a closed port instead of failing again, and the
// loss is raised once.
void CommPort::pullReceived() {
    line_->Pump();
    if (line_->Lost().isEmpty()) return;
    const QString what =
        comm::PortName(portNumber_, openDevice_) + QStringLiteral(": the device is no longer available");
    closePort();
    raise(ErrReadDevice, what);
}

namespace {
// A tick the timer catches up on takes what had arrived by its time.
std::optional<quint32> takenBy() {
    if (const std::optional<tick::TickMoment> tick = tick::CurrentTick(); tick && tick->catchingUp) return tick->due;
    return std::nullopt;
}
}  // namespace

QString CommPort::Input() {
    requireOpen();
    pullReceived();
    return QString::fromLatin1(line_->TakeArrived(inputLen_, takenBy()));
}

std::vector<CommPort::ArrivedText> CommPort::InputByArrival() {
    requireOpen();
    pullReceived();
    std::vector<ArrivedText> reads;
    for (const PortLine::ArrivedBytes& read : line_->TakeArrivedReads(takenBy()))
        reads.push_back({QString::fromLatin1(read.bytes), read.atMs});
    return reads;
}

QString CommPort::ArrivedBy(quint32 clockMs) {
    if (!PortOpen()) return QString();
    line_->Pump();
    return QString::fromLatin1(line_->PeekArrived(clockMs));
}

quint32 CommPort::LastArrival() const { return line_->LastArrival(); }

// A frame that did not leave is never silence: the caller may believe a unit
// has stopped that has not. The port is closed (as for a read error), so the
// window's next polls find a closed port instead of failing again.
void CommPort::Output(const QString& text) {
    requireOpen();
    QString why;
    {
        // From an end on, only the end writes to a unit: its stop frame
        // last. The end waits for a write under way to leave.
        const endstops::UnitWrite writing;
        if (writing.Barred())
            raise(ErrWriteDevice, comm::PortName(portNumber_, openDevice_) + QStringLiteral(": ") +
                                      PortLine::EndingReason());
        why = line_->WriteBytes(text.toLatin1());
    }
    if (!why.isEmpty()) WriteFailed(why);
}

void CommPort::WriteFailed(const QString& why) {
    const QString what = comm::PortName(portNumber_, openDevice_) + QStringLiteral(": ") + why;
    closePort();
    raise(ErrWriteDevice, what);
}

int CommPort::InBufferCount() {
    requireOpen();
    pullReceived();
    return int(line_->Waiting());
}

}  // namespace comm
