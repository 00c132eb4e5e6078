/*
 * The rheology test window: it builds its controls at fixed positions, sets up the unit labels,
 * chart and result grid on load, and drives the run from its timer. Each tick parses what the
 * unit's port has received, reacts to safety trips and to an inactive unit, shows the no-response
 * caption when due, and only then hands over to RunTick, so the run always works on this tick's
 * readings. The run's hooks for port input, frames and unrecorded points are answered here from
 * MSComm1 and the window's controls. A close is refused while a step or ramp runs; otherwise the
 * download ends and the unit is released.
 */
#include "rheology/frmRealTime.h"

#include "data/Globals.h"
#include "data/Settings.h"
#include "data/UnitLabels.h"
#include "data/clsSEQUENCE_INFO.h"
#include "data/clsSEQUENCE_RAMP.h"
#include "data/clsSEQUENCE_RAMP_DEFINE.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "data/clsTEST_RESULT.h"
#include "dialogs/NamedControls.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/PeChart.h"
#include "platform/TrapErrors.h"
#include "unitbase/ReplyControls.h"
#include "unitbase/TripMessageBox.h"
#include "unitlink/StoredTransferRead.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

const QString frmRealTime::kDesignedCaption = QStringLiteral("Z3080 Duzur ARAD Ezadavovo Real Time Test");

// Timer1_Timer is handed to the base as the timer callback; Form_Load comes last because it needs
// every control that createControls makes.
frmRealTime::frmRealTime(QWidget* parent)
    : RecordingWindow(UnitWindowKind::RealTime, QStringLiteral("frmRealTime"), kDesignedCaption,
                 {kLayoutWidth, kLayoutHeight}, [this] { Timer1_Timer(); }, parent) {
    // The reply's watcher is given the unit's link before the controls exist, so it is in place
    // before any reply is parsed.
    mReply.watch.UseLink(&Link);
    createControls();
    Form_Load();
}

frmRealTime::~frmRealTime() = default;

