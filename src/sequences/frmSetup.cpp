#include "sequences/frmSetup.h"

#include "sequences/SequenceCsv.h"
#include "sequences/SequencePreview.h"

#include "data/BobGeometry.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/Settings.h"
#include "data/TypedNumbers.h"
#include "data/clsConnection.h"
#include "data/clsSEQUENCE_INFO.h"
#include "dialogs/DialogSupport.h"
#include "platform/TrapErrors.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/ModalShow.h"
#include "platform/PeChart.h"
#include "sequences/frmCopyPaste.h"
#include "sequences/frmDeleteSteps.h"
#include "sequences/frmInsertStep.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <functional>
#include <utility>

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
const QString kChangedNewYesNoCancel = QStringLiteral(
    "Current active sequence was changed. Click 'Yes' to take its steps into the new sequence, 'No' to start the "
    "new sequence empty (the changes are not saved), or 'Cancel' to go back and save the sequence.");
const QString kChangedBuilderOkCancel = QStringLiteral(
    "Current active sequence was changed.  Click OK to replace its steps by the built steps (the changes are not "
    "saved), or Cancel to go back and save the sequence.");
const QString kNewNamePrompt = QStringLiteral("Please input new test sequence name:");
const QString kNewNameTitle = QStringLiteral("Input New Test Sequence Name");
const QString kDuplicateName = QStringLiteral("Duplicate test name - Please enter a unique test name.");
constexpr int kMaxNameLength = 40;

// Unchecks an option button of an exclusive group.
void uncheck(QRadioButton* o) {
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
}

}  // namespace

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

QLabel* frmSetup::Label1(int index) const {
    return index >= 0 && index < int(label1_.size()) ? label1_[index] : nullptr;
}

// ---- load, tabs, close ------------------------------------------------------------

void frmSetup::Form_Load() {
    loading_ = true;
    layout_->Save_Control_Layout();
    dialogsupport::CentreOnScreen(this);
    seqgrid::InitStepGridHeader(StepGrid());
    seqgrid::InitRampDefineGridHeader(RampDefineGrid());
    txtOverlap2->hide();
    txtOverlap->hide();
    frameRamp->hide();

    Combo1->addItems(bob::UnitBobNames());
    Combo1->setCurrentIndex(0);
    SelectBob();  // the radius of "B1"; no sequence is loaded yet
    loading_ = false;

    Frame3[1]->show();
    Frame3[2]->hide();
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
    if (gUnitSystem == 1) {
        label1_[17]->setText(QStringLiteral("Temperature(°F): "));
        label1_[18]->setText(QStringLiteral("Temperature Error (°F): "));
        label1_[2]->setText(QStringLiteral("TempRamp Rate (°F/min)"));
    } else {
        label1_[17]->setText(QStringLiteral("Temperature(°C): "));
        label1_[18]->setText(QStringLiteral("Temperature Error (°C): "));
        label1_[2]->setText(QStringLiteral("TempRamp Rate (°C/min)"));
    }
    mSeqChanged = false;
    unitChanged_ = false;
}

void frmSetup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layout_) layout_->Form_Resize();
}

void frmSetup::TabStrip1_Click() {
    const short index = static_cast<short>(TabStrip1->currentIndex() + 1);
    if (index < 1 || index > 2 || index == mCurrentTab) return;
    Frame3[index]->show();
    Frame3[mCurrentTab]->hide();
    mCurrentTab = index;
}

void frmSetup::cmdReturn_Click() { close(); }
void frmSetup::cmdReturn2_Click() { cmdReturn_Click(); }

bool frmSetup::Form_Unload() {
    if (mSeqChanged) {
        if (ui::MsgBox(kChangedOkCancel, ui::vbOKCancel) == ui::vbCancel) return true;
        mSeqChanged = false;
    }
    Save_setSR();
    if (mainWindow_) mainWindow_->show();
    return false;
}

void frmSetup::closeEvent(QCloseEvent* event) {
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
    return mSeqChanged && ui::MsgBox(kChangedYesNo, ui::vbYesNo) == ui::vbYes;
}

