// The swell window's shell: the controls, the load and its records, the unit
// captions and the grid's columns, the tick, the hooks through which the run
// (SwellRun) reads the port and shows its replies, the layout and closing.

#include "swell/frmSWMTest.h"

#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/UnitLabels.h"
#include "data/clsSEQUENCE_INFO.h"
#include "data/clsSEQUENCE_RAMP.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "data/clsTEST_RESULT.h"
#include "dialogs/NamedControls.h"
#include "dialogs/frmNameSeq.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/PeChart.h"
#include "platform/TrapErrors.h"
#include "unitrun/RunMessages.h"
#include "unitrun/RunStates.h"
#include "unitlink/UnitProtocol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace swell;

namespace {

using controls::Button;
using controls::Frame;
using controls::Label;
using controls::Named;

// A reading of the unit: a label framed like a box.
QLabel* reading(QWidget* parent, const QString& name, const QRect& geometry) {
    // The reading starts with no text and is right-aligned, so the numbers the replies write line
    // up on their right edge.
    auto* l = controls::SunkenLabel(parent, name, QString(), geometry);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// An element of a control array: one name, its index as a property.
template <typename W>
W* indexed(W* w, int index) {
    // The "Index" property lets several controls share one object name, as the calibration labels
    // do: three "lblCaliVolt" labels are told apart by Index 1, 2 and 3.
    w->setProperty("Index", index);
    return w;
}
}  // namespace

// The order matters. The reply watch gets the link before any tick, the connection is kept before
// Form_Load hands it to InitialInst, and the unit number is set before the caption uses it.
// Form_Load runs last because it writes into controls that createControls makes. The timer
// callback runs Timer1_Timer.
frmSWMTest::frmSWMTest(int unitNumber, clsConnection* connection, QWidget* parent)
    : RecordingWindow(UnitWindowKind::Swell, QStringLiteral("frmSWMTest"), QStringLiteral("LSM Test"),
                 {kLayoutWidth, kLayoutHeight}, [this] { Timer1_Timer(); }, parent) {
    reply.watch.UseLink(&Link);
    mConnection = connection;
    Units(unitNumber);
    createControls();
    lblInstName->setText(QStringLiteral("Unit") + Str(unitNumber));
    Form_Load();
}

// The picker is deleted only while the guarded pointer still refers to it. A picker that already
// deleted itself on close leaves the pointer null, so it is never deleted twice.
frmSWMTest::~frmSWMTest() {
    if (cfNameSeq) delete cfNameSeq.data();
}

// The steps run in tab order. The second heading label starts as "InActive" until a reply or the
// run writes a status into it.
void frmSWMTest::createControls() {
    MakeHeadingLabels(QStringLiteral("Unit"), {10, 6, 150, 28}, QStringLiteral("InActive"), {170, 6, 260, 28});

    createReadings();
    createSetPoints();
    createCalibrationReadings();
    createSampleFrame();
    createButtons();
    createGridAndChart();
    createStatusBar();
    connectControls();
}

void frmSWMTest::createReadings() {
    // Readings
    Frame1 = Frame(this, QStringLiteral("Frame1"), QStringLiteral("Readings"), {10, 40, 330, 244});
    // The readings are built from a table. A row keeps its unit label only when Form_Load rewrites
    // that caption for the unit system (temperature and the two lengths); the other rows pass
    // nullptr.
    struct Row {
        const char* caption;
        QLabel** value;
        const char* valueName;
        QLabel** unitLabel;
        const char* unitName;
        QString unitText;
    } rows[] = {
        {"Temperature:", &lbltemp1, "lbltemp1", &Label20, "Label20", unitlabel::Fahrenheit()},
        {"Speed:", &lblSpeed, "lblSpeed", nullptr, "Label21", unitlabel::Rpm()},
        {"Pressure:", &lblPress, "lblPress", nullptr, "Label22", unitlabel::Psi()},
        {"Voltage:", &lblvolt, "lblvolt", nullptr, "Label23", unitlabel::Volts()},
        {"Sensor Length:", &lblen, "lblen", &Label18, "Label18", unitlabel::Inches()},
        {"Length Change:", &lbldist, "lbldist", &Label40, "Label40", unitlabel::Inches()},
        {"Swell:", &lblswell, "lblswell", nullptr, "Label24", unitlabel::Percent()},
    };
    // There are seven rows 30 apart from y = 24. The last one starts at 204 and ends at 228,
    // inside the 244-high frame.
    int y = 24;
    int n = 1;
    for (const Row& r : rows) {
        // The captions are named Label11 to Label17 by the running count n.
        Label(Frame1, QStringLiteral("Label1%1").arg(n++), QString::fromUtf8(r.caption), {10, y, 120, 24});
        *r.value = reading(Frame1, QString::fromLatin1(r.valueName), {134, y, 110, 24});
        QLabel* u = Label(Frame1, QString::fromLatin1(r.unitName), r.unitText, {250, y, 74, 24});
        // The unit label is kept only where the row asked for it, so rows with nullptr keep their
        // design caption.
        if (r.unitLabel) *r.unitLabel = u;
        y += 30;
    }
}

void frmSWMTest::createSetPoints() {
    // Set points
    Frame2 = Frame(this, QStringLiteral("Frame2"), QStringLiteral("Set Points"), {350, 40, 300, 160});
    struct Box {
        const char* caption;
        QLineEdit** box;
        const char* boxName;
        const char* unitName;
        QString unitText;
    } boxes[] = {
        {"Temperature:", &txtTemps, "txtTemps", "Label29", unitlabel::Fahrenheit()},
        {"Pressure:", &txtPress, "txtPress", "Label30", unitlabel::Psi()},
        {"Speed:", &txtspeed, "txtspeed", "Label31", unitlabel::Rpm()},
        {"Data Interval:", &txtInterval, "txtInterval", "Label32", unitlabel::Seconds()},
    };
    int y = 22;
    int n = 1;
    for (const Box& b : boxes) {
        // The count is offset by 4, so the captions are named Label25 to Label28 (n = 1 gives
        // "Label25").
        QLabel* c = Label(Frame2, QStringLiteral("Label2%1").arg(n++ + 4), QString::fromUtf8(b.caption), {10, y, 100, 24});
        *b.box = Named<QLineEdit>(Frame2, QString::fromLatin1(b.boxName), {112, y, 80, 24});
        QLabel* u = Label(Frame2, QString::fromLatin1(b.unitName), b.unitText, {198, y, 50, 24});
        // Each box is mapped to its caption and unit labels, so a set-point message can name the
        // box as the operator reads it (setPointBox).
        boxLabels_[*b.box] = {c, u};
        // Only the temperature box's unit label is kept, because Form_Load replaces it with the
        // unit system's temperature label.
        if (*b.box == txtTemps) Label29 = u;
        y += 30;
    }
    cmdTempSet = Button(Frame2, QStringLiteral("cmdTempSet"), QStringLiteral("SET"),
                        QStringLiteral("Click here to send the set points to the unit"), {230, 22, 62, 26});
    cmdPreHeat = Button(Frame2, QStringLiteral("cmdPreHeat"), QStringLiteral("Preheat"),
                        QStringLiteral("Click here to preheat the unit to the set points"), {230, 56, 62, 26});
}

void frmSWMTest::createCalibrationReadings() {
    // Calibration of the unit's sensor
    Frame3 = Frame(this, QStringLiteral("Frame3"), QStringLiteral("Calibration"), {350, 204, 300, 80});
    Label(Frame3, QStringLiteral("Label33"), QStringLiteral("Volts:"), {10, 20, 44, 18});
    // Three voltage labels sit 80 apart (x = 56, 136, 216). The arrays are used from index 1, so
    // element 0 stays null.
    for (int i = 1; i <= 3; ++i)
        lblCaliVolt[i] = indexed(reading(Frame3, QStringLiteral("lblCaliVolt"), {56 + (i - 1) * 80, 20, 76, 18}), i);
    Label(Frame3, QStringLiteral("Label34"), QStringLiteral("A:"), {10, 40, 44, 18});
    Label(Frame3, QStringLiteral("Label35"), QStringLiteral("B:"), {10, 58, 44, 18});
    // The two intercept and slope labels sit 120 apart (x = 56 and 176), one pair per index 1 and
    // 2.
    for (int i = 1; i <= 2; ++i) {
        lblIntercept[i] = indexed(reading(Frame3, QStringLiteral("lblIntercept"), {56 + (i - 1) * 120, 40, 116, 18}), i);
        lblSlope[i] = indexed(reading(Frame3, QStringLiteral("lblSlope"), {56 + (i - 1) * 120, 58, 116, 18}), i);
    }
}

void frmSWMTest::createSampleFrame() {
    // Sequence and sample
    Frame4 = Frame(this, QStringLiteral("Frame4"), QStringLiteral("Sample"), {660, 40, 320, 244});
    struct Info {
        const char* caption;
        QLabel** value;
        const char* name;
    } infos[] = {
        {"Sequence Name", &lblSelectSeq, "lblSelectSeq"}, {"Test Name", &lblTestname, "lblTestname"},
        {"Fluid Description", &lblFluid, "lblFluid"},     {"Sample Wt.", &lblWt, "lblWt"},
        {"Sample Len.", &lblLen, "lblLen"},               {"Hardness", &lblHard, "lblHard"},
        {"Comp. Press", &lblCPress, "lblCPress"},         {"Comp. Time", &lblCTime, "lblCTime"},
        {"Sample Description", &lblDesc, "lblDesc"},
    };
    int y = 20;
    int n = 1;
    for (const Info& i : infos) {
        // The count is offset by 1, so the caption names start at Label42.
        Label(Frame4, QStringLiteral("Label4%1").arg(n++ + 1), QString::fromLatin1(i.caption), {10, y, 130, 22});
        *i.value = Label(Frame4, QString::fromLatin1(i.name), QString(), {142, y, 170, 22});
        ControlLayout::HoldsValue(*i.value);  // the sample's names and values, of any length
        y += 24;
    }
}

// bx(i) = 10 + i·140 gives x = 10, 150, 290, 430, 570, 710. Refresh is 26 wider (it ends at 308),
// so ZERO is moved right by 26 and narrowed by 26, keeping its right edge at 422.
void frmSWMTest::createButtons() {
    // Buttons
    const int bw = 132, bh = 32, by = 292, gap = 8;
    auto bx = [&](int i) { return 10 + i * (bw + gap); };
    cmdSelect = Button(this, QStringLiteral("cmdSelect"), QStringLiteral("S&elect Sequence"),
                       QStringLiteral("Click here to select sequence"), {bx(0), by, bw, bh});
    cmdRefresh = Button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Re&fresh Test Sequence"),
                        QStringLiteral("Click here to refresh modified test sequence"), {bx(1), by, bw + 26, bh});
    cmdZero = Button(this, QStringLiteral("cmdZero"), QStringLiteral("ZERO"),
                     QStringLiteral("Insert wafer into wafer holder and screw wafer holder into cap head, then click "
                                    "here before mounting sample cup."),
                     {bx(2) + 26, by, bw - 26, bh});
    cmdCalibrate = Button(this, QStringLiteral("cmdCalibrate"), QStringLiteral("CALIBRATE"),
                          QStringLiteral("Click here to calibrate the swell sensor of this unit"), {bx(3), by, bw, bh});
    cmdStart = Button(this, QStringLiteral("cmdStart"), QStringLiteral("START"),
                      QStringLiteral("Click here to start test after sequence is selected"), {bx(4), by, bw, bh});
    cmdExit = Button(this, QStringLiteral("cmdExit"), QStringLiteral("EXIT"),
                     QStringLiteral("Click here to exit the LSM test"), {bx(5), by, bw, bh});
}

