/*
 * Keeps the stored side of the sequence editor: three record objects share one connection, and
 * mSeqId names the sequence whose steps and ramp entries the grids are loaded from and saved to.
 * SelectByName sets mSeqId through LoadSequenceInfo; the two Load methods fill the grids and keep
 * each loaded row in mLoadedSteps or mLoadedRampDefines. The Save methods hand those rows back to
 * the row converters, so the rows of the last load must still be current when a save runs. Each
 * save deletes every stored row of mSeqId, then inserts one row per grid row. With mSeqId at 0 the
 * loads do nothing, and DeleteSequence sets it to 0 when it deletes the shown sequence.
 */
#include "sequences/SequenceStore.h"

#include "data/clsSEQUENCE_INFO.h"
#include "data/clsSEQUENCE_RAMP.h"
#include "data/clsSEQUENCE_RAMP_DEFINE.h"
#include "platform/FlexGrid.h"
#include "sequences/SequenceGrids.h"

SequenceStore::SequenceStore(clsConnection* connection)
    : mConnection(connection),
      mSeqInfo(std::make_unique<clsSEQUENCE_INFO>()),
      mSeqRamp(std::make_unique<clsSEQUENCE_RAMP>()),
      mSeqRampDefine(std::make_unique<clsSEQUENCE_RAMP_DEFINE>()) {}

SequenceStore::~SequenceStore() = default;

void SequenceStore::Connect() { mSeqInfo->ConnectX(mConnection); }

QStringList SequenceStore::ListNames() {
    mSeqInfo->ConnectX(mConnection);
    // JustName yields a row cache whose first row holds one name per column; an empty cache gives
    // an empty list.
    mSeqNames = mSeqInfo->JustName();
    QStringList names;
    if (!mSeqNames.isEmpty())
        for (const QVariant& v : mSeqNames[0]) names << v.toString();
    return names;
}

int SequenceStore::Check_Duplicate(const QString& name) {
    // Both sides are upper-cased and the names are listed anew on each call, so "Ramp1" matches a
    // stored "RAMP1".
    const QString wanted = name.toUpper();
    for (const QString& stored : ListNames())
        if (stored.toUpper() == wanted) return 1;
    return 0;
}

void SequenceStore::SelectByName(const QString& name) {
    mSeqInfo->SEQUENCE_NAME(name);
    mSeqInfo->GetSeqDetail();
    LoadSequenceInfo();
}

void SequenceStore::LoadSequenceInfo() {
    mSeqInfoRow = mSeqInfo->All();
    // Column 0 is rounded half to even (12.5 gives 12); an empty row reads as 0, which leaves
    // mSeqId 0 and makes both loads refuse.
    mSeqId = roundHalfEven(mSeqInfoRow.value(0).toDouble());
}

void SequenceStore::bindSteps(double sequenceId) {
    mSeqRamp->SequenceId(sequenceId);
    mSeqRamp->ConnectX(mConnection);
    mSeqRampDefine->SequenceId(sequenceId);
    mSeqRampDefine->ConnectX(mConnection);
}

bool SequenceStore::LoadRampGrid(FlexGridModel& grid, bool bySR, double srFactor) {
    if (mSeqId == 0) return false;
    mSeqRamp->SequenceId(mSeqId);
    mSeqRamp->ConnectX(mConnection);
    // Drops every step row but header row 0, so the loop below appends from row 1.
    grid.Rows(1);
    mLoadedSteps.clear();
    if (!mSeqRamp->Eof()) {
        mSeqRamp->MoveFirst();
        grid.TextMatrix(0, seqgrid::colSpeed, seqgrid::StepSpeedHeader(bySR));
        while (!mSeqRamp->Eof()) {
            mLoadedSteps << seqgrid::LoadedStepRow(mSeqRamp->All(), bySR, srFactor);
            const QStringList& texts = mLoadedSteps.last().shown;
            const int r = grid.Rows();
            grid.Rows(r + 1);
            // Texts beyond the grid's column count are dropped.
            for (int c = 0; c < texts.size() && c < grid.Cols(); ++c) grid.TextMatrix(r, c, texts[c]);
            // RowData is the 1-based position in mLoadedSteps (the first stored step gets 1); this
            // is how a save finds the loaded values of a row.
            grid.RowData(r, mLoadedSteps.size());
            mSeqRamp->MoveNext();
        }
    }
    return true;
}

bool SequenceStore::LoadRampDefineGrid(FlexGridModel& grid, bool bySR, double srFactor) {
    if (mSeqId == 0) return false;
    // The rows keep their count and are only blanked, with RowData 0 marking a row tied to no
    // loaded entry.
    for (int r = 1; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) grid.TextMatrix(r, c, QString());
        grid.RowData(r, 0);
    }
    mLoadedRampDefines.clear();
    mRampEntriesNotShown.clear();
    seqgrid::InitRampDefineGridHeader(grid);
    mSeqRampDefine->SequenceId(mSeqId);
    mSeqRampDefine->ConnectX(mConnection);
    if (!mSeqRampDefine->Eof()) {
        grid.TextMatrix(0, 1, seqgrid::RampDefineSpeedHeader(bySR));
        mSeqRampDefine->MoveFirst();
        // The grid holds 40 entries: later ones are kept, not shown.
        for (int r = 1; !mSeqRampDefine->Eof(); ++r) {
            // Entry 41 onward is kept raw in mRampEntriesNotShown instead of filling a row.
            if (r > seqlimits::kMaxRampEntries) {
                mRampEntriesNotShown << mSeqRampDefine->All();
            } else {
                mLoadedRampDefines << seqgrid::LoadedRampDefineRow(mSeqRampDefine->All(), bySR, srFactor);
                const QStringList& texts = mLoadedRampDefines.last().shown;
                for (int c = 0; c < texts.size(); ++c) grid.TextMatrix(r, c, texts[c]);
                grid.RowData(r, mLoadedRampDefines.size());
            }
            mSeqRampDefine->MoveNext();
        }
    }
    return true;
}

