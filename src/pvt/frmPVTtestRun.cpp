// The PVT window's run: the sequence picker and the loading of the steps,
// Start, Stop and Refresh, the recorded rows, the live grid and chart (the
// run's hooks for those; its port and display hooks are in frmPVTtest.cpp).

#include "pvt/frmPVTtest.h"

#include "analysis/PvtDensity.h"
#include "analysis/ResultPoints.h"
#include "data/Numbers.h"
#include "data/TestKind.h"
#include "data/TestKindColumns.h"
#include "data/clsSEQUENCE_INFO.h"
#include "data/clsSEQUENCE_RAMP.h"
#include "data/clsSEQUENCE_RAMP_DEFINE.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "data/clsTEST_RESULT.h"
#include "dialogs/NewTestRecord.h"
#include "dialogs/frmNameSeq.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/ModalShow.h"
#include "platform/PeChart.h"
#include "platform/RunClock.h"
#include "platform/TrapErrors.h"
#include "pvt/PvtResultGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>


using namespace runloop;

// ---- the sequence picker ------------------------------------------------------------------

void frmPVTtest::SequencePicked(const QString& name) {
    // SeqName is set before loading because loadSteps reads it. On a pick, a failed load clears
    // it, so the label keeps its earlier text and the grid is not reset.
    SeqName = name;
    if (!loadSteps(true)) return;
    if (!SeqName.isEmpty()) lblSelectSeq->setText(SeqName);
    // The grid is cut back to one row, which drops any rows shown for an earlier sequence.
    MSFlexGrid1->Rows(1);
}

// picked is true when the user chooses a sequence and false for a Refresh during a run. Only a
// reload can be refused by RefreshRefused, and only a reload keeps SeqName after a step problem.
bool frmPVTtest::loadSteps(bool picked) {
    // The steps up to this unit's Max Pressure.
    const LoadedSequence loaded = LoadSteps(SeqName, MaxPress());
    // For a pick this lambda always yields false. For a reload it is asked at two points: early
    // when no steps were found, and again after every check has passed.
    const auto refreshRefused = [&] {
        return !picked &&
               RefreshRefused(SeqName, loaded.sequenceId, loaded.result != LoadResult::NoSteps, loaded.tables);
    };
    // A refused reload with no steps returns here, before SeqInfoRow and SeqId are overwritten, so
    // they keep the running sequence's values.
    if (loaded.result == LoadResult::NoSteps && refreshRefused()) return false;
    SeqInfoRow = loaded.seqInfoRow;
    SeqId = loaded.sequenceId;
    // With no steps, both a pick and an unrefused reload clear SeqName. Start then refuses through
    // MissingSequenceMessage.
    if (loaded.result == LoadResult::NoSteps) {
        ui::MsgBox(QStringLiteral("this sequence no data,cannot test"));
        SeqName.clear();
        return false;
    }
    // A table problem clears the name only on a pick. By this point SeqInfoRow and SeqId already
    // hold the reloaded values in either case.
    if (const std::optional<QString> problem = SequenceProblem(loaded.tables)) {
        ui::MsgBox(*problem);
        if (picked) SeqName.clear();
        return false;
    }
    // A value a step may not hold (a pressure above Max Pressure among them).
    if (!loaded.problem.isEmpty()) {
        ui::MsgBox(loaded.problem);
        if (picked) SeqName.clear();
        return false;
    }
    // The refusal is asked last, so the run takes the new steps only after all the checks above
    // have passed.
    if (refreshRefused()) return false;
    TakeSteps(loaded.tables);
    return true;
}

// ---- Start, Stop, Refresh -------------------------------------------------------------------

void frmPVTtest::cmdStart_Stop_Click() {
    // The grid is emptied before StartClicked runs, whether or not the start then goes ahead.
    MSFlexGrid1->Rows(1);
    StartClicked();
}

