// "Z3080 Setup" opened and closed: the load, the tab switch and the close
// question; the sequence list (picking an entry, the name filter, the list
// reloaded), the bob and the entry mode the grids are read in; a stored
// sequence opened after New or Copy As, and Delete. The window's other roles
// are in the frmSetup*.cpp files its header lists.

#include "sequences/frmSetup.h"

#include "data/BobGeometry.h"
#include "data/Globals.h"
#include "data/SequenceLimits.h"
#include "data/Settings.h"
#include "data/UnitLabels.h"
#include "data/clsConnection.h"
#include "data/clsSEQUENCE_INFO.h"
#include "dialogs/DialogSupport.h"
#include "platform/TrapErrors.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "unitbase/UnitWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>

const QString frmSetup::kCaption = QStringLiteral("Z3080 Setup");
const QString frmSetup::kScreenSizeBox = QStringLiteral("Adjust Screen size");

namespace {

const QString kChangedYesNo =
    QStringLiteral("Current active sequence was changed.  Click Yes to go back and save the sequence.");
const QString kChangedListYesNo = QStringLiteral(
    "Current active sequence was changed. Do you want to save? Click 'Yes' to go back and save the sequence.");
const QString kChangedOkCancel = QStringLiteral(
    "Current active sequence was changed.  Click OK to leave without saving, or Cancel to go back and save the "
    "sequence.");

// Unchecks an option button of an exclusive group.
void uncheck(QRadioButton* o) {
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
}

}  // namespace

// The window is built and loaded here, so one `new frmSetup(...)` is ready to show; `store_` wraps
// the given connection and does not open it until Form_Load.
frmSetup::frmSetup(clsConnection* connection, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), mainWindow_(mainWindow), store_(connection) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(kCaption);
    buildControls();
    Form_Load();
}

frmSetup::~frmSetup() = default;

FlexGridModel& frmSetup::StepGrid() const { return *MSFlexGrid1->gridModel(); }
FlexGridModel& frmSetup::RampDefineGrid() const { return *MSFlexGrid2->gridModel(); }

// Returns null for an index outside the 19 slots; slots the builder never fills (9 to 16) hold
// null as well.
QLabel* frmSetup::Label1(int index) const {
    return index >= 0 && index < int(label1_.size()) ? label1_[index] : nullptr;
}

// ---- load, tabs, close ------------------------------------------------------------

void frmSetup::Form_Load() {
    // While `loading_` is set, Combo1's index change does not run SelectBob, so filling the combo
    // here does not load anything twice.
    loading_ = true;
    // Records the controls' designed geometry before anything moves them, so later resizes can
    // scale from it.
    layout_->Save_Control_Layout();
    dialogsupport::CentreOnScreen(this);
    seqgrid::InitStepGridHeader(StepGrid());
    seqgrid::InitRampDefineGridHeader(RampDefineGrid());
    txtOverlap2->hide();
    txtOverlap->hide();
    frameRamp->hide();

    Combo1->addItems(bob::UnitBobNames());
    Combo1->setCurrentIndex(0);
    // mSeqChanged is still false here, so keepUnstoredSequence asks nothing and the grids get
    // their headers for the current entry mode.
    SelectBob();  // the radius of "B1"; no sequence is loaded yet
    loading_ = false;

    Frame3[1]->show();
    Frame3[2]->hide();
    // Only tab 1's frame is visible at start, matching the tab strip's first tab.
    mCurrentTab = 1;

    // The sequences come from the database; the settings tab works without it.
    TrapErrors([&] {
        store_.Connect();
        mBobSRFactor = bob::ShearRatePerRpm(mBobRadius);
        ReloadSequenceList();
    });
    mBobSRFactor = bob::ShearRatePerRpm(mBobRadius);

    TrapErrors([&] { LoadPortSettings(); });

    // The builder's temperatures and ramp rate are read in the unit system's
    // units, as the grid shows them.
    const bool cgs = gUnitSystem == 1;
    const QString temp = cgs ? unitlabel::Fahrenheit() : unitlabel::Celsius();
    label1_[17]->setText(QStringLiteral("Temperature") + temp + QStringLiteral(": "));
    label1_[18]->setText(QStringLiteral("Temperature Error ") + temp + QStringLiteral(": "));
    label1_[2]->setText(QStringLiteral("TempRamp Rate ") +
                        (cgs ? unitlabel::FahrenheitPerMinute() : unitlabel::CelsiusPerMinute()));
    // Whatever the loads above did to the flags, the window opens with no unstored changes and no
    // unit change.
    mSeqChanged = false;
    unitChanged_ = false;
}

void frmSetup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // `layout_` is null until buildControls makes it, and buildControls resizes the window before
    // that.
    if (layout_) layout_->Form_Resize();
}

void frmSetup::TabStrip1_Click() {
    // Tab positions start at 0 while Frame3 is indexed from 1: the second tab (position 1) gives
    // index 2, the settings frame.
    const short index = static_cast<short>(TabStrip1->currentIndex() + 1);
    if (index < 1 || index > 2 || index == mCurrentTab) return;
    // The new frame is shown before the old one is hidden. Choosing the tab already shown changes
    // nothing.
    Frame3[index]->show();
    Frame3[mCurrentTab]->hide();
    mCurrentTab = index;
}

