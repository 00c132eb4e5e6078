// The new test's TEST_INFO row as the test windows write it: its key is the
// one its insert returned, also when a stored test has the same name, and
// one that no stored row carries.

#include "data/RecordFixture.h"
#include "data/clsTEST_INFO.h"
#include "dialogs/NewTestRecord.h"

using testing_support::RecordFixture;

namespace {
class NewTestRecord : public RecordFixture {};
}  // namespace

TEST_F(NewTestRecord, AddTestInfoTakesTheKeyOfItsOwnRowWithANamesakeStored) {
    clsTEST_INFO older;
    older.ConnectX(&conn);
    older.TEST_NAME("Run A");
    older.Fluid_ID("Older");
    older.AddNew();
    const int olderKey = lastKey();

    clsTEST_INFO info;
    info.ConnectX(&conn);
    newtest::NewTestFields f;
    f.testName = "Run A";
    f.fluidId = "Brine";
    f.bobNo = "B2";
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    const qint32 key = newtest::AddTestInfo(info, f, when);

    EXPECT_NE(key, olderKey);
    EXPECT_EQ(key, scalar("SELECT TEST_ID FROM TEST_INFO WHERE FLUID_ID = 'Brine'").toInt());
    // The record object holds the new test's row.
    EXPECT_FALSE(info.Eof());
    EXPECT_EQ(info.Test_Id(), key);
    EXPECT_EQ(info.TEST_NAME(), "Run A");
    EXPECT_EQ(info.Fluid_ID(), "Brine");
    EXPECT_EQ(info.BOB_NO(), "B2");
    EXPECT_EQ(info.TEST_TIME(), when);

    // A refused insert raises and stores nothing.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON TEST_INFO BEGIN SELECT RAISE(ABORT, 'database is full'); END");
    EXPECT_THROW(newtest::AddTestInfo(info, f, when), db::DbError);
    EXPECT_EQ(count("TEST_INFO"), 2);
}

// A new test never takes a number that stored rows carry: rows of
// TEST_RESULT whose test is gone (a database restored from a copy taken
// before their test began, which takes the key counter back too) and the
// rows kept outside the database (the spool's, which the window gives).
TEST_F(NewTestRecord, ANewTestTakesNoNumberThatStoredRowsCarry) {
    clsTEST_INFO info;
    info.ConnectX(&conn);
    newtest::NewTestFields f;
    f.testName = "Next";
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));

    sql("INSERT INTO TEST_RESULT (TEST_ID, RESULT_TIME) VALUES (5, 1)");
    EXPECT_EQ(newtest::AddTestInfo(info, f, when), 6);

    EXPECT_EQ(newtest::AddTestInfo(info, f, when, 9), 10);

    // The counter the database keeps is not taken back by it: the next is above the last given.
    EXPECT_EQ(newtest::AddTestInfo(info, f, when), 11);
}