QString frmPVTtest::MissingSequenceMessage() const {
    // An empty result means a sequence is chosen; otherwise the shared select-first text is
    // returned.
    return SeqName.isEmpty() ? runloop::SelectSequenceFirstMessage() : QString();
}

bool frmPVTtest::StartChecks() {
    // The steps as loaded, checked again with the Max Pressure chosen now.
    if (const QString problem = CheckRunTables(*this, MaxPress()); !problem.isEmpty()) {
        ui::MsgBox(problem);
        return false;
    }
    // A piston whose calibration could not be read counts as none chosen:
    // without it there is no height, no density and no position trip.
    if (!(optLag->isChecked() || optSml->isChecked()) || !reply.calibration.loaded()) {
        ui::MsgBox(QStringLiteral("Please select piston size before test."));
        return false;
    }
    // Test records are required only after both checks pass.
    RequireTestRecords();
    return true;
}

std::unique_ptr<frmTestRelatedInfo> frmPVTtest::TestInfoDialog() {
    auto dialog = std::make_unique<frmTestRelatedInfo>(mConnection, this);
    dialog->setWindowTitle(QStringLiteral("Input Test Information"));
    dialog->Label2->setVisible(true);
    dialog->Label3->setVisible(true);
    dialog->Label4->setVisible(true);
    dialog->Label3->setText(QStringLiteral("ml"));
    dialog->Label4->setText(QStringLiteral("g/ml"));
    dialog->cmbCell->setVisible(true);
    dialog->cmbCell->clear();
    dialog->cmbCell->addItem(QStringLiteral("Large piston"));
    dialog->cmbCell->addItem(QStringLiteral("Small piston"));
    if (optLag->isChecked())
        dialog->cmbCell->setCurrentIndex(0);
    else if (optSml->isChecked())
        dialog->cmbCell->setCurrentIndex(1);
    // Each pair is a Label1 index and its caption; an index for which Label1 gives no label is
    // skipped.
    const std::pair<int, const char*> captions[] = {
        {14, "Radius"}, {15, "Test Type"}, {8, "Initial Volume"}, {1, "Initial Density"}, {9, "Length of cell"}};
    for (const auto& [index, caption] : captions)
        if (QLabel* l = dialog->Label1(index)) {
            l->setText(QString::fromLatin1(caption));
            l->setVisible(true);
        }
    // The radius is the piston's in cm (not the rotor's "(min)"); the cell
    // length the piston choice fills is stored, so it is shown with its box.
    dialog->Label7->setText(QStringLiteral("cm"));
    dialog->Label7->setVisible(true);
    dialog->txtPostTestPH->setVisible(true);
    dialog->Label5->setVisible(false);
    dialog->txtBobNo->setText(kPvtKindText);
    dialog->txtBobRadius->setEnabled(true);
    dialog->txtBobRadius->setReadOnly(false);
    dialog->txtBobRadius->clear();
    dialog->txtBobLength->clear();
    return dialog;
}

namespace {
// The new PVT test's fields as stored: the dialog's, with the radius per psi.
newtest::NewTestFields pvtFieldsOf(const frmTestRelatedInfo& dialog) {
    newtest::NewTestFields fields = newtest::FieldsOf(dialog);
    // The radius per psi is always kPvtRadiusPerPsi, whatever the dialog holds. StoreNewTest and
    // BeginTest both use this function, so the stored fields and the begun fields agree.
    fields.Number(pvt::info::RadiusPerPsi) = kPvtRadiusPerPsi;
    return fields;
}
}  // namespace

bool frmPVTtest::StoreNewTest(frmTestRelatedInfo& dialog) {
    return StoreTestOf(pvtFieldsOf(dialog), dialog);
}