void frmSetup::cmdReturn_Click() { close(); }
void frmSetup::cmdReturn2_Click() { cmdReturn_Click(); }

bool frmSetup::Form_Unload() {
    if (mSeqChanged) {
        // Cancel returns true, which closeEvent turns into ignoring the close. OK clears the flag,
        // and the close then goes ahead.
        if (ui::MsgBox(kChangedOkCancel, ui::vbOKCancel) == ui::vbCancel) return true;
        mSeqChanged = false;
    }
    Save_setSR();
    // `mainWindow_` is a QPointer, so a main window that was already destroyed reads as null and
    // is skipped.
    if (mainWindow_) mainWindow_->show();
    return false;
}

void frmSetup::closeEvent(QCloseEvent* event) {
    // If Form_Unload fails inside TrapErrors before returning, `stay` keeps false and the window
    // closes.
    bool stay = false;
    TrapErrors([&] { stay = Form_Unload(); });
    if (stay)
        event->ignore();
    else
        event->accept();
}

bool frmSetup::Save_setSR() { return ::Save_setSR(); }

int frmSetup::Check_Duplicate(const QString& name) { return store_.Check_Duplicate(name); }

// ---- sequence list, bob, entry mode ------------------------------------------------

bool frmSetup::keepUnstoredSequence() {
    // No question is asked unless the grids hold unstored changes; the result is true only on Yes.
    return mSeqChanged && ui::MsgBox(kChangedYesNo, ui::vbYesNo) == ui::vbYes;
}

// The speed columns' headers follow the entry mode their cells are read in,
// also over a sequence without steps or ramp entries.
void frmSetup::LoadRampGrid() {
    // mSeqChanged is cleared only when the store reports a load. The header of row 0 is rewritten
    // either way, so it follows gBySR even over an empty sequence.
    if (store_.LoadRampGrid(StepGrid(), gBySR, mBobSRFactor)) mSeqChanged = false;
    StepGrid().TextMatrix(0, seqgrid::colSpeed, seqgrid::StepSpeedHeader(gBySR));
}

void frmSetup::LoadRampDefineGrid() {
    store_.LoadRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor);
    RampDefineGrid().TextMatrix(0, 1, seqgrid::RampDefineSpeedHeader(gBySR));
}

void frmSetup::SelectBob() {
    if (keepUnstoredSequence()) return;
    // The factor is recomputed before the grids reload, because both loads convert speeds with
    // mBobSRFactor.
    mBobRadius = seqgrid::BobRadius(Combo1->currentText(), mBobRadius);
    mBobSRFactor = bob::ShearRatePerRpm(mBobRadius);
    LoadRampGrid();
    LoadRampDefineGrid();
}

void frmSetup::setEntryModeLabel() {
    label1_[4]->setText(gBySR ? unitlabel::ShearRateTitle() : QStringLiteral("Speed ") + unitlabel::RpmCapital());
}

void frmSetup::Option1_Click() {
    if (keepUnstoredSequence()) {
        // `clicked` is not emitted by setChecked, so unchecking here does not run this handler
        // again.
        uncheck(Option1);
        return;
    }
    // Option1 checked means entry by speed (gBySR false); any other state reads as entry by shear
    // rate.
    gBySR = !Option1->isChecked();
    setEntryModeLabel();
    LoadRampGrid();
    LoadRampDefineGrid();
    BuildPreviewProfile();  // its rate axis named as the grids now head it
}

void frmSetup::Option2_Click() {
    if (keepUnstoredSequence()) {
        uncheck(Option2);
        return;
    }
    if (Option2->isChecked()) {
        gBySR = true;
        setEntryModeLabel();
    } else if (Option1->isChecked()) {
        gBySR = false;
        setEntryModeLabel();
    }
    LoadRampGrid();
    LoadRampDefineGrid();
    BuildPreviewProfile();
}

void frmSetup::selectListEntry(int i) {
    // setCurrentRow emits currentRowChanged only when the row actually changes. For the row
    // already current, the handler is called directly, so it runs once either way.
    if (lstSeqName->currentRow() != i) {
        lstSeqName->setCurrentRow(i);  // runs lstSeqName_Click
    } else {
        lstSeqName_Click();
    }
}

void frmSetup::lstSeqName_Click() {
    if (lstSeqName->count() == 0) return;
    // On Yes the list stays on the new entry while the grids keep the unstored sequence; the
    // itemClicked handling lets a later click on that same entry load it.
    if (mSeqChanged && ui::MsgBox(kChangedListYesNo, ui::vbYesNo) == ui::vbYes) return;
    const QListWidgetItem* item = lstSeqName->currentItem();
    // With no current item, an empty name is passed to the store.
    store_.SelectByName(item ? item->text() : QString());
    LoadRampGrid();
    LoadRampDefineGrid();
    mSeqChanged = false;
    BuildPreviewProfile();
    tellRampEntriesNotShown(item ? item->text() : QString());
}

