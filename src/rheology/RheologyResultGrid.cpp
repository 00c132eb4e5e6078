/*
 * Keeps the live result grid of a rheology test window. It writes each reading into the last row,
 * opens a new row when the step, cycle or ramp entry changes, and after a finished ramp cycle
 * writes that cycle's power-law analysis into the row before the last. The grid's cells are its
 * state: the last row's group is read back from its first three cells at each update. Analyses
 * come from rerunning RheologyGridLines over all stored samples into AnalysisSink and matching on
 * step and cycle. Live and late rows both pass through updateResultGrid, which analyses only after
 * the new row exists.
 */
#include "rheology/RheologyResultGrid.h"

#include "analysis/DisplayMasks.h"
#include "analysis/ResultGridLines.h"
#include "analysis/ViscosityCutOffs.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/FlexGrid.h"
#include "rheology/frmRealTime.h"

#include <cmath>

namespace rheologygrid {

namespace {

const QChar CR(13);

// A number through its mask; the empty text for a value that is not a
// number (a division that had nothing to divide by).
QString cell(double value, const QString& mask) { return std::isfinite(value) ? Format(value, mask) : QString(); }

// The analyses of the main window's grid walk, taken from the lines it makes:
// each analysis is written into the line added just before it (the cycle's
// last ramp line, or the extra line of a refused fit, which repeats it).
class AnalysisSink : public GridLineSink {
public:
    // Each line records its step and cycle and closes the entry in progress, so analysis cells
    // that follow start a new entry under that line's numbers. An empty number becomes NaN, which
    // never compares equal to a grid row's number, so such an entry is never written back.
    void AddLine(const QStringList& cells) override {
        step_ = cells.value(0).isEmpty() ? std::nan("") : Val(cells.value(0));
        cycle_ = cells.value(1).isEmpty() ? std::nan("") : Val(cells.value(1));
        open_ = false;
    }
    void SetLastLineCell(int col, const QString& text) override {
        // Cells before column 12 are the line's readings and are not collected.
        if (col < kFirstAnalysisColumn || col >= kColumns) return;
        if (!open_) {
            // The first analysis cell after a line opens an entry of 8 blank texts (columns 12 to
            // 19); any cell the walk does not set stays blank.
            analyses.push_back({step_, cycle_, QStringList(kColumns - kFirstAnalysisColumn)});
            open_ = true;
        }
        analyses.back().cells[col - kFirstAnalysisColumn] = text;
    }
    std::vector<CycleAnalysis> analyses;

private:
    double step_ = 0;
    double cycle_ = 0;
    bool open_ = false;
};

}  // namespace

// Twenty captions separated by '|', each broken into lines by CR; the unit captions are those in
// force when the grid is set up.
QString LiveResultFormatString() {
    const QString visc = QStringLiteral("Calc.Visc");
    return QStringLiteral("<Step No|<Cycle") + CR + QStringLiteral("No|<Ramp") + CR +
           QStringLiteral("No|<Elapsed Time") + CR + unitlabel::Minutes() + QStringLiteral("|<Temp") + CR +
           gTempLabel + QStringLiteral("|<Pressure") + CR + unitlabel::Psi() + QStringLiteral("|Shear Rate") + CR +
           QStringLiteral(" ") + unitlabel::PerSecondCapital() + QStringLiteral("|<Speed ") + CR + unitlabel::Rpm() +
           QStringLiteral("|<Shear Stress") + CR + gStressLabel + QStringLiteral("|<Viscosity") + CR +
           gViscLabel + QStringLiteral("|<Gel") + CR + QStringLiteral("Fann® F1|<Fann® 35 F1|<n'|<Kv ") + CR + gKLabel +
           QStringLiteral("|<Coef. Detn.") + CR + QStringLiteral("(R^2)|<K'") + CR + gKLabel +
           QStringLiteral("|<K' slot") + CR + gKLabel + QStringLiteral("|<") + visc + QStringLiteral("@40 1/s ") + CR +
           gViscLabel + QStringLiteral("|<") + visc + QStringLiteral("@100 1/s") + CR + gViscLabel +
           QStringLiteral("|<") + visc + QStringLiteral("@170 1/s") + CR + gViscLabel;
}

void SetupLiveResultGrid(FlexGridModel& grid) {
    grid.RowHeight(0, kHeaderHeight);
    grid.WordWrap(true);
    grid.FormatString(LiveResultFormatString());
    // Every column the grid has after FormatString gets the same width.
    for (int c = 0; c < grid.Cols(); ++c) grid.ColWidth(c, kColumnWidth);
}

LiveSample SampleOfRow(const ResultPoint& row, double shearRateFactor) {
    LiveSample s;
    // The stored values are doubles; the casts cut the group numbers and the seconds to integers.
    s.step = int(row[resultcol::RampNo]);
    s.cycle = int(row[resultcol::CycleNo]);
    s.rampEntry = int(row[resultcol::RampStepNo]);
    s.elapsedSec = qint32(row[resultcol::ResultTime]);
    s.sampleTemp = row[resultcol::SampleTemp];
    s.pressure = row[resultcol::Press];
    s.shearRate = row[rheology::result::ShearRate];
    s.shearStress = row[resultcol::ShearStress];
    s.gel = row[rheology::result::Gel];
    s.shearRateFactor = shearRateFactor;
    return s;
}

QStringList LiveResultCells(const LiveSample& s) {
    QStringList cells;
    // Columns 0 to 11 only; the analysis columns are written by WriteFinishedCycleAnalysis.
    cells.reserve(kFirstAnalysisColumn);
    cells << QString::number(s.step) << QString::number(s.cycle) << QString::number(s.rampEntry);
    using namespace displaymask::live;
    // 90 s shows as 1.5.
    cells << cell(s.elapsedSec / 60.0, kRheologyMinutes);
    cells << cell(TempToDisplay(s.sampleTemp), kRheologyTemperature);
    cells << cell(s.pressure, kRheologyPressure);
    cells << cell(s.shearRate, kRheologyShearRate);
    // A shear-rate factor of 0 gives a non-finite speed and so a blank cell.
    cells << cell(s.shearRate / s.shearRateFactor, kRheologySpeed);
    // The next cell's viscosity uses the stored stress, not the display one. Below kLiveGrid it is
    // the text 0, unmasked; otherwise 5 dyn/cm² at 100 1/s gives 100·5/100 = 5.
    cells << cell(StressToDisplay(s.shearStress), kRheologyStress);
    // The stress stays in dyn/cm²: cP in CGS, the same number as mPa·s in SI.
    cells << (s.shearRate < visccutoff::kLiveGrid ? QStringLiteral("0")
                                                  : cell(100 * s.shearStress / s.shearRate, kRheologyViscosity));
    cells << cell(DialReading(s.gel), kRheologyGelDial);
    cells << cell(DialReading(s.shearStress), kRheologyStressDial);
    return cells;
}

void FormatLastRow(FlexGridModel& grid, const LiveSample& sample) {
    // Always the last row: callers open the new row first when a new group starts.
    const int row = grid.Rows() - 1;
    const QStringList cells = LiveResultCells(sample);
    for (int c = 0; c < cells.size(); ++c) grid.TextMatrix(row, c, cells[c]);
}

bool UpdateLiveResultGrid(FlexGridModel& grid, const LiveSample& sample, GridGroup& last) {
    // With only the header row, the first sample makes row 1, and no cycle can have ended yet.
    if (grid.Rows() < 2) {
        last = {double(sample.step), double(sample.cycle), sample.rampEntry};
        grid.Rows(2);
        FormatLastRow(grid, sample);
        return false;
    }
    const int row = grid.Rows() - 1;
    // The last row's cells hold integers written by QString::number, so the comparisons below are
    // exact.
    last.step = Val(grid.TextMatrix(row, 0));
    last.cycle = Val(grid.TextMatrix(row, 1));
    last.rampEntry = roundHalfEven(Val(grid.TextMatrix(row, 2)));
    // With the last row at (1, 2, 5): a sample (1, 2, 6) opens a row and returns false; (1, 3, 1)
    // opens a row and returns true; (1, 2, 5) only rewrites the row.
    const bool stepOrCycleChanged = last.step != sample.step || last.cycle != sample.cycle;
    const bool rampChanged = last.rampEntry != sample.rampEntry;
    if (rampChanged || stepOrCycleChanged) grid.Rows(grid.Rows() + 1);
    FormatLastRow(grid, sample);
    // A new ramp entry of the same cycle is the next speed, not the end of the ramp.
    return rampChanged && stepOrCycleChanged;
}

bool BeforeLastRow(const FlexGridModel& grid, const LiveSample& sample) {
    const int row = grid.Rows() - 1;
    // A header-only grid has nothing for a sample to come before.
    if (row < 1) return false;
    const double step = Val(grid.TextMatrix(row, 0));
    const double cycle = Val(grid.TextMatrix(row, 1));
    const int rampEntry = roundHalfEven(Val(grid.TextMatrix(row, 2)));
    // Compared step first, then cycle, then ramp entry. With the last row at (2, 1, 3), a sample
    // (1, 4, 9) comes before it; a sample equal to it does not.
    if (sample.step != step) return sample.step < step;
    if (sample.cycle != cycle) return sample.cycle < cycle;
    return sample.rampEntry < rampEntry;
}

std::vector<CycleAnalysis> CycleAnalyses(const std::vector<ResultPoint>& points, double bobRadius) {
    AnalysisSink sink;
    // The walk runs over all points at each call, so every cycle's analysis is rebuilt from the
    // stored samples.
    RheologyGridLines(points, bobRadius, sink);
    return std::move(sink.analyses);
}

bool WriteFinishedCycleAnalysis(FlexGridModel& grid, const std::vector<CycleAnalysis>& analyses) {
    // The caller has just opened the row of the new group, so the finished cycle's last ramp row
    // is the one before the last.
    const int row = grid.Rows() - 2;
    if (row < grid.FixedRows() || row < 1) return false;
    const double step = Val(grid.TextMatrix(row, 0));
    const double cycle = Val(grid.TextMatrix(row, 1));
    // Searched from the end, so when several entries share a step and cycle, the last one the walk
    // made is written.
    for (auto a = analyses.rbegin(); a != analyses.rend(); ++a) {
        if (a->step != step || a->cycle != cycle) continue;
        for (int k = 0; k < a->cells.size(); ++k) grid.TextMatrix(row, kFirstAnalysisColumn + k, a->cells[k]);
        return true;
    }
    return false;
}

}  // namespace rheologygrid

