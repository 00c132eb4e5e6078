/*
 * Tests of the workbook writer: each case fills a Workbook cell by cell, saves it into a scratch
 * folder and reads the file back with XlsxSheet to check cells, styles, merges, widths, pictures,
 * page set-up and header. Saving is checked for readable, unique and length-bounded file names,
 * and for error messages that name the file and the cause. Opening goes through two seams: a test
 * opener swapped in by setOpener, and the desktop seam whose default-application query and file
 * start the tests replace or run against a private XDG folder. The scoped helpers put the opener,
 * the desktop seam and the environment back when they go out of scope.
 */
#include "platform/Workbook.h"
#include "support/ScriptedDialogs.h"
#include "support/XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using testing_support::XlsxSheet;

namespace {

// Saves the workbook into a scratch folder and reads it back.
struct Saved {
    // The folder is removed with the Saved object, so every read of the file must happen while
    // that object lives.
    QTemporaryDir dir;
    QString path;
    explicit Saved(Workbook& wb, const QString& base = QStringLiteral("sheet")) {
        // The "reports" subfolder does not exist yet, so saving must create it; an empty path
        // means the save failed and error() says why.
        path = wb.saveInFolder(dir.filePath(QStringLiteral("reports")), base);
    }
};

}  // namespace

TEST(Workbook, CellsOfEveryKindAreReadBackAsWritten) {
    Workbook wb;
    EXPECT_TRUE(wb.setNumber(1, 1, 12.5));
    EXPECT_TRUE(wb.setText(1, 2, QStringLiteral("Temp (°C) & <more>")));
    EXPECT_TRUE(wb.setDateTime(2, 1, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
    EXPECT_TRUE(wb.setValue(3, 1, QVariant(42)));
    EXPECT_TRUE(wb.setValue(3, 2, QVariant(QStringLiteral(" 0.5 "))));
    // A null variant counts as success but leaves the cell out, so has(3, 3) is false below.
    EXPECT_TRUE(wb.setValue(3, 3, QVariant()));  // null: nothing written
    EXPECT_TRUE(wb.setText(3, 4, QStringLiteral("two\nlines")));
    // NaN and infinity are refused with false and write no cell, as has(4, 1) and has(4, 2)
    // confirm.
    EXPECT_FALSE(wb.setNumber(4, 1, std::nan("")));
    EXPECT_FALSE(wb.setNumber(4, 2, INFINITY));
    Saved s(wb);
    ASSERT_FALSE(s.path.isEmpty()) << wb.error().toStdString();
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_EQ(x.cell(1, 1).type, "n");
    EXPECT_EQ(x.text(1, 1), "12.5");
    EXPECT_EQ(x.text(1, 2), QStringLiteral("Temp (°C) & <more>"));
    // 2026-03-04 05:06:07 as the spreadsheet's day number, with a date format.
    EXPECT_EQ(x.cell(2, 1).type, "n");
    // The whole part counts days and the fraction is the time of day: 5:06:07 is 18367 s, and
    // 18367 / 86400 gives 0.212581.
    EXPECT_NEAR(x.text(2, 1).toDouble(), 46085.212581, 1e-5);
    // Without this format the day number would read as a plain number.
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("yyyy-mm-dd hh:mm:ss")));
    EXPECT_EQ(x.text(3, 1), "42");
    // A string variant stays text, blanks and all, rather than being parsed as the number 0.5.
    EXPECT_EQ(x.cell(3, 2).type, "inlineStr");
    EXPECT_EQ(x.text(3, 2), " 0.5 ");
    EXPECT_FALSE(x.has(3, 3));
    EXPECT_EQ(x.text(3, 4), "two\nlines");
    EXPECT_FALSE(x.has(4, 1));
    EXPECT_FALSE(x.has(4, 2));
}

