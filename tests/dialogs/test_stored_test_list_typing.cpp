// The name box's type-ahead over a list of stored tests (Open Saved Test and
// the overlay's chooser), without a window.

#include "dialogs/StoredTestList.h"
#include "dialogs/StoredTestListTyping.h"
#include "platform/FlexGrid.h"

#include <gtest/gtest.h>

TEST(StoredTestListTyping, TypeAheadFindsFirstPrefixWithLetterCase) {
    FlexGridModel g;
    g.Cols(4);
    g.Rows(1);
    QVector<storedtests::StoredTest> tests;
    for (const char* name : {"Abc", "abd", "T10", "T1", "zz"}) tests << storedtests::StoredTest{name, {}, {}, "B1", 0};
    storedtests::FillStoredTestGrid(g, tests, storedtests::TypeColumn::BobNo);
    struct Case {
        const char* typed;
        int row;
    } cases[] = {
        {"ab", 2},   // Abc does not begin with "ab": letter case counts
        {"A", 1},
        {"T1", 3},   // T10 comes first
        {"T1 ", 5},  // no name begins with it: the last row stays current
        {"q", 5},
    };
    for (const auto& c : cases) {
        g.Row(1);
        EXPECT_EQ(storedtests::TypeAheadRow(g, QString::fromLatin1(c.typed)), c.row) << c.typed;
        EXPECT_EQ(g.Row(), c.row) << c.typed;
        EXPECT_EQ(g.Col(), 0);
    }
    g.Row(3);
    EXPECT_EQ(storedtests::TypeAheadRow(g, QString()), -1);
    EXPECT_EQ(g.Row(), 3);
}