void frmSWMTest::createGridAndChart() {
    // Grid and chart
    MSFlexGrid1 = Named<FlexGrid>(this, QStringLiteral("MSFlexGrid1"), {10, 334, 445, 336});
    struct Check {
        QCheckBox** box;
        const char* name;
        const char* caption;
    } checks[] = {{&chkSwell, "chkSwell", "Swell"}, {&chkSpeed, "chkSpeed", "Speed"},
                  {&chkTemp, "chkTemp", "Temp."},   {&chkPress, "chkPress", "Press"}};
    int cx = 465;
    // The four chart boxes sit 120 apart from x = 465 (465, 585, 705, 825), above the chart.
    for (const Check& c : checks) {
        *c.box = Named<QCheckBox>(this, QString::fromLatin1(c.name), {cx, 334, 110, 22});
        (*c.box)->setText(QString::fromLatin1(c.caption));
        cx += 120;
    }
    Pesgo1 = Named<PeChart>(this, QStringLiteral("Pesgo1"), {465, 358, 515, 312});
}

void frmSWMTest::createStatusBar() {
    // The bar spans the whole design width at the foot of the layout (y = 677, 30 high, to the 707
    // design height).
    StatusBar1 = Named<QStatusBar>(this, QStringLiteral("StatusBar1"), {0, 677, kLayoutWidth, 30});
    StatusBar1->setSizeGripEnabled(false);
    StartTime = controls::StatusPanel(StatusBar1, "StartTime", 3);
    ElapsedTime = controls::StatusPanel(StatusBar1, "ElapsedTime", 2);
    Status = controls::StatusPanel(StatusBar1, "Status", 2);
    EndTime = controls::StatusPanel(StatusBar1, "EndTime", 3);
    StepTime = controls::StatusPanel(StatusBar1, "StepTime", 3);
    // StepTime goes to the progress panel, which is why ShowPanel leaves it out of the panels it
    // passes on.
    UseProgressPanel(StepTime);
}