void frmSetup::txtSeqName_Change() {
    const QString typed = txtSeqName->text();
    if (typed.isEmpty()) return;
    // Walks the list from the top, selecting (and so loading) each entry, and stops on the first
    // whose name starts with the typed text, matching case exactly. With no match, the last entry
    // stays selected.
    for (int i = 0; i < lstSeqName->count(); ++i) {
        selectListEntry(i);
        if (lstSeqName->item(i)->text().left(typed.size()) == typed) break;
    }
}

void frmSetup::ReloadSequenceList() {
    const QStringList names = store_.ListNames();
    // `listFilling_` keeps clear, addItems and the row reset from running lstSeqName_Click.
    listFilling_ = true;
    lstSeqName->clear();
    lstSeqName->addItems(names);
    // Row -1 makes the later selection of row 0 a real change, so its signal loads the first
    // sequence. An empty list leaves the grids as they were.
    lstSeqName->setCurrentRow(-1);
    listFilling_ = false;
    if (!names.isEmpty()) selectListEntry(0);
}

QString frmSetup::selectedSequenceName() const {
    const QListWidgetItem* current = lstSeqName->currentItem();
    // An entry that is current but not selected counts as no selection.
    return current && current->isSelected() ? current->text() : QString();
}

// ---- a stored sequence opened (after New and Copy As) or deleted --------------------

void frmSetup::openStoredSequence(const QString& name, bool keepGrids) {
    const QStringList names = store_.ListNames();
    listFilling_ = true;
    lstSeqName->clear();
    lstSeqName->addItems(names);
    // A name missing from the list gives indexOf -1, which leaves no current row; the store is
    // still pointed at that name.
    lstSeqName->setCurrentRow(int(names.indexOf(name)));
    listFilling_ = false;
    store_.SelectByName(name);
    if (keepGrids) {
        // The grids keep what was typed and stay marked as changed, so the close question still
        // asks until they are saved into the new sequence.
        mSeqChanged = true;
    } else {
        LoadRampGrid();
        LoadRampDefineGrid();
        mSeqChanged = false;
    }
    BuildPreviewProfile();
    if (!keepGrids) tellRampEntriesNotShown(name);
}

QString frmSetup::RampEntriesNotShownMessage(const QString& name, int stored) {
    // With `stored` equal to kMaxRampEntries + 5, the message tells of 5 entries not shown.
    const int notShown = stored - seqlimits::kMaxRampEntries;
    return QStringLiteral("The sequence \"%1\" holds %2 ramp entries; Ramp Detail shows the first %3. Save keeps "
                          "the other %4 as they are stored; Export writes only the %3 shown.")
        .arg(name)
        .arg(stored)
        .arg(seqlimits::kMaxRampEntries)
        .arg(notShown);
}

void frmSetup::tellRampEntriesNotShown(const QString& name) {
    const int notShown = int(store_.mRampEntriesNotShown.size());
    if (notShown == 0) return;
    // The total passed back is the shown maximum plus the entries not shown, so the message's last
    // count equals the size of `mRampEntriesNotShown`.
    ui::Notify(RampEntriesNotShownMessage(name, seqlimits::kMaxRampEntries + notShown));
}

QString frmSetup::DeleteQuestion(const QString& name) {
    // An empty name (no entry selected) gets a question that names no sequence.
    if (name.isEmpty()) return QStringLiteral("Are you sure you want to delete this test setup and test results?");
    return QStringLiteral("Are you sure you want to delete the test setup \"") + name + QStringLiteral("\"?");
}

QString frmSetup::DeleteRefusal(const QString& name, const QString& unit) {
    return QStringLiteral("The sequence \"") + name + QStringLiteral("\" cannot be deleted while ") + unit +
           QStringLiteral(" runs a test with it: stop the test or let it end, then press Delete again.");
}

void frmSetup::cmdDelete_Click() {
    const QString name = selectedSequenceName();
    // A running test's sequence stays: its Refresh reads it, and the test's
    // record names it.
    const auto refusedWhileRunning = [&name] {
        const QString unit = UnitWindow::UnitRunningSequence(name);
        if (unit.isEmpty()) return false;
        ui::MsgBox(DeleteRefusal(name, unit));
        return true;
    };
    if (refusedWhileRunning()) return;
    if (ui::MsgBox(DeleteQuestion(name), ui::vbOKCancel) != ui::vbOK) return;
    // A test may have started with it while the question was open.
    if (refusedWhileRunning()) return;
    // If the write is refused, the id of the sequence shown is put back, whatever the failed
    // attempt left in `mSeqId`.
    const qint32 shown = store_.mSeqId;
    if (!WriteOrRefuse(
            store_.mConnection, [&] { store_.DeleteSequence(name); },
            QStringLiteral("The sequence was not deleted"), QStringLiteral("Nothing was deleted"))) {
        store_.mSeqId = shown;
        return;
    }
    // After a delete, the record info is refreshed and the list is reloaded, which selects and
    // loads the first remaining entry.
    store_.mSeqInfo->Refresh();
    ReloadSequenceList();
}
