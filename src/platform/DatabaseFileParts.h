#pragma once
// What the database file's check (DatabaseFile.cpp) and the writing out of
// a file gone (DatabaseWriteOut.cpp) share, inside the platform layer.

#include "platform/Database.h"

#include <QString>

struct sqlite3;

namespace db::filedetail {

// Tells the program's receiver of the events (SetFileEventHandler), if any.
void tell(const FileEvent& event);

// One statement of the connection that gives one row; its first column as
// text ("" when it failed or gave no row), its second in *second.
QString firstColumn(sqlite3* handle, const char* text, QString* second = nullptr);

// The folder's present name (`before` when the system cannot tell it);
// *gone: the folder was removed (then its name when it was opened).
QString folderPathNow(int folder, const QString& before, bool* gone);

}  // namespace db::filedetail
