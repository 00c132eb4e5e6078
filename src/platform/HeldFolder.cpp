#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace heldfolder {

namespace {

std::atomic<int> gHeld{-1};

QString pathOf(int fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

bool sameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void Hold(int fd) {
    struct stat byFd {}, byPath {};
    // The system must reach the very folder through the path (a /proc of this process mounted).
    if (fd < 0 || ::fstat(fd, &byFd) != 0 || !S_ISDIR(byFd.st_mode) ||
        ::stat(QFile::encodeName(pathOf(fd)).constData(), &byPath) != 0 || !sameNode(byFd, byPath))
        return;
    gHeld = fd;
}

void Let(int fd) {
    int held = fd;
    gHeld.compare_exchange_strong(held, -1);
}

QString Path() {
    const int fd = gHeld;
    return fd < 0 ? QString() : pathOf(fd);
}

int Descriptor() { return gHeld; }

QString Reach(const QString& folder) {
    const int fd = gHeld;
    struct stat held {}, named {};
    if (fd < 0 || folder.isEmpty() || ::fstat(fd, &held) != 0 ||
        ::stat(QFile::encodeName(folder).constData(), &named) != 0 || !sameNode(held, named))
        return folder;
    return pathOf(fd);
}

QString Shown(const QString& path) {
    const QString held = Path();
    if (held.isEmpty() || !path.startsWith(held)) return path;
    const QString rest = path.mid(held.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/'))) return path;
    // The folder's present name, as the system keeps it for the descriptor.
    QString present = QFile::symLinkTarget(held);
    // The system names a folder removed "<its last name> (deleted)".
    const QString removed = QStringLiteral(" (deleted)");
    if (Gone() && present.endsWith(removed)) present.chop(removed.size());
    return present.isEmpty() ? path : present + rest;
}

bool Gone() {
    const int fd = gHeld;
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

}  // namespace heldfolder
