// The detailed Excel workbook of a stored rheology test of 100,000 result
// rows: the result grid copied line by line with PV and YP, then every
// stored point listed, the workbook saved as a real .xlsx file. Two layouts
// of the same rows, as in bench_resultgrids.cpp:
//  - BM_ExcelDetail100000: 10 steps x 5 cycles x 10 ramp steps of 200
//    samples each (500 grid lines);
//  - BM_ExcelDetail100000LineEachRow: every row a ramp step of its own
//    (100,000 grid lines, the largest grid such a test can give).
//
// Counters (MiB): report_peak_MiB is the peak resident memory while the
// reports run (VmHWM reset just before them through /proc/self/clear_refs;
// 0 when the system does not allow it), which counts what the process held
// before them (rss_before_MiB: the database, the filled grid, the Qt
// libraries); report_extra_MiB is the difference, what the report itself
// needs. xlsx_MiB is the size of the file written.
//
// BM_XlsxwriterDetailCells100000 is the floor of BM_ExcelDetail100000: the
// library alone writing the same detail cells. Measure the ratio of the two
// in one run (scripts/bench-reports.sh).

#include "data/Globals.h"
#include "data/Settings.h"
#include "data/clsConnection.h"
#include "data/clsTEST_INFO.h"
#include "data/clsTEST_RESULT.h"
#include "analysis/ResultGridLines.h"
#include "mainwindow/ResultGrids.h"
#include "platform/FlexGrid.h"
#include "platform/Workbook.h"
#include "reports/ExcelFrame.h"
#include "reports/ExcelReports.h"
#include "ProcMemory.h"
#include "StoredRheologyRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;

using benchmem::procStatusMiB;

using benchmem::resetPeak;

// A scratch data folder whose database holds the test of 100,000 points
// (TEST_ID 1, stored in one transaction), open, in US units.
struct StoredBenchTest {
    QTemporaryDir dir;
    clsConnection conn;

    explicit StoredBenchTest(bool lineEachRow) {
        QFile::copy(QStringLiteral(Z3080_EMPTY_DB), dir.filePath(kDatabaseFileName));
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        conn.OpenDB();
        QDir::setCurrent(old);
        gUnitSystem = 1;
        SetUnitLabels();
        db::Connection* c = conn.ADOConnection();
        c->beginTransaction();
        QSqlQuery info(c->handle());
        info.exec(QStringLiteral("INSERT INTO TEST_INFO (TEST_ID, TEST_NAME, FLUID_ID, TEST_TIME, RESEARCHER_NAME, "
                                 "ROTOR_NO, BOB_NO, BOB_RADIUS, BOB_EFF_LENGTH, PRETEST_PH, POSTTEST_PH, SAFETY) "
                                 "VALUES (1, 'Bench', 'F', '2024-01-01 10:00:00', 'R', 'R1', 'B1', 1.7245, 3.8, 7, "
                                 "7, 'bench')"));
        benchrows::storeRheologyRows(c, kRows, lineEachRow);
        c->commit();
    }
};

// The test as the main window opens it: the bob's radius in the row the grid
// reads, and the shear rate per rpm it gives, which the rpm column of the
// detail needs (without it that column would stay empty).
OpenedTest openedTest() {
    constexpr double kBobRadius = 1.7245;
    OpenedTest opened;
    opened.OpenedTestName = QStringLiteral("Bench");
    opened.OpenedTestId = 1;
    opened.TestType = 0;
    opened.OpenedTestInfo = RowArray(12);
    opened.OpenedTestInfo[7] = kBobRadius;
    opened.ShearRatePerRpm = ShearRatePerRpmFor(kBobRadius);
    return opened;
}

