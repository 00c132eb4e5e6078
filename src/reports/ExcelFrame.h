#pragma once
// What the six Excel reports share: the sheet with its row guard, the logo
// and title block, the header and additives blocks, the grid and detail
// blocks of the PVT and swell workbooks, the page set-up, and the saving and
// showing of the workbook. Each kind's layouts are in its own file
// (ExcelRheology.cpp, ExcelPvt.cpp, ExcelSwell.cpp).

#include "analysis/ResultPoints.h"
#include "data/Numbers.h"
#include "platform/Workbook.h"
#include "reports/ExcelReports.h"
#include "reports/ReportHeader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace excel {

// Raised when a report needs a row below the last row of a worksheet.
struct SheetFull {};

// A cell's content made ready away from the sheet: what ReportSheet::typed
// makes of a text, or a number.
struct PreparedCell {
    enum Kind : unsigned char { Empty, Number, Percent, Text };
    Kind kind = Empty;
    double number = 0;
    QString text;

    static PreparedCell Of(double value) { return {Number, value, QString()}; }
    // A number through a mask, as Typed takes the mask's text: the number
    // the text shows (NumberMask::number, a per cent as its fraction), made
    // without the text; the text itself where it is no number. Nothing for a
    // value that is not finite (a division by zero, an overflow).
    static PreparedCell Masked(double value, const NumberMask& mask);
    // A text as a spreadsheet takes one typed into a cell: a number when the
    // whole text is one ("12.5", " .5 ", "1E-05"), a percentage when it is a
    // number followed by "%", otherwise the text itself; nothing for "".
    static PreparedCell Typed(const QString& text);
};

// The report's worksheet. Rows are counted in 32 bits; a row beyond the
// sheet raises SheetFull instead of being written over another.
class ReportSheet {
public:
    Workbook book;

    static void need(int row) {
        if (row > Workbook::kMaxRows)
            throw SheetFull{};
    }
    void number(int row, int col, double value) {
        need(row);
        book.setNumber(row, col, value);
    }
    // A text kept as text; its line breaks shown as lines.
    void text(int row, int col, const QString& value) {
        need(row);
        book.setTextLines(row, col, value);
    }
    // A text as PreparedCell::Typed takes it.
    void typed(int row, int col, const QString& value) { put(row, col, PreparedCell::Typed(value)); }
    void put(int row, int col, const PreparedCell& cell);
    // A stored value as it is: number, date or text (its line breaks shown
    // as lines); nothing for Null.
    void value(int row, int col, const QVariant& value) {
        need(row);
        if (value.typeId() == QMetaType::QString)
            book.setTextLines(row, col, value.toString());
        else
            book.setValue(row, col, value);
    }
};

// How WriteRows makes the cells of its rows.
enum class Preparation {
    // On several threads at once (prepare may only read shared data), a
    // block of rows at a time, while the block before is written: for cells
    // made from texts (a grid's).
    OnAllCores,
    // Each row just before it is written, on the caller's thread: for cells
    // a mask makes from numbers, which cost less than handing them over.
    AsWritten,
};

// Writes `count` rows of `width` cells, row i (from 0) on sheet row
// firstRow + i, sheet columns 1 to width, in row order. prepare(i, cells)
// fills the cells of row i. Returns the last row written (firstRow - 1 for
// none).
int WriteRows(ReportSheet& sheet, int firstRow, int count, int width,
              const std::function<void(int i, PreparedCell* cells)>& prepare,
              Preparation preparation = Preparation::OnAllCores);

struct HeaderLine {
    QString label;
    QVariant value;
};

// Logo at A1 (when the data folder holds it) and the title, merged over
// E1:L3: centred, framed, grey, bold 26 point.
void StartSheet(ReportSheet& sheet, const QString& title);
// The workbooks' lines of a report header: each field they hold, then the
// description.
QList<HeaderLine> HeaderLines(const reportheader::Header& header);
// One label (column 1) and value (column 2) per row from `firstRow` on.
void HeaderBlock(ReportSheet& sheet, int firstRow, const QList<HeaderLine>& lines);
// "Additives", "Concentration", "Units", "Lot Number" on `titleRow`, then one
// row per additive grid row below its header row (grid columns 0 to 3 as
// text). Returns the last row written (`titleRow` without additives).
int AdditivesBlock(ReportSheet& sheet, int titleRow, const FlexGridModel* additives);

