// The sequence actions of "Z3080 Setup": New, Save and Copy As (with the
// name they ask for and Save's checks of the grids), the export and import
// of sequences as CSV files, the preview chart redrawn from the grids, and
// the Auto Step Builder. Delete, which empties the list entry it names, is
// with the list in frmSetup.cpp. The rules they apply are in SequenceStore,
// SequenceGrids, SequenceCsv and SequencePreview.

#include "sequences/frmSetup.h"

#include "sequences/SequenceCsv.h"
#include "sequences/SequencePreview.h"

#include "data/Globals.h"
#include "data/TypedNumbers.h"
#include "data/clsConnection.h"
#include "data/clsSEQUENCE_INFO.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/PeChart.h"
#include "platform/TrapErrors.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <optional>

namespace {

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

}  // namespace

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
    // A cell nobody edited is checked as the value it stands for, which Save stores.
    if (const auto failure = seqgrid::ValidateStepGrid(StepGrid(), gBySR, mBobSRFactor, &store_.mLoadedSteps)) {
        ui::MsgBox(failure->message, ui::vbOKOnly);
        MSFlexGrid1_Click();
        return true;
    }
    if (const auto failure =
            seqgrid::ValidateRampDefineGrid(RampDefineGrid(), gBySR, mBobSRFactor, &store_.mLoadedRampDefines)) {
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
    BuildPreviewProfile();  // the preview shows the sequence stored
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

// ---- the file exchange and the preview ---------------------------------------------

SequenceGridTexts frmSetup::GridTexts() const {
    return SequenceGridTexts::fromGrids(*MSFlexGrid1->gridModel(), *MSFlexGrid2->gridModel(), gBySR, mBobSRFactor,
                                        store_.mLoadedSteps, store_.mLoadedRampDefines);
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
