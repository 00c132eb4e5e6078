/*
 * Test helpers that put a SQLite database into fault states and check how writes behave in them.
 * One helper holds an exclusive lock from a second connection, one caps the file at its current
 * page count and fills it, and one makes a folder immutable with chattr. Each guard undoes its
 * fault through Release, MakeRoom or Allow, and the lock and folder guards also do so from their
 * destructors. Two checks run a transaction whose second statement is refused and confirm that the
 * first statement was stored and then undone.
 */
#include "support/DatabaseFaults.h"

#include "data/DatabaseFileName.h"
#include "data/clsConnection.h"
#include "support/TempDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlError>
#include <QVariant>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

namespace testing_support {

// Retries BEGIN EXCLUSIVE every 5 ms until it succeeds or 30 seconds pass. A failure is only
// reported through EXPECT_TRUE, so the object still exists without holding the lock.
LockedDatabase::LockedDatabase(const QString& path) {
    other_.open(path);
    query_ = std::make_unique<QSqlQuery>(other_.handle());
    // Each try waits the connection's own busy wait; a writer that keeps the
    // file longer is waited for again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool locked = query_->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    while (!locked && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        locked = query_->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    EXPECT_TRUE(locked) << query_->lastError().text().toStdString();
}

LockedDatabase::~LockedDatabase() { Release(); }

// Resetting query_ after the COMMIT makes later calls, including the one from the destructor, do
// nothing.
void LockedDatabase::Release() {
    if (!query_) return;
    EXPECT_TRUE(query_->exec(QStringLiteral("COMMIT")));
    query_.reset();
}

// Capping max_page_count at the current page count means the first insert that needs a new page
// fails. full_ is set only by that failure. The rows inserted with TEST_ID 99 stay in the database
// until a caller deletes them.
FullDatabase::FullDatabase(clsConnection& connection) : connection_(connection) {
    QSqlQuery q(connection_.ADOConnection()->handle());
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next()) {
        ADD_FAILURE() << "the page count could not be read";
        return;
    }
    const qint64 pages = q.value(0).toLongLong();
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    for (int filled = 0; filled < 10000; ++filled) {
        if (!q.exec(QStringLiteral("INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (99, 0)"))) {
            full_ = true;
            return;
        }
    }
    ADD_FAILURE() << "the database did not fill up";
}

// Lifts the page cap but removes none of the filler rows.
void FullDatabase::MakeRoom() {
    QSqlQuery q(connection_.ADOConnection()->handle());
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
}

// refusing is true only when chattr exits with 0, so Allow never runs chattr -i for a folder this
// object did not lock.
RefusingFolder::RefusingFolder(const QString& folder) : folder_(folder) {
    refusing = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_}) == 0;
}

RefusingFolder::~RefusingFolder() { Allow(); }

void RefusingFolder::Allow() {
    if (refusing) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
    refusing = false;
}

namespace {
// Returns -1 when the query fails, so a failed count is not mistaken for zero rows.
int namedTests(clsConnection& connection, const QString& name) {
    QSqlQuery q(connection.ADOConnection()->handle());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM TEST_INFO WHERE TEST_NAME = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}
}  // namespace

// EXPECT_THROW requires RunInTransaction to let the DbError out. The return value tells whether
// the first insert ran before rest raised it.
bool WriteRefusedAfterItsFirstStatement(clsConnection& connection, const QString& name,
                                        const std::function<void(db::Command& insert)>& rest) {
    db::Command insert(connection.ADOConnection(), QStringLiteral("INSERT INTO TEST_INFO (TEST_NAME) VALUES (?)"));
    insert.appendParameter(QStringLiteral("TEST_NAME"), db::adVarChar, 50);
    bool firstStored = false;
    EXPECT_THROW(RunInTransaction(&connection,
                                  [&] {
                                      insert.setValue(0, name);
                                      insert.execute();
                                      firstStored = true;
                                      rest(insert);
                                  }),
                 db::DbError);
    return firstStored;
}

// A 51-character value overflows the 50-character parameter, which makes the second execute fail
// after the first has succeeded.
void ExpectAWriteRefusedHalfWayLeavesNothing(clsConnection& connection) {
    EXPECT_FALSE(connection.InTransaction());
    const QString name = QStringLiteral("whole or nothing");
    EXPECT_TRUE(WriteRefusedAfterItsFirstStatement(connection, name, [](db::Command& insert) {
        insert.setValue(0, QString(51, QLatin1Char('x')));  // longer than the parameter allows
        insert.execute();
    }));
    EXPECT_EQ(namedTests(connection, name), 0) << "a write refused half-way kept its first statement";
    EXPECT_FALSE(connection.InTransaction());
}

void RefuseAWriteOnAFullDisk(clsConnection& connection) {
    const QString name = QStringLiteral("refused on a full disk");
    {
        FullDatabase full(connection);
        ASSERT_TRUE(full.full());
        db::Command info(connection.ADOConnection(), QStringLiteral("INSERT INTO TEST_INFO (TEST_NAME) VALUES (?)"));
        info.appendParameter(QStringLiteral("TEST_NAME"), db::adVarChar, 50, name);
        db::Command result(connection.ADOConnection(),
                           QStringLiteral("INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (98, 1)"));
        bool firstStored = false;
        bool undoneBySqlite = false;
        try {
            RunInTransaction(&connection, [&] {
                info.execute();
                firstStored = true;
                try {
                    result.execute();
                } catch (const db::DbError&) {
                    // The fault itself: SQLite has undone the transaction, a ROLLBACK finds none.
                    undoneBySqlite = !connection.ADOConnection()->inTransaction();
                    throw;
                }
            });
            ADD_FAILURE() << "a full database took the write";
        } catch (const db::DbError& e) {
            // Extended result codes keep the primary code in the low byte, so masking with 0xff
            // compares only the primary code.
            EXPECT_EQ(e.number() & 0xff, 13) << e.description().toStdString();  // SQLITE_FULL
        }
        EXPECT_TRUE(firstStored);
        EXPECT_TRUE(undoneBySqlite);
        // Room is made while the guard is still in scope, so the count and the cleanup below run
        // on a database that accepts writes again.
        full.MakeRoom();
    }
    EXPECT_EQ(namedTests(connection, name), 0);
    QSqlQuery q(connection.ADOConnection()->handle());
    EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM TEST_RESULT WHERE TEST_ID = 99")));
}

// The temporary folder is removed when this function returns, so the file is read into memory
// first. The inner scope closes the connection before the file is read.
QByteArray AnotherLabDatabase(qint32 testId, double time) {
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(kDatabaseFileName);
    EXPECT_TRUE(QFile::copy(emptyDbPath(), path));
    // QFile::copy keeps the source file's permissions, so the copy is made owner-writable before
    // it is opened for the insert.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection other;
        other.open(path);
        db::Command insert(&other, "INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (?, ?)");
        insert.appendParameter("pTEST_ID", db::adInteger, 0, testId);
        insert.appendParameter("pRESULT_TIME", db::adDouble, 0, time);
        insert.executeInsert();
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace testing_support
