// The test information dialog: its load (with and without a bob file), the
// bob and piston tables, the start checks and their messages, the additive
// rows a caller stores, the cell editor, the pick list and the copy from a
// stored test.

#include "data/clsTEST_ADDITIVE.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "platform/FlexGrid.h"
#include "data/StoredTestsFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

using testing_support::StoredTestsFixture;

namespace {

// The fixture adds three helpers to StoredTestsFixture's connection, message recorder and
// temporary folder: a bob file writer, a dialog that passes every start check, and direct access
// to the additive grid.
class TestRelatedInfo : public StoredTestsFixture {
protected:
    // Writes BOBINFO.TXT into the fixture's folder, where the dialog's load looks for it. The
    // QFile closes when it leaves scope, so the content is on disk before the next dialog is
    // built.
    void writeBobFile(const QByteArray& content) {
        QFile f(tmp.dir() + "/BOBINFO.TXT");
        // An ASSERT in a void helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A dialog filled so that every start check passes.
    std::unique_ptr<frmTestRelatedInfo> validDialog() {
        // Only the test name and bob are filled; the other boxes keep their loaded defaults. A
        // fresh dialog per call keeps one case's edits out of the next.
        auto dlg = std::make_unique<frmTestRelatedInfo>(&conn);
        dlg->txtTestName->setText("New test");
        dlg->txtBobNo->setText("B1");
        return dlg;
    }
    // Returned by reference, so tests write cells directly through the model without going through
    // the cell editor.
    FlexGridModel& additives(frmTestRelatedInfo& dlg) { return *dlg.MSFlexGrid1->gridModel(); }
};

TEST_F(TestRelatedInfo, LoadsFullyWithoutABobFile) {
    addTest("Stored");
    frmTestRelatedInfo dlg(&conn);

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("\n").toStdString();
    // Cancelled starts true; in these tests only a start that passes every check clears it.
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_EQ(dlg.txtBobNo->text(), "");
    EXPECT_EQ(dlg.txtBobRadius->text(), "");
    EXPECT_FALSE(dlg.txtBobRadius->isEnabled());
    EXPECT_EQ(dlg.txtBobLength->text(), "3.800");
    EXPECT_EQ(dlg.txtRotoNo->text(), "R1");
    EXPECT_EQ(dlg.txtPreTestPH->text(), "7.0");
    EXPECT_EQ(dlg.txtPostTestPH->text(), "7.0");
    EXPECT_EQ(dlg.txtResearchName->text(), "Unknown");
    EXPECT_EQ(dlg.txtTestName->text(), "");
    EXPECT_FALSE(dlg.txtTestDate->text().isEmpty());
    EXPECT_TRUE(dlg.cmbCell->isHidden());
    EXPECT_TRUE(dlg.Label2->isHidden());
    EXPECT_TRUE(dlg.txtOverlap->isHidden());
    EXPECT_TRUE(dlg.Gridcopy->isHidden());

    // The rest of the load ran: the additive grid is set up and the stored
    // tests are listed, so the duplicate check works.
    const FlexGridModel& grid = additives(dlg);
    // A header row plus twenty additive rows; later tests open row 20 as the last.
    EXPECT_EQ(grid.Rows(), 21);
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 0), "Additive Name");
    EXPECT_EQ(grid.TextMatrix(0, 3), "Lot Number");
    EXPECT_EQ(grid.RowHeight(0), 400);
    EXPECT_EQ(grid.ColWidth(2), 1600);
    // The load reads the stored names here, and Start's duplicate check compares against this
    // list.
    EXPECT_EQ(dlg.StoredNames(), QStringList{"Stored"});

    // "stored" against the stored "Stored": the duplicate check ignores letter case.
    dlg.txtTestName->setText("stored");
    dlg.txtBobNo->setText("B1");
    dlg.cmdOk_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Duplicate test name. Please enter a unique test name."});
}