void SequenceStore::SaveSequenceInfo() {
    // A row shorter than the record's column count is re-read before writing, so the indexed write
    // below stays in range.
    if (mSeqInfoRow.size() < clsSEQUENCE_INFO::kColumns) mSeqInfoRow = mSeqInfo->All();
    mSeqInfoRow[0] = static_cast<double>(mSeqId);
    mSeqInfo->All(mSeqInfoRow);
    mSeqInfo->Update();
}

void SequenceStore::SaveRampGrid(const FlexGridModel& grid, bool bySR, double srFactor) {
    mSeqRamp->SequenceId(mSeqId);
    mSeqRamp->ConnectX(mConnection);  // binds a record no load has bound yet
    // Every stored step of mSeqId is removed first; the loop then re-inserts one per grid row from
    // row 1.
    mSeqRamp->Delete();
    for (int r = 1; r < grid.Rows(); ++r) {
        const QVector<double> v = seqgrid::StepRowToStorage(grid, r, bySR, srFactor, &mLoadedSteps);
        // The span needs at least kStepCols values from StepRowToStorage, matching the 11 that
        // AddStep reads.
        AddStep(*mSeqRamp, mSeqId, std::span<const double, seqgrid::kStepCols>(v.constData(), seqgrid::kStepCols));
    }
}

void SequenceStore::AddStep(clsSEQUENCE_RAMP& ramp, double sequenceId, std::span<const double, 11> v) {
    ramp.SequenceId(sequenceId);
    // A key of 0 on every insert.
    ramp.SEQUENCE_RAMP_ID(0);
    ramp.RAMPNO(v[seqgrid::colStepNo]);
    ramp.RAMP_ELAPSE_TIME(v[seqgrid::colElapse]);
    ramp.RAMP_TEMP(v[seqgrid::colTemp]);
    ramp.RAMP_START_ERROR(v[seqgrid::colTempError]);
    ramp.TEMPRAMP_RATE(v[seqgrid::colTempRate]);
    ramp.SPEED(v[seqgrid::colSpeed]);
    ramp.RAMP_PRESS(v[seqgrid::colPress]);
    ramp.PRESS_RATE(v[seqgrid::colPressRate]);
    ramp.RECORD_RATE(v[seqgrid::colInterval]);
    ramp.CYCLE_LABEL(v[seqgrid::colCycle]);
    ramp.RUN_RAMP(v[seqgrid::colRunRamp]);
    ramp.AddNew();
}

void SequenceStore::AddRampEntry(clsSEQUENCE_RAMP_DEFINE& rampDefine, double sequenceId, double stepNo,
                                 double delayTime, double rampSpeed, double intervals) {
    rampDefine.SequenceId(sequenceId);
    rampDefine.SEQUENCE_DEF_ID(0);
    rampDefine.RAMP_STEP_NO(stepNo);
    rampDefine.DELAY_TIME(delayTime);
    rampDefine.RAMP_SPEED(rampSpeed);
    rampDefine.INTERVALs(intervals);
    rampDefine.AddNew();
}

void SequenceStore::SaveRampDefineGrid(const FlexGridModel& grid, bool bySR, double srFactor) {
    mSeqRampDefine->SequenceId(mSeqId);
    mSeqRampDefine->ConnectX(mConnection);
    mSeqRampDefine->Delete();
    // k is both the grid row and the stored step number; the loop stops at the first row
    // RampDefineEnds accepts, after kMaxRampEntries rows, or at the grid's end.
    for (int k = 1; k <= seqlimits::kMaxRampEntries && k < grid.Rows(); ++k) {
        if (seqgrid::RampDefineEnds(grid.TextMatrix(k, 0))) break;
        const seqgrid::RampDefineValues v = seqgrid::RampDefineRowToStorage(grid, k, bySR, srFactor, &mLoadedRampDefines);
        AddRampEntry(*mSeqRampDefine, mSeqId, k, v.delayTime, v.rampSpeed, v.intervals);
    }
    // The unshown entries are stored from their fields as read: position 2 as the step number (for
    // example 41), 4 as delay time, 3 as ramp speed, 5 as intervals.
    for (const RowArray& e : mRampEntriesNotShown)
        AddRampEntry(*mSeqRampDefine, mSeqId, e.value(2).toDouble(), e.value(4).toDouble(), e.value(3).toDouble(),
                     e.value(5).toDouble());
}

void SequenceStore::AddNewSequence(const QString& name) {
    mSeqInfo->SEQUENCE_NAME(name);
    mSeqInfo->AddNew();
    mSeqInfo->Refresh();
}

void SequenceStore::DeleteSequence(const QString& name) {
    // The keys of every sequence of that name first: their steps and ramp
    // entries go after the header rows.
    mSeqInfo->SEQUENCE_NAME(name);
    mSeqInfo->GetSeqDetail();
    // The keys must be read before the header rows are deleted, since afterwards the name finds
    // none.
    QVector<double> ids;
    if (!mSeqInfo->Eof()) {
        const RowCache rows = mSeqInfo->JustName();
        if (!rows.isEmpty())
            for (const QVariant& id : rows[0]) ids << id.toDouble();
    }
    mSeqInfo->SEQUENCE_NAME(name);
    mSeqInfo->Delete();
    for (double id : ids) {
        // Compared after rounding, as mSeqId was set.
        if (roundHalfEven(id) == mSeqId) mSeqId = 0;
        bindSteps(id);
        mSeqRamp->Delete();
        mSeqRampDefine->Delete();
    }
}