void excelDetail(benchmark::State& state, bool lineEachRow) {
    StoredBenchTest test(lineEachRow);
    clsConnection& conn = test.conn;
    const QString old = QDir::currentPath();
    QDir::setCurrent(test.dir.path());  // the workbook is written there

    OpenedTest opened = openedTest();
    FlexGrid grid;
    Initial_Grid_Rheology(grid);
    {
        clsTEST_RESULT fill;
        FillRheologyGrid(grid, fill, &conn, opened);
    }
    FlexGridModel additives;
    additives.Cols(4);
    additives.Rows(1);
    clsTEST_INFO infos;
    infos.ConnectX(&conn);
    clsTEST_RESULT results;
    StoredTestSource in;
    in.connection = &conn;
    in.testInfos = &infos;
    in.testResults = &results;
    in.opened = &opened;
    in.resultGrid = grid.gridModel();
    in.additiveGrid = &additives;
    const Workbook::Opener previous = Workbook::setOpener([](const QString&) { return true; });

    const bool reset = resetPeak();
    const double before = procStatusMiB("VmRSS");
    QString path;
    for (auto _ : state) {
        path = ExcelReport(in).Export_Excel_Detail();
        if (path.isEmpty()) {
            state.SkipWithError("no workbook written");
            break;
        }
        state.PauseTiming();
        QFileInfo written(path);
        state.counters["xlsx_MiB"] = double(written.size()) / (1024.0 * 1024.0);
        QFile::remove(path);
        state.ResumeTiming();
    }
    const double peak = procStatusMiB("VmHWM");
    state.counters["grid_lines"] = grid.Rows() - 1;
    state.counters["rss_before_MiB"] = before;
    state.counters["report_peak_MiB"] = reset ? peak : 0;
    state.counters["report_extra_MiB"] = reset ? peak - before : 0;
    Workbook::setOpener(previous);
    QDir::setCurrent(old);
}

void BM_ExcelDetail100000(benchmark::State& state) { excelDetail(state, false); }

// The floor of BM_ExcelDetail100000: libxlsxwriter alone writing the cells of
// its detail block, the same numbers made beforehand by the report's own
// RheologyDetailCells, with the workbook's options (constant memory, ZIP64),
// then closing the file. The report adds its header and grid blocks, the
// reading of the rows and the making of the cells.
void BM_XlsxwriterDetailCells100000(benchmark::State& state) {
    StoredBenchTest test(false);
    clsConnection& conn = test.conn;
    const OpenedTest opened = openedTest();
    clsTEST_RESULT results;
    results.Test_Id(1);
    results.ConnectX(&conn);
    const std::vector<ResultPoint> points = LoadResultPoints(results, results.TotalPoints());
    const excel::RheologyDetailCells detail(opened.ShearRatePerRpm);
    constexpr int kWidth = excel::RheologyDetailCells::kWidth;
    std::vector<excel::PreparedCell> cells(points.size() * kWidth);
    for (std::size_t i = 0; i < points.size(); ++i) detail.fill(points[i], cells.data() + i * kWidth);
    // Every detail cell of this test is a number in the report: so it must be here.
    for (const excel::PreparedCell& cell : cells)
        if (cell.kind != excel::PreparedCell::Number) {
            state.SkipWithError("a detail cell is no number: the floor would write fewer cells than the report");
            return;
        }

    const QByteArray path = QFile::encodeName(test.dir.filePath(QStringLiteral("floor.xlsx")));
    double cellsWritten = 0;
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        cellsWritten = 0;
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int c = 0; c < kWidth; ++c) {
                const excel::PreparedCell& cell = cells[i * kWidth + std::size_t(c)];
                if (cell.kind != excel::PreparedCell::Number) continue;
                worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c), cell.number, nullptr);
                ++cellsWritten;
            }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            state.SkipWithError("the workbook could not be written");
            break;
        }
        state.PauseTiming();
        QFile::remove(QFile::decodeName(path));
        state.ResumeTiming();
    }
    state.counters["cells"] = cellsWritten;
}
void BM_ExcelDetail100000LineEachRow(benchmark::State& state) { excelDetail(state, true); }

}  // namespace

BENCHMARK(BM_ExcelDetail100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExcelDetail100000LineEachRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxwriterDetailCells100000)->Unit(benchmark::kMillisecond)->Iterations(3);
