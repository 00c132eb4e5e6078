// The stored-test list of the open-test dialog, without a window.

#include "data/DateText.h"
#include "mainwindow/OpenTestList.h"
#include "platform/FlexGrid.h"

#include <gtest/gtest.h>

namespace {

// Builds the rows column by column: column 0 the names, 1 a timestamp text per row, 2 the
// researcher "R" plus the row's index, 3 the bob, with "B1" for every row past the end of bobs.
RowCache listOf(const QStringList& names, const QStringList& bobs = {}) {
    RowCache list(4);
    for (int i = 0; i < names.size(); ++i) {
        list[0] << names[i];
        list[1] << QStringLiteral("2024-03-0%1 00:00:00").arg(i + 1);
        list[2] << QStringLiteral("R%1").arg(i);
        list[3] << (i < bobs.size() ? bobs[i] : QStringLiteral("B1"));
    }
    return list;
}

}  // namespace

TEST(OpenTestList, HeaderIsFourTwoLineColumns) {
    FlexGridModel g;
    InitTestListGrid(g);
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.Rows(), 1);
    // Character 13 (a carriage return) splits each header caption into two lines.
    const QChar cr(13);
    EXPECT_EQ(g.FormatString(), QStringLiteral("<Test") + cr + "Name|<Test" + cr + "Time|<Researcher" + cr +
                                    "Name|<Test" + cr + "Type");
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("Researcher") + cr + "Name");
    EXPECT_EQ(g.RowHeight(0), 600);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.ColWidth(c), 1800);
}

TEST(OpenTestList, FillShowsTestTypeOnlyForPvtAndSwell) {
    FlexGridModel g;
    InitTestListGrid(g);
    // Only "PVT" and "LSM" show in column 3, so "B5" and the lower-case "pvt" leave it blank; the
    // match is case-sensitive. Rows is 5: the header plus four.
    FillTestList(g, listOf({"a", "b", "c", "d"}, {"PVT", "LSM", "B5", "pvt"}));
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TextMatrix(1, 0), "a");
    EXPECT_EQ(g.TextMatrix(1, 2), "R0");
    EXPECT_EQ(g.TextMatrix(1, 3), "PVT");
    EXPECT_EQ(g.TextMatrix(2, 3), "LSM");
    EXPECT_EQ(g.TextMatrix(3, 3), "");
    EXPECT_EQ(g.TextMatrix(4, 3), "");
    // A refill starts again from the header.
    FillTestList(g, listOf({"x"}));
    EXPECT_EQ(g.Rows(), 2);
    // An empty cache leaves only the header row.
    FillTestList(g, RowCache());
    EXPECT_EQ(g.Rows(), 1);
}

// A null value gives an empty text, and text that is not a date comes back unchanged.
TEST(OpenTestList, GeneralDateShowsTimeOnlyWhenNotMidnight) {
    const QString midnight = GeneralDateText(QStringLiteral("2024-03-05 00:00:00"));
    const QString afternoon = GeneralDateText(QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_FALSE(midnight.isEmpty());
    EXPECT_FALSE(midnight.contains(':'));
    EXPECT_TRUE(afternoon.startsWith(midnight + ' '));
    EXPECT_TRUE(afternoon.contains(QStringLiteral("07:09")));
    EXPECT_EQ(GeneralDateText(QVariant()), "");
    EXPECT_EQ(GeneralDateText(QStringLiteral("not a date")), "not a date");
}

TEST(OpenTestList, FindListedNameIgnoresLetterCaseButNotBlanks) {
    FlexGridModel g;
    InitTestListGrid(g);
    FillTestList(g, listOf({"T10", "Mud One", "T1"}));
    QString listed;
    // The result is the grid row of the match, 0 when there is none; a match also becomes the
    // grid's current row.
    EXPECT_EQ(FindListedName(g, "mud one", &listed), 2);
    EXPECT_EQ(listed, "Mud One");
    EXPECT_EQ(g.Row(), 2);
    // "t1" finds row 3 ("T1"), not row 1 ("T10"), because the whole name must match.
    EXPECT_EQ(FindListedName(g, "t1", &listed), 3);  // the whole name, not a prefix
    EXPECT_EQ(listed, "T1");
    EXPECT_EQ(FindListedName(g, "Mud One ", &listed), 0);
    EXPECT_EQ(FindListedName(g, "T", &listed), 0);

    FlexGridModel empty;
    InitTestListGrid(empty);
    // With no rows listed the search returns 0, and the out-parameter may be left out.
    EXPECT_EQ(FindListedName(empty, "T1"), 0);
}