// The load takes the bob from the file's first field, with spaces and quotes stripped, and fills
// the radius from the table; a bob the table lacks, as B9 here, is kept with an empty radius.
TEST_F(TestRelatedInfo, TakesTheBobOfTheBobFile) {
    struct Case {
        QByteArray file;
        QString bob;
        QString radius;
    } cases[] = {
        {"B2\r\n", "B2", "1.2276"},
        {"  \"b5\", 3\r\n", "b5", "1.5987"},  // quotes removed; the lookup ignores letter case
        {"B9\r\n", "B9", ""},
        {"", "", ""},  // an empty file is like a missing one
    };
    // Each case rewrites the file and builds a new dialog, because the file is read when the
    // dialog is constructed.
    for (const Case& c : cases) {
        writeBobFile(c.file);
        frmTestRelatedInfo dlg(&conn);
        EXPECT_EQ(dlg.txtBobNo->text(), c.bob) << c.file.constData();
        EXPECT_EQ(dlg.txtBobRadius->text(), c.radius) << c.file.constData();
        EXPECT_EQ(additives(dlg).Rows(), 21);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A folder named BOBINFO.TXT is there but cannot be read as a file. The test expects one message
// whose start is fixed, and the rest of the load, such as the grid setup, still runs.
TEST_F(TestRelatedInfo, ABobFileThatCannotBeReadIsReportedAndTheLoadGoesOn) {
    ASSERT_TRUE(QDir(tmp.dir()).mkdir("BOBINFO.TXT"));
    frmTestRelatedInfo dlg(&conn);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("ERROR: 75, ")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dlg.txtBobNo->text(), "");
    EXPECT_EQ(additives(dlg).Rows(), 21);
}

// An unopened connection makes the first database call fail. Its single message ends the load
// before the stored names are read, so StoredNames stays empty and the dialog stays cancelled.
TEST_F(TestRelatedInfo, ADatabaseFailureEndsTheLoadWithItsMessage) {
    clsConnection closed;  // never opened
    frmTestRelatedInfo dlg(&closed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("ERROR: 3704, ")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(additives(dlg).Rows(), 21);  // set up before the database is touched
    EXPECT_TRUE(dlg.StoredNames().isEmpty());
    EXPECT_TRUE(dlg.Cancelled);
}

// Setting txtBobNo fills the radius and length at once. The test expects every bob other than the
// ones tried first to get the same values as B4.
TEST_F(TestRelatedInfo, BobLookupIgnoresLetterCaseAndKeepsUnknownBobs) {
    frmTestRelatedInfo dlg(&conn);
    dlg.txtBobNo->setText("b2");
    EXPECT_EQ(dlg.txtBobRadius->text(), "1.2276");
    EXPECT_EQ(dlg.txtBobLength->text(), "3.800");
    dlg.txtBobNo->setText("B4");
    EXPECT_EQ(dlg.txtBobRadius->text(), "0.8622");
    EXPECT_EQ(dlg.txtBobLength->text(), "3.810");
    for (const char* other : {"B6", "PVT", "LSM"}) {
        dlg.txtBobNo->setText(other);
        EXPECT_EQ(dlg.txtBobRadius->text(), "0.8622");
        EXPECT_EQ(dlg.txtBobLength->text(), "3.810");
    }
}

// Each change of the piston entry rewrites both boxes. Going from index 1 back to 0 shows that the
// values are replaced, not kept from the first choice.
TEST_F(TestRelatedInfo, ChoosingAPistonFillsCellLengthAndRadius) {
    frmTestRelatedInfo dlg(&conn);
    dlg.cmbCell->show();
    dlg.cmbCell->clear();
    dlg.cmbCell->addItem("Large piston");
    dlg.cmbCell->addItem("Small piston");
    dlg.cmbCell->setCurrentIndex(1);
    EXPECT_EQ(dlg.txtPostTestPH->text(), "3.875");
    EXPECT_EQ(dlg.txtRotoNo->text(), "0.7239");
    dlg.cmbCell->setCurrentIndex(0);
    EXPECT_EQ(dlg.txtPostTestPH->text(), "4.0");
    EXPECT_EQ(dlg.txtRotoNo->text(), "2.4772389");
}

// The PVT window fills the piston list and chooses an entry only when its
// operator has chosen a piston: adding the entries chooses none, so the piston
// values stay as loaded, Start asks for a piston, and a copy makes no piston
// check.
TEST_F(TestRelatedInfo, AddingThePistonEntriesChoosesNone) {
    // A stored PVT test used below as the copy source.
    addTest("Small", "PVT", "2024-02-01 08:00:00", "F", "", "0.7239", 10, 1.1, 2.48777e-06, 3.875);
    frmTestRelatedInfo dlg(&conn);
    dlg.show();
    dlg.txtTestName->setText("New PVT");
    dlg.txtBobNo->setText("PVT");
    dlg.txtBobRadius->setText("10");
    dlg.txtBobLength->setText("1.2");
    dlg.cmbCell->show();
    dlg.cmbCell->clear();
    dlg.cmbCell->addItem("Large piston");
    dlg.cmbCell->addItem("Small piston");
    // The test expects no entry chosen after adding the entries, so both piston boxes keep their
    // loaded values.
    EXPECT_EQ(dlg.cmbCell->currentIndex(), -1);
    EXPECT_EQ(dlg.txtRotoNo->text(), "R1");
    EXPECT_EQ(dlg.txtPostTestPH->text(), "7.0");

    // Refused: one message, the dialog stays visible, and Cancelled stays true.
    dlg.cmdOk_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Please choose a piston type"});
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_TRUE(dlg.isVisible());

    dialogs.clear();
    dlg.txtCopyFrom->setText("Small");
    // With no piston chosen the copy makes no piston comparison and takes the stored rotor text.
    dlg.cmdCopy_Click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dlg.txtRotoNo->text(), "0.7239");  // copied: no piston to compare with

    // A choice made after the copy overwrites the copied values.
    dlg.cmbCell->setCurrentIndex(0);  // the operator's choice fills the piston values
    EXPECT_EQ(dlg.txtRotoNo->text(), "2.4772389");
    EXPECT_EQ(dlg.txtPostTestPH->text(), "4.0");
}

// Every case starts from validDialog, so only the check its lambda breaks can fail. An empty
// message means the start passes: no message, Cancelled false, dialog hidden.
TEST_F(TestRelatedInfo, EveryStartCheckShowsItsMessageAndKeepsTheDialogOpen) {
    addTest("Alpha");
    struct Case {
        const char* what;
        std::function<void(frmTestRelatedInfo&)> set;
        QString message;  // empty: the start passes
    };
    // 51 is one over the 50 limit; the 51/50 pairs fix both sides of each boundary.
    const QString longText51 = QString(51, 'n');
    const Case cases[] = {
        {"stored name in other case", [](auto& d) { d.txtTestName->setText("aLPHA"); },
         "Duplicate test name. Please enter a unique test name."},
        {"empty name", [](auto& d) { d.txtTestName->clear(); }, "Please enter a unique test name for valid input."},
        {"51-character name", [&](auto& d) { d.txtTestName->setText(longText51); },
         "Test name cannot have more than 50 characters"},
        {"50-character name", [](auto& d) { d.txtTestName->setText(QString(50, 'n')); }, ""},
        {"empty bob", [](auto& d) { d.txtBobNo->clear(); }, "Please enter a Test Type or Bob no."},
        {"PVT without volume",
         [](auto& d) {
             // The PVT checks are tried in order volume, density, piston. Each case fills the ones
             // before, so only the next in that order fails.
             d.txtBobNo->setText("PVT");
             d.txtBobRadius->clear();
         },
         "Please enter an initial volume"},
        {"PVT without density",
         [](auto& d) {
             d.txtBobNo->setText("PVT");
             d.txtBobRadius->setText("10");
             d.txtBobLength->clear();
         },
         "Please enter an initial density"},
        {"PVT without piston",
         [](auto& d) {
             d.txtBobNo->setText("PVT");
             d.txtBobRadius->setText("10");
             d.txtBobLength->setText("1.2");
             // The entries are added and then set to -1 explicitly, so the piston check sees no
             // choice.
             d.cmbCell->addItems({"Large piston", "Small piston"});
             d.cmbCell->setCurrentIndex(-1);
         },
         "Please choose a piston type"},
        {"PVT complete",
         [](auto& d) {
             d.txtBobNo->setText("PVT");
             d.txtBobRadius->setText("10");
             d.txtBobLength->setText("1.2");
             d.cmbCell->addItems({"Large piston", "Small piston"});
             d.cmbCell->setCurrentIndex(1);
         },
         ""},
        {"lower-case pvt skips the PVT checks",
         [](auto& d) {
             // Lower-case "pvt" skips the PVT checks: unlike the duplicate name check, this
             // comparison keeps letter case.
             d.txtBobNo->setText("pvt");
             d.txtBobRadius->clear();
             d.txtBobLength->clear();
         },
         ""},
        {"251-character description", [](auto& d) { d.txtSAFETY->setPlainText(QString(251, 'd')); },
         "Description cannot have more than 250 characters"},
        {"250-character description", [](auto& d) { d.txtSAFETY->setPlainText(QString(250, 'd')); }, ""},
        {"41-character additive below an empty row",
         [](auto& d) { d.MSFlexGrid1->TextMatrix(5, 0, QString(41, 'a')); },
         "Too long. cannot have more than 40 characters"},
        {"40-character additive", [](auto& d) { d.MSFlexGrid1->TextMatrix(1, 0, QString(40, 'a')); }, ""},
        // The texts stored in columns of 50: refused while the dialog is open, field named.
        {"51-character fluid ID", [&](auto& d) { d.txtFluidId->setText(longText51); },
         "Fluid ID cannot have more than 50 characters"},
        {"50-character fluid ID", [](auto& d) { d.txtFluidId->setText(QString(50, 'f')); }, ""},
        {"51-character researcher", [&](auto& d) { d.txtResearchName->setText(longText51); },
         "Researcher name cannot have more than 50 characters"},
        {"51-character rotor", [&](auto& d) { d.txtRotoNo->setText(longText51); },
         "Rotor no. cannot have more than 50 characters"},
        {"51-character bob", [&](auto& d) { d.txtBobNo->setText(longText51); },
         "Bob no. cannot have more than 50 characters"},
        {"51-character additive lot",
         [&](auto& d) {
             d.MSFlexGrid1->TextMatrix(1, 0, "Salt");
             d.MSFlexGrid1->TextMatrix(1, 3, longText51);
         },
         "Additive lot number cannot have more than 50 characters (additive line 1)"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        auto dlg = validDialog();
        // Shown so that isVisible and isHidden tell apart a refused start (stays up) from a
        // passing one (hides).
        dlg->show();
        c.set(*dlg);
        dlg->cmdOk_Click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.what << ": " << dialogs.texts().join("|").toStdString();
            EXPECT_FALSE(dlg->Cancelled) << c.what;
            EXPECT_TRUE(dlg->isHidden()) << c.what;
        } else {
            // Exactly one message: the first failing check stops the ones after it.
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.what;
            EXPECT_EQ(dialogs.messages[0].prompt, c.message) << c.what;
            EXPECT_EQ(dialogs.messages[0].style, ui::vbOKOnly) << c.what;
            EXPECT_EQ(dialogs.messages[0].title, ui::appTitle()) << c.what;
            EXPECT_TRUE(dlg->Cancelled) << c.what;
            EXPECT_TRUE(dlg->isVisible()) << c.what;
        }
    }
}

// Both the Cancel button and closing the window hide the dialog and leave Cancelled true.
TEST_F(TestRelatedInfo, CancelAndClosingTheWindowBothCountAsCancel) {
    auto dlg = validDialog();
    dlg->show();
    dlg->cmdCancel_Click();
    EXPECT_TRUE(dlg->Cancelled);
    EXPECT_TRUE(dlg->isHidden());

    auto closed = validDialog();
    closed->show();
    closed->txtTestName->clear();
    // The refused start keeps the dialog open, so the close below comes after a failed start and
    // still counts as cancel.
    closed->cmdOk_Click();  // refused: stays open
    EXPECT_TRUE(closed->isVisible());
    closed->close();
    EXPECT_TRUE(closed->isHidden());
    EXPECT_TRUE(closed->Cancelled);
}

// Rows are read from row 1 down to the first empty name. Row 3 is empty, so "Lost" in row 4 is
// left out, and the empty concentration of "Clay" is stored as 0.
TEST_F(TestRelatedInfo, AdditivesAreStoredDownToTheFirstEmptyName) {
    const int id = addTest("Owner");
    auto dlg = validDialog();
    FlexGridModel& grid = additives(*dlg);
    grid.TextMatrix(1, 0, "Salt");
    grid.TextMatrix(1, 1, "2.5");
    grid.TextMatrix(1, 2, "%");
    grid.TextMatrix(1, 3, "L7");
    grid.TextMatrix(2, 0, "Clay");
    grid.TextMatrix(2, 1, "");  // no concentration: 0
    grid.TextMatrix(4, 0, "Lost");
    dlg->cmdOk_Click();
    ASSERT_FALSE(dlg->Cancelled);

    // AdditiveRows is read after a start that passed; the dialog itself stores nothing, and the
    // caller hands the rows to AddAdditives with the owner's key.
    const auto rows = dlg->AdditiveRows();
    ASSERT_EQ(rows.size(), 2);
    clsTEST_ADDITIVE records;
    records.ConnectX(&conn);
    testinfo::AddAdditives(records, id, rows);
    EXPECT_EQ(additivesOf(id), (QStringList{"Salt|2.5|%|L7", "Clay|0||"}));
}

// A click on the header row opens no editor.
TEST_F(TestRelatedInfo, CellEditorWritesBackAndRefusesLongTexts) {
    frmTestRelatedInfo dlg(&conn);
    FlexGridModel& grid = additives(dlg);

    grid.Row(0);  // the header is not edited
    dlg.MSFlexGrid1_Click();
    EXPECT_TRUE(dlg.txtOverlap->isHidden());

    grid.Row(3);
    grid.Col(0);
    dlg.MSFlexGrid1_Click();
    ASSERT_FALSE(dlg.txtOverlap->isHidden());
    // 51 characters is over the editor's limit of 50, so the text is refused with a message, the
    // editor stays open holding the text, and the cell is left empty.
    dlg.txtOverlap->setText(QString(51, 'x'));
    dlg.txtOverlap_LostFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot have more than 50 characters"});
    EXPECT_FALSE(dlg.txtOverlap->isHidden());  // stays with its text
    EXPECT_EQ(dlg.txtOverlap->text(), QString(51, 'x'));
    EXPECT_EQ(grid.TextMatrix(3, 0), "");

    // 45 characters passes the editor's limit of 50 but not the start check of 40 for an additive
    // name.
    dlg.txtOverlap->setText(QString(45, 'x'));  // passes the editor, refused at start
    dlg.txtOverlap_LostFocus();
    EXPECT_TRUE(dlg.txtOverlap->isHidden());
    EXPECT_EQ(grid.TextMatrix(3, 0), QString(45, 'x'));

    grid.Row(2);
    grid.Col(1);  // the concentration has no limit in the editor
    dlg.MSFlexGrid1_Click();
    dlg.txtOverlap->setText(QString(80, '9'));
    dlg.txtOverlap_LostFocus();
    EXPECT_EQ(grid.TextMatrix(2, 1), QString(80, '9'));
    // The 80-character concentration is written back without a message, so the count is still the
    // single earlier refusal.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The editor is still open when Start is clicked; Start writes it back first, so "Barite" is in
// the grid and counts as a named additive.
TEST_F(TestRelatedInfo, StartCommitsAnEditStillOpenInTheGrid) {
    auto dlg = validDialog();
    FlexGridModel& grid = additives(*dlg);
    grid.Row(1);
    grid.Col(0);
    dlg->MSFlexGrid1_Click();
    dlg->txtOverlap->setText("Barite");
    dlg->cmdOk_Click();
    EXPECT_FALSE(dlg->Cancelled);
    EXPECT_EQ(grid.TextMatrix(1, 0), "Barite");
}

// Copy keeps the name typed and takes the other boxes from the stored test; the radius and length
// are the stored numbers, not the bob table's.
TEST_F(TestRelatedInfo, CopyTakesAStoredTestsInformationAndAdditives) {
    const int id = addTest("Source", "B2", "2024-02-01 08:00:00", "Mud 7", "  notes  ", "R2", 1.2, 3.7, 8.5, 9.5);
    addAdditive(id, "Salt", 2.5);
    addAdditive(id, "Clay", -1.5, "g", "L2");
    addAdditive(id, "Lime", 0);

    frmTestRelatedInfo dlg(&conn);
    dlg.txtTestName->setText("Mine");
    FlexGridModel& grid = additives(dlg);
    // Five typed rows show that the copy overwrites only as many rows as the source has additives
    // (3 here), leaving rows 4 and 5 as typed.
    for (int r = 1; r <= 5; ++r) grid.TextMatrix(r, 0, QString("hand %1").arg(r));

    dlg.txtCopyFrom->setText("Source");
    dlg.cmdCopy_Click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dlg.txtTestName->text(), "Mine");
    EXPECT_EQ(dlg.txtFluidId->text(), "Mud 7");
    EXPECT_EQ(dlg.txtBobNo->text(), "B2");
    EXPECT_EQ(dlg.txtRotoNo->text(), "R2");
    EXPECT_EQ(dlg.txtBobRadius->text(), "1.2");  // stored values, not the table's
    EXPECT_EQ(dlg.txtBobLength->text(), "3.7");
    EXPECT_EQ(dlg.txtPreTestPH->text(), "8.5");
    EXPECT_EQ(dlg.txtPostTestPH->text(), "7.0");  // only a swell test's is copied
    EXPECT_EQ(dlg.txtResearchName->text(), "Res");
    EXPECT_EQ(dlg.txtSAFETY->toPlainText(), "  notes  ");

    EXPECT_EQ(grid.TextMatrix(1, 0), "Salt");
    // The expected format puts a space before a non-negative concentration (" 2.5", " 0") and a
    // minus before a negative one ("-1.5").
    EXPECT_EQ(grid.TextMatrix(1, 1), " 2.5");
    EXPECT_EQ(grid.TextMatrix(2, 1), "-1.5");
    EXPECT_EQ(grid.TextMatrix(2, 2), "g");
    EXPECT_EQ(grid.TextMatrix(2, 3), "L2");
    EXPECT_EQ(grid.TextMatrix(3, 1), " 0");
    EXPECT_EQ(grid.TextMatrix(4, 0), "hand 4");
    EXPECT_EQ(grid.TextMatrix(5, 0), "hand 5");
}

// For an LSM copy the length typed stays (0.75, not the stored 1.25) and the post-test value is
// copied.
TEST_F(TestRelatedInfo, CopyOfASwellTestKeepsTheSampleLength) {
    addTest("Swell", "LSM", "2024-02-01 08:00:00", "", "", "15", 20, 1.25, 40, 500);
    frmTestRelatedInfo dlg(&conn);
    dlg.txtBobNo->setText("LSM");
    dlg.txtBobLength->setText("0.75");
    dlg.txtCopyFrom->setText("Swell");
    dlg.cmdCopy_Click();
    EXPECT_EQ(dlg.txtBobLength->text(), "0.75");
    EXPECT_EQ(dlg.txtPostTestPH->text(), "500");
    EXPECT_EQ(dlg.txtPreTestPH->text(), "40");
    EXPECT_EQ(dlg.txtRotoNo->text(), "15");
}

// "small" against the stored "Small" is refused: the copy compares names exactly, unlike the
// duplicate check.
TEST_F(TestRelatedInfo, CopyRefusals) {
    addTest("Small", "PVT", "2024-02-01 08:00:00", "F", "", "0.7239", 10, 1.1, 2.48777e-06, 3.875);
    frmTestRelatedInfo dlg(&conn);

    dlg.txtCopyFrom->setText("small");  // the copy compares names exactly
    dlg.cmdCopy_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Your test sequence name is not found.  Please try again."});

    dialogs.clear();
    dlg.txtBobNo->setText("PVT");
    dlg.cmbCell->addItems({"Large piston", "Small piston"});
    // Choosing the first piston fills the rotor with its own value, which differs from the stored
    // test's, so the copy is refused for a different piston.
    dlg.cmbCell->setCurrentIndex(0);
    dlg.txtCopyFrom->setText("Small");
    dlg.cmdCopy_Click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The selected test was conducted using a different piston size than that indicated on the "
                          "main test page."});
    // A copy refused changes nothing.
    EXPECT_EQ(dlg.txtFluidId->text(), "");
    EXPECT_EQ(dlg.txtBobNo->text(), "PVT");
    EXPECT_EQ(dlg.txtRotoNo->text(), "2.4772389");
}