void frmRealTime::createControls() {
    MakeHeadingLabels(QStringLiteral("Z3080 1"), {10, 6, 150, 26}, QStringLiteral("INACTIVE"), {170, 6, 200, 26});

    // Heater Information
    Frame1 = controls::Frame(this, "Frame1", QStringLiteral("Heater Information"), {10, 38, 290, 92});
    Label2 = controls::Label(Frame1, "Label2", QStringLiteral("Sample Temperature:"), {10, 24, 140, 22});
    txtSampleTemp = controls::Reading(Frame1, "txtSampleTemp", {152, 22, 80, 24});
    Label13 = controls::Label(Frame1, "Label13", unitlabel::Fahrenheit(), {238, 24, 48, 22});
    Label3 = controls::Label(Frame1, "Label3", QStringLiteral("Temperature Set Point:"), {10, 56, 140, 22});
    txtTempSetPoint = controls::Reading(Frame1, "txtTempSetPoint", {152, 54, 80, 24});
    Label11 = controls::Label(Frame1, "Label11", unitlabel::Fahrenheit(), {238, 56, 48, 22});

    // Pressure Information
    Frame3 = controls::Frame(this, "Frame3", QStringLiteral("Pressure Information"), {10, 136, 290, 92});
    Label4 = controls::Label(Frame3, "Label4", QStringLiteral("Sample Pressure:"), {10, 24, 140, 22});
    txtPressure = controls::Reading(Frame3, "txtPressure", {152, 22, 80, 24});
    Label5 = controls::Label(Frame3, "Label5", unitlabel::Psi(), {238, 24, 48, 22});
    Label6 = controls::Label(Frame3, "Label6", QStringLiteral("Pressure Set Point:"), {10, 56, 140, 22});
    txtPressSetPoint = controls::Reading(Frame3, "txtPressSetPoint", {152, 54, 80, 24});
    Label7 = controls::Label(Frame3, "Label7", unitlabel::Psi(), {238, 56, 48, 22});

    // Test Data
    Frame2 = controls::Frame(this, "Frame2", QStringLiteral("Test Data"), {310, 38, 330, 190});
    // Each row holds a caption label, a reading box and a unit label, placed with the same
    // columns.
    const controls::ReadingRow rows[] = {
        {&Label8, "Label8", "Speed:", &txtspeed, "txtspeed", &Label9, "Label9", unitlabel::Rpm()},
        {&Label12, "Label12", "Shear Rate:", &txtShearrate, "txtShearrate",
         &Label14, "Label14", unitlabel::PerSecondCapital()},
        {&Label15, "Label15", "Apparent Viscosity:", &txtVisc, "txtVisc",
         &Label10, "Label10", unitlabel::CentipoiseSpaced()},
        {&Label17, "Label17", "Shear Stress:", &txtShearStress, "txtShearStress",
         &Label16, "Label16", unitlabel::DynePerSquareCentimetre()},
        {&Label18, "Label18", "Fann Angle:", &txtFann, "txtFann", &Label19, "Label19", unitlabel::Degrees()},
        {&Label20, "Label20", "Gel (Fann Angle):", &txtGelAngle, "txtGelAngle",
         &Label21, "Label21", unitlabel::Degrees()},
    };
    // Rows are 27 pixels apart from y = 22, so the six rows start at 22, 49, 76, 103, 130 and 157
    // inside the 190-high frame.
    int y = 22;
    for (const controls::ReadingRow& r : rows) {
        controls::PlaceReadingRow(Frame2, r, {10, 130, 142, 86, 234, 90}, y);
        y += 27;
    }

    // Max Pressure
    Frame4 = controls::Frame(this, "Frame4", QStringLiteral("Max Pressure"), {650, 38, 110, 80});
    Option1 = controls::Named<QRadioButton>(Frame4, "Option1", {12, 24, 90, 22});
    // The two options show the lower and the full maximum-pressure limits as their captions.
    Option1->setText(QString::number(seqlimits::kLowerMaxPressPsi));
    Option2 = controls::Named<QRadioButton>(Frame4, "Option2", {12, 50, 90, 22});
    Option2->setText(QString::number(seqlimits::kMaxPressPsi));

    // Sequence and test names
    Label22 = controls::Label(this, "Label22", QStringLiteral("Sequence Name:"), {650, 126, 120, 20});
    lblSelectSeq = controls::Label(this, "lblSelectSeq", QStringLiteral("Empty"), {650, 146, 224, 22});
    Label23 = controls::Label(this, "Label23", QStringLiteral("Test Name:"), {650, 176, 120, 20});
    lblTestname = controls::Label(this, "lblTestname", QStringLiteral("Empty"), {650, 196, 224, 22});
    ControlLayout::HoldsValue(lblSelectSeq);
    ControlLayout::HoldsValue(lblTestname);

    // Buttons, each as wide as its caption needs, in one row from the left
    // edge of the frames to the right edge of the chart.
    const int bh = 30, by = 236, gap = 8;
    int bx = 10;
    // Each call returns the button's rectangle at the current x and moves x on by the width plus
    // the gap. Example: Select at 10 (width 130), Start at 148, Stop at 248, Refresh at 348,
    // Retrieve at 522, Zero at 680 and Exit at 780, ending at 872, inside the chart's right edge
    // at 874.
    auto place = [&](int width) {
        const QRect r(bx, by, width, bh);
        bx += width + gap;
        return r;
    };
    cmdSelect = controls::Button(this, "cmdSelect", QStringLiteral("S&elect Sequence"),
                       QStringLiteral("Click here to select sequence"), place(130));
    cmdStart_Stop = controls::Button(this, "cmdStart_Stop", QStringLiteral("&Start"),
                           QStringLiteral("Click here to start test after sequence is selected"), place(92));
    cmdStop = controls::Button(this, "cmdStop", QStringLiteral("S&top"),
                     QStringLiteral("Click here to stop test before all test steps have completed "), place(92));
    cmdRefresh = controls::Button(this, "cmdRefresh", QStringLiteral("Re&fresh Test Sequence"),
                        QStringLiteral("Click here to refresh modified test sequence"), place(166));
    cmdRetrieve = controls::Button(this, "cmdRetrieve", QStringLiteral("&Retrieve Last Result"),
                         QStringLiteral("Click here to get last test result from Z3080 through comport"), place(150));
    cmdZero = controls::Button(this, "cmdZero", QStringLiteral("&Zero"), QStringLiteral("Click here to zero the Z3080"),
                     place(92));
    cmdExit = controls::Button(this, "cmdExit", QStringLiteral("&Exit"), QStringLiteral("Click here to exit the Real Time Test"),
                     place(92));

    // Chart quantities
    struct Check {
        QCheckBox** box;
        const char* name;
        const char* caption;
    } checks[] = {{&chkTemp, "chkTemp", "Temp"},   {&chkPress, "chkPress", "Press"}, {&chkSpeed, "chkSpeed", "Speed"},
                  {&chkSR, "chkSR", "Shear Rate"}, {&chkSS, "chkSS", "Shear Stress"}, {&chkVisc, "chkVisc", "Viscosity"},
                  {&chkFann, "chkFann", "Fann35"}};
    // The seven boxes are 124 pixels apart from x = 10, so the last starts at 754. All start
    // checked, so every quantity is plotted at first.
    int cx = 10;
    for (const Check& c : checks) {
        *c.box = controls::Named<QCheckBox>(this, c.name, {cx, 272, 110, 22});
        (*c.box)->setText(QString::fromLatin1(c.caption));
        (*c.box)->setChecked(true);
        cx += 124;
    }

    MSFlexGrid1 = controls::Named<FlexGrid>(this, "MSFlexGrid1", {10, 300, 430, 258});
    Pesgo1 = controls::Named<PeChart>(this, "Pesgo1", {448, 300, 426, 258});

    Label1 = controls::Label(this, "Label1", QStringLiteral("Test Progress Information:"), {10, 562, 220, 20});
    // The status bar spans the full layout width at the bottom; its four panels are the keys
    // ShowPanel is called with.
    StatusBar1 = controls::Named<QStatusBar>(this, "StatusBar1", {0, 586, kLayoutWidth, 30});
    StatusBar1->setSizeGripEnabled(false);
    StartTime = controls::StatusPanel(StatusBar1, "StartTime");
    ElapsedTime = controls::StatusPanel(StatusBar1, "ElapsedTime");
    StepTime = controls::StatusPanel(StatusBar1, "StepTime");
    EndTime = controls::StatusPanel(StatusBar1, "EndTime");
    UseProgressPanel(StepTime);

    // Only Select's handler is wrapped in TrapErrors here; the other buttons connect straight to
    // their handlers.
    connect(cmdSelect, &QPushButton::clicked, this, [this] { TrapErrors([this] { cmdSelect_Click(); }); });
    connect(cmdStart_Stop, &QPushButton::clicked, this, &frmRealTime::cmdStart_Stop_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmRealTime::cmdStop_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmRealTime::cmdRefresh_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRealTime::cmdExit_Click);
    connect(cmdZero, &QPushButton::clicked, this, &frmRealTime::cmdZero_Click);
    connect(cmdRetrieve, &QPushButton::clicked, this, &frmRealTime::cmdRetrieve_Click);
    // A click toggles the box before its handler runs.
    connect(chkTemp, &QCheckBox::clicked, this, &frmRealTime::chkTemp_Click);
    connect(chkPress, &QCheckBox::clicked, this, &frmRealTime::chkPress_Click);
    connect(chkSpeed, &QCheckBox::clicked, this, &frmRealTime::chkSpeed_Click);
    connect(chkSR, &QCheckBox::clicked, this, &frmRealTime::chkSR_Click);
    connect(chkSS, &QCheckBox::clicked, this, &frmRealTime::chkSS_Click);
    connect(chkVisc, &QCheckBox::clicked, this, &frmRealTime::chkVisc_Click);
    connect(chkFann, &QCheckBox::clicked, this, &frmRealTime::chkFann_Click);
}

