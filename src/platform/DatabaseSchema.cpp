/*
 * Lists the program's tables and their columns by running the built-in schema text in a fresh
 * in-memory SQLite database and reading the result back. readSchema does the work and SchemaTables
 * keeps it in a function-local static, so it is built at the first call and shared after that. If
 * the open or the schema fails, the list is empty.
 */
#include "platform/DatabaseSchema.h"

#include "DatabaseSchemaText.h"

#include <sqlite3.h>

namespace db {

namespace {

QString textOf(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)));
}

// The schema made in an empty database in memory, its tables and columns read back.
std::vector<SchemaTable> readSchema() {
    std::vector<SchemaTable> tables;
    sqlite3* memory = nullptr;
    if (sqlite3_open(":memory:", &memory) == SQLITE_OK &&
        sqlite3_exec(memory, kSchemaText, nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* names = nullptr;
        // Ordering by rowid keeps the tables in the order the schema creates them, and the LIKE
        // filter leaves out SQLite's internal tables.
        sqlite3_prepare_v2(memory,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid",
                           -1, &names, nullptr);
        while (names && sqlite3_step(names) == SQLITE_ROW) tables.push_back({textOf(names, 0), {}});
        sqlite3_finalize(names);
        for (SchemaTable& table : tables) {
            sqlite3_stmt* columns = nullptr;
            sqlite3_prepare_v2(memory, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &columns, nullptr);
            const QByteArray name = table.name.toUtf8();
            sqlite3_bind_text(columns, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (columns && sqlite3_step(columns) == SQLITE_ROW) table.columns << textOf(columns, 0);
            sqlite3_finalize(columns);
        }
    }
    // This also frees the handle that sqlite3_open may return when the open fails.
    sqlite3_close(memory);
    return tables;
}

}  // namespace

const std::vector<SchemaTable>& SchemaTables() {
    static const std::vector<SchemaTable> tables = readSchema();
    return tables;
}

}  // namespace db
