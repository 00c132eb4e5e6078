// The controls of "Z3080 Setup", both tabs and the step builder: made at
// their designed places (the layout scales them with the window), named, and
// tied to their handlers, each run through TrapErrors.

#include "sequences/frmSetup.h"

#include "data/UnitLabels.h"
#include "platform/FlexGrid.h"
#include "platform/PeChart.h"
#include "platform/TrapErrors.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <utility>

namespace {

// The designed client size; the layout keeps every control at its fraction.
constexpr int kDesignWidth = 1000;
// Both tab frames take this height minus the 28 pixels above them kept for the tab strip.
constexpr int kDesignHeight = 700;

// Every geometry given to these helpers is in design pixels relative to `parent`, so a control
// inside a group box is placed from that box's corner. Buttons default to 96 by 28.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = 96, int h = 28) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

// Labels are 20 pixels high unless a height is given.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}

// Boxes are 22 pixels high unless a height is given; no validator or mask is set here.
QLineEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h = 22) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(x, y, w, h);
    return t;
}

// Each option button is 20 pixels high. Buttons sharing a parent group box exclude each other, so
// each box holds its own choice.
QRadioButton* option(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = 160) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(QLatin1String(name));
    o->setGeometry(x, y, w, 20);
    return o;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(x, y, w, h);
    f->setAutoFillBackground(true);  // a frame shown over other controls hides them
    return f;
}

}  // namespace

void frmSetup::buildControls() {
    // The window is first sized to the design size, so the positions below match the layout's
    // reference size.
    resize(kDesignWidth, kDesignHeight);
    // Controls are created after the layout object exists; their geometry is recorded later in
    // Form_Load.
    layout_ = std::make_unique<ControlLayout>(this, ControlLayout::Scaled);

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Test Sequence Setup"));
    TabStrip1->addTab(QStringLiteral("Hardware && Misc Setup"));
    TabStrip1->setGeometry(0, 0, kDesignWidth, 26);

    // Frame3[0] is never created; slots 1 and 2 are the two tabs, both at the same place just
    // below the strip, and Form_Load shows only one of them.
    for (int i = 1; i <= 2; ++i) {
        Frame3[i] = new QFrame(this);
        Frame3[i]->setObjectName(QStringLiteral("Frame3"));
        Frame3[i]->setGeometry(0, 28, kDesignWidth, kDesignHeight - 28);
    }
    buildSequenceTab(Frame3[1]);
    buildBuilderFrame(Frame3[1]);
    buildSettingsTab(Frame3[2]);

    // `currentChanged` also fires for changes made by code, and TabStrip1_Click reads the strip's
    // current index itself.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TrapErrors([&] { TabStrip1_Click(); }); });
}