void frmSWMTest::connectControls() {
    // The wrapper runs a handler inside TrapErrors, so a failure in a click goes through
    // TrapErrors instead of leaving the slot. Start and Exit are connected without it.
    auto trap = [this](void (frmSWMTest::*handler)()) {
        return [this, handler] { TrapErrors([this, handler] { (this->*handler)(); }); };
    };
    connect(cmdSelect, &QPushButton::clicked, this, trap(&frmSWMTest::cmdSelect_Click));
    connect(cmdRefresh, &QPushButton::clicked, this, trap(&frmSWMTest::cmdRefresh_Click));
    connect(cmdPreHeat, &QPushButton::clicked, this, trap(&frmSWMTest::cmdPreHeat_Click));
    connect(cmdTempSet, &QPushButton::clicked, this, trap(&frmSWMTest::cmdTempSet_Click));
    connect(cmdZero, &QPushButton::clicked, this, trap(&frmSWMTest::cmdZero_Click));
    connect(cmdCalibrate, &QPushButton::clicked, this, trap(&frmSWMTest::cmdCalibrate_Click));
    connect(cmdStart, &QPushButton::clicked, this, &frmSWMTest::cmdStart_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSWMTest::cmdExit_Click);
    // The recording interval is whole seconds: a box that takes nothing else
    // cannot leave a run recording nothing by a typing slip.
    txtInterval->setValidator(new QIntValidator(0, 86400, txtInterval));
    connect(txtInterval, &QLineEdit::textChanged, this, &frmSWMTest::txtInterval_Change);
    // Every toggle of a chart box rebuilds the chart for the boxes now checked.
    for (QCheckBox* box : {chkSwell, chkSpeed, chkTemp, chkPress})
        connect(box, &QCheckBox::toggled, this, trap(&frmSWMTest::Initial_Chart_Swell));
}