// The speed columns' headers follow the entry mode their cells are read in,
// also over a sequence without steps or ramp entries.
void frmSetup::LoadRampGrid() {
    if (store_.LoadRampGrid(StepGrid(), gBySR, mBobSRFactor)) mSeqChanged = false;
    StepGrid().TextMatrix(0, seqgrid::colSpeed, seqgrid::StepSpeedHeader(gBySR));
}

void frmSetup::LoadRampDefineGrid() {
    store_.LoadRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor);
    RampDefineGrid().TextMatrix(0, 1, seqgrid::RampDefineSpeedHeader(gBySR));
}

void frmSetup::SelectBob() {
    if (keepUnstoredSequence()) return;
    mBobRadius = seqgrid::BobRadius(Combo1->currentText(), mBobRadius);
    mBobSRFactor = bob::ShearRatePerRpm(mBobRadius);
    LoadRampGrid();
    LoadRampDefineGrid();
}

void frmSetup::setEntryModeLabel() {
    label1_[4]->setText(gBySR ? QStringLiteral("Shear Rate (1/s)") : QStringLiteral("Speed (RPM)"));
}

void frmSetup::Option1_Click() {
    if (keepUnstoredSequence()) {
        uncheck(Option1);
        return;
    }
    gBySR = !Option1->isChecked();
    setEntryModeLabel();
    LoadRampGrid();
    LoadRampDefineGrid();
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
}

void frmSetup::selectListEntry(int i) {
    if (lstSeqName->currentRow() != i) {
        lstSeqName->setCurrentRow(i);  // runs lstSeqName_Click
    } else {
        lstSeqName_Click();
    }
}

void frmSetup::lstSeqName_Click() {
    if (lstSeqName->count() == 0) return;
    if (mSeqChanged && ui::MsgBox(kChangedListYesNo, ui::vbYesNo) == ui::vbYes) return;
    const QListWidgetItem* item = lstSeqName->currentItem();
    store_.SelectByName(item ? item->text() : QString());
    LoadRampGrid();
    LoadRampDefineGrid();
    mSeqChanged = false;
    BuildPreviewProfile();
}

void frmSetup::txtSeqName_Change() {
    const QString typed = txtSeqName->text();
    if (typed.isEmpty()) return;
    for (int i = 0; i < lstSeqName->count(); ++i) {
        selectListEntry(i);
        if (lstSeqName->item(i)->text().left(typed.size()) == typed) break;
    }
}

void frmSetup::ReloadSequenceList() {
    const QStringList names = store_.ListNames();
    listFilling_ = true;
    lstSeqName->clear();
    lstSeqName->addItems(names);
    lstSeqName->setCurrentRow(-1);
    listFilling_ = false;
    if (!names.isEmpty()) selectListEntry(0);
}

// ---- hooks of the file exchange and the preview ------------------------------------

SequenceGridTexts frmSetup::GridTexts() const {
    return SequenceGridTexts::fromGrids(*MSFlexGrid1->gridModel(), *MSFlexGrid2->gridModel(), gBySR, mBobSRFactor,
                                        store_.mLoadedSteps, store_.mLoadedRampDefines);
}

QString frmSetup::selectedSequenceName() const {
    const QListWidgetItem* current = lstSeqName->currentItem();
    return current && current->isSelected() ? current->text() : QString();
}

// The export looks the selected entry up only to refuse a name that is not
// stored: the grids may hold another sequence (kept by a question), and Save
// must go on storing into the sequence they came from.
void frmSetup::cmdExport_Click() {
    seqcsv::ExportSequenceCsv(*store_.mSeqInfo, lstSeqName->count(), selectedSequenceName(), GridTexts(),
                              mBobSRFactor);
}

// The list reload loads its first entry, which sets the shown sequence; when
// its question keeps the unstored sequence, Save still stores into that one.
void frmSetup::cmdImport_Click() {
    auto r = seqcsv::ImportSequenceCsv(store_.mConnection, *store_.mSeqInfo);
    if (r.stored > 0) TrapErrors([&] { ReloadSequenceList(); });
}

void frmSetup::cmdUpdateChart_Click() { BuildPreviewProfile(); }
void frmSetup::BuildPreviewProfile() { seqpreview::BuildPreviewProfile(*Pesgo1, GridTexts()); }
void frmSetup::Initial_Chart_All() { seqpreview::Initial_Chart_All(*Pesgo1); }