void frmSetup::buildSequenceTab(QFrame* tab) {
    label(tab, "lblSavedSequences", QStringLiteral("Saved test sequences:"), 8, 4, 200, 18);
    lstSeqName = new QListWidget(tab);
    lstSeqName->setObjectName(QStringLiteral("lstSeqName"));
    // The name filter box sits just under the list it searches.
    lstSeqName->setGeometry(8, 24, 200, 220);
    txtSeqName = box(tab, "txtSeqName", 8, 248, 200);

    label(tab, "lblBobSize", QStringLiteral("Bob Size:"), 8, 280, 60);
    Combo1 = new QComboBox(tab);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(70, 278, 80, 22);

    Frame4 = frame(tab, "Frame4", QStringLiteral("Sequence Set"), 8, 306, 200, 66);
    Option1 = option(Frame4, "Option1", QStringLiteral("By Speed"), 10, 20);
    Option2 = option(Frame4, "Option2", QStringLiteral("By Shear Rate"), 10, 42);

    cmdNew = button(tab, "cmdNew", QStringLiteral("&New"), 8, 380);
    cmdSaveChange = button(tab, "cmdSaveChange", QStringLiteral("&Save"), 112, 380);
    cmdSaveas = button(tab, "cmdSaveas", QStringLiteral("Copy &As"), 8, 412);
    cmdDelete = button(tab, "cmdDelete", QStringLiteral("&Delete"), 112, 412);
    cmdExport = button(tab, "cmdExport", QStringLiteral("Export"), 8, 452);
    cmdImport = button(tab, "cmdImport", QStringLiteral("Import"), 112, 452);
    cmdReturn = button(tab, "cmdReturn", QStringLiteral("&Return"), 8, 630, 200, 30);

    label(tab, "lblSequenceSteps", QStringLiteral("Sequence Steps:"), 216, 4, 200, 18);
    MSFlexGrid1 = new FlexGrid(tab);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setToolTip(QStringLiteral("Select the desired test step by click on it"));
    MSFlexGrid1->setGeometry(216, 24, 560, 300);
    // Column stretching makes the columns fill the grid's width instead of keeping fixed widths.
    MSFlexGrid1->AllowUserResizing(3);
    MSFlexGrid1->StretchColumns(true);  // the steps use the grid's whole width
    // The step-cell editor starts at the grid's top-left corner; openCellEditor moves it over the
    // cell being edited.
    txtOverlap2 = box(tab, "txtOverlap2", 216, 24, 60);

    cmdInsertStep = button(tab, "cmdInsertStep", QStringLiteral("&Insert new step"), 216, 330, 130);
    cmdDeleteStep = button(tab, "cmdDeleteStep", QStringLiteral("De&lete Curr. step"), 352, 330, 130);
    cmdCopySteps = button(tab, "cmdCopySteps", QStringLiteral("Copy Batch Steps"), 488, 330, 130);
    cmdDeleteSteps = button(tab, "cmdDeleteSteps", QStringLiteral("Delete Multi- Steps"), 624, 330, 152);
    cmdBuild = button(tab, "cmdBuild", QStringLiteral("Builder Step"), 216, 362, 130);

    Pesgo1 = new PeChart(tab);
    Pesgo1->setObjectName(QStringLiteral("Pesgo1"));
    Pesgo1->setGeometry(216, 396, 560, 268);

    // "Ramp Detail" is the right-hand column, with the ramp-define grid inside it and Update Chart
    // under it.
    Frame6 = frame(tab, "Frame6", QStringLiteral("Ramp Detail"), 784, 4, 208, 620);
    MSFlexGrid2 = new FlexGrid(Frame6);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setGeometry(6, 20, 196, 594);
    MSFlexGrid2->AllowUserResizing(3);
    MSFlexGrid2->StretchColumns(true);
    // Its parent is Frame6, so, like MSFlexGrid2, its position counts from the frame's corner.
    txtOverlap = box(Frame6, "txtOverlap", 6, 20, 60);
    cmdUpdateChart = button(tab, "cmdUpdateChart", QStringLiteral("Update Chart"), 784, 632, 208, 30);

    // Both in-cell editors send their events through this window's eventFilter and start out
    // emptied.
    for (QLineEdit* editor : {txtOverlap2, txtOverlap}) {
        editor->installEventFilter(this);
        resetCellEditor(editor);
    }

    // Wraps a member handler in a slot that runs it through TrapErrors, so a failing handler is
    // trapped instead of leaving the slot.
    auto trap = [this](void (frmSetup::*handler)()) { return [this, handler] { TrapErrors([&] { (this->*handler)(); }); }; };
    connect(lstSeqName, &QListWidget::currentRowChanged, this, [this] {
        // Refills made by the window run no handler; a user-driven row change runs it and marks
        // that the current click has already been handled.
        if (listFilling_) return;
        rowChangedSincePress_ = true;
        TrapErrors([&] { lstSeqName_Click(); });
    });
    // A click on the entry already selected (the one a question kept from
    // loading) picks it too; a click that changed the selection has already
    // run the handler. The press resets the mark (see eventFilter), so a
    // change made earlier by the window or the keyboard does not count.
    lstSeqName->viewport()->installEventFilter(this);
    connect(lstSeqName, &QListWidget::itemClicked, this, [this] {
        // std::exchange reads the mark and clears it in one step. A click that changed the row was
        // already handled by currentRowChanged; a click on the current row loads it here.
        if (std::exchange(rowChangedSincePress_, false)) return;
        TrapErrors([&] { lstSeqName_Click(); });
    });
    connect(txtSeqName, &QLineEdit::textChanged, this, trap(&frmSetup::txtSeqName_Change));
    // Skipped while Form_Load fills the combo, which calls SelectBob itself afterwards.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) TrapErrors([&] { SelectBob(); });
    });
    // `clicked` comes only from the user, not from setChecked, so setting the buttons from code
    // runs neither handler.
    connect(Option1, &QRadioButton::clicked, this, trap(&frmSetup::Option1_Click));
    connect(Option2, &QRadioButton::clicked, this, trap(&frmSetup::Option2_Click));
    connect(cmdNew, &QPushButton::clicked, this, trap(&frmSetup::cmdNew_Click));
    connect(cmdSaveChange, &QPushButton::clicked, this, trap(&frmSetup::cmdSaveChange_Click));
    connect(cmdSaveas, &QPushButton::clicked, this, trap(&frmSetup::cmdSaveas_Click));
    connect(cmdDelete, &QPushButton::clicked, this, trap(&frmSetup::cmdDelete_Click));
    connect(cmdExport, &QPushButton::clicked, this, trap(&frmSetup::cmdExport_Click));
    connect(cmdImport, &QPushButton::clicked, this, trap(&frmSetup::cmdImport_Click));
    connect(cmdReturn, &QPushButton::clicked, this, trap(&frmSetup::cmdReturn_Click));
    connect(cmdInsertStep, &QPushButton::clicked, this, trap(&frmSetup::cmdInsertStep_Click));
    connect(cmdDeleteStep, &QPushButton::clicked, this, trap(&frmSetup::cmdDeleteStep_Click));
    connect(cmdCopySteps, &QPushButton::clicked, this, trap(&frmSetup::cmdCopySteps_Click));
    connect(cmdDeleteSteps, &QPushButton::clicked, this, trap(&frmSetup::cmdDeleteSteps_Click));
    connect(cmdBuild, &QPushButton::clicked, this, trap(&frmSetup::cmdBuild_Click));
    connect(cmdUpdateChart, &QPushButton::clicked, this, trap(&frmSetup::cmdUpdateChart_Click));
    // FlexGrid's own Click signal opens the matching in-cell editor through the grid handlers.
    connect(MSFlexGrid1, &FlexGrid::Click, this, trap(&frmSetup::MSFlexGrid1_Click));
    connect(MSFlexGrid2, &FlexGrid::Click, this, trap(&frmSetup::MSFlexGrid2_Click));
}

