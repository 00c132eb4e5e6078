#pragma once
// The SQLite handle behind a Qt connection, for the database's own files.

#include <QSqlDatabase>

struct sqlite3;

namespace db {

// The SQLite handle of an open connection; nullptr for another driver.
sqlite3* sqliteHandle(QSqlDatabase& db);

}  // namespace db
