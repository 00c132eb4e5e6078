/*
 * Copies every cell text of the step grid and the ramp-define grid into a SequenceGridTexts. The
 * longer overload also works out, for every data row, the values Save would store, using the
 * seqgrid conversions.
 */
#include "sequences/SequenceGridTexts.h"

#include "platform/FlexGrid.h"

namespace {
// Rows come out in grid order, header row 0 included, and each row holds one text per column.
QVector<QStringList> texts(const FlexGridModel& grid) {
    QVector<QStringList> out;
    out.reserve(grid.Rows());
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        row.reserve(grid.Cols());
        for (int c = 0; c < grid.Cols(); ++c) row << grid.TextMatrix(r, c);
        out << row;
    }
    return out;
}
}  // namespace

SequenceGridTexts SequenceGridTexts::fromGrids(const FlexGridModel& stepGrid, const FlexGridModel& rampGrid) {
    // The value vectors stay empty, so stepValue and rampValue give nullopt for every cell.
    return SequenceGridTexts{texts(stepGrid), texts(rampGrid), {}, {}};
}

SequenceGridTexts SequenceGridTexts::fromGrids(const FlexGridModel& stepGrid, const FlexGridModel& rampGrid,
                                               bool bySR, double srFactor, const seqgrid::LoadedRows& loadedSteps,
                                               const seqgrid::LoadedRows& loadedRamps) {
    SequenceGridTexts g = fromGrids(stepGrid, rampGrid);
    // The vectors are sized to the full row count, so stepValues[r] lines up with grid row r. Slot
    // 0 belongs to the header and stays an empty vector.
    g.stepValues.resize(stepGrid.Rows());
    for (int r = 1; r < stepGrid.Rows(); ++r)
        g.stepValues[r] = seqgrid::StepRowToStorage(stepGrid, r, bySR, srFactor, &loadedSteps);
    g.rampValues.resize(rampGrid.Rows());
    for (int r = 1; r < rampGrid.Rows(); ++r) {
        const seqgrid::RampDefineValues v = seqgrid::RampDefineRowToStorage(rampGrid, r, bySR, srFactor, &loadedRamps);
        // Stored in the order time, speed (rpm), interval, which matches the ramp grid's column
        // order.
        g.rampValues[r] = {v.delayTime, v.rampSpeed, v.intervals};
    }
    return g;
}
