#pragma once
// The tables and columns the program uses, as db/schema.sql makes them: the
// build puts the schema's text in the program, and it is read once into an
// empty database in memory. A database the program opens must have each of
// them (db::Connection::open); there is no other list.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

struct SchemaTable {
    QString name;
    QStringList columns;  // in the schema's order
};

// Every table of the schema, in its order.
const std::vector<SchemaTable>& SchemaTables();

}  // namespace db
