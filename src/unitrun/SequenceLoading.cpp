/*
 * Reads a stored sequence into 1-based RunTables, checks its steps and ramp entries against the
 * stored limits, and decides whether a Refresh may take the sequence as stored now. LoadSequence
 * walks the step records and then the ramp-define records, appending row by row and keeping only
 * the first limit problem. CheckRunTables runs the same checks over tables already held.
 * RefreshRefusal compares a running test's tables with freshly loaded ones for the steps already
 * run, and TakeSteps or TakeRampEntries lets a caller adopt either half of another table.
 */
#include "unitrun/SequenceLoading.h"

#include "unitrun/RunMessages.h"

#include "data/Numbers.h"
#include "data/SequenceLimits.h"
#include "data/clsSEQUENCE_INFO.h"
#include "data/clsSEQUENCE_RAMP.h"
#include "data/clsSEQUENCE_RAMP_DEFINE.h"
#include "unitrun/SetPoints.h"

#include <algorithm>

namespace runloop {

// ---- the tables -----------------------------------------------------------------

void RunTables::TakeSteps(const RunTables& o) {
    // The step columns and mStepCount are copied together, so the count always matches the
    // vectors; the ramp columns and mRampEntryCount are left as they were.
    mStepMinutes = o.mStepMinutes;
    mStepTemp = o.mStepTemp;
    mStepTempError = o.mStepTempError;
    mStepSpeed = o.mStepSpeed;
    mStepInterval = o.mStepInterval;
    mStepPress = o.mStepPress;
    mStepRunRamp = o.mStepRunRamp;
    mStepTempRate = o.mStepTempRate;
    mStepCycles = o.mStepCycles;
    mStepPressRate = o.mStepPressRate;
    mStepCount = o.mStepCount;
}

void RunTables::TakeRampEntries(const RunTables& o) {
    mRampSpeed = o.mRampSpeed;
    mRampSeconds = o.mRampSeconds;
    mRampInterval = o.mRampInterval;
    mRampEntryCount = o.mRampEntryCount;
}

// ---- sequence loading --------------------------------------------------------------

namespace {

// Step s of the tables, numbered by its place.
seqlimits::Step stepOf(const RunTables& t, int s, double number) {
    // QVector::value gives 0 past the end. The number comes from the caller because the tables
    // store no step numbers.
    seqlimits::Step step;
    step.number = number;
    step.minutes = t.mStepMinutes.value(s);
    step.temperature = t.mStepTemp.value(s);
    step.speed = t.mStepSpeed.value(s);
    step.pressure = t.mStepPress.value(s);
    step.interval = t.mStepInterval.value(s);
    step.cycles = t.mStepCycles.value(s);
    step.rampFlag = t.mStepRunRamp.value(s);
    step.tolerance = t.mStepTempError.value(s);
    step.tempRate = t.mStepTempRate.value(s);
    step.pressRate = t.mStepPressRate.value(s);
    return step;
}

// A SEQUENCE_RAMP row (clsSEQUENCE_RAMP::All) as a step.
seqlimits::Step stepOfRow(const RowArray& row) {
    // These column indices are the ones LoadSequence reads, so a row checked here matches what is
    // appended to the tables.
    auto at = [&](int i) { return row.value(i).toDouble(); };
    seqlimits::Step step;
    step.number = at(2);
    step.minutes = at(3);
    step.temperature = at(4);
    step.speed = at(6);
    step.interval = at(7);
    step.pressure = at(8);
    step.rampFlag = at(9);
    step.cycles = at(11);
    step.tolerance = at(5);
    step.tempRate = at(10);
    step.pressRate = at(12);
    return step;
}

seqlimits::RampEntry rampEntryOf(const RunTables& t, int j) {
    // The brace order is seconds, speed, interval, which must match the RampEntry fields.
    return {t.mRampSeconds.value(j), t.mRampSpeed.value(j), t.mRampInterval.value(j)};
}

}  // namespace

LoadedSequence LoadSequence(const QString& name, double maxPress, clsConnection* connection,
                            clsSEQUENCE_INFO& seqInfo, clsSEQUENCE_RAMP& seqRamp,
                            clsSEQUENCE_RAMP_DEFINE* seqRampDefine) {
    LoadedSequence out;
    const seqlimits::Limits limits = seqlimits::StoredLimits(maxPress);
    // Only the first problem is kept, so the message names the earliest step or ramp entry that
    // does not fit.
    auto note = [&out](const std::optional<seqlimits::Problem>& p) {
        if (p && out.problem.isEmpty()) out.problem = p->message;
    };
    seqInfo.SEQUENCE_NAME(name);
    seqInfo.GetSeqDetail();
    out.seqInfoRow = seqInfo.All();
    // The first column of the info row is the id. The rounded value becomes sequenceId, while the
    // raw double binds the step and ramp records.
    const double id = out.seqInfoRow.value(0).toDouble();
    out.sequenceId = qint32(RoundEven(id));

    seqRamp.SequenceId(id);
    seqRamp.ConnectX(connection);
    RunTables& t = out.tables;
    // With no step rows, result stays NoSteps and mStepCount stays 0, but the ramp entries are
    // still read below.
    if (!seqRamp.Eof()) {
        seqRamp.MoveFirst();
        int s = 0;
        // Starting at 0 means the first step's number is checked against 0.
        double numberBefore = 0;
        while (!seqRamp.Eof()) {
            ++s;
            const RowArray row = seqRamp.All();
            auto at = [&](int i) { return row.value(i).toDouble(); };
            const double press = at(8);
            const seqlimits::Step step = stepOfRow(row);
            // The check comes before anything is appended. The load returns with mStepCount still
            // 0, and the ramp entries are not read.
            if (press > maxPress) {
                out.result = LoadResult::PressureTooHigh;
                note(seqlimits::CheckStep(s, step, numberBefore, limits));
                return out;
            }
            const double temp = at(4);
            t.mStepMinutes.append(at(3));
            t.mStepTemp.append(temp);
            t.mStepTempError.append(at(5));
            t.mStepSpeed.append(at(6));
            t.mStepInterval.append(at(7));
            t.mStepPress.append(press);
            t.mStepRunRamp.append(at(9));
            // Once this step is appended, index s holds it and s-1 holds the step before; for s =
            // 1, element 0 supplies 0 °F. So a 150 °F step after a 200 °F one gets a negative
            // rate.
            t.mStepTempRate.append(seqlimits::SignedRate(at(10), temp, t.mStepTemp[s - 1]));
            t.mStepCycles.append(at(11));
            t.mStepPressRate.append(seqlimits::SignedRate(at(12), press, t.mStepPress[s - 1]));
            note(seqlimits::CheckStep(s, step, numberBefore, limits));
            numberBefore = step.number;
            seqRamp.MoveNext();
        }
        t.mStepCount = s;
        out.result = LoadResult::Loaded;
    }

    if (!seqRampDefine) return out;
    seqRampDefine->SequenceId(id);
    seqRampDefine->ConnectX(connection);
    if (!seqRampDefine->Eof()) {
        out.hasRampEntries = true;
        seqRampDefine->MoveFirst();
        while (!seqRampDefine->Eof()) {
            const RowArray row = seqRampDefine->All();
            t.mRampSpeed.append(row.value(3).toDouble());
            t.mRampSeconds.append(row.value(4).toDouble());
            t.mRampInterval.append(row.value(5).toDouble());
            seqRampDefine->MoveNext();
        }
        // Element 0 is the placeholder, so three ramp rows give a size of 4 and a count of 3.
        t.mRampEntryCount = int(t.mRampSpeed.size()) - 1;
        // Ramp entries are checked only after every row is read, and their problem is kept only if
        // no step problem came first.
        for (int j = 1; j <= t.mRampEntryCount; ++j) note(seqlimits::CheckRampEntry(j, rampEntryOf(t, j), limits));
    }
    return out;
}

QString CheckRunTables(const RunTables& t, double maxPress) {
    const seqlimits::Limits limits = seqlimits::StoredLimits(maxPress);
    // Position s stands in for the step number, with s - 1 as the number before, because the
    // tables hold no RAMP_NO.
    for (int s = 1; s <= t.mStepCount; ++s)
        if (const auto p = seqlimits::CheckStep(s, stepOf(t, s, s), s - 1, limits)) return p->message;
    for (int j = 1; j <= t.mRampEntryCount; ++j)
        if (const auto p = seqlimits::CheckRampEntry(j, rampEntryOf(t, j), limits)) return p->message;
    return QString();
}

// ---- Refresh of a running test -----------------------------------------------------

namespace {

// The first step before `curStep` whose values differ between the tables
// (or that one of them lacks); 0 when none.
int FirstChangedStepBefore(const RunTables& a, const RunTables& b, int curStep) {
    // Pointers to members let one loop compare all ten step columns; the ramp columns are compared
    // separately by SameRampList.
    const QVector<double> RunTables::*columns[] = {
        &RunTables::mStepMinutes, &RunTables::mStepTemp,     &RunTables::mStepTempError, &RunTables::mStepSpeed,
        &RunTables::mStepInterval, &RunTables::mStepPress,   &RunTables::mStepRunRamp,   &RunTables::mStepTempRate,
        &RunTables::mStepCycles,   &RunTables::mStepPressRate,
    };
    for (int step = 1; step < curStep; ++step) {
        // A step missing from either table counts as changed. With curStep 5 and a stored table of
        // 3 steps whose steps match, this returns 4.
        if (step > a.mStepCount || step > b.mStepCount) return step;
        for (const auto column : columns)
            if ((a.*column).value(step) != (b.*column).value(step)) return step;
    }
    return 0;
}

bool SameRampList(const RunTables& a, const RunTables& b) {
    return a.mRampEntryCount == b.mRampEntryCount && a.mRampSpeed == b.mRampSpeed &&
           a.mRampSeconds == b.mRampSeconds && a.mRampInterval == b.mRampInterval;
}

}  // namespace

QString RefreshRefusal(const QString& name, const RunTables& running, int curStep, qint32 storedId,
                       bool storedHasSteps, const RunTables& stored) {
    // Checks run in order: sequence gone, then no steps, then a changed step, then a changed ramp
    // list.
    if (storedId == 0) return SequenceGoneMessage(name);
    if (!storedHasSteps) return SequenceWithoutStepsMessage(name);
    if (const int step = FirstChangedStepBefore(running, stored, curStep); step > 0)
        return SequenceChangedBehindMessage(name, step);
    // A ramp already run after a step: its list is part of what was run.
    for (int step = 1; step < curStep; ++step)
        if (running.mStepRunRamp.value(step) == 1 && !SameRampList(running, stored))
            return SequenceChangedBehindMessage(name, step);
    return QString();
}

}  // namespace runloop