void frmPVTtest::BeginTest(frmTestRelatedInfo& dialog) {
    newtest::NewTestFields fields = pvtFieldsOf(dialog);
    // The initial density and volume are kept in reply, where the density is worked out from them,
    // and are also shown in their text boxes.
    reply.iniDensity = fields.Number(pvt::info::InitialDensity);
    reply.iniVol = fields.Number(pvt::info::InitialVolume);
    txtiniD->setText(CStr(reply.iniDensity));
    txtiniV->setText(CStr(reply.iniVol));
    lblTestname->setText(dialog.txtTestName->text());

    CellLength = fields.Number(pvt::info::CellLength);
    // The piston radius is parsed from the field's text with Val, while the cell length is read as
    // a number.
    reply.PistonRadius = Val(fields.Text(pvt::info::PistonRadius));
    // A new test holds no rows: the chart needs no read of them.
    mSamples.Begin(TestId);

    // mSamples.Begin runs before StartTest, so the new test's sample rows start empty. Zero is
    // disabled once the test has started.
    StartTest();
    cmdZero->setEnabled(false);
    // The chart belongs to the new test: its axes for the ticked curves.
    RefreshPvtChart();
}

bool frmPVTtest::ConfirmStop() {
    // Only a running test asks; any answer other than No confirms the stop.
    return RunState != kRunning ||
           ui::MsgBox(QStringLiteral("Are you sure to stop running test?"), ui::vbYesNo) != ui::vbNo;
}

void frmPVTtest::cmdStop_Click() { StopClicked(); }

void frmPVTtest::cmdRefresh_Click() { RefreshClicked(); }

void frmPVTtest::RefreshRun() {
    // A refused reload keeps the run as it was.
    if (!loadSteps(false)) return;
    RestartStepClock();
    // When the current step is past the reloaded step count (for example step 6 of 5), the run
    // shuts down and reports the end instead of showing a set point.
    if (CurStep > mStepCount) {
        ShutDown();
        RefreshEnded(CurStep, mStepCount);
        return;
    }
    // The speed set point and the planned end are both taken for the current step of the reloaded
    // steps.
    ShowSpeedSetPoint(mStepSpeed.value(CurStep));
    EndTimeText = PlannedEndFrom(CurStep);
    cmdExit->setEnabled(false);
    ShowPanel(QStringLiteral("EndTime"), QStringLiteral("End Time: ") + EndTimeText);
}

// ---- recorded rows, grid and chart ------------------------------------------------------

void frmPVTtest::SavePvtResultRow() {
    // This call must come first because the next line dereferences mTestResult.
    RequireResultRecord();
    clsTEST_RESULT& r = *mTestResult;
    r.Test_Id(TestId);
    r.RAMP_NO(CurStep);
    // A PVT row always stores ramp step 0 and result type 0.
    r.RAMP_STEP_NO(0);
    r.RESULT_TIME(double(ElapsedSeconds));
    r.RESULT_SAMPLE_TEMP(reply.SampleTemp);
    r.RESULT_PRESS(reply.SamplePress);
    r.Field(pvt::result::Speed, reply.SampleSpeed);
    r.Field(pvt::result::SampleHeight, reply.SampleHeight);
    r.Field(pvt::result::RawPosition, reply.RawPosition);
    r.CYCLE_NO(CurCycle);
    r.RESULT_TYPE_ID(0);
    const ResultPoint row = LiveSamples::PointOf(TestId, r);
    // The grid sample is taken here, before StoreRow, so the callback adds the values from when
    // the row was saved rather than from when storing finishes.
    const pvtgrid::Sample sample = gridSample();
    StoreRow({row, lblTestname->text(),
              AfterRowStored(mSamples, row, [this, sample] { addGridSample(sample); }, [this] { PlotPvtResults(); })});
}

void frmPVTtest::AddPvtGridRow() { addGridSample(gridSample()); }

void frmPVTtest::addGridSample(const pvtgrid::Sample& s) {
    // A step with a zero interval or zero minutes adds no grid row. Its result row is still
    // stored, and the plot callback still runs.
    if (mStepInterval.value(s.step) == 0 || mStepMinutes.value(s.step) == 0) return;
    pvtgrid::AddPvtGridRow(*MSFlexGrid1->gridModel(), s);
}

