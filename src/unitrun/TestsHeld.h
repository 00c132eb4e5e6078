#pragma once
// Whether the database still holds the test a recorded row belongs to, as
// the row was recorded into it: TEST_INFO holds its TEST_ID under the same
// TEST_NAME and the same TEST_TIME. The start asks it of every row of the
// spool (RowSpool::StoreAtStart); a run asks it before it stores a row
// (WaitingRows), where a database restored or replaced under a running test,
// or the test deleted by another program, would otherwise give the row to a
// test that is not its own, or to the next test given that number.
//
// A run looks a test up only when another connection has written to the
// database since it last stored a row (PRAGMA data_version,
// db::Connection::dataVersion): a run that nothing else writes beside pays a
// pragma before each row's insert and one after it, and no lookup.

#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace runloop {

// The lookup of tests by their TEST_ID, prepared once for many.
class TestLookup {
public:
    explicit TestLookup(db::Connection* connection);
    // Whether TEST_INFO holds test `testId` named `name` and, unless
    // `started` is empty, of that TEST_TIME (as db::dateToDb writes it). A
    // failure of the database is raised.
    bool Holds(qint32 testId, const QString& name, const QString& started);

private:
    db::Command command_;
};

// The tests a run stores rows into, as the database held them when it last
// stored one.
class TestsHeld {
public:
    // The run made a test on `connection` just now: when it stored no row
    // yet, the database as it is now is what its first row compares with.
    void Made(db::Connection* connection);
    // Whether the database still holds test `testId` as `name` started at
    // `started` (invalid: of any time). Looked up only when another
    // connection has written since the last call (or the connection was
    // opened anew, or cannot tell); the first call of a run takes the
    // database as it is. Without a connection: true (its insert is refused).
    // A failure of the database is raised.
    bool Holds(db::Connection* connection, qint32 testId, const QString& name, const QDateTime& started);

private:
    // A test looked up since the database last moved, and what was found.
    struct Known {
        qint32 testId = 0;
        QString name;
        QString started;
        bool held = false;
    };
    // Where the database stood: its connection's opening and the other connections' commits.
    struct Stand {
        const db::Connection* connection = nullptr;
        quint64 opening = 0;
        qint64 dataVersion = 0;
        bool operator==(const Stand&) const = default;
    };
    static std::optional<Stand> standOf(db::Connection* connection);

    std::optional<Stand> stand_;  // where the database stood at the last row
    std::vector<Known> known_;    // the tests looked up since it stood there
    bool lookUpAll_ = false;      // it moved once: a test not in known_ is looked up
};

}  // namespace runloop
