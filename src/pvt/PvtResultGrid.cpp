/*
 * Builds and fills the live results grid of a PVT test. SetupPvtResultGrid must run first: it sets
 * the header row's height, word wrap, the eight captions and each column's width. PvtGridCells
 * turns a Sample into eight display texts in the same order as the captions. AddPvtGridRow
 * compares the sample with the grid's last row. A sample of the same step and cycle overwrites
 * that row, so each step and cycle keeps one row holding its latest point; a new step or cycle
 * appends a row.
 */
#include "pvt/PvtResultGrid.h"

#include "analysis/DisplayMasks.h"
#include "analysis/PvtDensity.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/FlexGrid.h"

#include <cmath>

namespace pvtgrid {

namespace {
constexpr int kHeaderHeight = 450;  // twips: two lines
constexpr int kColumnWidth = 800;
constexpr int kWideColumnWidth = 1200;  // speed and density
// The elapsed time and the position need a little more than the others: the
// caption "Elaps Time" on one line, a position of five decimals and a sign.
constexpr int kTimeColumnWidth = 1100;
constexpr int kPositionColumnWidth = 1100;

// Indices follow the caption order in PvtGridFormatString (0 step, 1 cycle, 2 elapsed time, 3
// temperature, 4 pressure, 5 speed, 6 density, 7 position). Any other index gets kColumnWidth.
int columnWidth(int c) {
    switch (c) {
    case 2: return kTimeColumnWidth;
    case 5:
    case 6: return kWideColumnWidth;
    case 7: return kPositionColumnWidth;
    default: return kColumnWidth;
    }
}
}  // namespace

// Captions are split by "|", and "<" left-aligns each one. The carriage return puts the unit on a
// second caption line, which kHeaderHeight and word wrap leave room for.
QString PvtGridFormatString() {
    const QChar cr(13);
    return QStringLiteral("<Step No|<Cycle No |<Elaps Time") + cr + unitlabel::Minutes() + QStringLiteral("|<") +
           QStringLiteral("Temp ") + cr + gTempLabel + QStringLiteral("|<") + QStringLiteral("Press ") + cr +
           unitlabel::Psi() + QStringLiteral(" |<") + QStringLiteral("Speed ") + cr + unitlabel::RpmTitleCase() +
           QStringLiteral("|<") + QStringLiteral("Density ") + cr + unitlabel::Density() + QStringLiteral(" |<") +
           QStringLiteral("Position ") + cr + unitlabel::Inches();
}

void SetupPvtResultGrid(FlexGridModel& grid) {
    grid.RowHeight(0, kHeaderHeight);
    grid.WordWrap(true);
    grid.FormatString(PvtGridFormatString());
    // Widths are set after FormatString, which fixes the column count that Cols() reports.
    for (int c = 0; c < grid.Cols(); ++c) grid.ColWidth(c, columnWidth(c));
}

QStringList PvtGridCells(const Sample& s) {
    using namespace displaymask::live;
    return {Str(s.step),
            Str(s.cycle),
            Format(s.elapsedSec / 60, kPvtMinutes),
            Format(TempToDisplay(s.sampleTemp), kPvtTemperature),
            Format(s.pressure, kPvtPressure),
            Format(s.speed, kPvtSpeed),
            Format(s.density, kPvtLiveDensityMask),
            Format(-s.height, kPvtHeight)};
}

void AddPvtGridRow(FlexGridModel& grid, const Sample& s) {
    // Example: the last row holds step 2, cycle 1. A sample of step 2, cycle 1 overwrites that
    // row; a sample of step 2, cycle 2 appends a row.
    int row = grid.Rows() - 1;
    const double lastStep = Val(grid.TextMatrix(row, 0));
    // The cycle is rounded before comparing, so its cell text is compared as a whole number.
    const double lastCycle = std::nearbyint(Val(grid.TextMatrix(row, 1)));
    if (lastStep != s.step || lastCycle != s.cycle) {
        grid.Rows(grid.Rows() + 1);
        row = grid.Rows() - 1;
    }
    const QStringList cells = PvtGridCells(s);
    // Bounded by both counts, so cells beyond the grid's columns are dropped.
    for (int c = 0; c < cells.size() && c < grid.Cols(); ++c) grid.TextMatrix(row, c, cells[c]);
}

}  // namespace pvtgrid
