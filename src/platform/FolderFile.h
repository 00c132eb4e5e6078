#pragma once
// The files of a folder opened as files of that folder: never through a
// symbolic link at their name, never waiting on a special file (a FIFO that
// nothing writes, a device), never read past a bound. Every reader and
// writer of the program's own files goes through these (DurableFile too):
// a member of a group sharing the data folder who puts a link or a FIFO at
// one of its names gets a refusal naming the file, and the file the link
// names is never opened.
//
// A name is opened in its folder's descriptor (the held folder's, see
// HeldFolder.h, for a file of the data folder), the last part of the path
// without following a link. A failure comes back as -1 or false with the
// reason in *why, naming the file when the file is the cause ("/data/lab/
// Z3080daq.spool.new is a symbolic link to /home/bob/notes, not a file of
// the folder's own"); nothing is raised.

#include <QByteArray>
#include <QString>

namespace folderfile {

// What is at a name, the name's own (a link is a link, whatever it names).
enum class Kind { Missing, File, Folder, Link, Special, Unknown };
Kind KindAt(const QString& path);

// Why what is at `path` is not a file the program reads or writes, as the
// end of a sentence naming it: "a symbolic link to /x, not a file of the
// folder's own", "a symbolic link to /x, which leads nowhere (a link loop)",
// "a folder, not a file", "a FIFO, not a file"; "" for a file or nothing.
QString NotAFile(const QString& path);
// The same with the file named first: "<path> is a folder, not a file".
QString NotAFileWhy(const QString& path);

// Opens the regular file at `path` for reading, its descriptor blocking as
// usual once it is known to be a file (the caller closes it). A link, a
// folder or a special file at the name is refused; -1 then, *errnum (when
// given) the system's number (ELOOP for a link).
int OpenForReading(const QString& path, QString* why, int* errnum = nullptr);

// The bytes of the regular file at `path`, at most `limit` of them (a
// larger file is refused: "larger than N bytes"). False with the reason
// when it cannot be read.
bool Read(const QString& path, qint64 limit, QByteArray* bytes, QString* why, int* errnum = nullptr);

// Opens the file at `path` for appending (flags O_WRONLY | O_APPEND are
// given), made with mode 0666 less the umask when missing and `create`:
// *made says so. Refused like OpenForReading.
int OpenForAppend(const QString& path, bool create, bool* made, QString* why, int* errnum = nullptr);
// Opens the existing regular file at `path` for writing in place.
int OpenForWriting(const QString& path, QString* why, int* errnum = nullptr);
// Makes the file at `path`, which must not be there (a link there is
// "there": EEXIST), open for writing.
int MakeNew(const QString& path, QString* why, int* errnum = nullptr);

// `from` renamed to `to` in their folder (both must be in the same one);
// a link at `to` is refused, not replaced. With `noReplace`, a name `to`
// already taken is refused (EEXIST).
bool Rename(const QString& from, const QString& to, bool noReplace, QString* why, int* errnum = nullptr);
// The name removed from its folder (a link as a link); true when none was there.
bool Remove(const QString& path, QString* why);
// The folder holding `path` flushed to the disk.
bool SyncFolderOf(const QString& path, QString* why);
// Makes the folder at `path` when missing; a link or a file there is refused.
bool MakeFolder(const QString& path, QString* why);

// Text read from a file, made safe to show: invalid UTF-8 and control
// characters (but line ends and tabs) shown as U+FFFD, at most `limit`
// characters ("..." after a cut).
QString Printable(const QByteArray& bytes, qsizetype limit);

}  // namespace folderfile
