// The main window's Brief Excel and Detailed Excel buttons on an opened
// stored test: each click writes a new workbook from the window's own grids
// and records into the reports folder of the data folder and shows it.

#include "MainWindowFixture.h"
#include "support/XlsxSheet.h"

#include "platform/FlexGrid.h"
#include "platform/Workbook.h"

#include <QPushButton>

using testing_support::MainWindowTest;
using testing_support::Seeder;
using testing_support::XlsxSheet;

TEST_F(MainWindowTest, ExcelButtonsWriteTheOpenedTestsWorkbooks) {
    {
        Seeder seed(db_.path());
        const qint64 id = seed.test("Mud One", "B1");
        seed.additive(id, "Salt", 2, "%", "L1");
        seed.measured(id, 60, 100, 1000, 170, 340);
        seed.measured(id, 120, 150, 2000, 340, 510);
    }
    QStringList shown;
    const Workbook::Opener previous = Workbook::setOpener([&](const QString& p) {
        shown << p;
        return true;
    });
    auto w = start();
    // No test open: nothing happens.
    w->cmdExportExcel->click();
    w->cmdExcelDetail->click();
    EXPECT_TRUE(shown.isEmpty());

    ASSERT_TRUE(open(*w, "Mud One"));
    ASSERT_TRUE(w->cmdExportExcel->isEnabled());
    w->cmdExportExcel->click();
    w->cmdExcelDetail->click();
    Workbook::setOpener(previous);
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join('\n').toStdString();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(file("reports/Mud One Brief Excel ")));
    EXPECT_TRUE(shown[1].startsWith(file("reports/Mud One Detailed Excel ")));

    // The brief workbook holds the window's result grid, line by line.
    const XlsxSheet brief(shown[0]);
    ASSERT_TRUE(brief.ok()) << brief.error().toStdString();
    EXPECT_EQ(brief.text(8, 2), "Mud One");
    EXPECT_EQ(brief.row(18, 4), (QStringList{"Salt", w->MSFlexGrid2->TextMatrix(1, 1), "%", "L1"}));
    EXPECT_EQ(brief.text(21, 1), "Results:");
    const int lines = w->MSFlexGrid1->Rows() - 1;
    ASSERT_GE(lines, 1);
    for (int i = 1; i <= lines; ++i)
        EXPECT_DOUBLE_EQ(brief.text(22 + i, 7).toDouble(), w->MSFlexGrid1->TextMatrix(i, 6).toDouble()) << i;

    // The detailed one, after the grid, lists both stored points.
    const XlsxSheet detail(shown[1]);
    ASSERT_TRUE(detail.ok()) << detail.error().toStdString();
    const int unitLine = 20 + 1 + lines + 2 + 2;
    EXPECT_EQ(detail.text(unitLine - 2, 1), "Detail:");
    EXPECT_EQ(detail.text(unitLine + 1, 8), "170");
    EXPECT_EQ(detail.text(unitLine + 2, 8), "340");
    EXPECT_EQ(detail.lastRow(), unitLine + 2);
}

// A stored value that is a text and no number ("nan", written by another
// program) is an empty cell in the result grid, the CSV report and both
// workbooks, as the CSV report of the last release gave it, never its
// column's default (0 °F, shown as 0 or -17.8). A Null keeps its column's
// default.
TEST_F(MainWindowTest, AStoredTextThatIsNoNumberIsExportedEmpty) {
    {
        Seeder seed(db_.path());
        const qint64 id = seed.test("Mud Nan", "B1");
        const QString insert =
            "INSERT INTO TEST_RESULT (TEST_ID, RAMP_NO, RAMP_STEP_NO, RESULT_TIME, RESULT_SAMPLE_TEMP, RESULT_PRESS, "
            "RESULT_SPEED, RESULT_SHEAR_STRESS, RESULT_TYPE_ID, RESULT_BATH_TEMP, CYCLE_NO) VALUES (%1, %2)";
        seed.run(insert.arg(id).arg("1, 0, 60, 'nan', 1000, 170, 340, 0, 0, 1"));
        seed.run(insert.arg(id).arg("2, 0, 120, 150, NULL, 340, 510, 0, 0, 1"));
    }
    QStringList shown;
    const Workbook::Opener previous = Workbook::setOpener([&](const QString& p) {
        shown << p;
        return true;
    });
    auto w = start();
    ASSERT_TRUE(open(*w, "Mud Nan"));
    w->cmdExportExcel->click();
    w->cmdExcelDetail->click();
    Workbook::setOpener(previous);
    dialogs_.files = {file("nan.csv")};
    w->cmdREPORT_Click();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join('\n').toStdString();
    ASSERT_EQ(shown.size(), 2);

    // The grid: a line per step, the text's temperature empty, the Null's
    // pressure its default.
    const FlexGridModel& grid = *w->MSFlexGrid1->gridModel();
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 4), "");
    EXPECT_EQ(grid.TextMatrix(1, 5), "1000");
    EXPECT_EQ(grid.TextMatrix(2, 4), "150.0");
    EXPECT_EQ(grid.TextMatrix(2, 5), "0");

    // The brief workbook's result lines (rows 22 and 23, under their
    // captions), the detailed one's points (rows 27 and 28, under their
    // captions and units): columns 5 and 6.
    struct Rows {
        const char* what;
        int captions;
        int first;
    } books[] = {{"brief", 21, 22}, {"detail", 25, 27}};
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(books[b].what);
        const XlsxSheet book(shown[b]);
        ASSERT_TRUE(book.ok()) << book.error().toStdString();
        const int r = books[b].first;
        EXPECT_EQ(book.text(books[b].captions, 1), "Step No");
        EXPECT_FALSE(book.has(r, 5)) << book.text(r, 5).toStdString();
        EXPECT_EQ(book.text(r, 6), "1000");
        EXPECT_EQ(book.text(r + 1, 5), "150");
        EXPECT_EQ(book.text(r + 1, 6), "0");
    }

    // The CSV report: the grid's lines and the points, fields 5 and 6.
    const QStringList lines = QString::fromLatin1(readFile("nan.csv")).split("\r\n");
    const qsizetype result = lines.indexOf("Result"), points = lines.indexOf("Detail");
    ASSERT_GT(result, 0);
    ASSERT_GT(points, result);
    EXPECT_EQ(lines[result + 2].split(',').mid(4, 2), (QStringList{"", "1000"}));
    EXPECT_EQ(lines[result + 3].split(',').mid(4, 2), (QStringList{"150.0", "0"}));
    EXPECT_EQ(lines[points + 3].split(',').mid(4, 2), (QStringList{"", "1000"}));
    EXPECT_EQ(lines[points + 4].split(',').mid(4, 2), (QStringList{"150.", "0"}));
}