void frmSWMTest::Form_Load() {
    // The layout is saved first, so it records the design geometry before any caption or grid
    // changes it.
    mLayout.Save_Control_Layout();
    // The records are made inside TrapErrors. When they fail, the load still goes on, and
    // haveRecords later refuses the handlers that need them.
    TrapErrors([this] { InitialInst(mConnection); });
    // The unit system's labels and temperature limits. The maximum pressure
    // is not among them: it stays as chosen, since resetting it here would
    // raise the trip limit of another unit running at 20000 psi.
    ::SetUnitLabels();
    Label29->setText(gTempLabel);
    Label20->setText(gTempLabel);
    Label40->setText(gLengthLabel);
    Label18->setText(gLengthLabel);
    Initial_Grid_Swell();
    Initial_Chart_All();
    chkSwell->setChecked(true);  // its click draws the swell axis
    Pesgo1->setProp(pesgo::XAxisLabel, unitlabel::TimeTitle());
    Pesgo1->setProp(pesgo::YAxisLabel, swell::kSwellAxisTitleAtOpen);
    // The zero values stay at 0 until ZERO accepts a length (ZeroSensor sets them only then), so a
    // fresh window starts unzeroed.
    reply.state.SampleLength = 0;
    reply.state.ZeroVoltage = 0;
    reply.state.RefTemp = kDefaultRefTempF;
    FrameMode = 1;
    RunState = kIdle;
    // The calibration is read last, once the calibration labels exist to show it.
    Load_Swell_Calibration();
}