// The window is resized to the reference size before the layout is saved, so the saved positions
// are the ones createControls placed.
void frmRealTime::Form_Load() {
    // Fractions against the fixed 884 x 616 reference (the controls were
    // placed at that size).
    resize(kLayoutWidth, kLayoutHeight);
    mLayout.Save_Control_Layout();

    // The unit labels are computed once here; Form_Activate only copies them to the labels again.
    SetUnitLabels();
    Label11->setText(gTempLabel);
    Label13->setText(gTempLabel);
    Label16->setText(gStressLabel);
    Label10->setText(gViscLabel);

    RefreshRealTimeChart();
    SetupResultGrid();

    // The tick count restarts with the window, and any reply bytes left over are dropped.
    mTickCount = 0;
    mReply.ClearBuffer();
    // Neutral factors leave shear rate and stress unscaled until StartTest gives the reply the bob
    // radius.
    mReply.mShearRateFactor = 1.0;
    mReply.mStressDivisor = 1.0;
    mReply.mBobKnown = false;  // no shear rate nor viscosity until a bob is set

    // The unit's own maximum pressure, shown and chosen here.
    UseMaxPressureOptions(Option1, Option2);
}

void frmRealTime::SetUnitLabels() { ::SetUnitLabels(); }

void frmRealTime::InitialInst(clsConnection* connection) { MakeRecords(connection); }