// Get & Copy over what the operator typed (into any box it replaces, the
// description or an additive cell) asks first: Cancel keeps every box as
// typed, OK copies. Without typing, or after a copy, it copies at once.
TEST_F(TestRelatedInfo, CopyAsksBeforeReplacingWhatWasTyped) {
    // The question is the two class constants with the source name between them.
    addTest("Source", "B2", "2024-02-01 08:00:00", "Mud 7", "notes", "R2", 1.2, 3.7, 8.5, 9.5);
    const QString question = frmTestRelatedInfo::kCopyOverTyped + "Source" + frmTestRelatedInfo::kCopyOverTypedEnd;
    // Sends a real key press to the focused box, as typing does. Tests that fill boxes with
    // setText get no question, so only this kind of input counts as typed.
    auto type = [](QWidget* box) {
        box->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(box, &press);
    };
    // Snapshot of the boxes a copy replaces plus additive cell (1,0), compared before and after
    // Cancel.
    auto boxes = [](frmTestRelatedInfo& d) {
        return QStringList{d.txtFluidId->text(), d.txtResearchName->text(), d.txtRotoNo->text(),
                           d.txtBobLength->text(), d.txtPreTestPH->text(), d.txtSAFETY->toPlainText(),
                           d.MSFlexGrid1->gridModel()->TextMatrix(1, 0)};
    };
    // For the additive case the editor is opened on cell (1,0) first, so the key press goes into
    // txtOverlap.
    const std::vector<std::pair<const char*, std::function<QWidget*(frmTestRelatedInfo&)>>> typedInto = {
        {"fluid", [](frmTestRelatedInfo& d) { return d.txtFluidId; }},
        {"researcher", [](frmTestRelatedInfo& d) { return d.txtResearchName; }},
        {"rotor", [](frmTestRelatedInfo& d) { return d.txtRotoNo; }},
        {"length", [](frmTestRelatedInfo& d) { return d.txtBobLength; }},
        {"description", [](frmTestRelatedInfo& d) { return d.txtSAFETY; }},
        {"additive",
         [](frmTestRelatedInfo& d) {
             d.MSFlexGrid1->gridModel()->Row(1);
             d.MSFlexGrid1->gridModel()->Col(0);
             d.MSFlexGrid1_Click();
             return d.txtOverlap;
         }},
    };
    // A fresh dialog per box, so each case starts with nothing typed.
    for (const auto& [name, boxOf] : typedInto) {
        SCOPED_TRACE(name);
        frmTestRelatedInfo dlg(&conn);
        dlg.show();
        type(boxOf(dlg));
        dlg.txtCopyFrom->setText("Source");
        const QStringList typed = boxes(dlg);
        dialogs.clear();
        // Answers are queued before the click; the recorder returns them to the question in order.
        dialogs.answers = {ui::vbCancel};
        dlg.cmdCopy_Click();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        // Cancel leaves every box exactly as typed, the open editor included.
        EXPECT_EQ(boxes(dlg), typed);

        dialogs.clear();
        dialogs.answers = {ui::vbOK};
        dlg.cmdCopy_Click();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        EXPECT_EQ(dlg.txtFluidId->text(), "Mud 7");
        EXPECT_EQ(dlg.txtSAFETY->toPlainText(), "notes");

        // After a copy with OK nothing has been typed since, so a third copy runs without asking.
        dialogs.clear();  // the copy replaced nothing typed since
        dlg.cmdCopy_Click();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    }
}

