#pragma once
// The program's data folder as the program reaches it: through a descriptor
// of the folder kept open for the program's whole life (the folder lock's,
// DataFolderHold), never through its name. A path "/proc/self/fd/<n>/<file>"
// names the file in the folder that descriptor was opened on, whatever is
// renamed, removed or made under the folder's name later: a folder renamed
// under the program keeps every file the program writes by itself (the
// spool, the settings, the calibration files, the port map, the reports),
// and a new folder made under the old name gets none of them.
//
// Such a path means this process's folder only: a path handed to another
// program (a desktop application opening a report) or shown to the operator
// is the folder's present name (Shown).
//
// Without a held folder (or without /proc) a folder is reached by its name.

#include <QString>

namespace heldfolder {

// The descriptor `fd` of the folder the program holds (open for reading, a
// folder), kept open by the caller until Let. Nothing is held when the
// system cannot reach the folder through it.
void Hold(int fd);
// The folder of `fd` is no longer held (nothing when another is held).
void Let(int fd);

// "/proc/self/fd/<n>": the held folder; empty when none is held.
QString Path();
// <n>: the descriptor of the held folder; -1 when none is held.
int Descriptor();
// `folder` as the program reaches it: Path() when `folder` names the held
// folder now (the same device and node), else `folder` itself.
QString Reach(const QString& folder);
// `path` as the operator reads it (and another program opens it): a path in
// the held folder (beginning with Path()) with the folder's present name in
// place of Path() (its last name, once it was removed: Gone); any other path
// as it is.
QString Shown(const QString& path);
// Whether the held folder was removed (none held: false).
bool Gone();

// The folder of a descriptor held for the life of the object (Hold, Let).
class Holding {
public:
    explicit Holding(int fd) : fd_(fd) { Hold(fd); }
    ~Holding() { Let(fd_); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    int fd_;
};

}  // namespace heldfolder
