#include "unitrun/TestsHeld.h"

#include <algorithm>

namespace runloop {

namespace {
// The test a row says it belongs to, as TEST_INFO holds it.
const QString kTestSql = QStringLiteral("SELECT TEST_NAME, TEST_TIME FROM TEST_INFO WHERE TEST_ID = ?");
}  // namespace

TestLookup::TestLookup(db::Connection* connection) : command_(connection, kTestSql) {
    command_.appendParameter(QStringLiteral("pTEST_ID"), db::adInteger);
}

bool TestLookup::Holds(qint32 testId, const QString& name, const QString& started) {
    command_.setValue(0, testId);
    const auto rs = command_.execute();
    return rs->rowCount > 0 && rs->columns[0][0].toString() == name &&
           (started.isEmpty() || db::dateToDb(db::dateFromDb(rs->columns[1][0])) == started);
}

std::optional<TestsHeld::Stand> TestsHeld::standOf(db::Connection* connection) {
    const std::optional<qint64> version = connection->dataVersion();
    if (!version) return std::nullopt;
    return Stand{connection, connection->opening(), *version};
}

void TestsHeld::Made(db::Connection* connection) {
    // The database as it is when the run's first test was made; after that,
    // as it was at the last row stored, which a new test changes nothing of.
    if (!stand_ && !lookUpAll_ && connection) stand_ = standOf(connection);
}

bool TestsHeld::Holds(db::Connection* connection, qint32 testId, const QString& name, const QDateTime& started) {
    if (!connection) return true;
    const std::optional<Stand> now = standOf(connection);
    const QString startedText = started.isValid() ? db::dateToDb(started) : QString();
    auto lookUp = [&] {
        TestLookup lookup(connection);
        const bool held = lookup.Holds(testId, name, startedText);
        known_.push_back({testId, name, startedText, held});
        return held;
    };
    if (now && stand_ && *now == *stand_) {
        // Nothing written by another connection since the last row.
        const auto it = std::find_if(known_.begin(), known_.end(), [&](const Known& k) {
            return k.testId == testId && k.name == name && k.started == startedText;
        });
        if (it != known_.end()) return it->held;
        return lookUpAll_ ? lookUp() : true;
    }
    if (now && !stand_ && !lookUpAll_) {
        // The run's first row: the database as it is now.
        stand_ = now;
        return true;
    }
    // Another connection wrote (or it cannot be told): every test is looked
    // up again, once each while nothing else is written.
    known_.clear();
    lookUpAll_ = true;
    stand_.reset();
    const bool held = lookUp();
    stand_ = now;
    return held;
}

}  // namespace runloop