// The pick list is built by cmdPick; clicking twice checks that it is rebuilt from the stored
// tests rather than appended to.
TEST_F(TestRelatedInfo, PickListListsTheStoredTestsAndPickingCopies) {
    addTest("Older", "B1", "2024-01-01 10:00:00", "F1");
    addTest("Newer", "PVT", "2024-03-01 10:00:00", "F2");
    frmTestRelatedInfo dlg(&conn);
    dlg.txtBobNo->setText("B1");

    dlg.cmdPick_Click();
    dlg.cmdPick_Click();  // rebuilt, not doubled
    const FlexGridModel& pick = *dlg.Gridcopy->gridModel();
    EXPECT_FALSE(dlg.Gridcopy->isHidden());
    ASSERT_EQ(pick.Rows(), 2);
    EXPECT_EQ(pick.TextMatrix(0, 0), "Newer");  // no header: row 0 is the newest
    EXPECT_EQ(pick.TextMatrix(0, 3), "PVT");
    EXPECT_EQ(pick.TextMatrix(1, 0), "Older");

    // Another test kind: asked first; Cancel keeps the list.
    dlg.Gridcopy->gridModel()->Row(0);
    // The Cancel answer is queued before the click that asks.
    dialogs.answers.push_back(ui::vbCancel);
    dlg.Gridcopy_Click();
    // Row 0 is the PVT test while the bob typed is B1, so picking it asks with OK and Cancel.
    EXPECT_EQ(dialogs.texts(), QStringList{"Are you sure you want to select this test type?"});
    EXPECT_EQ(dialogs.messages[0].style, ui::vbOKCancel);
    EXPECT_FALSE(dlg.Gridcopy->isHidden());
    EXPECT_EQ(dlg.txtCopyFrom->text(), "");

    // The same kind: no question; the list hides and the copy runs.
    dialogs.clear();
    // Row 1 has the same kind as the bob typed: no question; the list hides, its name goes into
    // txtCopyFrom and the copy runs as cmdCopy would.
    dlg.Gridcopy->gridModel()->Row(1);
    dlg.Gridcopy_Click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dlg.Gridcopy->isHidden());
    EXPECT_EQ(dlg.txtCopyFrom->text(), "Older");
    EXPECT_EQ(dlg.txtFluidId->text(), "F1");
}

}  // namespace