pvtgrid::Sample frmPVTtest::gridSample() const {
    pvtgrid::Sample s;
    s.step = CurStep;
    s.cycle = CurCycle;
    s.elapsedSec = double(ElapsedSeconds);
    s.sampleTemp = reply.SampleTemp;
    s.pressure = reply.SamplePress;
    s.speed = reply.SampleSpeed;
    s.density = reply.Density;
    s.height = reply.SampleHeight;
    return s;
}

pvtchart::Ticks frmPVTtest::ChartTicks() const {
    pvtchart::Ticks t;
    t.density = chkDens->checkState() == Qt::Checked;
    t.position = chkPosition->checkState() == Qt::Checked;
    t.temperature = chkTemp->checkState() == Qt::Checked;
    t.pressure = chkPress->checkState() == Qt::Checked;
    return t;
}

pvtchart::DensityConstants frmPVTtest::ChartConstants() const {
    return {reply.PistonRadius, reply.iniVol, reply.iniDensity};
}

void frmPVTtest::Initial_Chart_All() {
    mPlotHeld = {};  // the base settings write points of their own
    pvtchart::InitialChartAll(*Pesgo1, lblTestname->text());
}

void frmPVTtest::InitialChart() { Initial_Chart_All(); }

// Any exception thrown by a chart action is caught and shown as a notice, so it does not escape
// the handler that called it.
void frmPVTtest::guardChart(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        const TrappedError e = CurrentError();
        ui::Notify(ui::errorText(e.number, e.description));
    }
}

void frmPVTtest::RefreshPvtChart() {
    guardChart([this] {
        // There is no chart without a test name. The chart also stops after the axes when
        // LayOutAxes returns 0 or no test is open.
        if (lblTestname->text().isEmpty()) return;
        Pesgo1->setProp(pesgo::Action, qint16(pesgo::ActionNewChart));
        Initial_Chart_All();
        mSubsetCount = 0;
        const pvtchart::Ticks ticks = ChartTicks();
        if (pvtchart::LayOutAxes(*Pesgo1, ticks) == 0) return;
        if (TestId == 0) return;
        RequireResultRecord();
        // mRowCount is refreshed from the loaded rows, and the series are plotted only when there
        // is at least one row.
        const std::vector<ResultPoint>& rows = mSamples.Of(TestId, *mTestResult, mConnection);
        mRowCount = qint32(rows.size());
        if (mRowCount > 0)
            mSubsetCount = pvtchart::PlotSeries(*Pesgo1, ticks, rows, ChartConstants(), false, &mPlotHeld);
    });
}

void frmPVTtest::PlotPvtResults() {
    guardChart([this] {
        // Unlike RefreshPvtChart, this neither starts a new chart nor lays out axes. It passes
        // true and mSamples.Version() to PlotSeries after a new row is stored.
        mSubsetCount = 0;
        if (TestId == 0) return;
        RequireResultRecord();
        const std::vector<ResultPoint>& rows = mSamples.Of(TestId, *mTestResult, mConnection);
        mRowCount = qint32(rows.size());
        if (mRowCount < 1) return;
        mSubsetCount = pvtchart::PlotSeries(*Pesgo1, ChartTicks(), rows, ChartConstants(), true, &mPlotHeld,
                                            mSamples.Version());
    });
}

// Each tick box rebuilds the chart with axes for the boxes ticked now.
void frmPVTtest::chkDens_Click() { RefreshPvtChart(); }
void frmPVTtest::chkPosition_Click() { RefreshPvtChart(); }
void frmPVTtest::chkTemp_Click() { RefreshPvtChart(); }
void frmPVTtest::chkPress_Click() { RefreshPvtChart(); }
