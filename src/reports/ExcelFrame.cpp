/*
 * Builds the Excel report sheets shared by the report kinds and saves them. A layout passed to
 * WriteReport fills a ReportSheet through StartSheet, HeaderBlock, AdditivesBlock, CopyGrid and
 * DetailBlock. Bulk rows go through WriteRows, which turns each row into PreparedCells and hands
 * them to ReportSheet::put. Every write first calls ReportSheet::need, so a row past
 * Workbook::kMaxRows throws SheetFull. WriteReport catches that, and then nothing is saved.
 */
#include "reports/ExcelFrame.h"

#include "data/DataFiles.h"
#include "data/DateText.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "data/clsTEST_RESULT.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace excel {

// Checks run in order: "" is Empty, a whole-text number is Number, and a number with "%" is
// Percent stored as its fraction ("12.5%" gives 0.125). Anything else stays text.
PreparedCell PreparedCell::Typed(const QString& value) {
    if (value.isEmpty())
        return {};
    if (const auto v = StrictNumber(value))
        return Of(*v);
    if (value.endsWith(QLatin1Char('%'))) {
        if (const auto v = StrictNumber(value.chopped(1)))
            return {Percent, *v / 100.0, QString()};
    }
    return {Text, 0, value};
}

// With a percent mask the shown number is divided by 100, so a shown 25 is stored as 0.25 and
// displays as "25.00%" through put's format.
PreparedCell PreparedCell::Masked(double value, const NumberMask& mask) {
    if (!std::isfinite(value))
        return {};
    if (const std::optional<double> shown = mask.number(value))
        return mask.percent() ? PreparedCell{Percent, *shown / 100.0, QString()} : Of(*shown);
    return Typed(mask.text(value));
}

// need runs before the switch, so even an Empty cell below the last sheet row throws SheetFull.
void ReportSheet::put(int row, int col, const PreparedCell& cell) {
    need(row);
    switch (cell.kind) {
    case PreparedCell::Empty: break;
    case PreparedCell::Number: book.setNumber(row, col, cell.number); break;
    case PreparedCell::Percent: {
        CellFormat percent;
        percent.numberFormat = QStringLiteral("0.00%");
        book.setNumber(row, col, cell.number, percent);
        break;
    }
    case PreparedCell::Text: book.setTextLines(row, col, cell.text); break;
    }
}

// Checking the last row before any write means an oversized block throws with none of its rows on
// the sheet.
int WriteRows(ReportSheet& sheet, int firstRow, int count, int width,
              const std::function<void(int i, PreparedCell* cells)>& prepare, Preparation preparation) {
    if (count <= 0)
        return firstRow - 1;
    ReportSheet::need(firstRow + count - 1);  // all of them fit, or nothing is written
    // One row buffer is reused. Resetting it to Empty each row keeps cells that prepare leaves
    // untouched from holding the previous row's values.
    if (preparation == Preparation::AsWritten) {
        std::vector<PreparedCell> cells(static_cast<std::size_t>(width));
        for (int i = 0; i < count; ++i) {
            std::fill(cells.begin(), cells.end(), PreparedCell());
            prepare(i, cells.data());
            for (int c = 0; c < width; ++c)
                sheet.put(firstRow + i, c + 1, cells[std::size_t(c)]);
        }
        return firstRow + count - 1;
    }
    // Rows are prepared in blocks of 8192 on 1 to 8 threads. For count 20000 the blocks start at
    // 0, 8192 and 16384, and the last holds 3616 rows.
    constexpr int kBlock = 8192;
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    const std::size_t blockCells = std::size_t(std::min(count, kBlock)) * std::size_t(width);
    // Two blocks: while one is written to the sheet, the next is prepared.
    std::vector<PreparedCell> buffers[2] = {std::vector<PreparedCell>(blockCells),
                                            std::vector<PreparedCell>(blockCells)};
    const auto prepareBlock = [&](int start, std::vector<PreparedCell>& cells) {
        const int n = std::min(kBlock, count - start);
        std::fill(cells.begin(), cells.end(), PreparedCell());
        const auto work = [&, start](int from, int to) {
            for (int i = from; i < to; ++i)
                prepare(start + i, cells.data() + std::size_t(i) * std::size_t(width));
        };
        // Blocks under 512 rows stay on one thread. Otherwise thread t prepares rows n*t/parts up
        // to n*(t+1)/parts, and the calling thread takes the first slice. For n 8192 and 8 parts,
        // the slices are 0-1024, 1024-2048 and so on. The slices never overlap, so the threads
        // write disjoint cells.
        const int parts = n < 512 ? 1 : threads;
        std::vector<std::thread> pool;
        for (int t = 1; t < parts; ++t)
            pool.emplace_back(work, n * t / parts, n * (t + 1) / parts);
        work(0, n / parts);
        for (std::thread& th : pool)
            th.join();
    };
    prepareBlock(0, buffers[0]);
    // b alternates between the two buffers. The next block is prepared into buffers[b ^ 1] on a
    // background thread while buffers[b] is written to the sheet.
    for (int start = 0, b = 0; start < count; start += kBlock, b ^= 1) {
        std::thread next;
        if (start + kBlock < count)
            next = std::thread(prepareBlock, start + kBlock, std::ref(buffers[b ^ 1]));
        const std::vector<PreparedCell>& cells = buffers[b];
        const int n = std::min(kBlock, count - start);
        for (int i = 0; i < n; ++i) {
            const int row = firstRow + start + i;
            for (int c = 0; c < width; ++c)
                sheet.put(row, c + 1, cells[std::size_t(i) * std::size_t(width) + std::size_t(c)]);
        }
        // Joining here makes sure the next block is complete before the next pass reads it. It
        // also keeps the following background preparation from reusing this buffer early.
        if (next.joinable())
            next.join();
    }
    return firstRow + count - 1;
}