TEST(Workbook, RowsAreWrittenTopToBottomAndCellsOutsideTheSheetAreRefused) {
    Workbook wb;
    EXPECT_TRUE(wb.setText(5, 3, QStringLiteral("c")));
    EXPECT_TRUE(wb.setText(5, 1, QStringLiteral("a")));  // any column order within the row
    EXPECT_TRUE(wb.setText(7, 1, QStringLiteral("b")));
    // Rows only go forward: after row 7 is written, row 5 is closed even for a column it does not
    // yet hold.
    EXPECT_FALSE(wb.setText(5, 2, QStringLiteral("late")));  // a row above the last written
    EXPECT_EQ(wb.lastRow(), 7);
    struct Case { int row, col; };
    // Row 0, column 0, one row past kMaxRows and one column past kMaxColumns are each refused.
    for (const Case c : {Case{0, 1}, Case{8, 0}, Case{Workbook::kMaxRows + 1, 1}, Case{8, Workbook::kMaxColumns + 1}})
        EXPECT_FALSE(wb.setNumber(c.row, c.col, 1)) << c.row << "," << c.col;
    // The far corner itself is inside the sheet, and kMaxRows is below the last written row 7's
    // successors, so it is accepted.
    EXPECT_TRUE(wb.setNumber(Workbook::kMaxRows, Workbook::kMaxColumns, 1));
    Saved s(wb);
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    // Column 3 was written before column 1, yet the row reads back in column order with the gap
    // left empty.
    EXPECT_EQ(x.row(5, 3), (QStringList{"a", "", "c"}));
    EXPECT_EQ(x.text(7, 1), "b");
    EXPECT_EQ(x.text(Workbook::kMaxRows, Workbook::kMaxColumns), "1");
}

TEST(Workbook, MergedTitleBlockCarriesItsFormatOnEveryCell) {
    Workbook wb;
    CellFormat title;
    title.fontSize = 26;
    title.bold = true;
    title.align = CellFormat::Align::Centre;
    title.border = true;
    title.fill = Workbook::kGrey;
    // Rows 1 to 3 and columns 5 to 12 are the range E1:L3, since column 5 is E and column 12 is L.
    EXPECT_TRUE(wb.mergeRange(1, 5, 3, 12, QStringLiteral("Report title"), title));
    // A merge moves lastRow to its bottom row, so row 2 inside it is refused while row 8 below is
    // accepted.
    EXPECT_EQ(wb.lastRow(), 3);
    EXPECT_FALSE(wb.setText(2, 1, QStringLiteral("inside the merged rows")));
    EXPECT_TRUE(wb.setText(8, 1, QStringLiteral("below")));
    Saved s(wb);
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_EQ(x.merges, QStringList{"E1:L3"});
    EXPECT_EQ(x.text(1, 5), "Report title");
    // Every cell of the range has the one title format: 26 pt bold, centred, framed, grey.
    const int style = x.cell(1, 5).style;
    // Index 0 is the default format, so a value above 0 shows the title format was registered.
    EXPECT_GT(style, 0);
    for (int r = 1; r <= 3; ++r)
        for (int c = 5; c <= 12; ++c)
            EXPECT_EQ(x.cell(r, c).style, style) << r << "," << c;
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("<sz val=\"26\"/>")));
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("horizontal=\"center\"")));
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("<left style=\"thin\">")));
    // kGrey is written with a leading FF alpha byte.
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("<fgColor rgb=\"FFC0C0C0\"/>")));
    EXPECT_EQ(x.text(8, 1), "below");
}

TEST(Workbook, AutoFitTakesTheLongestTextWrittenSoFar) {
    Workbook wb;
    wb.setText(1, 2, QStringLiteral("short"));
    wb.setText(2, 2, QStringLiteral("a much longer text in column B"));
    wb.setNumber(3, 3, 123456.75);
    wb.autoFitColumn(2);
    wb.autoFitColumn(3);
    // A column with nothing written gets no width entry at all, as widths.contains(4) checks.
    wb.autoFitColumn(4);  // nothing written: keeps its width
    // The fit is taken at the call; text written later does not change the width already set.
    wb.setText(4, 2, QStringLiteral("a text written after the fit is much longer still, and it does not widen"));
    wb.setColumnWidth(6, 30);
    Saved s(wb);
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    // The saved width should be within one unit of fitWidth's measure of the longest text in the
    // column.
    EXPECT_NEAR(x.widths.value(2), Workbook::fitWidth(QStringLiteral("a much longer text in column B")), 1.0);
    EXPECT_GT(x.widths.value(2), 25);
    EXPECT_LT(x.widths.value(2), 40);
    EXPECT_GT(x.widths.value(3), 8);
    EXPECT_FALSE(x.widths.contains(4));
    EXPECT_NEAR(x.widths.value(6), 30, 1.0);
    // A bigger font needs a wider column.
    EXPECT_GT(Workbook::fitWidth(QStringLiteral("Title"), 26), 2 * Workbook::fitWidth(QStringLiteral("Title")));
}