// ---- the window's procedures ------------------------------------------------

namespace {

rheologygrid::LiveSample currentSample(const frmRealTime& w) {
    rheologygrid::LiveSample s;
    s.step = w.CurStep;
    s.cycle = w.CurCycle;
    s.rampEntry = w.mRampEntryNo;
    s.elapsedSec = w.ElapsedSeconds;
    const unit::UnitReadings& r = w.mReply.readings;
    s.sampleTemp = r.mSampleTemp;
    s.pressure = r.mPressure;
    s.shearRate = r.mShearRate;
    s.shearStress = r.mShearStress;
    s.gel = r.mGel;
    s.shearRateFactor = w.mReply.mShearRateFactor;
    return s;
}

}  // namespace

void frmRealTime::SetupResultGrid() { rheologygrid::SetupLiveResultGrid(*MSFlexGrid1->gridModel()); }

void frmRealTime::FormatResultGridRow() { rheologygrid::FormatLastRow(*MSFlexGrid1->gridModel(), currentSample(*this)); }

void frmRealTime::UpdateResultGrid() { updateResultGrid(currentSample(*this)); }

void frmRealTime::ShowLateRow(const ResultPoint& row) {
    const rheologygrid::LiveSample sample = rheologygrid::SampleOfRow(row, mReply.mShearRateFactor);
    // A late row of a group the grid has passed is dropped, keeping the rows in run order; a row
    // of the current or a later group is handled like a live sample.
    if (!rheologygrid::BeforeLastRow(*MSFlexGrid1->gridModel(), sample)) updateResultGrid(sample);
}

void frmRealTime::updateResultGrid(const rheologygrid::LiveSample& sample) {
    rheologygrid::GridGroup last;
    const bool cycleEnded = rheologygrid::UpdateLiveResultGrid(*MSFlexGrid1->gridModel(), sample, last);
    // The group the last row held before this sample.
    mLastGridStep = last.step;
    mLastGridCycle = last.cycle;
    mLastGridRamp = last.rampEntry;
    // Only after the new row was opened, as WriteFinishedCycleAnalysis's Rows()-2 needs.
    if (cycleEnded) CalcRampPowerLaw();
}

void frmRealTime::CalcRampPowerLaw() {
    if (!mTestResult) return;  // no record objects: nothing is stored to analyse
    const std::vector<ResultPoint>& points = mSamples.Of(TestId, *mTestResult, mConnection);
    mPointCount = qint32(points.size());
    // Without stored samples, the finished row keeps its blank analysis columns.
    if (mPointCount < 1) return;
    rheologygrid::WriteFinishedCycleAnalysis(*MSFlexGrid1->gridModel(), rheologygrid::CycleAnalyses(points, mBobRadius));
}