namespace {

// The caller's protocol with a real modal show: the start button's hide ends
// exec(). A timer closes the dialog should it ever stay up.
TEST_F(TestRelatedInfo, ModalShowReturnsWhenStartHidesTheDialog) {
    frmTestRelatedInfo dlg(&conn);
    dlg.setWindowTitle("Input Test Information");
    // A zero-delay timer runs once exec's event loop has started; the click's hide then ends exec.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.txtTestName->setText("Run 1");
        dlg.txtBobNo->setText("B5");
        dlg.cmdOk->click();
    });
    // A later reject ends exec if the start never hides the dialog, so the test cannot hang.
    QTimer::singleShot(5000, &dlg, &QDialog::reject);
    dlg.exec();
    EXPECT_FALSE(dlg.Cancelled);
    // The B5 radius was filled by the bob lookup when txtBobNo was set, and stays readable after
    // the hide.
    EXPECT_EQ(dlg.txtBobRadius->text(), "1.5987");  // the hidden dialog stays readable
}

// Leaving the cell editor for another control commits it.
TEST_F(TestRelatedInfo, LeavingTheCellEditorCommitsIt) {
    frmTestRelatedInfo dlg(&conn);
    dlg.show();
    // An active window is needed for focus to move between its controls, so that the editor gets
    // its focus-out.
    dlg.activateWindow();
    QApplication::setActiveWindow(&dlg);
    FlexGridModel& grid = additives(dlg);
    grid.Row(4);
    grid.Col(2);
    dlg.MSFlexGrid1_Click();
    ASSERT_FALSE(dlg.txtOverlap->isHidden());
    // The editor is placed over the current cell: the grid's top-left plus that cell's rectangle.
    EXPECT_EQ(dlg.txtOverlap->geometry().topLeft(),
              dlg.MSFlexGrid1->geometry().topLeft() + dlg.MSFlexGrid1->CellRect().topLeft());
    dlg.txtOverlap->setText("kg/m3");
    dlg.txtFluidId->setFocus(Qt::TabFocusReason);
    // Lets the focus change be handled before checking that the editor closed and wrote back.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.txtOverlap->isHidden());
    EXPECT_EQ(grid.TextMatrix(4, 2), "kg/m3");
}

}  // namespace