// ---- step builder ----------------------------------------------------------------------

void frmSetup::cmdBuild_Click() {
    frameRamp->show();
    frameRamp->raise();
}

void frmSetup::cmdCancel_Click() {
    frameRamp->hide();
    for (QLineEdit* b : {txtTotalSteps, txtTemp, txtStepTime, txtTempError, txtSpeed, txtInterval, txtPressure})
        b->clear();
}

void frmSetup::FillStepsFromEntry() {
    seqgrid::BuilderEntry e;
    e.txtTotalSteps = txtTotalSteps->text();
    e.txtStepTime = txtStepTime->text();
    e.txtTemp = txtTemp->text();
    e.txtTempError = txtTempError->text();
    e.txtTempRate = txtTempRate->text();
    e.txtSpeed = txtSpeed->text();
    e.txtPressure = txtPressure->text();
    e.txtPressRate = txtPressRate->text();
    e.txtInterval = txtInterval->text();
    e.txtCycle = txtCycle->text();
    e.txtRunRamp = txtRunRamp->text();
    // Once the total is there, every box holds a number (an empty box is 0),
    // named by its caption when it does not.
    auto box = [this](int label, QLineEdit* edit) {
        return typed::NumberBox{typed::BoxName(label1_[size_t(label)]->text()), edit->text(), 0.0, edit->objectName()};
    };
    const std::optional<typed::NumberRefusal> refused =
        seqgrid::BuilderStepCount(e) > 0
            ? typed::FirstRefusedNumber({box(1, txtStepTime), box(17, txtTemp), box(18, txtTempError),
                                         box(2, txtTempRate), box(4, txtSpeed), box(3, txtPressure),
                                         box(5, txtPressRate), box(6, txtInterval), box(7, txtCycle),
                                         box(8, txtRunRamp)})
            : std::nullopt;
    if (refused) {
        ui::MsgBox(refused->message, ui::vbOKOnly);
        if (auto* focus = frameRamp->findChild<QLineEdit*>(refused->objectName)) focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const auto failure = seqgrid::CheckBuilderEntry(e, gBySR, mBobSRFactor)) {
        ui::MsgBox(failure->message, ui::vbOKOnly);
        if (auto* focus = frameRamp->findChild<QLineEdit*>(failure->box)) focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The built steps replace every step shown: unstored edits are asked
    // about first, as New asks; Cancel keeps them, and the builder stays open.
    if (mSeqChanged && ui::MsgBox(kChangedBuilderOkCancel, ui::vbOKCancel) != ui::vbOK) return;
    seqgrid::FillStepsFromEntry(StepGrid(), e);
    frameRamp->hide();
    mSeqChanged = true;
}

// ---- storing ---------------------------------------------------------------------------

// The name of a new sequence, asked until it is one no stored sequence has;
// empty when the operator cancels.
QString frmSetup::askNewName(bool refuseTooLong) {
    for (;;) {
        const QString name = ui::InputBox(kNewNamePrompt, kNewNameTitle);
        if (name.isEmpty()) return QString();
        if (name.size() > kMaxNameLength) {
            if (!refuseTooLong) return QString();
            ui::MsgBox(QStringLiteral("Sequence name too long,name lengh can not over 40") + QChar(13) +
                           QStringLiteral("input again"),
                       ui::vbOKOnly);
            continue;
        }
        if (Check_Duplicate(name) == 0) return name;
        if (ui::MsgBox(kDuplicateName, ui::vbOKCancel) != ui::vbOK) return QString();
    }
}

// The steps shown that are not stored go into the new sequence, or are
// dropped, as the operator answers before anything is stored; steps that
// belong to no stored sequence are always taken.
void frmSetup::cmdNew_Click() {
    bool takeSteps = mSeqChanged && store_.mSeqId == 0;
    if (mSeqChanged && store_.mSeqId != 0) {
        const int answer = ui::MsgBox(kChangedNewYesNoCancel, ui::vbYesNoCancel);
        if (answer == ui::vbCancel) return;
        takeSteps = answer == ui::vbYes;
    }
    const QString name = askNewName(true);
    if (name.isEmpty()) return;
    store_.mSeqInfo->SetDefaults();
    if (!WriteOrRefuse(
            store_.mConnection, [&] { store_.AddNewSequence(name); }, QStringLiteral("The sequence was not added"),
            kNothingStored))
        return;
    openStoredSequence(name, takeSteps);
}

bool frmSetup::gridsRefused() {
    if (const auto failure = seqgrid::ValidateStepGrid(StepGrid(), gBySR, mBobSRFactor)) {
        ui::MsgBox(failure->message, ui::vbOKOnly);
        MSFlexGrid1_Click();
        return true;
    }
    if (const auto failure = seqgrid::ValidateRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor)) {
        ui::MsgBox(failure->message, ui::vbOKOnly);
        return true;
    }
    if (const auto failure = seqgrid::ValidateRampFlags(StepGrid(), RampDefineGrid())) {
        ui::MsgBox(failure->message, ui::vbOKOnly);
        MSFlexGrid1_Click();
        return true;
    }
    return false;
}