// The labels are taken from the globals as they stand, so a change of units made elsewhere shows
// when the window is activated again, without recomputing them here.
void frmRealTime::Form_Activate() {
    Label11->setText(gTempLabel);
    Label13->setText(gTempLabel);
    Label16->setText(gStressLabel);
    Label10->setText(gViscLabel);
}

void frmRealTime::closeEvent(QCloseEvent* event) {
    // Only the step and ramp states refuse the close; any other state lets it go on.
    const bool running = RunState == runloop::kStepRunning || RunState == runloop::kRampRunning;
    if (CloseRefused(event, running, QStringLiteral("Cannot exit while test is running."))) return;
    // The download is ended before the unit is released; the unit is found from the instrument
    // caption's text.
    EndDownload();
    ReleaseUnit(UnitOfCaption(lblInstName->text()));
    event->accept();
}

void frmRealTime::cmdExit_Click() {
    // Inside the container the frame closes, which asks the window first.
    CloseFromExit();
}


// The reply's values and texts are cleared together with the boxes, so a later display does not
// bring back old readings.
void frmRealTime::ClearReadings() {
    unit::UnitReadings& m = mReply.readings;
    m.mSampleTemp = 0;
    m.mPressure = 0;
    m.mShearRate = 0;
    m.mShearStress = 0;
    m.mGel = 0;
    m.mSpeed = 0;
    mReply.texts = unit::UnitReadingTexts{};
    for (QLineEdit* box : {txtSampleTemp, txtTempSetPoint, txtspeed, txtShearrate, txtShearStress, txtFann, txtPressure,
                           txtPressSetPoint, txtVisc, txtGelAngle})
        box->clear();
}

void frmRealTime::SendFrame(const QString& frame) { SendToUnit(frame); }

// An empty string when the port is closed, as the run's hook expects.
QString frmRealTime::PortInput() { return MSComm1.PortOpen() ? MSComm1.Input() : QString(); }

// Refused while downloading or without an open port; both checks run before anything is sent.
void frmRealTime::cmdZero_Click() {
    if (RefusedWhileDownloading(QStringLiteral("The unit cannot be zeroed"))) return;
    if (!RequirePort(QStringLiteral("The unit cannot be zeroed"))) return;
    try {
        // The received input is emptied before the zero frame, so the next parse holds nothing
        // that came before it.
        MSComm1.InputLen(0);
        mReply.ClearBuffer();
        SendFrame(unit::ZeroFrame());
    } catch (const comm::CommError& e) {
        // A port failure is reported together with whether a run was active at that moment.
        PortLost(e, RunState != runloop::kIdle);
    }
}