// Copies grid rows 0 (the captions) to Rows - 1, one sheet row each from
// `firstRow` on, grid columns 0 to Cols - 1 - `dropLast` into sheet columns
// 1 on, as the grid shows them. Returns the row of the last grid row.
int CopyGrid(ReportSheet& sheet, int firstRow, const FlexGridModel& grid, int dropLast);

// The cells of a stored point in the rheology test's detailed workbook:
// step, cycle, ramp step, minutes, temperature, pressure, rotor speed, shear
// rate, shear stress, viscosity, gel and dial reading, each through its mask
// (read once here); `ratePerRpm` is the bob's (0: no rotor speed).
class RheologyDetailCells {
public:
    static constexpr int kWidth = 12;
    explicit RheologyDetailCells(double ratePerRpm);
    void fill(const ResultPoint& point, PreparedCell* cells) const;

private:
    double ratePerRpm_;
    NumberMask time_, temp_, press_, rate_, viscosity_, gel_;
};

// The captions of the detail columns the PVT and swell workbooks begin
// with, and their cells: step, cycle, elapsed minutes, temperature,
// pressure and speed (rpm in both kinds).
QStringList StepColumnTitles();
// Their masks, read once for a report; the speed's is the kind's own.
struct StepColumnMasks {
    explicit StepColumnMasks(const QString& speedMask) : speed(speedMask) {}
    NumberMask time{QStringLiteral("#0.##")};
    NumberMask temp{QStringLiteral("##0.0")};
    NumberMask press{QStringLiteral("##0.")};
    NumberMask speed;
};
void FillStepColumns(const ResultPoint& x, PreparedCell* cells, const StepColumnMasks& masks);

// The detail block of the PVT and swell workbooks under the grid, whose
// last row is `gridEnd`: "Detail:" `gap` rows below it, the captions, then
// one row a stored point filled by `fill`, and the page set-up over the
// caption row. Nothing at all, not even the page set-up, when the test has
// no stored points.
void DetailBlock(ReportSheet& sheet, const StoredTestSource& in, int gridEnd, int gap, const QStringList& titles,
                 const std::function<void(const ResultPoint& point, PreparedCell* cells)>& fill);

// The centre header of the page: " ~ Test: <name> ~ <date word><date>".
QString CenterHeaderText(const QString& testName, const QString& dateWord);
// The centre header of the PVT and swell workbooks.
QString PvtCenterHeader(const StoredTestSource& in);
// Print titles (the rows repeated on every page), landscape, one page wide
// and `pagesTall` tall, the centre header (none when empty).
void PageSetUp(ReportSheet& sheet, int titleFirst, int titleLast, int pagesTall, const QString& centerHeader);

// Runs the layout on a new sheet, then saves the workbook in the reports
// folder as "<test name> <report name> <date and time>.xlsx" (a long test
// name cut, the report name and time kept) and shows it.
// A layout that needs more rows than a sheet holds, or a workbook that cannot
// be written, ends in a message and no file. Returns the file written.
QString WriteReport(const OpenedTest& opened, const QString& reportName,
                    const std::function<void(ReportSheet&)>& layout);
// The report names in the file names.
inline const QString kBriefExcel = QStringLiteral("Brief Excel");
inline const QString kDetailedExcel = QStringLiteral("Detailed Excel");
// WriteReport for the test `in` has opened; nothing at all, and the empty
// text, when no test is open.
QString WriteOpenedReport(const StoredTestSource& in, const QString& reportName,
                          const std::function<void(ReportSheet&)>& layout);

// The number a text begins with (0 when none), as the grid texts are read.
double ValOf(const QString& text);

}  // namespace excel