void frmSetup::cmdSaveChange_Click() {
    if (gridsRefused()) return;
    // Steps stored under no sequence would belong to nothing.
    if (store_.mSeqId == 0) {
        ui::MsgBox(QStringLiteral("Currently no valid sequence selected."), ui::vbOKOnly);
        return;
    }
    // All or nothing: refused by the database (another program holds it,
    // ...), the stored sequence is as it was and the editor keeps its steps,
    // still to be saved.
    if (!WriteOrRefuse(
            store_.mConnection,
            [&] {
                store_.SaveSequenceInfo();
                store_.SaveRampGrid(StepGrid(), gBySR, mBobSRFactor);
                store_.SaveRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor);
            },
            QStringLiteral("The sequence was not saved"), QStringLiteral("The stored sequence is as it was")))
        return;
    mSeqChanged = false;
}

// The copy is the sequence as the editor shows it: the grids with their
// unstored edits, the run settings of the sequence they came from (a new
// sequence's when they came from none). The copy is then the one shown; the
// sequence copied from stays as stored.
void frmSetup::cmdSaveas_Click() {
    if (gridsRefused()) return;
    const QString name = askNewName(false);
    if (name.isEmpty()) return;
    const qint32 shown = store_.mSeqId;
    const RowArray shownRow = store_.mSeqInfoRow;
    // All or nothing: refused by the database, no copy is stored and the
    // editor shows the grids and the sequence as they were.
    if (!WriteOrRefuse(
            store_.mConnection,
            [&] {
                if (shown != 0 && shownRow.size() >= clsSEQUENCE_INFO::kColumns)
                    store_.mSeqInfo->All(shownRow);
                else
                    store_.mSeqInfo->SetDefaults();
                store_.AddNewSequence(name);
                store_.SelectByName(name);
                store_.SaveRampGrid(StepGrid(), gBySR, mBobSRFactor);
                store_.SaveRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor);
            },
            QStringLiteral("The sequence was not copied"), kNothingStored)) {
        store_.mSeqId = shown;
        store_.mSeqInfoRow = shownRow;
        return;
    }
    mSeqChanged = false;
    openStoredSequence(name, false);
}

void frmSetup::openStoredSequence(const QString& name, bool keepGrids) {
    const QStringList names = store_.ListNames();
    listFilling_ = true;
    lstSeqName->clear();
    lstSeqName->addItems(names);
    lstSeqName->setCurrentRow(int(names.indexOf(name)));
    listFilling_ = false;
    store_.SelectByName(name);
    if (keepGrids) {
        mSeqChanged = true;
    } else {
        LoadRampGrid();
        LoadRampDefineGrid();
        mSeqChanged = false;
    }
    BuildPreviewProfile();
}

void frmSetup::cmdDelete_Click() {
    if (ui::MsgBox(QStringLiteral("Are you sure you want to delete this test setup and test results?"),
                   ui::vbOKCancel) != ui::vbOK)
        return;
    const qint32 shown = store_.mSeqId;
    if (!WriteOrRefuse(
            store_.mConnection, [&] { store_.DeleteSequence(selectedSequenceName()); },
            QStringLiteral("The sequence was not deleted"), QStringLiteral("Nothing was deleted"))) {
        store_.mSeqId = shown;
        return;
    }
    store_.mSeqInfo->Refresh();
    ReloadSequenceList();
}