void frmSetup::buildBuilderFrame(QFrame* tab) {
    // The builder frame sits over the step grid; frame() gives it a filled background so the grid
    // does not show through.
    frameRamp = frame(tab, "frameRamp", QStringLiteral("Auto Step Builder"), 352, 40, 400, 356);
    // Each row pairs a slot of `label1_` with the box it captions; `target` is where the new box
    // is stored.
    struct Row {
        int labelIndex;
        QString caption;
        const char* boxName;
        QLineEdit** target;
    };
    // The temperature captions here name Fahrenheit; Form_Load rewrites slots 17, 18 and 2 for the
    // unit system in use. Slot 4 also changes with the entry mode through setEntryModeLabel.
    const Row rows[] = {
        {0, QStringLiteral("Total Steps:"), "txtTotalSteps", &txtTotalSteps},
        {1, QStringLiteral("Step Time ") + unitlabel::Minutes() + QStringLiteral(":"), "txtStepTime", &txtStepTime},
        {17, QStringLiteral("Temperature ") + unitlabel::Fahrenheit() + QStringLiteral(":"), "txtTemp", &txtTemp},
        {18, QStringLiteral("Temperature Error ") + unitlabel::Fahrenheit() + QStringLiteral(":"), "txtTempError",
         &txtTempError},
        {2, QStringLiteral("TempRamp Rate ") + unitlabel::FahrenheitPerMinute(), "txtTempRate", &txtTempRate},
        {4, unitlabel::SpeedTitle() + QStringLiteral(":"), "txtSpeed", &txtSpeed},
        {3, unitlabel::PressureTitle() + QStringLiteral(":"), "txtPressure", &txtPressure},
        {5, QStringLiteral("Press Rate ") + unitlabel::PsiPerMinute(), "txtPressRate", &txtPressRate},
        {6, QStringLiteral("Record Interval ") + unitlabel::Seconds() + QStringLiteral(":"), "txtInterval",
         &txtInterval},
        {7, QStringLiteral("Cycle :"), "txtCycle", &txtCycle},
        {8, QStringLiteral("Run Ramp:"), "txtRunRamp", &txtRunRamp},
    };
    // Rows start 22 pixels down and are 28 apart: the eleventh row is at 22 + 10 × 28 = 302, and
    // its box ends at 323, above the buttons at 326.
    int y = 22;
    for (const Row& r : rows) {
        // Every builder label gets the same object name; code reaches them through `label1_` and
        // Label1(index).
        label1_[r.labelIndex] = label(frameRamp, "Label1", r.caption, 10, y, 200);
        *r.target = box(frameRamp, r.boxName, 220, y - 1, 160);
        y += 28;
    }
    // below the last box (Run Ramp), not over it
    cmdOk = button(frameRamp, "cmdOk", QStringLiteral("OK"), 60, 326, 100, 26);
    cmdCancel = button(frameRamp, "cmdCancel", QStringLiteral("Cancel"), 220, 326, 100, 26);
    // OK runs FillStepsFromEntry, which replaces the steps shown. Cancel runs cmdCancel_Click.
    connect(cmdOk, &QPushButton::clicked, this, [this] { TrapErrors([&] { FillStepsFromEntry(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { TrapErrors([&] { cmdCancel_Click(); }); });
}

void frmSetup::buildSettingsTab(QFrame* tab) {
    label(tab, "lblCommSetup", QStringLiteral("Comm port setup for Z3080:"), 20, 10, 300);
    // `cmbUnit` is indexed from 1, one combo per unit, 30 pixels apart: unit 3 sits at y = 40 + 2
    // × 30 = 100.
    for (int i = 1; i <= unit::kUnitCount; ++i) {
        const int y = 40 + (i - 1) * 30;
        label(tab, "lblUnit", QStringLiteral("Unit %1:").arg(i), 20, y + 2, 60);
        cmbUnit[i] = new QComboBox(tab);
        cmbUnit[i]->setObjectName(QStringLiteral("cmbUnit"));
        cmbUnit[i]->setGeometry(90, y, 120, 22);
    }
    // CGS/SI and the two k' units sit in separate group boxes, so each pair is exclusive only
    // within itself.
    QGroupBox* units = frame(tab, "fraUnitSelection", QStringLiteral("Unit Selection"), 260, 40, 220, 80);
    optCGS = option(units, "optCGS", QStringLiteral("CGS"), 10, 22);
    OptSI = option(units, "OptSI", QStringLiteral("SI"), 10, 46);
    QGroupBox* kUnitFrame = frame(tab, "fraKUnitSelection", QStringLiteral("k' Unit Selection"), 260, 130, 220, 80);
    OptK1 = option(kUnitFrame, "OptK1", QStringLiteral("lbf-s^n/100ft2"), 10, 22);
    OptK2 = option(kUnitFrame, "OptK2", QStringLiteral("lbf-s^n/ft2"), 10, 46);
    label(tab, "lblScreenSize", QStringLiteral("Adjust Screen size * "), 260, 222, 140);
    // txtSF holds the screen factor that the settings tab loads and Save writes.
    txtSF = box(tab, "txtSF", 400, 220, 80);
    cmdSave = button(tab, "cmdSave", QStringLiteral("&Save"), 260, 270, 100, 30);
    cmdSave->setToolTip(QStringLiteral("Click here to save setup specifications"));
    cmdReturn2 = button(tab, "cmdReturn2", QStringLiteral("&Return"), 380, 270, 100, 30);

    // Same TrapErrors wrapper as on the sequence tab, for the settings tab's handlers.
    auto trap = [this](void (frmSetup::*handler)()) { return [this, handler] { TrapErrors([&] { (this->*handler)(); }); }; };
    connect(optCGS, &QRadioButton::clicked, this, trap(&frmSetup::optCGS_Click));
    connect(OptSI, &QRadioButton::clicked, this, trap(&frmSetup::OptSI_Click));
    connect(OptK1, &QRadioButton::clicked, this, trap(&frmSetup::OptK1_Click));
    connect(OptK2, &QRadioButton::clicked, this, trap(&frmSetup::OptK2_Click));
    connect(cmdSave, &QPushButton::clicked, this, trap(&frmSetup::cmdSave_Click));
    // Return on this tab closes the window through the same close path as the first tab's Return.
    connect(cmdReturn2, &QPushButton::clicked, this, trap(&frmSetup::cmdReturn2_Click));
}
