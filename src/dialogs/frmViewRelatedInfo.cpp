/*
 * Builds the dialog that shows and edits the opened test's stored information, and the routine
 * that drives it from the main window. The constructor places the shared information column, the
 * kind-dependent boxes, Save and Return, and a hidden line edit that the additive cell editor
 * works through, then loads. The caller sets the labels for the kind, fills the boxes and the
 * additive grid, and sets Saving. cmdOk_Click runs its checks in a fixed order, each stopping with
 * the dialog open, before it calls Saving. Edit pairs each number box's current text with what
 * FillFromInfo recorded for it.
 */
#include "dialogs/frmViewRelatedInfo.h"

#include "data/DateText.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/clsConnection.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "dialogs/AdditiveCellEditor.h"
#include "dialogs/DialogSupport.h"
#include "data/OpenedTest.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/ModalShow.h"
#include "platform/TrapErrors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The coordinates passed to the controls below are given for a dialog of this size.
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 540;
}  // namespace

frmViewRelatedInfo::frmViewRelatedInfo(QWidget* parent) : LaidOutDialog(ControlLayout::Scaled, parent) {
    setObjectName(QStringLiteral("frmViewRelatedInfo"));
    setModal(true);
    resize(kDesignWidth, kDesignHeight);

    // Shorthands: label1 fills element index of label1_, and box creates a named line edit at the
    // given position.
    auto label1 = [&](int index, const QString& text, int x, int y, int w) {
        dialogsupport::Label1Element(this, label1_, index, text, x, y, w);
    };
    auto box = [&](const QString& name, int x, int y, int w) { return dialogsupport::TextBox(this, name, x, y, w); };

    // The shared column's controls are copied into the members so that the rest of the class uses
    // them by name.
    const dialogsupport::InfoColumnControls column = dialogsupport::BuildInfoColumn(
        this, label1_, QStringLiteral("Description, Notes and Comments: (Max. 250 characters)"),
        QStringLiteral("Additives: (Max. 40 characters)"), 220);
    txtTestName = column.txtTestName;
    txtFluidId = column.txtFluidId;
    txtResearchName = column.txtResearchName;
    txtTestDate = column.txtTestDate;
    txtSAFETY = column.txtSAFETY;
    MSFlexGrid1 = column.MSFlexGrid1;
    // A stored test keeps its name and time: they are shown, never rewritten,
    // in boxes that look shown rather than typed and that Tab passes by.
    for (QLineEdit* shown : {txtTestName, txtTestDate}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::ClickFocus);
        QPalette look = shown->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        shown->setPalette(look);
    }

    // These six labels carry the rheology texts; SetTestKindLabels rewrites them for a PVT or
    // swell test.
    label1(14, QStringLiteral("Rotor Number:"), 500, 14, 176);
    txtRotoNo = box(QStringLiteral("txtRotoNo"), 680, 12, 100);
    label1(15, QStringLiteral("Bob Number:"), 500, 46, 176);
    txtBobNo = box(QStringLiteral("txtBobNo"), 680, 44, 100);
    label1(8, QStringLiteral("Bob Radius ") + unitlabel::Centimetres() + QStringLiteral(":"), 500, 78, 176);
    txtBobRadius = box(QStringLiteral("txtBobRadius"), 680, 76, 100);
    label1(1, QStringLiteral("Bob Effective Length ") + unitlabel::Centimetres(), 500, 110, 176);
    txtBobLength = box(QStringLiteral("txtBobLength"), 680, 108, 100);
    label1(10, QStringLiteral("Pre-Test pH:"), 500, 142, 176);
    txtPreTestPH = box(QStringLiteral("txtPreTestPH"), 680, 140, 100);
    label1(9, QStringLiteral("Post-Test pH:"), 500, 174, 176);
    txtPostTestPH = box(QStringLiteral("txtPostTestPH"), 680, 172, 100);

    cmdOk = new QPushButton(QStringLiteral("&Save"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setToolTip(QStringLiteral("Click here to save test information"));
    cmdOk->setGeometry(500, 456, 130, 32);
    cmdCancel = new QPushButton(QStringLiteral("&Return"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Click here to return to the main screen without saving test information"));
    cmdCancel->setGeometry(650, 456, 130, 32);
    // With neither button default, Enter in a box presses neither Save nor Return.
    for (QPushButton* b : {cmdOk, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Hidden until the cell editor needs it; the editor gets the grid, this box and the message it
    // shows for an over-long entry.
    txtOverlap = new QLineEdit(this);
    txtOverlap->setObjectName(QStringLiteral("txtOverlap"));
    txtOverlap->setGeometry(12, 268, 100, 24);
    txtOverlap->hide();

    editor_ = new AdditiveCellEditor(MSFlexGrid1, txtOverlap, QStringLiteral("Cannot be over 50 char."), this);

    // Typing a bob number runs the bob lookup, which can overwrite the radius and length boxes.
    connect(txtBobNo, &QLineEdit::textChanged, this, &frmViewRelatedInfo::txtBobNo_Change);
    connect(MSFlexGrid1, &FlexGrid::Click, this, &frmViewRelatedInfo::MSFlexGrid1_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmViewRelatedInfo::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmViewRelatedInfo::cmdCancel_Click);

    // Runs last, so that every control exists when the layout is saved.
    Form_Load();
}

frmViewRelatedInfo::~frmViewRelatedInfo() = default;

void frmViewRelatedInfo::Form_Load() {
    // Saves the layout with every control at its design position.
    layout_.Save_Control_Layout();
    dialogsupport::CentreOnScreen(this);
    testinfo::InitAdditiveGrid(*MSFlexGrid1->gridModel());
    // A dialog closed by the window frame, without Save or Return, thus reads as cancelled.
    Cancelled = true;
}

// Both out-of-range indexes and elements that were never created give nullptr, because label1_
// starts all null; for example Label1(18) and Label1(7) both give nullptr.
QLabel* frmViewRelatedInfo::Label1(int index) const {
    return index >= 0 && index < int(label1_.size()) ? label1_[std::size_t(index)] : nullptr;
}

// PVT relabels and hides the two pH rows, and swell relabels and shows them. Any other code only
// shows them again, so a later call restores their visibility.
void frmViewRelatedInfo::SetTestKindLabels(qint32 testType) {
    const TestKind kind = TestKindOfCode(testType);
    if (kind == TestKind::Pvt) {
        label1_[14]->setText(QStringLiteral("Radius") + unitlabel::Centimetres() + QStringLiteral(":"));
        label1_[15]->setText(QStringLiteral("Test Type:"));
        label1_[8]->setText(QStringLiteral("Initial Volume:"));
        label1_[1]->setText(QStringLiteral("Initial Density"));
        label1_[10]->hide();
        txtPreTestPH->hide();
        label1_[9]->hide();
        txtPostTestPH->hide();
    } else if (kind == TestKind::Lsm) {
        label1_[14]->setText(QStringLiteral("Sample Compact Time ") + unitlabel::Minutes() + QStringLiteral(":"));
        label1_[15]->setText(QStringLiteral("Test Type:"));
        label1_[8]->setText(QStringLiteral("Sample Wt ") + unitlabel::Grams() + QStringLiteral(":"));
        // The sample length is stored in inches and shown in the display length unit.
        label1_[1]->setText(QStringLiteral("Sample Length ") + gLengthLabel);
        label1_[10]->setText(QStringLiteral("Sample Hardness:"));
        label1_[10]->show();
        txtPreTestPH->show();
        label1_[9]->setText(QStringLiteral("Sample Compact Press ") + unitlabel::Psi() + QStringLiteral(":"));
        label1_[9]->show();
        txtPostTestPH->show();
    } else {
        label1_[10]->show();
        txtPreTestPH->show();
        label1_[9]->show();
        txtPostTestPH->show();
    }
}

// The at helper gives an empty QVariant for a column past the row's end, so a short row leaves
// those boxes blank.
void frmViewRelatedInfo::FillFromInfo(const RowArray& info, qint32 testType) {
    auto at = [&](int column) { return column < info.size() ? info[column] : QVariant(); };
    txtTestName->setText(testinfo::PlainText(at(clsTEST_INFO::colTEST_NAME)));
    txtFluidId->setText(testinfo::PlainText(at(clsTEST_INFO::colFLUID_ID)));
    txtTestDate->setText(ShortDateText(at(clsTEST_INFO::colTEST_TIME).toDateTime()));
    // setText emits textChanged, which runs the bob lookup. The radius and length are therefore
    // set after the bob number, and the lookup's values are replaced by the stored ones.
    txtBobNo->setText(testinfo::PlainText(at(clsTEST_INFO::colBOB_NO)));
    txtRotoNo->setText(testinfo::PlainText(at(clsTEST_INFO::colROTOR_NO)));
    txtBobRadius->setText(testinfo::PlainText(at(clsTEST_INFO::colBOB_RADIUS)));
    // Kept for Edit, which decides from it whether a swell sample length was shown in the display
    // unit.
    testType_ = testType;
    const TestKind kind = TestKindOfCode(testType);
    // For a swell test this box shows the sample length from its own column; other kinds show the
    // bob effective length.
    txtBobLength->setText(kind == TestKind::Lsm ? testinfo::SampleLengthText(at(swell::info::SampleLength))
                                                : testinfo::PlainText(at(clsTEST_INFO::colBOB_EFF_LENGTH)));
    if (kind == TestKind::Pvt) {
        // Its radius per psi and cell length (pvt::info) are not shown.
        txtPreTestPH->clear();
        txtPostTestPH->clear();
    } else {
        txtPreTestPH->setText(testinfo::PlainText(at(clsTEST_INFO::colPRETEST_PH)));
        txtPostTestPH->setText(testinfo::PlainText(at(clsTEST_INFO::colPOSTTEST_PH)));
    }
    txtResearchName->setText(testinfo::PlainText(at(clsTEST_INFO::colRESEARCHER_NAME)));
    // The description is shown without leading or trailing whitespace.
    txtSAFETY->setPlainText(testinfo::PlainText(at(clsTEST_INFO::colSAFETY)).trimmed());
    const auto shown = [](const QLineEdit* box, const QVariant& stored) {
        return testinfo::NumberBox{QString(), box->text(), stored};
    };
    // Taken after every box above is set, so each record holds the final shown text beside the
    // stored value.
    shownLength_ = shown(txtBobLength, at(clsTEST_INFO::colBOB_EFF_LENGTH));
    shownRadius_ = shown(txtBobRadius, at(clsTEST_INFO::colBOB_RADIUS));
    shownPreTest_ = shown(txtPreTestPH, at(clsTEST_INFO::colPRETEST_PH));
    shownPostTest_ = shown(txtPostTestPH, at(clsTEST_INFO::colPOSTTEST_PH));
}

void frmViewRelatedInfo::FillAdditives(clsTEST_ADDITIVE& additives, clsConnection* connection, qint32 testId) {
    // The concentration without a leading blank.
    testinfo::FillAdditiveRows(*MSFlexGrid1->gridModel(), additives, connection, testId, CStr);
}

// Text fields are read as typed. Each number box starts from its record made by FillFromInfo and
// replaces only the text, so the stored value travels with it.
testinfo::TestInfoEdit frmViewRelatedInfo::Edit() const {
    testinfo::TestInfoEdit e;
    e.fluidId = txtFluidId->text();
    e.researcherName = txtResearchName->text();
    const auto number = [](testinfo::NumberBox box, const QLineEdit* shownIn) {
        box.text = shownIn->text();
        return box;
    };
    e.preTestPh = number(shownPreTest_, txtPreTestPH);
    e.postTestPh = number(shownPostTest_, txtPostTestPH);
    e.rotorNo = txtRotoNo->text();
    e.bobNo = txtBobNo->text();
    e.bobLength = number(shownLength_, txtBobLength);
    // A swell test kept as one: its sample length was shown in the display unit.
    e.sampleLengthInDisplayUnit = TestKindOfCode(testType_) == TestKind::Lsm && e.bobNo == kSwellKindText;
    e.bobRadius = number(shownRadius_, txtBobRadius);
    e.description = txtSAFETY->toPlainText();
    e.additives = testinfo::AdditivesToStore(*MSFlexGrid1->gridModel());
    return e;
}

void frmViewRelatedInfo::txtBobNo_Change() {
    // The radius and length are overwritten only when the lookup finds the bob; an unknown number
    // leaves them as they were.
    if (const auto bob = testinfo::LookupBob(txtBobNo->text(), false)) {
        txtBobRadius->setText(bob->radius);
        txtBobLength->setText(bob->length);
    }
}

void frmViewRelatedInfo::MSFlexGrid1_Click() { editor_->Open(); }

void frmViewRelatedInfo::txtOverlap_LostFocus() { editor_->Commit(); }

namespace {
// The texts of the dialog that are stored in columns of limited length.
testinfo::StoredTexts storedTextsOf(const frmViewRelatedInfo& d) {
    // The fluid, researcher, rotor and bob texts and the additives to store, in the order
    // StoredTexts takes them.
    return {d.txtFluidId->text(), d.txtResearchName->text(), d.txtRotoNo->text(), d.txtBobNo->text(), testinfo::AdditivesToStore(*d.MSFlexGrid1->gridModel())};
}
}  // namespace

// Each check that refuses returns with the dialog open and Cancelled unchanged.
void frmViewRelatedInfo::cmdOk_Click() {
    // An edit still open in the grid is part of what is saved.
    if (!editor_->CommitIfOpen()) return;
    const QString refused = testinfo::SaveCheck(txtTestName->text(), txtSAFETY->toPlainText(),
                                                testinfo::AdditiveNames(*MSFlexGrid1->gridModel()));
    if (!refused.isEmpty()) {
        ui::MsgBox(refused);
        return;
    }
    // Texts longer than their columns hold are refused here, while what was
    // typed can still be corrected.
    if (const auto tooLong = testinfo::StoredLengthCheck(storedTextsOf(*this))) {
        ui::MsgBox(tooLong->message);
        // Focus moves only when the message names a box and that box is found among the dialog's
        // children.
        if (auto* box = findChild<QWidget*>(tooLong->boxName); box && !tooLong->boxName.isEmpty()) box->setFocus();
        return;
    }
    // The boxes that take numbers hold numbers.
    if (dialogsupport::InfoNumberRefused(this, label1_, txtBobNo->text(),
                                         testinfo::AdditivesToStore(*MSFlexGrid1->gridModel())))
        return;
    // The rewrite, with everything typed still here.
    if (Saving && !Saving()) return;
    Cancelled = false;
    hide();
}

void frmViewRelatedInfo::cmdCancel_Click() {
    // Return discards what was typed; nothing is written.
    Cancelled = true;
    hide();
}

namespace relatedinfo {

void cmdRelated_Click(clsConnection* connection, clsTEST_INFO& testInfo, clsTEST_ADDITIVE& testAdditive,
                      OpenedTest& opened, const std::function<void()>& readTestAgain, const ShowModal& showModal,
                      QWidget* parent) {
    // An OpenedTestId of 0 means no test is open.
    if (opened.OpenedTestId == 0) return;
    TrapErrors([&] {
        frmViewRelatedInfo dlg(parent);
        // By its key: names are not unique.
        testInfo.Test_Id(opened.OpenedTestId);
        // A row removed since the test was opened leaves Eof set, and the operator is told.
        testInfo.GetTestDetailByKey();
        if (testInfo.Eof()) {
            ui::MsgBox(TestNoLongerStoredText(opened.OpenedTestName), ui::vbOKOnly);
            return;
        }
        // The opened test's copy of the row is renewed before anything is shown from it.
        opened.OpenedTestInfo = testInfo.All();

        // The labels come first, so the pH rows are hidden or shown before the boxes are filled.
        dlg.SetTestKindLabels(opened.TestType);
        dlg.setWindowTitle(QStringLiteral("Test Related Information"));
        dlg.FillFromInfo(opened.OpenedTestInfo, opened.TestType);
        dlg.FillAdditives(testAdditive, connection, opened.OpenedTestId);

        // The hook refers to this call's locals (dlg, testInfo, connection), so it is only valid
        // while the dialog is shown.
        dlg.Saving = [&] {
            bool saved = false;
            // If the rewrite throws, saved stays false and the dialog stays open with what was
            // typed.
            TrapErrors([&] {
                // A PVT test's pre- and post-test columns hold its radius per psi and
                // cell length (pvt::info), which the dialog does not show: they are kept.
                saved = WriteOrRefuse(
                    connection,
                    [&] {
                        testinfo::RewriteTestInfo(connection, testInfo, testAdditive, opened.OpenedTestId,
                                                  dlg.Edit(), opened.Kind() == TestKind::Pvt);
                    },
                    QStringLiteral("The test information was not saved"),
                    QStringLiteral("The stored test is as it was"));
            });
            return saved;
        };
        if (showModal)
            showModal(dlg);
        else
            ui::ShowModal(dlg);
        // The hook is cleared as soon as the show returns, so it is not left referring to this
        // call's locals.
        dlg.Saving = nullptr;
        if (dlg.Cancelled) return;
        // The window's copy of the row follows the save, so that what is
        // shown and reported from it is what is stored.
        testInfo.Test_Id(opened.OpenedTestId);
        testInfo.GetTestDetailByKey();
        // If the row can no longer be read, the previous copy is kept.
        if (!testInfo.Eof()) opened.OpenedTestInfo = testInfo.All();
        // Runs only after a confirmed save whose row was reread or was kept as before.
        if (readTestAgain) readTestAgain();
    });
}

}  // namespace relatedinfo