double ValOf(const QString& text) {
    return Val(text);
}

// The title block covers rows 1 to 3 and columns 5 to 12 (E1:L3). The logo goes in only when its
// file exists.
void StartSheet(ReportSheet& sheet, const QString& title) {
    const QString logo = FindDataFile(kReportLogoFileName);
    if (QFileInfo::exists(logo))
        sheet.book.insertPictureFile(1, 1, logo);  // an unreadable logo is left out
    CellFormat block;
    block.fontSize = 26;
    block.bold = true;
    block.align = CellFormat::Align::Centre;
    block.border = true;
    block.fill = Workbook::kGrey;
    sheet.book.mergeRange(1, 5, 3, 12, title, block);
}

// A field with an empty Excel label is left out, but the description line is always added.
QList<HeaderLine> HeaderLines(const reportheader::Header& header) {
    QList<HeaderLine> lines;
    for (const reportheader::Field& field : header.fields)
        if (!field.excel.isEmpty()) lines.append({field.excel, field.value});
    lines.append({header.description.excel, header.description.value});
    return lines;
}

void HeaderBlock(ReportSheet& sheet, int firstRow, const QList<HeaderLine>& lines) {
    int r = firstRow;
    for (const HeaderLine& line : lines) {
        sheet.text(r, 1, line.label);
        sheet.value(r, 2, line.value);
        ++r;
    }
}

// Grid row 0 is the grid's caption row and is skipped. With no grid, or with only that row, the
// titles' row is returned.
int AdditivesBlock(ReportSheet& sheet, int titleRow, const FlexGridModel* additives) {
    int r = titleRow;
    const QStringList titles{QStringLiteral("Additives"), QStringLiteral("Concentration"), QStringLiteral("Units"),
                             QStringLiteral("Lot Number")};
    for (int c = 0; c < titles.size(); ++c)
        sheet.text(r, c + 1, titles[c]);
    if (!additives)
        return r;
    for (int i = 1; i < additives->Rows(); ++i) {
        ++r;
        for (int c = 0; c <= 3; ++c)
            sheet.text(r, c + 1, additives->TextMatrix(i, c));
    }
    return r;
}

// The date is the moment the header is made, not the test's date.
QString CenterHeaderText(const QString& testName, const QString& dateWord) {
    return QStringLiteral(" ~ Test: ") + testName + QStringLiteral(" ~ ") + dateWord +
           ShortDateText(QDateTime::currentDateTime());
}

void PageSetUp(ReportSheet& sheet, int titleFirst, int titleLast, int pagesTall, const QString& centerHeader) {
    Workbook::PageSetup setup;
    setup.titleFirstRow = titleFirst;
    setup.titleLastRow = titleLast;
    setup.pagesTall = pagesTall;
    setup.centerHeader = centerHeader;
    sheet.book.setPageSetup(setup);
}

// For 5 grid rows at firstRow 10, the captions go on row 10, data on rows 11 to 14, and 14 is
// returned. With dropLast at least Cols, nothing is written but the last row is still returned.
// The data rows use the OnAllCores default, so the lambda only reads the grid.
int CopyGrid(ReportSheet& sheet, int firstRow, const FlexGridModel& grid, int dropLast) {
    const int cols = std::max(0, grid.Cols() - dropLast);
    ReportSheet::need(firstRow + grid.Rows() - 1);  // the whole grid fits, or nothing is written
    if (grid.Rows() < 1)
        return firstRow - 1;
    for (int c = 0; c < cols; ++c)
        sheet.text(firstRow, c + 1, grid.TextMatrix(0, c));
    if (cols == 0)
        return firstRow + grid.Rows() - 1;
    return WriteRows(sheet, firstRow + 1, grid.Rows() - 1, cols, [&](int i, PreparedCell* cells) {
        for (int c = 0; c < cols; ++c)
            cells[c] = PreparedCell::Typed(grid.TextMatrix(i + 1, c));
    });
}