void frmSWMTest::InitialInst(clsConnection* connection) { MakeRecords(connection); }

// All five record objects must exist. When one is missing, the database error is shown and the
// handler is refused.
bool frmSWMTest::haveRecords() {
    if (mSeqInfo && mSeqRamp && mTestResult && mTestInfo && mTestAdditive) return true;
    ui::MsgBox(ui::errorText(db::ErrNotOpen, QStringLiteral("The window has no connection to the database.")));
    return false;
}

// Eight columns and one header row. In the format string "|" separates the columns and "<"
// left-aligns them: step, cycle, time, temperature, pressure, speed, length change, swell. The
// tall header row with word wrap lets the headings that carry units take two lines.
void frmSWMTest::Initial_Grid_Swell() {
    FlexGrid& g = *MSFlexGrid1;
    g.Cols(8);
    g.Rows(1);
    g.RowHeight(0, 600);
    g.WordWrap(true);
    g.FormatString(QStringLiteral("Step No") + QStringLiteral("|<Cycle No") + QStringLiteral("|<") +
                   unitlabel::TimeTitle() + QStringLiteral("|<Temp ") + gTempLabel + QStringLiteral("|<Press ") +
                   gPressLabel + QStringLiteral("|<") + unitlabel::SpeedTitle() + QStringLiteral("|<Length Change ") +
                   gLengthLabel + QStringLiteral("|< Swell ") + unitlabel::Percent() + QStringLiteral(" "));
    for (int c = 0; c <= 5; ++c) g.ColWidth(c, 1000);
    g.ColWidth(6, 1400);
    g.ColWidth(7, 950);
}

// ---- the run's hooks --------------------------------------------------------------

QString frmSWMTest::ReadInput() { return MSComm1.PortOpen() ? MSComm1.Input() : QString(); }

// Whether a run was going is decided before the send, because PortLost words its message by it.
// ShutDown sends its stop frame after RunState has left kRunning, so StopEndedRun still counts
// that frame's failure as part of the run.
void frmSWMTest::SendFrame(const QString& frame) {
    // A stop frame that fails comes after the run has ended (ShutDown).
    const bool running =
        RunState == kRunning || RunState == kCooling || (StopEndedRun && frame == unit::StopFrame());
    try {
        SendToUnit(frame);
    } catch (const comm::CommError& e) {
        PortLost(e, running);
    }
}

void frmSWMTest::SetTimerInterval(int ms) { SetTickInterval(ms); }