namespace {

// Tab moves through the additive grid cell by cell, row by row, writing each
// cell back; after the last cell it leaves the grid. Nothing typed for the
// next additive lands in Test Name.
TEST_F(TestRelatedInfo, TabMovesCellByCellAndLeavesAfterTheLast) {
    frmTestRelatedInfo dlg(&conn);
    dlg.show();
    dlg.activateWindow();
    QApplication::setActiveWindow(&dlg);
    QApplication::processEvents();
    FlexGridModel& grid = additives(dlg);
    // Sends the key to whatever holds focus, which is the editor while a cell is open; back uses
    // Backtab with Shift.
    const auto tab = [&](bool back = false) {
        QKeyEvent k(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &k);
        QApplication::processEvents();
    };
    // The grid's current row and column.
    const auto at = [&] { return std::make_pair(dlg.MSFlexGrid1->Row(), dlg.MSFlexGrid1->Col()); };
    grid.Row(1);
    grid.Col(0);
    dlg.MSFlexGrid1_Click();
    ASSERT_EQ(QApplication::focusWidget(), dlg.txtOverlap);
    const QStringList typed{"Guar", "30", "ppt", "G-17"};
    // Each Tab writes the editor into its cell and moves one column on.
    for (const QString& t : typed) {
        dlg.txtOverlap->setText(t);
        tab();
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.TextMatrix(1, c), typed[c]);
    // Tab from the last column goes to column 0 of the next row.
    EXPECT_EQ(at(), std::make_pair(2, 0));  // on to the next additive
    EXPECT_EQ(QApplication::focusWidget(), dlg.txtOverlap);
    // Shift+Tab returns to (1,3) and reopens it with its written text.
    tab(true);
    EXPECT_EQ(at(), std::make_pair(1, 3));
    EXPECT_EQ(dlg.txtOverlap->text(), "G-17");

    // A refused text keeps its cell open.
    dlg.txtOverlap->setText(QString(51, 'x'));
    tab();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(dlg.txtOverlap->isHidden());
    EXPECT_EQ(grid.TextMatrix(1, 3), "G-17");
    // A valid text so that the commit on the next click passes and adds no second message.
    dlg.txtOverlap->setText("G-18");

    // From the last cell Tab leaves the grid.
    grid.Row(grid.Rows() - 1);
    grid.Col(grid.Cols() - 1);
    dlg.MSFlexGrid1_Click();
    dlg.txtOverlap->setText("L-9");
    tab();
    EXPECT_TRUE(dlg.txtOverlap->isHidden());
    EXPECT_EQ(grid.TextMatrix(grid.Rows() - 1, grid.Cols() - 1), "L-9");
    EXPECT_NE(QApplication::focusWidget(), dlg.MSFlexGrid1);
    // No key of the Tab sequence lands in Test Name, and the message count is still the earlier
    // single refusal.
    EXPECT_EQ(dlg.txtTestName->text(), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// Opening another cell writes the open one back first; coming back to a cell
// whose text was refused keeps that text for editing.
TEST_F(TestRelatedInfo, OpeningAnotherCellCommitsTheOpenOne) {
    // No show here: the test drives the grid and editor through their handlers directly.
    frmTestRelatedInfo dlg(&conn);
    FlexGridModel& grid = additives(dlg);
    grid.Row(1);
    grid.Col(0);
    dlg.MSFlexGrid1_Click();
    dlg.txtOverlap->setText("Salt");
    grid.Row(20);
    grid.Col(3);
    // Opening (20,3) first writes the open editor into (1,0).
    dlg.MSFlexGrid1_Click();
    EXPECT_EQ(grid.TextMatrix(1, 0), "Salt");
    EXPECT_EQ(grid.TextMatrix(20, 3), "");
    dlg.txtOverlap->setText(QString(60, 'z'));
    // Called directly because the dialog is not shown; the refused text makes the edited cell
    // current again.
    dlg.txtOverlap_LostFocus();  // refused; the edited cell is current again
    EXPECT_EQ(grid.Row(), 20);
    // Reopening that cell brings back the refused text for editing rather than the empty cell.
    dlg.MSFlexGrid1_Click();
    EXPECT_EQ(dlg.txtOverlap->text(), QString(60, 'z'));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