TEST(Workbook, PictureAndPageSetUp) {
    Workbook wb;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    EXPECT_TRUE(wb.insertPicture(1, 1, logo));
    // An empty image and a missing file are both refused with false.
    EXPECT_FALSE(wb.insertPicture(1, 1, QImage()));
    EXPECT_FALSE(wb.insertPictureFile(1, 1, QStringLiteral("/no/such/logo.bmp")));
    wb.setText(22, 1, QStringLiteral("Results:"));
    wb.setPrintTitleRows(23, 24);
    wb.setLandscape();
    wb.setFitToPages(1, 10);
    wb.setCenterHeader(QStringLiteral(" ~ Test: A&B ~ Print Date: 2026-12-10"));
    Saved s(wb);
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_EQ(x.pictures, 1);
    EXPECT_TRUE(x.sheetXml.contains(QStringLiteral("<drawing ")));
    // Print title rows are stored as a defined name over whole rows of Sheet1.
    EXPECT_EQ(x.printTitles, "Sheet1!$23:$24");
    EXPECT_EQ(x.pageSetup.value("orientation"), "landscape");
    // The default "1" covers an absent fitToWidth attribute, which reads as one page wide.
    EXPECT_EQ(x.pageSetup.value("fitToWidth", "1"), "1");
    EXPECT_EQ(x.pageSetup.value("fitToHeight"), "10");
    EXPECT_TRUE(x.fitToPage);
    // The centre section code "&C" is prepended, and a literal "&" is doubled so it is not taken
    // as a code.
    EXPECT_EQ(x.oddHeader, "&C ~ Test: A&&B ~ Print Date: 2026-12-10");
}

