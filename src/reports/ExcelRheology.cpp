// The rheology test's workbooks: the brief one (header, additives, the
// result grid with each line's PV and YP) and the detailed one (the same,
// then every stored point).

#include "analysis/PvYpRule.h"
#include "analysis/ResultPoints.h"
#include "analysis/ViscosityCutOffs.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "data/clsTEST_RESULT.h"
#include "platform/FlexGrid.h"
#include "reports/ExcelFrame.h"
#include "reports/ExcelReports.h"

#include <vector>

namespace excel {
namespace {

const QString kRheologyTitle = QStringLiteral("Z3080daq Test Report");

// PV and YP of every data line of the result grid, in order.
std::vector<PvYpRule::Result> PvYpLines(const FlexGridModel& grid) {
    std::vector<PvYpRule::Result> out;
    out.reserve(std::size_t(std::max(0, grid.Rows() - 1)));
    PvYpRule rule;
    for (int i = 1; i < grid.Rows(); ++i)
        out.push_back(rule.Next(grid.TextMatrix(i, 7), grid.TextMatrix(i, 11)));
    return out;
}

// Rows 1 to 17 + n of both rheology workbooks (the header on rows 8 to 15);
// returns the last additive row.
int RheologyTop(ReportSheet& sheet, const StoredTestSource& in, const reportheader::Header& header) {
    StartSheet(sheet, kRheologyTitle);
    const QList<HeaderLine> lines = HeaderLines(header);
    HeaderBlock(sheet, 8, lines.mid(0, 3));
    // Column B fits the test name and fluid ID once, and the test time too,
    // which a narrower column would show as "#####"; the lines below do not
    // widen it.
    sheet.book.autoFitColumn(2);
    HeaderBlock(sheet, 11, lines.mid(3));
    return AdditivesBlock(sheet, 17, in.additiveGrid);
}

}  // namespace
}  // namespace excel

using namespace excel;

QString ExcelReport::ExportRheologyExcel() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kBriefExcel, [&](ReportSheet& sheet) {
        int r = RheologyTop(sheet, in, reportheader::Rheology(in.opened->OpenedTestInfo));
        r += 3;
        sheet.text(r, 1, QStringLiteral("Results:"));
        ++r;
        const int captionRow = r;
        const QStringList titles{
            QStringLiteral("Step No"),
            QStringLiteral("Cycle No"),
            QStringLiteral("Ramp_Step No"),
            unitlabel::TimeTitle(),
            QStringLiteral("Temp ") + gTempLabel,
            QStringLiteral("Pressure ") + unitlabel::PsiCapital(),
            unitlabel::ShearRateTitle(),
            QStringLiteral("Speed ") + unitlabel::RpmTitleCase(),
            QStringLiteral("Shear Stress ") + gStressLabel,
            QStringLiteral("Viscosity ") + gViscLabel,
            QStringLiteral("Gel ") + unitlabel::FannDegrees(),
            QStringLiteral("Fann35 F1 Deg"),
            QStringLiteral(" PV "),
            QStringLiteral(" YP "),
            QStringLiteral("n'"),
            QStringLiteral("kv") + gKLabel,
            QStringLiteral("Coef.Detn(R^2)"),
            QStringLiteral("k'") + gKLabel,
            QStringLiteral("k slot") + gKLabel,
            QStringLiteral("Calc.Visc@ 40") + unitlabel::PerSecond(),
            QStringLiteral("Calc.Visc@ 100") + unitlabel::PerSecond(),
            QStringLiteral("Calc.Visc@ 170") + unitlabel::PerSecond(),
        };
        for (int c = 0; c < titles.size(); ++c)
            sheet.text(r, c + 1, titles[c]);

        // PV and YP run down the lines in order; the cells are made on all cores.
        const FlexGridModel& grid = *in.resultGrid;
        const std::vector<PvYpRule::Result> pvyp = PvYpLines(grid);
        r = WriteRows(sheet, r + 1, grid.Rows() - 1, 22, [&](int i, PreparedCell* cells) {
            const auto cell = [&](int c) { return grid.TextMatrix(i + 1, c); };
            // The number a cell's text begins with; a cell the grid leaves
            // empty (the sample cells of a line that only holds a cycle's
            // analysis) stays empty rather than showing a reading of 0.
            const auto number = [&](int c) {
                const QString t = cell(c);
                return t.trimmed().isEmpty() ? PreparedCell() : PreparedCell::Of(ValOf(t));
            };
            cells[0] = number(0);
            cells[1] = number(1);
            cells[2] = PreparedCell::Typed(cell(2));
            cells[3] = PreparedCell::Typed(cell(3));
            if (!cell(4).trimmed().isEmpty())
                cells[4] = PreparedCell::Typed(Format(ValOf(cell(4)), QStringLiteral("##0.0")));
            for (int c = 5; c <= 11; ++c)
                cells[c] = number(c);
            if (pvyp[std::size_t(i)].pv != 0)
                cells[12] = PreparedCell::Of(pvyp[std::size_t(i)].pv);
            if (pvyp[std::size_t(i)].yp != 0)
                cells[13] = PreparedCell::Of(pvyp[std::size_t(i)].yp);
            for (int c = 12; c <= 19; ++c)
                cells[c + 2] = PreparedCell::Typed(cell(c));
        });
        PageSetUp(sheet, captionRow, captionRow, 10, QString());
    });
}

