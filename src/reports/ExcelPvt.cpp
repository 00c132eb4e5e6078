// The PVT test's workbooks: the brief one (header, additives, the result
// grid) and the detailed one (the same, then every stored point with its
// density).

#include "analysis/PvtDensity.h"
#include "analysis/ResultPoints.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/FlexGrid.h"
#include "reports/ExcelFrame.h"
#include "reports/ExcelReports.h"

#include <optional>

namespace excel {
namespace {

// Rows 1 to 21 + k of both PVT workbooks; returns the "Results:" row.
int PvtTop(ReportSheet& sheet, const StoredTestSource& in) {
    StartSheet(sheet, QStringLiteral("Z3080daq PVT Test Report"));
    HeaderBlock(sheet, 8, HeaderLines(reportheader::Pvt(in.opened->OpenedTestInfo)));
    const int last = AdditivesBlock(sheet, 19, in.additiveGrid);
    const int r = last + 2;
    sheet.text(r, 1, QStringLiteral("Results:"));
    return r;
}

}  // namespace
}  // namespace excel

using namespace excel;

QString ExcelReport::ExportPvtExcel() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kBriefExcel, [&](ReportSheet& sheet) {
        const int results = PvtTop(sheet, in);
        // One empty row, then the grid from its caption row on; its last two
        // columns (position and raw reading) are left out.
        const int captionRow = results + 2;
        CopyGrid(sheet, captionRow, *in.resultGrid, 2);
        PageSetUp(sheet, captionRow, captionRow, 10, PvtCenterHeader(in));
    });
}

QString ExcelReport::ExportPvtExcelDetail() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kDetailedExcel, [&](ReportSheet& sheet) {
        const int results = PvtTop(sheet, in);
        const int gridEnd = CopyGrid(sheet, results + 1, *in.resultGrid, 2);
        const QStringList titles = StepColumnTitles() << QStringLiteral("Desity ") + unitlabel::Density();
        const OpenedTest& t = *in.opened;
        const StepColumnMasks masks(QStringLiteral("##0.####"));
        const NumberMask densityMask(kPvtDensityMask);
        DetailBlock(sheet, in, gridEnd, 2, titles, [&](const ResultPoint& x, PreparedCell* cells) {
            FillStepColumns(x, cells, masks);
            // No density where it cannot be computed (no remaining volume, no
            // piston radius or initial values): the cell stays empty.
            const std::optional<double> density = CalcPvtDensity(x[pvt::result::SampleHeight], t.CuriniV,
                                                                 t.CuriniD, x[resultcol::Press],
                                                                 x[resultcol::SampleTemp], t);
            if (density)
                cells[6] = PreparedCell::Masked(*density, densityMask);
        });
    });
}