// The page set-up given whole sets every part of it, and leaves out what it
// leaves empty.
TEST(Workbook, PageSetUpGivenWholeSetsEachPart) {
    struct Case {
        const char* what;
        Workbook::PageSetup setup;
        QString printTitles, orientation, fitToHeight, header;
    };
    // full leaves landscape at its default, which the expected "landscape" shows is on.
    Workbook::PageSetup full;
    full.titleFirstRow = 23;
    full.titleLastRow = 24;
    full.pagesTall = 30;
    full.centerHeader = QStringLiteral(" ~ Test: A");
    // bare changes only the orientation, so no title rows and no header are written; fitToHeight
    // then reads its default "0".
    Workbook::PageSetup bare;
    bare.landscape = false;
    const Case cases[] = {
        {"every part", full, "Sheet1!$23:$24", "landscape", "30", "&C ~ Test: A"},
        {"no title rows, no header, portrait", bare, "", "portrait", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook wb;
        wb.setText(22, 1, QStringLiteral("Results:"));
        wb.setPageSetup(c.setup);
        Saved s(wb);
        XlsxSheet x(s.path);
        ASSERT_TRUE(x.ok()) << x.error().toStdString();
        EXPECT_EQ(x.printTitles, c.printTitles);
        EXPECT_EQ(x.pageSetup.value("orientation"), c.orientation);
        EXPECT_EQ(x.pageSetup.value("fitToWidth", "1"), "1");
        EXPECT_EQ(x.pageSetup.value("fitToHeight", "0"), c.fitToHeight);
        // Fit to page is on in both cases, whatever the set-up holds.
        EXPECT_TRUE(x.fitToPage);
        EXPECT_EQ(x.oddHeader, c.header);
    }
}

TEST(Workbook, CentreHeaderIsCutToWhatTheHeaderHolds) {
    struct Case { QString text; int expectedLength; };
    // Each "&" is doubled when written, so 300 of them would far exceed the header's length.
    const QString amps(300, QLatin1Char('&'));
    const Case cases[] = {
        {QString(300, QLatin1Char('x')), Workbook::kMaxHeaderLength},
        // "&&" pairs are never split: 126 pairs after "&C" make 254 characters.
        {amps, 254},
        {QString(300, QChar(0x00E9)), Workbook::kMaxHeaderLength},
    };
    for (const Case& c : cases) {
        Workbook wb;
        wb.setText(1, 1, QStringLiteral("x"));
        wb.setCenterHeader(c.text);
        Saved s(wb);
        XlsxSheet x(s.path);
        ASSERT_TRUE(x.ok()) << x.error().toStdString();
        // Only the first three characters are printed to tell the cases apart.
        EXPECT_EQ(x.oddHeader.size(), c.expectedLength) << c.text.left(3).toStdString();
        EXPECT_TRUE(x.oddHeader.startsWith(QStringLiteral("&C")));
    }
}

TEST(Workbook, SavedUnderANewReadableNameEachTime) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("reports"));
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        Workbook wb;
        wb.setNumber(1, 1, i);
        // Each of / : " < > ? becomes "_", so the base reads "Mud_1_ _A_ _B__"; blanks are kept.
        paths << wb.saveInFolder(folder, QStringLiteral("Mud/1: \"A\" <B>?"));
        ASSERT_FALSE(paths.back().isEmpty()) << wb.error().toStdString();
    }
    // A name already in use gets " (2)", then " (3)", before the extension.
    EXPECT_EQ(paths, (QStringList{folder + "/Mud_1_ _A_ _B__.xlsx", folder + "/Mud_1_ _A_ _B__ (2).xlsx",
                                  folder + "/Mud_1_ _A_ _B__ (3).xlsx"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(XlsxSheet(paths[i]).text(1, 1), QString::number(i));
    // Nothing but the workbooks is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // A base of only blanks and dots falls back to "Report".
    EXPECT_EQ(QFileInfo(Workbook::uniqueFileName(folder, QStringLiteral("  ..  "))).fileName(), "Report.xlsx");
    // A 300-character base is cut to 120 characters.
    EXPECT_EQ(QFileInfo(Workbook::uniqueFileName(folder, QString(300, 'n'))).fileName(), QString(120, 'n') + ".xlsx");
}

TEST(Workbook, AWorkbookThatCannotBeWrittenSaysWhichFileAndWhy) {
    QTemporaryDir dir;
    // A file stands where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("reports")));
    // A plain file at the folder's path makes creating the folder fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        Workbook wb;
        wb.setNumber(1, 1, 1);
        EXPECT_TRUE(wb.saveInFolder(blocker.fileName(), QStringLiteral("x")).isEmpty());
        // The message names the blocking path in the platform's native separators.
        EXPECT_TRUE(wb.error().contains(QDir::toNativeSeparators(blocker.fileName()))) << wb.error().toStdString();
    }
    {
        Workbook wb;
        wb.setNumber(1, 1, 1);
        const QString path = blocker.fileName() + QStringLiteral("/x.xlsx");
        EXPECT_FALSE(wb.saveAs(path));
        // The message is the path, ": ", then a non-empty reason, as the size check below
        // requires.
        EXPECT_TRUE(wb.error().startsWith(path + QStringLiteral(": "))) << wb.error().toStdString();
        EXPECT_GT(wb.error().size(), path.size() + 2);
        // Saved (or failed) once: the workbook takes nothing more.
        EXPECT_FALSE(wb.setNumber(2, 1, 1));
        EXPECT_FALSE(wb.saveAs(dir.filePath(QStringLiteral("y.xlsx"))));
    }
}

TEST(Workbook, OpeningGoesThroughTheOpenerSeam) {
    QStringList opened;
    // setOpener returns the opener it replaces, which is put back below so later tests see the
    // usual one.
    const Workbook::Opener previous = Workbook::setOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    EXPECT_TRUE(Workbook::open(QStringLiteral("/tmp/a.xlsx")));
    Workbook::setOpener(previous);
    EXPECT_EQ(opened, QStringList{"/tmp/a.xlsx"});
}

// A long base name is cut; the suffix (the report and its time) stays whole,
// and the name fits the file system whatever its characters.
TEST(Workbook, ALongBaseNameIsCutAndTheSuffixKept) {
    QTemporaryDir dir;
    const QString suffix = QStringLiteral(" Brief Excel 2024-01-01 10.00");
    struct Case {
        QString base;
        QString expected;
    };
    // Each character takes three bytes, so the byte limit, not the character count, decides where
    // the base is cut.
    const QString cjk(300, QChar(0x6CE5));  // three bytes each in UTF-8
    const Case cases[] = {
        {QString(300, 'n'), QString(120 - suffix.size(), 'n') + suffix + ".xlsx"},
        {"Mud A", "Mud A" + suffix + ".xlsx"},
        // Cut before blanks: no blank run before the suffix.
        {QString(90, 'n') + "   tail", QString(90, 'n') + suffix + ".xlsx"},
        {"", suffix.trimmed() + ".xlsx"},
        {cjk, cjk.left((Workbook::kMaxNameBytes - suffix.size()) / 3) + suffix + ".xlsx"},
    };
    for (const Case& c : cases) {
        const QString name = QFileInfo(Workbook::uniqueFileName(dir.path(), c.base, suffix)).fileName();
        EXPECT_EQ(name, c.expected) << c.base.left(10).toStdString();
        // The encoded name must fit a 255-byte file-name limit.
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }
    // The workbook is written under that name.
    Workbook wb;
    wb.setNumber(1, 1, 1);
    const QString path = wb.saveInFolder(dir.path(), cjk, suffix);
    ASSERT_FALSE(path.isEmpty()) << wb.error().toStdString();
    EXPECT_TRUE(path.endsWith(suffix + ".xlsx"));
}

// Whether the cell's format wraps its text (its entry in the cell formats of
// styles.xml).
static bool wraps(const XlsxSheet& x, int row, int col) {
    // Only the cellXfs section holds the formats cells refer to by index; fonts and fills are
    // outside it.
    const qsizetype from = x.stylesXml.indexOf(QStringLiteral("<cellXfs"));
    const QString xfs = x.stylesXml.mid(from, x.stylesXml.indexOf(QStringLiteral("</cellXfs>")) - from);
    // Splitting on "<xf " leaves the text before the first entry at index 0, so format n is
    // entries[n + 1].
    const QStringList entries = xfs.split(QStringLiteral("<xf "));
    const int style = x.cell(row, col).style;
    // A style index past the list counts as not wrapping rather than reading out of range.
    return style + 1 < entries.size() && entries[style + 1].section(QStringLiteral("</xf>"), 0, 0).contains(
                                             QStringLiteral("wrapText=\"1\""));
}

// A line break is stored as the LF a spreadsheet shows, in a cell that wraps;
// a CR would read "_x000D_".
TEST(Workbook, LineBreaksAreWrittenAsLfInAWrappedCell) {
    Workbook wb;
    // A CRLF pair and a lone CR each become one LF, so no "_x000D_" escape is written.
    EXPECT_TRUE(wb.setTextLines(1, 1, QStringLiteral("Shear Rate\r\n(1/s)")));
    EXPECT_TRUE(wb.setTextLines(1, 2, QStringLiteral("a\rb\nc")));
    CellFormat bold;
    bold.bold = true;
    EXPECT_TRUE(wb.setTextLines(1, 3, QStringLiteral("bold\r\ntwo"), bold));
    // Text without a break keeps a format that does not wrap.
    EXPECT_TRUE(wb.setTextLines(1, 4, QStringLiteral("one line")));
    Saved s(wb);
    XlsxSheet x(s.path);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_FALSE(x.sheetXml.contains(QStringLiteral("_x000D_"))) << x.sheetXml.toStdString();
    EXPECT_EQ(x.text(1, 1), "Shear Rate\n(1/s)");
    EXPECT_EQ(x.text(1, 2), "a\nb\nc");
    EXPECT_EQ(x.text(1, 3), "bold\ntwo");
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(wraps(x, 1, c)) << c;
    EXPECT_FALSE(wraps(x, 1, 4));
    EXPECT_TRUE(x.stylesXml.contains(QStringLiteral("<b/>")));  // the bold cell keeps its look
}

namespace {

// The desktop's opener in force (no test opener), its two steps answered by
// the test; everything is put back afterwards.
struct DesktopOpener {
    // Clearing the test opener makes Workbook::open take the desktop path; the destructor restores
    // it.
    Workbook::Opener previous = Workbook::setOpener(nullptr);
    QStringList started;
    DesktopOpener() {
        // Records the path instead of starting any application.
        Workbook::desktopSeam().openFile = [this](const QString& path) {
            started << path;
            return true;
        };
    }
    ~DesktopOpener() {
        Workbook::resetDesktopSeam();
        Workbook::setOpener(previous);
    }
};

// Environment variables set for the life of the object, then put back.
struct ScopedEnv {
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    void set(const char* name, const QByteArray& value) {
        // Keeps the prior value, or nullopt when the variable was unset, so the destructor can
        // undo the change.
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        // A null QByteArray unsets the variable rather than setting it empty.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedEnv() {
        // Undone in reverse, so a variable set twice ends at the value it had before the first
        // set.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? qputenv(it->first.constData(), *it->second) : qunsetenv(it->first.constData());
    }
};

}  // namespace

// Without an application for .xlsx files nothing is started, and the message
// says where the workbook was written; with one, it is started on the file.
TEST(Workbook, TheDesktopOpenerStartsNothingWithoutAnApplicationAndSaysSo) {
    // Captures the message boxes instead of showing them, so their texts can be checked.
    testing_support::ScriptedDialogs dialogs;
    DesktopOpener desktop;
    QStringList asked;
    QString application;
    Workbook::desktopSeam().defaultApplication = [&](const QString& mime) {
        asked << mime;
        return application;
    };
    const QString path = QStringLiteral("/tmp/reports/a.xlsx");
    // showSaved returns the path whether or not an application was found.
    EXPECT_EQ(Workbook::showSaved(path, QString()), path);
    // The query is made with the workbook MIME type.
    EXPECT_EQ(asked, QStringList{"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
    EXPECT_TRUE(desktop.started.isEmpty());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The workbook was written to\n/tmp/reports/a.xlsx\nbut no application was found to show it."});

    dialogs.clear();
    // Any non-empty answer counts as an application, so the file is then started.
    application = QStringLiteral("calc.desktop");
    EXPECT_EQ(Workbook::showSaved(path, QString()), path);
    EXPECT_EQ(desktop.started, QStringList{path});
    EXPECT_TRUE(dialogs.messages.empty());

    // An application that cannot be started is said as well.
    Workbook::desktopSeam().openFile = [](const QString&) { return false; };
    EXPECT_FALSE(Workbook::open(path));
}

// The desktop's own answer, read from its MIME database (xdg-mime): none in
// an empty one, the application a desktop file offers for .xlsx files in one
// that holds it. Nothing is started.
TEST(Workbook, TheDesktopIsAskedForItsApplicationForWorkbooks) {
    QTemporaryDir dir;
    // The private data and config folders keep the query away from the user's own MIME settings.
    ASSERT_TRUE(QDir(dir.path()).mkpath("data/applications"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("config"));
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    // The "none" folders do not exist, so no system-wide MIME settings are consulted either.
    env.set("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("none")));
    env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    env.set("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("none")));
    // Unsetting the desktop variables keeps a desktop-specific lookup out of the query.
    for (const char* desktopVariable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                        "GNOME_DESKTOP_SESSION_ID", "KDE_SESSION_VERSION"})
        env.set(desktopVariable, QByteArray());
    // The default query must exist even before it is known whether xdg-mime is installed.
    const auto query = Workbook::desktopSeam().defaultApplication;
    ASSERT_TRUE(query);
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    // An empty MIME database gives an empty answer.
    EXPECT_EQ(query(Workbook::kMimeType), "");

    QFile entry(dir.filePath("data/applications/z3080-calc.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Exec is /bin/false, so nothing useful would run even if the entry were started; only its
    // MimeType line matters to the query.
    entry.write("[Desktop Entry]\nType=Application\nName=Calc\nExec=/bin/false %f\nMimeType=" +
                Workbook::kMimeType.toLatin1() + ";\n");
    entry.close();
    // The query answers with the desktop file's name, not the name shown to the user.
    EXPECT_EQ(query(Workbook::kMimeType), "z3080-calc.desktop");
}
