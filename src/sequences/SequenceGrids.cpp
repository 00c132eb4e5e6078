/*
 * Lays out and edits the sequence editor's step grid and ramp-define grid, and checks and converts
 * them for Save. Loaded rows are turned into shown texts (StepRowTexts, RampDefineRowTexts) and
 * kept as LoadedRow records. Each grid row's RowData holds the 1-based index of the record it came
 * from, with 0 meaning typed or built. StepRowToStorage and the validators use that index to
 * return a cell to its stored value while its text still reads as loaded. Insert, paste and delete
 * move RowData together with the texts and then renumber column 0.
 */
#include "sequences/SequenceGrids.h"

#include "analysis/DisplayMasks.h"
#include "data/BobGeometry.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/SequenceLimits.h"
#include "data/TypedNumbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/FlexGrid.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace seqgrid {
namespace {

// A carriage return inside a FormatString header breaks the header text onto its next line.
const QString CR = QString(QChar(13));

// Every numeric read of a cell goes through Val on its text, so the cell's text decides the
// number.
double cellValue(const FlexGridModel& grid, int r, int c) { return Val(grid.TextMatrix(r, c)); }

// A unit system of 1 shows temperatures in °F; any other value shows °C.
bool isCGS() { return gUnitSystem == 1; }

// A number given as a step number: its whole value when it is one.
std::optional<int> wholeStep(double v) {
    // Rejects NaN, infinities, fractions and values outside int. For example, 3.0 gives 3, while
    // 3.5 and 1e12 give nullopt.
    if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

// The nearest whole number, halves to even, clamped to the int range.
int toInt(double v) {
    // An infinity saturates toward its sign; NaN (v > 0 is false) gives the int minimum.
    if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    // Under the default rounding mode this gives 2.5 → 2 and 3.5 → 4.
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

// A row's cells and the loaded row it stands for move together.
void copyStepRow(FlexGridModel& grid, int from, int to) {
    // Column 0 is left alone because RenumberSteps rewrites it after every move.
    for (int c = 1; c < grid.Cols(); ++c) grid.TextMatrix(to, c, grid.TextMatrix(from, c));
    // Moving RowData keeps the link between the row and its loaded record, so unedited cells still
    // map to stored values after the shift.
    grid.RowData(to, grid.RowData(from));
}

// The stored value of cell (row, col) of the loaded row its RowData names,
// while the cell reads as the number it was loaded with; `signFollows`: the
// same number with its sign turned stands for the stored value so turned.
std::optional<double> loadedValue(const FlexGridModel& grid, int row, int col, const LoadedRows& loaded,
                                  bool signFollows) {
    // RowData 0 (typed, built or inserted) or an index past the table means there is no loaded
    // value.
    const qint64 id = grid.RowData(row);
    if (id < 1 || id > loaded.size()) return std::nullopt;
    const LoadedRow& from = loaded[id - 1];
    if (col < 0 || col >= from.stored.size() || col >= from.shown.size()) return std::nullopt;
    const double now = cellValue(grid, row, col);
    const double then = Val(from.shown[col]);
    // Compares numbers, not texts. A cell still reading 93.33 against a loaded text of "93.33"
    // gives back the stored 200.
    if (now == then) return from.stored[col];
    // For example, a rate cell reading -5 against a loaded text of 5 gives minus the stored rate.
    if (signFollows && now == -then) return -from.stored[col];
    return std::nullopt;
}

// A text rounded to a whole number by the mask and read back.
double wholeOf(double v) { return Val(Format(v, QStringLiteral("##0"))); }

// The limits of what a step may hold, in the units the editor shows.
seqlimits::Limits shown(bool bySR = false, double srFactor = 1) {
    // Without arguments these are the rpm limits with one shear unit per rpm.
    return seqlimits::ShownLimits(gMaxPress, bySR, srFactor);
}

// A step grid row as the editor shows it.
seqlimits::Step shownStep(const FlexGridModel& grid, int r) {
    seqlimits::Step s;
    // Each field reads its cell through Val, so empty or non-numeric text counts as Val's result.
    s.number = cellValue(grid, r, colStepNo);
    s.minutes = cellValue(grid, r, colElapse);
    s.temperature = cellValue(grid, r, colTemp);
    s.speed = cellValue(grid, r, colSpeed);
    s.pressure = cellValue(grid, r, colPress);
    s.interval = cellValue(grid, r, colInterval);
    s.cycles = cellValue(grid, r, colCycle);
    s.rampFlag = cellValue(grid, r, colRunRamp);
    s.tolerance = cellValue(grid, r, colTempError);
    s.tempRate = cellValue(grid, r, colTempRate);
    s.pressRate = cellValue(grid, r, colPressRate);
    return s;
}

// A speed cell that still shows its stored speed (rpm) stands for it: a
// speed that fits as stored passes, whatever its rounded text reads back as
// (600 rpm by the shear rate of a bob, shown to three decimals).
void keepStoredSpeed(double& shownSpeed, std::optional<double> storedRpm, const seqlimits::Limits& limits) {
    // Nothing changes unless a loaded speed exists and fits the stored (rpm) limits.
    if (!storedRpm || !seqlimits::SpeedFits(*storedRpm, seqlimits::StoredLimits(limits.maxPress))) return;
    // Clamping into the shown range means CheckStep cannot fail on a speed whose displayed
    // rounding falls just outside.
    shownSpeed = std::clamp(shownSpeed, seqlimits::kMinSpeedRpm * limits.perRpm, seqlimits::kMaxSpeedRpm * limits.perRpm);
}

// The cells of a step row that still show the values they were loaded with
// stand for those stored values, which Save stores (LoadedStepValue): a
// stored value that fits as stored passes. So a step stored at 601 °F (316
// °C, shown as 316.11) is no temperature out of range, and Save's check
// takes what the operator typed.
void keepStoredValues(const FlexGridModel& grid, int r, const LoadedRows& loaded, seqlimits::Step& s,
                      const seqlimits::Limits& limits) {
    // Stored limits belong to the loaded units. The shown limits only receive the clamped cell
    // value.
    const seqlimits::Limits stored = seqlimits::StoredLimits(limits.maxPress);
    if (const auto t = LoadedStepValue(grid, r, colTemp, loaded); t && seqlimits::TemperatureFits(*t, stored))
        s.temperature = std::clamp(s.temperature, limits.minTemp, limits.maxTemp);
    keepStoredSpeed(s.speed, LoadedStepValue(grid, r, colSpeed, loaded), limits);
}

// Maps a problem's field to the step column that gets selected. A field with no step column falls
// back to the step number column.
int stepColumnOf(seqlimits::Field f) {
    using seqlimits::Field;
    switch (f) {
    case Field::Temperature: return colTemp;
    case Field::Speed: return colSpeed;
    case Field::Pressure: return colPress;
    case Field::Cycles: return colCycle;
    case Field::Minutes: return colElapse;
    case Field::Interval: return colInterval;
    case Field::RampFlag: return colRunRamp;
    case Field::Tolerance: return colTempError;
    case Field::TempRate: return colTempRate;
    case Field::PressRate: return colPressRate;
    default: return colStepNo;
    }
}

// Save's own words for the values it always checked; the others as the
// limits name them (with the step and the value).
QString saveMessage(const seqlimits::Problem& p, bool bySR) {
    using seqlimits::Field;
    switch (p.field) {
    case Field::Temperature: return QStringLiteral("Temperature input out of range.");
    case Field::Speed:
        return bySR ? QStringLiteral("Shear Rate input out of range.") : QStringLiteral("Speed input out of range.");
    case Field::Pressure: return QStringLiteral("Pressure input out of range.");
    case Field::Cycles:
        // Only cycle counts below the minimum get Save's wording; other cycle problems keep the
        // limits' message.
        if (p.value < seqlimits::kMinCycles) return QStringLiteral("Cycle no. input out of range.");
        return p.message;
    default: return p.message;
    }
}

}  // namespace

// ---- headers and bob ----------------------------------------------------

void InitStepGridHeader(FlexGridModel& grid) {
    // Cuts the grid down to the header row, so any earlier steps are dropped.
    grid.Rows(1);
    grid.RowHeight(0, 600);
    grid.WordWrap(true);
    // Under unit system 1 the rate is labelled per °F, otherwise per °C, which matches how
    // temperatures are shown.
    const QString rateUnit =
        QStringLiteral("Rate ") + (isCGS() ? unitlabel::FahrenheitPerMinute() : unitlabel::CelsiusPerMinute());
    grid.FormatString(QStringLiteral("<Step No|<Elapse") + CR + unitlabel::TimeTitle() + QStringLiteral("|<Temp.") +
                      CR + gTempLabel + QStringLiteral("|<Temp.") + CR + QStringLiteral("Error") + gTempLabel +
                      QStringLiteral("|<Temp. Ramp") + CR + rateUnit + QStringLiteral("|<Shear") + CR +
                      QStringLiteral("Rate ") + unitlabel::PerSecondCapital() + QStringLiteral("|<Press.") + CR +
                      unitlabel::Psi() + QStringLiteral("|<Press.") + CR + QStringLiteral("Rate ") +
                      unitlabel::PsiPerMinute() + QStringLiteral("|<Record") + CR + QStringLiteral("Interval") + CR +
                      unitlabel::Seconds() + QStringLiteral("|<Cycle") + QStringLiteral("|<Ramp"));
    // The temperature rate column gets the wider width.
    for (int c = 0; c < grid.Cols(); ++c) grid.ColWidth(c, c == colTempRate ? 1050 : 750);
}

void InitRampDefineGridHeader(FlexGridModel& grid) {
    grid.Cols(2);
    // Rows are fixed at kRampDefineRows; an empty time cell marks where the entries end.
    grid.Rows(kRampDefineRows);
    grid.RowHeight(0, 400);
    grid.WordWrap(true);
    grid.FormatString(QStringLiteral("Time") + unitlabel::Seconds() + QStringLiteral("|<") +
                      unitlabel::ShearRateTitle() + QStringLiteral(" |<interval") + unitlabel::Seconds() +
                      QStringLiteral(" "));
    for (int c = 0; c < grid.Cols(); ++c) grid.ColWidth(c, 1000);
}

QString StepSpeedHeader(bool bySR) {
    // The header follows the entry mode, shear rate or rpm.
    return bySR ? unitlabel::ShearRateTitle() : QStringLiteral("Speed ") + unitlabel::RpmCapital();
}

QString RampDefineSpeedHeader(bool bySR) {
    return bySR ? QStringLiteral("Shear") + CR + QStringLiteral("Rate") + unitlabel::PerSecond()
                : QStringLiteral("Speed ") + CR + unitlabel::RpmCapital();
}

double BobRadius(const QString& bobName, double current) {
    const bob::KnownBob* b = bob::FindBob(bobName);
    // Falls back to the current radius when the name is unknown or the bob's unit number is 0.
    return b && b->unitNumber != 0 ? b->radiusCm : current;
}

// ---- stored rows as text and back -----------------------------------------

QStringList StepRowTexts(const RowArray& row, bool bySR, double srFactor) {
    // Elements missing from a short row read as 0.
    auto e = [&](int i) { return i < row.size() ? row[i].toDouble() : 0.0; };
    using namespace displaymask::sequence;
    // Temperatures stored in °F: differences (error, rate) are divided by 1.8 when °C is shown.
    // The absolute temperature goes through TempToDisplay.
    const double scale = isCGS() ? 1.0 : 1.8;
    QStringList t;
    t << CStr(e(2));                                             // step number
    t << Format(e(3), kStepMinutes);                             // elapse time
    t << Format(TempToDisplay(e(4)), kStepTemperature);          // temperature
    t << Format(e(5) / scale, kStepTemperatureError);            // temperature error
    t << Format(e(10) / scale, kStepTemperatureRate);            // temperature ramp rate
    // In shear rate mode the stored rpm is shown multiplied by the bob's shear rate per rpm, for
    // example 600 rpm × 1.7 = 1020.
    t << (bySR ? Format(e(6) * srFactor, kShearRate) : Format(e(6), kStepSpeed));
    t << CStr(e(8));   // pressure
    t << CStr(e(12));  // pressure rate
    t << CStr(e(7));   // record interval
    t << CStr(e(11));  // cycle
    t << CStr(e(9));   // ramp flag
    return t;
}

QStringList RampDefineRowTexts(const RowArray& row, bool bySR, double srFactor) {
    auto e = [&](int i) { return i < row.size() ? row[i].toDouble() : 0.0; };
    using namespace displaymask::sequence;
    // Ordered time, speed, interval to match the ramp-define grid's three columns.
    return {Format(e(4), kRampSeconds), bySR ? Format(e(3) * srFactor, kShearRate) : Format(e(3), kRampSpeed),
            Format(e(5), kRampInterval)};
}

std::optional<double> LoadedStepValue(const FlexGridModel& grid, int row, int col, const LoadedRows& loaded) {
    // Only the two rate columns let a flipped sign stand for the stored value, because
    // CommitStepCell flips their signs to follow the values.
    return loadedValue(grid, row, col, loaded, col == colTempRate || col == colPressRate);
}

std::optional<double> LoadedRampDefineValue(const FlexGridModel& grid, int row, int col, const LoadedRows& loaded) {
    // No ramp-define column follows a sign.
    return loadedValue(grid, row, col, loaded, false);
}

LoadedRow LoadedStepRow(const RowArray& row, bool bySR, double srFactor) {
    // The row array's element of each grid column.
    static constexpr int kElement[kStepCols] = {2, 3, 4, 5, 10, 6, 8, 12, 7, 11, 9};
    LoadedRow r;
    // Stored values are kept in grid column order, so stored[c] sits beside shown[c] for
    // loadedValue's comparison.
    for (int e : kElement) r.stored << (e < row.size() ? row[e].toDouble() : 0.0);
    // The shown texts are made the same way the grid was filled, so an unedited cell reads back
    // equal.
    r.shown = StepRowTexts(row, bySR, srFactor);
    return r;
}

LoadedRow LoadedRampDefineRow(const RowArray& row, bool bySR, double srFactor) {
    static constexpr int kElement[] = {4, 3, 5};
    LoadedRow r;
    for (int e : kElement) r.stored << (e < row.size() ? row[e].toDouble() : 0.0);
    r.shown = RampDefineRowTexts(row, bySR, srFactor);
    return r;
}

QVector<double> StepRowToStorage(const FlexGridModel& grid, int row, bool bySR, double srFactor,
                                 const LoadedRows* loaded) {
    QVector<double> v(kStepCols);
    // Reads every column as shown, including the step number, which is stored as shown.
    for (int c = 0; c < kStepCols; ++c) v[c] = cellValue(grid, row, c);
    QVector<double> s = v;
    // Temperatures are stored in whole °F and the rate with the rate mask, whatever unit the grid
    // shows.
    if (isCGS()) {
        s[colTemp] = wholeOf(v[colTemp]);
        s[colTempError] = wholeOf(v[colTempError]);
        s[colTempRate] = Val(Format(v[colTempRate], displaymask::sequence::kStepTemperatureRate));
    } else {
        // °C to the nearest whole °F, as the CGS path rounds (a cell showing
        // 93.33 comes back as the 200 °F it was loaded from).
        s[colTemp] = wholeOf(v[colTemp] * 1.8 + 32);
        // The error and rate are differences, so they are scaled by 1.8 without the 32 offset.
        s[colTempError] = wholeOf(v[colTempError] * 1.8);
        s[colTempRate] = Val(Format(v[colTempRate] * 1.8, displaymask::sequence::kStepTemperatureRate));
    }
    // Shear rate is turned back into rpm by dividing by the bob factor, for example 1020 / 1.7 =
    // 600.
    s[colSpeed] = bySR ? v[colSpeed] / srFactor : v[colSpeed];
    // Loaded values are applied last and override the conversions above. This avoids rounding loss
    // on cells the operator left alone.
    if (loaded)
        for (int c = 0; c < kStepCols; ++c)
            if (const auto was = LoadedStepValue(grid, row, c, *loaded)) s[c] = *was;
    return s;
}

RampDefineValues RampDefineRowToStorage(const FlexGridModel& grid, int row, bool bySR, double srFactor,
                                        const LoadedRows* loaded) {
    auto value = [&](int col, double typed) {
        // Without a loaded table, or for a row with RowData 0, the typed value is used.
        const auto was = loaded ? LoadedRampDefineValue(grid, row, col, *loaded) : std::nullopt;
        return was ? *was : typed;
    };
    RampDefineValues r;
    r.delayTime = value(0, cellValue(grid, row, 0));
    const double speed = cellValue(grid, row, 1);
    r.rampSpeed = value(1, bySR ? speed / srFactor : speed);
    r.intervals = value(2, cellValue(grid, row, 2));
    return r;
}

// A time cell that is empty or a single space ends the ramp entries.
bool RampDefineEnds(const QString& timeCell) { return timeCell.isEmpty() || timeCell == QLatin1String(" "); }

// ---- Save's checks ---------------------------------------------------------

std::optional<CellFailure> ValidateStepGrid(FlexGridModel& grid, bool bySR, double srFactor,
                                           const LoadedRows* loaded) {
    // Limits are built in the shown units and entry mode, matching what the cells hold.
    const seqlimits::Limits limits = shown(bySR, srFactor);
    for (int r = 1; r < grid.Rows(); ++r) {
        // Each checked cell is made current before it is read.
        for (int c : {colTemp, colSpeed, colPress, colCycle}) {
            grid.Row(r);
            grid.Col(c);
        }
        // The first step is compared against 0; each later step is compared against the step
        // number on the row above.
        const double numberBefore = r > 1 ? cellValue(grid, r - 1, colStepNo) : 0;
        seqlimits::Step step = shownStep(grid, r);
        // Loaded values that fit as stored are pulled inside the shown limits, so display rounding
        // alone never fails a step.
        if (loaded) keepStoredValues(grid, r, *loaded, step, limits);
        if (const auto p = seqlimits::CheckStep(r, step, numberBefore, limits)) {
            const int c = stepColumnOf(p->field);
            // The failing cell is left selected so the editor can point the operator at it. The
            // check stops at the first problem.
            grid.Row(r);
            grid.Col(c);
            return CellFailure{r, c, saveMessage(*p, bySR)};
        }
    }
    return std::nullopt;
}

std::optional<CellFailure> ValidateRampDefineGrid(const FlexGridModel& grid, bool bySR, double srFactor,
                                                 const LoadedRows* loaded) {
    const seqlimits::Limits limits = shown(bySR, srFactor);
    for (int r = 1; r < grid.Rows(); ++r) {
        // Checking stops at the first ending row. For example, entries in rows 1–3 with row 4
        // blank are the only rows checked.
        if (RampDefineEnds(grid.TextMatrix(r, 0))) break;
        seqlimits::RampEntry e{cellValue(grid, r, 0), cellValue(grid, r, 1), cellValue(grid, r, 2)};
        if (loaded) keepStoredSpeed(e.speed, LoadedRampDefineValue(grid, r, 1, *loaded), limits);
        if (const auto p = seqlimits::CheckRampEntry(r, e, limits)) {
            // Any field other than time or speed is reported on the interval column.
            const int c = p->field == seqlimits::Field::RampSeconds ? 0 : p->field == seqlimits::Field::RampSpeed ? 1 : 2;
            return CellFailure{r, c, p->message};
        }
    }
    return std::nullopt;
}

int RampDefineEntryCount(const FlexGridModel& grid) {
    int n = 0;
    while (n + 1 < grid.Rows() && !RampDefineEnds(grid.TextMatrix(n + 1, 0))) ++n;
    return n;
}

std::optional<CellFailure> ValidateRampFlags(FlexGridModel& steps, const FlexGridModel& rampDefine) {
    const int entries = RampDefineEntryCount(rampDefine);
    for (int r = 1; r < steps.Rows(); ++r) {
        // Every step's ramp flag is checked against the number of ramp entries defined.
        if (const auto p = seqlimits::CheckRampWanted(r, shownStep(steps, r), entries)) {
            steps.Row(r);
            steps.Col(colRunRamp);
            return CellFailure{r, colRunRamp, p->message};
        }
    }
    return std::nullopt;
}

// ---- step builder -----------------------------------------------------------

int BuilderStepCount(const BuilderEntry& entry) {
    // Text that is not a number counts as 0. Rounding to nearest makes 4.6 give 5.
    const double n = std::nearbyint(typed::TypedNumber(entry.txtTotalSteps).value_or(0));
    // Also rejects NaN. The cap leaves room for the header row when FillStepsFromEntry asks for n
    // + 1 rows.
    if (!(n > 0) || n > std::numeric_limits<int>::max() - 1) return 0;
    return static_cast<int>(n);
}

std::optional<EntryFailure> CheckBuilderEntry(const BuilderEntry& entry, bool bySR, double srFactor) {
    // Checks run in order, and only the first failure is reported, together with the box it names.
    if (BuilderStepCount(entry) <= 0)
        return EntryFailure{QStringLiteral("You must input the total number of steps."), QStringLiteral("txtTotalSteps"), {}};
    // A slip of the keyboard must not try to build a grid larger than memory.
    if (BuilderStepCount(entry) > kMaxBuilderSteps)
        return EntryFailure{QStringLiteral("Total number of steps out of range. It can not be over ") + CStr(kMaxBuilderSteps),
                            QStringLiteral("txtTotalSteps"), {}};
    // The steps built are steps Save takes (SequenceLimits).
    const seqlimits::Limits limits = shown(bySR, srFactor);
    // Temperature, pressure and speed are checked in the shown units and entry mode.
    if (!seqlimits::TemperatureFits(Val(entry.txtTemp), limits))
        return EntryFailure{QStringLiteral("Temperature input out of range. temperature can not over ") + CStr(limits.maxTemp),
                            QStringLiteral("txtTemp"), {}};
    if (!seqlimits::PressureFits(Val(entry.txtPressure), limits))
        return EntryFailure{QStringLiteral("Pressure input out of range.pressure can not over ") + CStr(limits.maxPress),
                            QStringLiteral("txtPressure"), {}};
    if (!seqlimits::CyclesFit(Val(entry.txtCycle)))
        return EntryFailure{QStringLiteral("Cycle input out of range."), QStringLiteral("txtCycle"), {}};
    if (!seqlimits::SpeedFits(Val(entry.txtSpeed), limits))
        return EntryFailure{bySR ? QStringLiteral("Shear rate input out of range.")
                                 : QStringLiteral("Speed input out of range."),
                            QStringLiteral("txtSpeed"), {}};
    // The boxes that have no words of their own.
    using seqlimits::Field;
    // Time, interval and ramp flag have no wording of their own, so the limits' message is used.
    const double minutes = Val(entry.txtStepTime);
    if (!seqlimits::StepMinutesFit(minutes))
        return EntryFailure{seqlimits::ValueMessage(Field::Minutes, minutes, limits), QStringLiteral("txtStepTime"), {}};
    const double interval = Val(entry.txtInterval);
    if (!seqlimits::SecondsFit(interval))
        return EntryFailure{seqlimits::ValueMessage(Field::Interval, interval, limits), QStringLiteral("txtInterval"),
                            {}};
    const double rampFlag = Val(entry.txtRunRamp);
    if (!seqlimits::RampFlagFits(rampFlag))
        return EntryFailure{seqlimits::ValueMessage(Field::RampFlag, rampFlag, limits), QStringLiteral("txtRunRamp"),
                            {}};
    // The rates are typed as their sizes, as in the insert dialog.
    const double tempRate = Val(entry.txtTempRate);
    // The rates are typed as sizes (their signs follow the values later), so TypedRateFits is used
    // rather than the step rate check.
    if (!seqlimits::TypedRateFits(tempRate))
        return EntryFailure{seqlimits::ValueMessage(Field::TempRate, tempRate, limits), QStringLiteral("txtTempRate"),
                            {}};
    const double pressRate = Val(entry.txtPressRate);
    if (!seqlimits::TypedRateFits(pressRate))
        return EntryFailure{seqlimits::ValueMessage(Field::PressRate, pressRate, limits),
                            QStringLiteral("txtPressRate"), {}};
    return std::nullopt;
}

void FillStepsFromEntry(FlexGridModel& grid, const BuilderEntry& entry) {
    // This assumes CheckBuilderEntry has passed. A count of 0 leaves just the header row.
    const int n = BuilderStepCount(entry);
    // The empty first text keeps cells[c] aligned with column c; the step number is written per
    // row.
    const QStringList cells{
        QString(),
        CStr(Val(entry.txtStepTime)),
        Format(Val(entry.txtTemp), displaymask::sequence::kBuiltTemperature),
        Format(Val(entry.txtTempError), displaymask::sequence::kBuiltTemperature),
        Format(Val(entry.txtTempRate), displaymask::sequence::kBuiltTemperatureRate),
        Format(Val(entry.txtSpeed), displaymask::sequence::kBuiltSpeed),
        Format(Val(entry.txtPressure), displaymask::sequence::kBuiltPressure),
        Format(Val(entry.txtPressRate), displaymask::sequence::kBuiltPressure),
        CStr(Val(entry.txtInterval)),
        CStr(Val(entry.txtCycle)),
        CStr(Val(entry.txtRunRamp)),
    };
    // Setting Rows replaces whatever steps the grid held with n identical steps.
    grid.Rows(n + 1);
    for (int i = 1; i <= n; ++i) {
        // RowData 0 unlinks each row from any loaded record, so Save takes the built texts.
        grid.RowData(i, 0);
        grid.TextMatrix(i, colStepNo, QString::number(i));
        for (int c = 1; c < kStepCols; ++c) grid.TextMatrix(i, c, cells[c]);
    }
}

// ---- in-cell editing ---------------------------------------------------------

void CommitStepCell(FlexGridModel& grid, const QString& text) {
    // The edit goes to the current cell, so the grid's selection must point at the edited cell.
    const int r = grid.Row();
    const int c = grid.Col();
    const int last = grid.Rows() - 1;
    // Row 1 has no step before it, and only temperature, pressure and their rates have signs that
    // follow one another.
    if (r <= 1 || (c != colTemp && c != colTempRate && c != colPress && c != colPressRate)) {
        grid.TextMatrix(r, c, text);
        return;
    }
    // A cell that holds no number (empty, or text) gives no direction: the
    // signs it would decide are left as they are.
    auto holdsNumber = [&grid](int row, int col) { return StrictNumber(grid.TextMatrix(row, col)).has_value(); };

    if (c == colTempRate || c == colPressRate) {
        const int valueCol = c == colTempRate ? colTemp : colPress;
        // If either this step's or the previous step's value is not a number, the typed rate is
        // kept as typed.
        if (!holdsNumber(r, valueCol) || !holdsNumber(r - 1, valueCol)) {
            grid.TextMatrix(r, c, text);
            return;
        }
        const double here = cellValue(grid, r, valueCol);
        // SignedRate decides the sign of the typed size from this step's value and the previous
        // step's value.
        grid.TextMatrix(r, c, CStr(seqlimits::SignedRate(Val(text), here, cellValue(grid, r - 1, valueCol))));
        return;
    }

    // A temperature or pressure: the rates of this step and of the next follow.
    const bool isTemp = c == colTemp;
    const int rateCol = isTemp ? colTempRate : colPressRate;
    // The new value is written first, because the rate updates below read it back from the grid.
    grid.TextMatrix(r, c, text);
    if (holdsNumber(r, c)) {
        const double here = cellValue(grid, r, c);
        // The next step's rate is recomputed from the next value and this new one. The last row
        // has no next step.
        if (r < last && holdsNumber(r + 1, c)) {
            const double next = cellValue(grid, r + 1, c);
            // A temperature equal to the next leaves the next rate alone; a
            // pressure equal to the next counts as rising.
            const double rate = cellValue(grid, r + 1, rateCol);
            if (!(isTemp && next == here))
                grid.TextMatrix(r + 1, rateCol, CStr(seqlimits::SignedRate(rate, next, here)));
        }
        if (holdsNumber(r - 1, c)) {
            // Rewritten only when its sign is wrong.
            const double rate = cellValue(grid, r, rateCol);
            const double signedRate = seqlimits::SignedRate(rate, here, cellValue(grid, r - 1, c));
            // The text is written only when the sign changes, so an unchanged rate keeps its text
            // and can still match its loaded value.
            if (signedRate != rate) grid.TextMatrix(r, rateCol, CStr(signedRate));
        }
    }
    // The selection is set back to the edited cell after the neighbouring writes.
    grid.Row(r);
    grid.Col(c);
}

namespace {
// A cell's text refused, named by its row and its column's header (read on
// one line).
std::optional<QString> cellRefusal(const FlexGridModel& grid, const QString& row, int col, const QString& text) {
    // Any text that TypedNumber accepts passes.
    if (typed::TypedNumber(text, 0.0)) return std::nullopt;
    // simplified() turns the header's carriage returns into single spaces.
    const QString header = grid.TextMatrix(0, col).simplified();
    return typed::NotANumberMessage(row + QStringLiteral(", ") + header, text);
}
}  // namespace

std::optional<QString> StepCellRefusal(const FlexGridModel& grid, int row, int col, const QString& text) {
    // Step rows are named by their grid row number.
    return cellRefusal(grid, QStringLiteral("Step ") + QString::number(row), col, text);
}

std::optional<QString> RampDefineCellRefusal(const FlexGridModel& grid, int row, int col, const QString& text) {
    return cellRefusal(grid, QStringLiteral("Ramp entry ") + QString::number(row), col, text);
}

// ---- insert, paste, delete ----------------------------------------------------

void RenumberSteps(FlexGridModel& grid) {
    // Rewrites column 0 as 1, 2, … by row position after every insert, paste or delete.
    for (int i = 1; i < grid.Rows(); ++i) grid.TextMatrix(i, colStepNo, Str(i));
}

std::optional<EntryFailure> CheckInsertEntry(const InsertEntry& e, bool srMode, double srFactor) {
    // The new step is one Save takes (SequenceLimits).
    const seqlimits::Limits limits = shown(srMode, srFactor);
    // Checks run in order and stop at the first failure. The third text gives a second wording
    // where there is one.
    const double time = Val(e.txtTime);
    if (!seqlimits::InsertMinutesFit(time))
        return EntryFailure{QStringLiteral("Invalid time input"), QStringLiteral("txtTime"),
                            QStringLiteral("Time input out of range")};
    if (!seqlimits::TemperatureFits(Val(e.txtTemp), limits))
        return EntryFailure{QStringLiteral("Invalid temperature input"), QStringLiteral("txtTemp"),
                            QStringLiteral("Temperature input out of range")};
    if (!seqlimits::TypedRateFits(Val(e.txtTempRate)))
        return EntryFailure{QStringLiteral("Invalid TempRamp Rate input"), QStringLiteral("txtTempRate"), {}};
    if (!seqlimits::PressureFits(Val(e.txtPress), limits))
        return EntryFailure{QStringLiteral("Invalid pressure input"), QStringLiteral("txtPress"),
                            QStringLiteral("Pressure input out of range")};
    if (!seqlimits::TypedRateFits(Val(e.txtPressRate)))
        return EntryFailure{QStringLiteral("Invalid Press Rate input"), QStringLiteral("txtPressRate"), {}};
    if (!seqlimits::SecondsFit(Val(e.txtRate)))
        return EntryFailure{QStringLiteral("Invalid data recording interval input"), QStringLiteral("txtRate"),
                            QStringLiteral("Data recording rate input out of range")};
    if (!seqlimits::CyclesFit(Val(e.txtcycle)))
        return EntryFailure{QStringLiteral("Invalid Cycle input, must > 0"), QStringLiteral("txtcycle"), {}};
    if (!seqlimits::RampFlagFits(Val(e.txtRunRamp)))
        return EntryFailure{QStringLiteral("Invalid Run Ramp input, only '0' or '1'"), QStringLiteral("txtRunRamp"), {}};
    if (!seqlimits::SpeedFits(Val(e.txtShearrate), limits)) {
        if (srMode)
            return EntryFailure{QStringLiteral("Invalid shear rate input"), QStringLiteral("txtShearrate"),
                                QStringLiteral("Shear rate input out of range")};
        return EntryFailure{QStringLiteral("Invalid speed input"), QStringLiteral("txtShearrate"),
                            QStringLiteral("RPM input out of range")};
    }
    return std::nullopt;
}

// Every box is read with Val, so text that is not a number becomes Val's result. The temperature
// error is not range-checked.
NewStep NewStepOf(const InsertEntry& e) {
    NewStep s;
    s.time = Val(e.txtTime);
    s.Temp = Val(e.txtTemp);
    s.TempError = Val(e.txtTempError);
    s.TempRampRate = Val(e.txtTempRate);
    s.ShearRate = Val(e.txtShearrate);
    s.Press = Val(e.txtPress);
    s.PressRate = Val(e.txtPressRate);
    s.Rate = Val(e.txtRate);
    s.Cycle = Val(e.txtcycle);
    s.RunRamp = Val(e.txtRunRamp);
    return s;
}

int InsertStep(FlexGridModel& grid, double s, bool before, const NewStep& step) {
    const int oldLast = grid.Rows() - 1;
    // The step number is rounded to an int, for example 2.5 → 2.
    const int n = toInt(s);
    // Before step n, or after it; a step number beyond the grid goes to the
    // nearest end.
    long long target = (n > 0 && before) ? n : static_cast<long long>(n) + 1;
    if (target < 1) target = 1;
    if (target > oldLast + 1) target = oldLast + 1;
    const int at = static_cast<int>(target);

    // The grid is grown first, then rows are moved from the bottom up so none is overwritten
    // before it is copied.
    grid.Rows(grid.Rows() + 1);
    for (int k = oldLast; k >= at; --k) copyStepRow(grid, k, k + 1);
    const double values[] = {step.time,      step.Temp,      step.TempError, step.TempRampRate, step.ShearRate,
                             step.Press,     step.PressRate, step.Rate,      step.Cycle,        step.RunRamp};
    // The ten values fill columns 1 to 10 in the grid's column order.
    for (int c = 1; c <= 10; ++c) grid.TextMatrix(at, c, Str(values[c - 1]));
    // The new row is not linked to any loaded record.
    grid.RowData(at, 0);
    RenumberSteps(grid);
    return at;
}

bool PasteSteps(FlexGridModel& grid, StepBuffer& buffer, double from, double to, double at, int position,
                double newTemperature, double newPressure) {
    const int last = grid.Rows() - 1;
    const auto a = wholeStep(from), b = wholeStep(to), c = wholeStep(at);
    // All three step numbers must be whole and name existing steps, and the range must not run
    // backwards.
    if (!a || !b || !c || *a < 1 || *b > last || *a > *b || *c < 1 || *c > last) return false;
    const int count = *b - *a + 1;
    const int cols = grid.Cols();

    // The range is buffered before any row moves, so the paste position may
    // lie inside or after it.
    if (buffer.size() < count + 1) buffer.resize(count + 1);
    // RowData is copied with the rows, so unedited cells of the copies still map to their stored
    // values.
    QVector<qint64> loadedRows(count + 1);
    for (int i = 1; i <= count; ++i) {
        QStringList row;
        row.reserve(cols);
        row << QString();
        for (int col = 1; col < cols; ++col) row << grid.TextMatrix(*a + i - 1, col);
        buffer[i] = row;
        loadedRows[i] = grid.RowData(*a + i - 1);
    }

    const int oldRows = grid.Rows();
    grid.Rows(oldRows + count);
    const bool beforeAt = position == 1;
    // With 5 steps, copying 2–3 before step 4 moves rows 5→7 and 4→6 and fills rows 4–5. After
    // step 4, only row 5 moves and rows 5–6 are filled.
    const int stop = beforeAt ? *c + 1 : *c + 2;
    for (int k = oldRows; k >= stop; --k) copyStepRow(grid, k - 1, k - 1 + count);
    for (int i = 1; i <= count; ++i) {
        const int r = beforeAt ? *c + i - 1 : *c + i;
        for (int col = 1; col < cols; ++col) grid.TextMatrix(r, col, buffer[i].value(col));
        grid.RowData(r, loadedRows[i]);
        // Every pasted row gets the new temperature and pressure. Those cells match their loaded
        // texts only if the numbers read the same.
        grid.TextMatrix(r, colTemp, Format(newTemperature, displaymask::sequence::kPastedTemperature));
        grid.TextMatrix(r, colPress, Format(newPressure, displaymask::sequence::kPastedPressure));
    }
    RenumberSteps(grid);
    return true;
}

bool DeleteCurrentStep(FlexGridModel& grid) {
    const int r = grid.Row();
    // The header row or a selection outside the grid deletes nothing.
    if (r <= 0 || r >= grid.Rows()) return false;
    // Rows below are moved up one, and the then-duplicate last row is dropped.
    for (int k = r + 1; k < grid.Rows(); ++k) copyStepRow(grid, k, k - 1);
    grid.Rows(grid.Rows() - 1);
    RenumberSteps(grid);
    return true;
}

bool DeleteSteps(FlexGridModel& grid, StepBuffer& buffer, double from, double to) {
    const int last = grid.Rows() - 1;
    const auto e = wholeStep(from), f = wholeStep(to);
    if (!e || !f || *e < 1 || *f > last || *e > *f) return false;
    const int cols = grid.Cols();
    for (int r = *e; r <= *f; ++r)
        for (int col = 1; col < cols; ++col) grid.TextMatrix(r, col, QString());
    // With 6 steps, deleting 2–3 gives after = 3: rows 4–6 move to rows 2–4, and the grid ends
    // with 4 steps.
    const int after = grid.Rows() - *f - 1;
    if (buffer.size() < after + 1) buffer.resize(after + 1);
    QVector<qint64> loadedRows(after + 1);
    for (int k = 1; k <= after; ++k) {
        QStringList row;
        row << QString();
        for (int col = 1; col < cols; ++col) row << grid.TextMatrix(*f + k, col);
        buffer[k] = row;
        loadedRows[k] = grid.RowData(*f + k);
    }
    for (int k = 1; k <= after; ++k) {
        for (int col = 1; col < cols; ++col) grid.TextMatrix(*e + k - 1, col, buffer[k].value(col));
        grid.RowData(*e + k - 1, loadedRows[k]);
    }
    // The grid shrinks by the number of deleted steps.
    grid.Rows(grid.Rows() - (*f - *e + 1));
    RenumberSteps(grid);
    return true;
}

std::optional<EntryFailure> CheckCopyPaste(double copyFrom, double copyTo, double newPressure,
                                           double newTemperature) {
    // Written as a negation so that NaN entries also fail.
    if (!(copyTo >= copyFrom))
        return EntryFailure{
            QStringLiteral("Copied steps should be listed in order from lower to higher numbered steps"), {},
            QStringLiteral("Step No. input invalid")};
    // The new targets are checked in rpm mode, since only temperature and pressure limits apply
    // here.
    const seqlimits::Limits limits = shown();
    if (!seqlimits::PressureFits(newPressure, limits))
        return EntryFailure{QStringLiteral("Invalid new target pressure"), {},
                            QStringLiteral("New target pressure input invalid")};
    if (!seqlimits::TemperatureFits(newTemperature, limits))
        return EntryFailure{QStringLiteral("Invalid new target temperature"), {},
                            QStringLiteral("New target temperature input invalid")};
    return std::nullopt;
}

std::optional<EntryFailure> CheckDeleteSteps(double deleteFrom, double deleteTo) {
    // Only the order is checked here; DeleteSteps rejects numbers outside the grid.
    if (deleteTo < deleteFrom)
        return EntryFailure{
            QStringLiteral("Deleted steps should be listed in order from lower to higher numbered steps"), {},
            QStringLiteral("Step No. input invalid")};
    return std::nullopt;
}

QStringList StepNumberEntries(const FlexGridModel& grid) {
    QStringList out;
    // Lists one entry per step, numbered by row position.
    for (int i = 1; i < grid.Rows(); ++i) out << Str(i);
    return out;
}

}  // namespace seqgrid
