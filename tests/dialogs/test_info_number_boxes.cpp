// The boxes of the two test information dialogs that take numbers, for each
// kind of test as its window sets the dialog up: a text that is no number is
// refused at Start (Save) with the box's caption, the dialog staying open
// with everything typed; a number, or an empty box (0, as the test windows
// take it), passes. The rotor box of a rheology test holds a name, not a
// number.

#include "data/StoredTestsFixture.h"
#include "data/TypedNumbers.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "dialogs/frmViewRelatedInfo.h"
#include "platform/FlexGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using testing_support::StoredTestsFixture;

namespace {

// Drives the new-test information dialog and the edit dialog through each number-taking box of
// each test kind, typing every sample text and pressing Start or Save. Each case gets a fresh
// dialog that is filled as a test window would fill it. Then one box, or the first additive's
// concentration cell, is overwritten and the captured messages and the Cancelled flag are checked.
// The fixture's dialogs recorder is cleared just before the click, so only that click's messages
// are compared.
struct Typed {
    QString text;
    bool number;
};
// The flag says whether a text must pass. "abc", "1,2" and "-" are refused. The empty text, " 12 "
// and "1e3" pass, so surrounding spaces and exponent notation are accepted but a comma is not.
const Typed kTexts[] = {{"abc", false}, {"1,2", false}, {"", true}, {" 12 ", true}, {"1e3", true}, {"-", false}};

// A box of a kind: its object name, the caption it is named by, and the
// message an empty box has instead (PVT: the volume and density must be given).
struct Box {
    // The tests check the first character of this name to choose between a named QLineEdit and the
    // additive grid's cell at row 1, column 1.
    const char* object;  // "" for the first additive's concentration
    const char* caption;
    // A non-empty message means an empty text in this box is refused with it rather than passing
    // as 0.
    const char* whenEmpty = "";
};

struct Kind {
    const char* name;
    const char* bobNo;
    std::vector<Box> boxes;
};

// Each name is handed to setUpAs to pick its setup branch. The boxes are those of that kind, each
// with the caption its refusal message must carry.
const Kind kNewTestKinds[] = {
    {"rheology", "B1",
     {{"txtBobLength", "Bob_Length"}, {"", "Concentration (additive line 1)"}}},
    {"PVT", "PVT",
     {{"txtBobRadius", "Initial Volume", "Please enter an initial volume"},
      {"txtBobLength", "Initial Density", "Please enter an initial density"},
      {"txtRotoNo", "Radius"},
      {"", "Concentration (additive line 1)"}}},
    {"swell", "LSM",
     {{"txtBobRadius", "Sample_Wt"},
      {"txtPreTestPH", "Sample_Hardness"},
      {"txtRotoNo", "Sample_Comp._Time"},
      {"txtPostTestPH", "Sample_Comp._Press"},
      {"", "Concentration (additive line 1)"}}},
};

// The dialog as each test window sets it up before a start.
void setUpAs(frmTestRelatedInfo& d, const QString& kind) {
    d.setWindowTitle("Input Test Information");
    d.txtTestName->setText("New test");
    // Any kind other than "rheology" or "PVT" gets the swell (LSM) setup below.
    if (kind == "rheology") {
        d.Label1(1)->setText("Bob_Length");
        d.txtBobNo->setText("B1");
    } else if (kind == "PVT") {
        d.cmbCell->show();
        d.cmbCell->clear();
        d.cmbCell->addItems({"Large piston", "Small piston"});
        d.cmbCell->setCurrentIndex(0);
        d.Label1(14)->setText("Radius");
        d.Label1(15)->setText("Test Type");
        d.Label1(8)->setText("Initial Volume");
        d.Label1(1)->setText("Initial Density");
        d.Label1(9)->setText("Length of cell");
        d.txtBobNo->setText("PVT");
        // PVT's boxes start with valid numbers, so only the box a case overwrites can be refused.
        d.txtBobRadius->setEnabled(true);
        d.txtBobRadius->setText("50");
        d.txtBobLength->setText("1.2");
    } else {
        d.txtBobNo->setText("LSM");
        d.Label1(15)->setText("Test Type");
        d.Label1(8)->setText("Sample_Wt");
        d.txtBobRadius->setEnabled(true);
        d.txtBobRadius->setText("20");
        d.Label1(1)->setText("Sample_Len.");
        d.txtBobLength->setText("0.5");
        // The swell length box is disabled and is not among the swell boxes tested.
        d.txtBobLength->setEnabled(false);
        d.Label1(14)->setText("Sample_Comp._Time");
        d.txtRotoNo->setText("30");
        d.Label1(9)->setText("Sample_Comp._Press");
        d.Label1(9)->show();
        d.txtPostTestPH->setText("1000");
        d.txtPostTestPH->show();
        d.Label1(10)->setText("Sample_Hardness");
        d.Label1(10)->show();
        d.txtPreTestPH->setText("5");
        d.txtPreTestPH->show();
    }
    FlexGridModel& additives = *d.MSFlexGrid1->gridModel();
    additives.TextMatrix(1, 0, "Salt");
    additives.TextMatrix(1, 1, "2.5");
}

class InfoNumberBoxes : public StoredTestsFixture {};

TEST_F(InfoNumberBoxes, StartRefusesABoxThatHoldsNoNumberByItsCaption) {
    for (const Kind& k : kNewTestKinds) {
        for (const Box& b : k.boxes) {
            for (const Typed& t : kTexts) {
                // Labels each failure with its kind, caption and text, e.g. PVT Radius "1,2".
                const std::string what = std::string(k.name) + " " + b.caption + " \"" + t.text.toStdString() + "\"";
                frmTestRelatedInfo dlg(&conn);
                setUpAs(dlg, k.name);
                dlg.show();
                if (*b.object)
                    dlg.findChild<QLineEdit*>(b.object)->setText(t.text);
                else
                    dlg.MSFlexGrid1->gridModel()->TextMatrix(1, 1, t.text);
                // Clearing here drops any message raised while the dialog was set up or shown.
                dialogs.clear();
                dlg.cmdOk_Click();
                // A case passes when the text is a number, unless it is empty and the box has a
                // whenEmpty message. For example, "" in PVT's Initial Volume must be refused,
                // while "" in rheology's Bob_Length passes.
                if (t.number && !(t.text.isEmpty() && *b.whenEmpty)) {
                    EXPECT_TRUE(dialogs.messages.empty()) << what << ": " << dialogs.texts().join("|").toStdString();
                    EXPECT_FALSE(dlg.Cancelled) << what;
                    continue;
                }
                // An empty text that counts as a number reaches this point only for a box with a
                // whenEmpty message, so that message is expected. Every other case expects the
                // caption-based not-a-number text.
                const QString expected = t.number ? QString::fromUtf8(b.whenEmpty)
                                                  : typed::NotANumberMessage(QString::fromUtf8(b.caption), t.text);
                EXPECT_EQ(dialogs.texts(), QStringList{expected}) << what;
                EXPECT_TRUE(dlg.Cancelled) << what;
                EXPECT_TRUE(dlg.isVisible()) << what;
                // The unchanged test name shows the dialog kept what was typed rather than
                // resetting.
                EXPECT_EQ(dlg.txtTestName->text(), "New test") << what;  // what was typed stays
                if (*b.object) { EXPECT_EQ(dlg.findChild<QLineEdit*>(b.object)->text(), t.text) << what; }
            }
        }
    }
    // A rheology test's rotor box holds the rotor's name.
    frmTestRelatedInfo dlg(&conn);
    setUpAs(dlg, "rheology");
    // "R2" holds no number, yet the rheology rotor box must take it without a message.
    dlg.txtRotoNo->setText("R2");
    dialogs.clear();
    dlg.cmdOk_Click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_FALSE(dlg.Cancelled);
}

TEST_F(InfoNumberBoxes, SaveOfTheEditDialogRefusesABoxThatHoldsNoNumberByItsCaption) {
    // The type is handed to SetTestKindLabels. These boxes have no whenEmpty message, so an empty
    // text always passes here.
    const struct {
        qint32 type;
        const char* bobNo;
        std::vector<Box> boxes;
    } kinds[] = {
        {0, "B1",
         {{"txtBobRadius", "Bob Radius (cm)"},
          {"txtBobLength", "Bob Effective Length (cm)"},
          {"txtPreTestPH", "Pre-Test pH"},
          {"txtPostTestPH", "Post-Test pH"},
          {"", "Concentration (additive line 1)"}}},
        {1, "PVT", {{"txtBobRadius", "Initial Volume"}, {"txtBobLength", "Initial Density"}, {"txtRotoNo", "Radius(cm)"}}},
        {2, "LSM",
         {{"txtRotoNo", "Sample Compact Time (min)"},
          {"txtBobRadius", "Sample Wt (g)"},
          {"txtPreTestPH", "Sample Hardness"},
          {"txtPostTestPH", "Sample Compact Press (psi)"}}},
    };
    for (const auto& k : kinds) {
        for (const Box& b : k.boxes) {
            for (const Typed& t : kTexts) {
                const std::string what = std::string(k.bobNo) + " " + b.caption + " \"" + t.text.toStdString() + "\"";
                frmViewRelatedInfo dlg;
                dlg.SetTestKindLabels(k.type);
                dlg.txtBobNo->setText(k.bobNo);
                dlg.txtTestName->setText("Stored");
                // Every box starts valid, so only the box under test can cause a refusal.
                for (QLineEdit* box : {dlg.txtBobRadius, dlg.txtBobLength, dlg.txtPreTestPH, dlg.txtPostTestPH})
                    box->setText("1.5");
                // The rheology rotor (type 0) holds a name, and the other kinds hold a number.
                dlg.txtRotoNo->setText(k.type == 0 ? "R1" : "2");
                // Only the additive's name is set here; its concentration is typed only when the
                // case targets the grid.
                dlg.MSFlexGrid1->gridModel()->TextMatrix(1, 0, "Salt");
                if (*b.object)
                    dlg.findChild<QLineEdit*>(b.object)->setText(t.text);
                else
                    dlg.MSFlexGrid1->gridModel()->TextMatrix(1, 1, t.text);
                dialogs.clear();
                dlg.cmdOk_Click();
                // Unlike the new-test dialog, only the messages and the Cancelled flag are checked
                // on Save; visibility and the kept text are not.
                if (t.number) {
                    EXPECT_TRUE(dialogs.messages.empty()) << what << ": " << dialogs.texts().join("|").toStdString();
                    EXPECT_FALSE(dlg.Cancelled) << what;
                } else {
                    EXPECT_EQ(dialogs.texts(),
                              QStringList{typed::NotANumberMessage(QString::fromUtf8(b.caption), t.text)})
                        << what;
                    EXPECT_TRUE(dlg.Cancelled) << what;
                }
            }
        }
    }
}

}  // namespace