// Only the texts present in the result are written. A label the reply left out keeps its last
// text.
void frmSWMTest::ShowReply(const SwellReplyResult& r) {
    const SwellTexts& t = r.texts;
    auto show = [](QLabel* l, const std::optional<QString>& text) {
        if (text) l->setText(*text);
    };
    show(lblActiveFlag, t.lblActiveFlag);
    show(lbltemp1, t.lbltemp1);
    show(lblSpeed, t.lblSpeed);
    show(lblPress, t.lblPress);
    show(lblvolt, t.lblvolt);
    show(lblen, t.lblen);
    show(lbldist, t.lbldist);
    show(lblswell, t.lblswell);
    // The reply can only enable Exit here, never disable it; RunButtons disables it during a run.
    if (r.enableExit) cmdExit->setEnabled(true);
}

void frmSWMTest::ShowStatus(const QString& caption) { lblActiveFlag->setText(caption); }

// The count of points not recorded is ignored here; the caption only says the unit is silent.
void frmSWMTest::ShowPointNotRecorded(int) { lblActiveFlag->setText(unit::NoResponseCaption()); }

void frmSWMTest::ShowPanel(const QString& key, const QString& text) {
    // StepTime is not in this list; the progress panel owns it (createStatusBar).
    ShowStatusPanel(key, text, {StartTime, ElapsedTime, Status, EndTime});
}

// START doubles as STOP and stays enabled either way, while ZERO and EXIT are locked for the whole
// run.
void frmSWMTest::RunButtons(bool running) {
    cmdStart->setText(running ? QStringLiteral("STOP") : QStringLiteral("START"));
    cmdStart->setEnabled(true);
    cmdZero->setEnabled(!running);
    cmdExit->setEnabled(!running);
}

void frmSWMTest::Message(const QString& text) { ui::Notify(text); }

QString frmSWMTest::PortFailureMessage(const comm::CommError& error, bool wasRunning) const {
    // The run-stopped text, naming the test from its label, is added only when a run was going.
    const QString stopped = wasRunning ? runloop::RunStoppedText(RunningTestName()) : QString();
    return QStringLiteral("ERROR :") + error.fullText() + PortFailureNote(error, stopped);
}

QString frmSWMTest::RunningTestName() const { return lblTestname->text(); }

// A guarded pointer is taken so that PortLost is called only while the window still exists after
// Tick. The running flag is taken before Tick, since Tick may end the run, and a port failure
// during that tick must still say the run stopped.
void frmSWMTest::Timer1_Timer() {
    const QPointer<frmSWMTest> self(this);
    const bool running = RunState == kRunning || RunState == kCooling;
    try {
        Tick();
    } catch (const comm::CommError& e) {
        if (self) PortLost(e, running);
    } catch (...) {
        // Any other failure ends this tick only; the next one starts afresh.
    }
}

// ---- closing ----------------------------------------------------------------------

void frmSWMTest::cmdExit_Click() { CloseFromExit(); }

// Only set points sent with no test running need ending here. A running test has already been
// refused by closeEvent, and an idle unit gets no frame.
void frmSWMTest::EndWhatTheUnitWasTold() {
    if (RunState == kPreheating) ShutDown();
}

void frmSWMTest::closeEvent(QCloseEvent* event) {
    // Closing is refused while running or cooling. Preheating does not count, so it falls through
    // to the stop frame below.
    if (CloseRefused(event, RunState == kRunning || RunState == kCooling,
                     QStringLiteral("LSM test cannot be closed while a test is running. Click the Stop button if you "
                                    "want to stop the test.")))
        return;
    // Set points sent with no test running (Preheat, SET) would hold the unit
    // with nothing watching it: the way out ends them with the stop frame
    // before the port is let go (a frame the line refuses is said).
    EndWhatTheUnitWasTold();
    // The unit is released only after the stop frame, so the frame still goes out on the open
    // port.
    ReleaseUnit(Units());
    event->accept();
}
