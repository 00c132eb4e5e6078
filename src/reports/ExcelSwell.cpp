// The swell (LSM) test's workbooks: the brief one (header, additives, the
// result grid) and the detailed one (the same, then every stored point with
// its length change and swell).

#include "analysis/ResultPoints.h"
#include "analysis/SwellPercent.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/FlexGrid.h"
#include "reports/ExcelFrame.h"
#include "reports/ExcelReports.h"

#include <cmath>

namespace excel {
namespace {

// Rows 1 to A + 2 of both swell workbooks; returns the "Results:" row.
int LsmTop(ReportSheet& sheet, const StoredTestSource& in) {
    StartSheet(sheet, QStringLiteral("Z3080daq LSM Test Report"));
    HeaderBlock(sheet, 8, HeaderLines(reportheader::Swell(in.opened->OpenedTestInfo)));
    const int a = AdditivesBlock(sheet, 20, in.additiveGrid);
    sheet.text(a + 2, 1, QStringLiteral("Results:"));
    return a + 2;
}

}  // namespace
}  // namespace excel

using namespace excel;

QString ExcelReport::ExportLsmExcel() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kBriefExcel, [&](ReportSheet& sheet) {
        const int results = LsmTop(sheet, in);
        // The grid from its caption row on, without its last column (the voltage).
        const int captionRow = results + 1;
        CopyGrid(sheet, captionRow, *in.resultGrid, 1);
        PageSetUp(sheet, captionRow, captionRow, 10, PvtCenterHeader(in));
    });
}

QString ExcelReport::ExportLsmExcelDetail() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kDetailedExcel, [&](ReportSheet& sheet) {
        const int results = LsmTop(sheet, in);
        const int gridEnd = CopyGrid(sheet, results + 1, *in.resultGrid, 1);
        const QStringList titles = StepColumnTitles() << QStringLiteral("Length Change ") + gLengthLabel
                                                      << QStringLiteral("Swell ") + unitlabel::Percent();
        const double sampleLength = in.opened->LsmSampleLength;
        const QString lengthMask = gUnitSystem == 1 ? QStringLiteral("#0.####") : QStringLiteral("#0.##");
        const StepColumnMasks masks(QStringLiteral("##0.#"));
        const NumberMask swellMask(QStringLiteral("0.##%"));
        DetailBlock(sheet, in, gridEnd, 3, titles, [&](const ResultPoint& x, PreparedCell* cells) {
            const double change = x[swell::result::LengthChange];
            FillStepColumns(x, cells, masks);
            if (std::isfinite(change))
                cells[6] = PreparedCell::Typed(Format(QVariant(LengthToDisplayText(change)), lengthMask));
            if (sampleLength > 0)
                cells[7] = PreparedCell::Masked(swell::SwellFraction(change, sampleLength), swellMask);
        });
    });
}