// Every reading box is filled from the parse, then HeardUnit gets the frames after the set-point
// mark with the sample temperature, pressure and the watcher's pressure limit.
void frmRealTime::showReply(const unit::ReplyResult& r) {
    // Every reading box, the set points the unit reports among them.
    ShowReply({.caption = lblActiveFlag, .exit = cmdExit, .txtSampleTemp = txtSampleTemp,
               .txtTempSetPoint = txtTempSetPoint, .txtspeed = txtspeed, .txtShearrate = txtShearrate,
               .txtShearStress = txtShearStress, .txtFann = txtFann, .txtPressure = txtPressure,
               .txtGelAngle = txtGelAngle, .txtPressSetPoint = txtPressSetPoint, .txtVisc = txtVisc},
              r, mReply.texts);
    HeardUnit(r.caption, unit::FramesAfterMark(r),
              {mReply.readings.mSampleTemp, mReply.readings.mPressure, mReply.watch.PressureLimit()});
}

void frmRealTime::ParseUnitReply() {
    // The guard is there because a trip's reaction can shut the run down and show a message box,
    // during which the window may be destroyed; the reply is shown only if it still exists.
    const QPointer<frmRealTime> self(this);
    // The maximum pressure chosen in the options is passed on every parse, so a change takes
    // effect on the next tick.
    mReply.watch.SetMaxPressure(MaxPress());
    // The parser is told whether a step is running; a ramp counts as not running for this flag.
    const unit::ReplyResult result = mReply.ParseUnitReply(MSComm1, RunState == runloop::kStepRunning);
    FramesParsed(unit::FramesAfterMark(result), result.framesDropped, result.framesBefore);
    reactToTrips(result.trips);
    if (self) showReply(result);
}

QString frmRealTime::RunningTestName() const { return lblTestname->text(); }

// Each trip goes to the shared handler, which may end the run through ShutDown and report the trip
// in a message box.
void frmRealTime::reactToTrips(const std::vector<unit::SafetyTrip>& trips) {
    unit::ReactToTrips(mReply.watch, trips, [this] { ShutDown(); }, unit::TripMessageBox);
}

// The point's number is not used; the caption alone shows that the unit did not answer.
void frmRealTime::ShowPointNotRecorded(int) { lblActiveFlag->setText(unit::NoResponseCaption()); }

void frmRealTime::Timer1_Timer() {
    const QPointer<frmRealTime> self(this);
    // The state is taken before the tick, so a port failure is reported as during a run even when
    // this tick ended it.
    const bool wasRunning = RunState != runloop::kIdle;
    ++mTickCount;
    try {
        // The tick after a step's set points: what came meanwhile is read as
        // of before them (the unit is still taking them), but watched.
        if (RunState == runloop::kStepRunning && StepTick == 2) mReply.MarkSetPoint(MSComm1);
        ParseUnitReply();
        if (!self) return;
        // An inactive unit is handled like a trip, but only while a run is active.
        if (const auto stop = mReply.watch.InactiveStop(RunState != runloop::kIdle)) reactToTrips({*stop});
        if (!self) return;
        if (NoResponse()) lblActiveFlag->setText(unit::NoResponseCaption());
        // The run comes last, after the trips and the inactive check, so a run they stopped is
        // idle by now and RunTick only retries waiting rows.
        RunTick();
    } catch (const comm::CommError& e) {
        // The guard is checked again, since the window may have gone while the tick was running.
        if (self) PortLost(e, wasRunning);
    } catch (...) {
        // Any other failure ends this tick only; the run carries on with the next.
        if (self) ui::Notify(QStringLiteral("ERROR :") + CurrentError().description);
    }
}