QString ExcelReport::ExportRheologyExcelDetail() {
    const StoredTestSource& in = s_;
    return WriteOpenedReport(in, kDetailedExcel, [&](ReportSheet& sheet) {
        reportheader::Header header = reportheader::Rheology(in.opened->OpenedTestInfo);
        QVariant& description = header.description.value;
        if (description.typeId() == QMetaType::QString)
            description = description.toString().trimmed();
        int r = RheologyTop(sheet, in, header);
        r += 2;
        sheet.text(r, 1, QStringLiteral("Results:"));
        ++r;

        // Grid columns 0 to 11 keep their place; PV and YP take columns 13
        // and 14, so grid columns 12 on move two to the right.
        const FlexGridModel& grid = *in.resultGrid;
        const auto sheetCol = [](int c) { return c < 12 ? c + 1 : c + 3; };
        for (int c = 0; c < grid.Cols(); ++c)
            sheet.text(r, sheetCol(c), grid.TextMatrix(0, c));
        sheet.text(r, 13, QStringLiteral("PV"));
        sheet.text(r, 14, QStringLiteral("YP"));
        const std::vector<PvYpRule::Result> pvyp = PvYpLines(grid);
        const int cols = grid.Cols();
        const int width = std::max(14, sheetCol(cols - 1));
        r = WriteRows(sheet, r + 1, grid.Rows() - 1, width, [&](int i, PreparedCell* cells) {
            for (int c = 0; c < cols; ++c)
                cells[sheetCol(c) - 1] = PreparedCell::Typed(grid.TextMatrix(i + 1, c));
            if (pvyp[std::size_t(i)].isPvYpLine) {
                cells[12] = PreparedCell::Of(pvyp[std::size_t(i)].pv);
                cells[13] = PreparedCell::Of(pvyp[std::size_t(i)].yp);
            }
        });

        r += 2;
        sheet.text(r, 1, QStringLiteral("Detail:"));
        ++r;
        const int captionRow = r;
        const QStringList titles{QStringLiteral("Step No"),
                                 QStringLiteral("Cycle No "),
                                 QStringLiteral("Ramp No "),
                                 QStringLiteral("Elapsed Time"),
                                 QStringLiteral("Sample Temp "),
                                 QStringLiteral("Pressure "),
                                 QStringLiteral("Rotor "),
                                 QStringLiteral("Shear Rate "),
                                 QStringLiteral("Shear Stress "),
                                 QStringLiteral("Viscosity "),
                                 QStringLiteral("Gel ") + unitlabel::FannDegrees(),
                                 QStringLiteral("Fann35 F1 Deg")};
        for (int c = 0; c < titles.size(); ++c)
            sheet.text(r, c + 1, titles[c]);
        ++r;
        const QStringList units{QString(),   QString(),   QString(),           unitlabel::Minutes(),
                                gTempLabel,  gPressLabel, unitlabel::RpmWord(), unitlabel::PerSecond(),
                                gStressLabel, gViscLabel};
        for (int c = 0; c < units.size(); ++c)
            if (!units[c].isEmpty())
                sheet.text(r, c + 1, units[c]);

        clsTEST_RESULT& results = *in.testResults;
        results.Test_Id(in.opened->OpenedTestId);
        results.ConnectX(in.connection);
        const int k = results.TotalPoints();
        if (k < 1)
            return;  // the sheet ends with the unit line, without page set-up
        const std::vector<ResultPoint> points = LoadResultPoints(results, k);
        const RheologyDetailCells detail(in.opened->ShearRatePerRpm);
        r = WriteRows(
            sheet, r + 1, k, RheologyDetailCells::kWidth,
            [&](int i, PreparedCell* cells) { detail.fill(points[std::size_t(i)], cells); }, Preparation::AsWritten);
        PageSetUp(sheet, captionRow, captionRow + 1, 30,
                  CenterHeaderText(in.opened->OpenedTestName, QStringLiteral("Print Date: ")));
    });
}

excel::RheologyDetailCells::RheologyDetailCells(double ratePerRpm)
    : ratePerRpm_(ratePerRpm), time_(QStringLiteral("0.##")), temp_(QStringLiteral("#0.0")),
      press_(QStringLiteral("###0")), rate_(QStringLiteral("##0.####")), viscosity_(QStringLiteral("#0.###")),
      gel_(QStringLiteral("##0.###")) {}

void excel::RheologyDetailCells::fill(const ResultPoint& x, PreparedCell* cells) const {
    const double speed = x[rheology::result::ShearRate];
    const double stress = x[resultcol::ShearStress];
    cells[0] = PreparedCell::Of(x[resultcol::RampNo]);
    cells[1] = PreparedCell::Of(x[resultcol::CycleNo]);
    cells[2] = PreparedCell::Of(x[resultcol::RampStepNo]);
    cells[3] = PreparedCell::Masked(x[resultcol::ResultTime] / 60, time_);
    cells[4] = PreparedCell::Masked(TempToDisplay(x[resultcol::SampleTemp]), temp_);
    cells[5] = PreparedCell::Masked(x[resultcol::Press], press_);
    if (ratePerRpm_ != 0)  // without the bob's rate per rpm the rotor speed is unknown
        cells[6] = PreparedCell::Masked(speed / ratePerRpm_, rate_);
    cells[7] = PreparedCell::Masked(speed, rate_);
    cells[8] = PreparedCell::Masked(StressToDisplay(stress), rate_);
    cells[9] = speed < visccutoff::kDetailedExcel ? PreparedCell::Of(0) : PreparedCell::Masked(stress / speed * 100, viscosity_);
    cells[10] = PreparedCell::Masked(DialReading(x[rheology::result::Gel]), gel_);
    cells[11] = PreparedCell::Masked(DialReading(stress), rate_);
}