QString PvtCenterHeader(const StoredTestSource& in) {
    return CenterHeaderText(in.opened->OpenedTestName, QStringLiteral("print Date: "));
}

QStringList StepColumnTitles() {
    return {QStringLiteral("Step_NO"),
            QStringLiteral("Cycle No"),
            QStringLiteral("Elapsed Time") + unitlabel::Minutes(),
            QStringLiteral("Temperature") + gTempLabel,
            unitlabel::PressureTitle(),
            unitlabel::SpeedTitle()};
}
// Elapsed time is divided by 60, so a stored 90 becomes 1.5 minutes. Temperature goes through
// TempToDisplay before its mask. Step and cycle are written unmasked.
void FillStepColumns(const ResultPoint& x, PreparedCell* cells, const StepColumnMasks& masks) {
    cells[0] = PreparedCell::Of(x[resultcol::RampNo]);
    cells[1] = PreparedCell::Of(x[resultcol::CycleNo]);
    cells[2] = PreparedCell::Masked(x[resultcol::ResultTime] / 60, masks.time);
    cells[3] = PreparedCell::Masked(TempToDisplay(x[resultcol::SampleTemp]), masks.temp);
    cells[4] = PreparedCell::Masked(x[resultcol::Press], masks.press);
    cells[5] = PreparedCell::Masked(x[resultcol::Speed], masks.speed);
}

// The result records are bound to the opened test and connection before counting. For gridEnd 20
// and gap 2, "Detail:" lands on row 22, the captions on 23 and the points from 24. The caption row
// repeats on each page, over 10 pages tall.
void DetailBlock(ReportSheet& sheet, const StoredTestSource& in, int gridEnd, int gap, const QStringList& titles,
                 const std::function<void(const ResultPoint& point, PreparedCell* cells)>& fill) {
    clsTEST_RESULT& rows = *in.testResults;
    rows.Test_Id(in.opened->OpenedTestId);
    rows.ConnectX(in.connection);
    const int n = rows.TotalPoints();
    if (n <= 0)
        return;
    int r = gridEnd + gap;
    sheet.text(r, 1, QStringLiteral("Detail:"));
    ++r;
    const int captionRow = r;
    for (int c = 0; c < titles.size(); ++c)
        sheet.text(r, c + 1, titles[c]);
    const std::vector<ResultPoint> points = LoadResultPoints(rows, n);
    WriteRows(sheet, r + 1, n, int(titles.size()),
              [&](int i, PreparedCell* cells) { fill(points[std::size_t(i)], cells); }, Preparation::AsWritten);
    PageSetUp(sheet, captionRow, captionRow, 10, PvtCenterHeader(in));
}

namespace {

// The wait cursor while a workbook is made and saved.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is deleted so that each override set is matched by one restore.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

QString WriteReport(const OpenedTest& opened, const QString& reportName,
                    const std::function<void(ReportSheet&)>& layout) {
    ReportSheet sheet;
    bool full = false;
    QString path;
    {
        // The cursor is restored when this block ends, even when layout throws, and before any
        // message box or workbook is shown.
        BusyCursor busy;
        // Only SheetFull is caught here; any other exception leaves this function.
        try {
            layout(sheet);
        } catch (const SheetFull&) {
            full = true;
        }
        if (!full) {
            // A long test name is cut; the report and the time stay in the name.
            const QString suffix = QStringLiteral(" %1 %2").arg(
                reportName, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm")));
            path = sheet.book.saveInFolder(ReportsFolder(), opened.OpenedTestName, suffix);
        }
    }
    // A full sheet ends in an exclamation message, no workbook written and an empty result.
    if (full) {
        ui::MsgBox(QStringLiteral("The %1 workbook of test \"%2\" needs more rows than a worksheet holds (%3 rows).\n"
                                  "No workbook was written.")
                       .arg(reportName, opened.OpenedTestName)
                       .arg(Workbook::kMaxRows),
                   ui::vbExclamation);
        return QString();
    }
    return Workbook::showSaved(path, sheet.book.error());
}

QString WriteOpenedReport(const StoredTestSource& in, const QString& reportName,
                          const std::function<void(ReportSheet&)>& layout) {
    // An empty test name is taken as no test being open.
    if (in.opened->OpenedTestName.isEmpty())
        return QString();
    return WriteReport(*in.opened, reportName, layout);
}

}  // namespace excel
