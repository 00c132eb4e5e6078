// Viewing and editing the opened test's information: what the dialog shows
// per test kind, its checks, and the rewrite of the information and the
// additives that a later open sees.

#include "data/DateText.h"
#include "data/Globals.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "data/OpenedTest.h"
#include "data/Settings.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "dialogs/frmViewRelatedInfo.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "data/StoredTestsFixture.h"
#include "support/DatabaseFaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

using testing_support::StoredTestsFixture;

namespace {

class ViewRelatedInfo : public StoredTestsFixture {
protected:
    void SetUp() override {
        StoredTestsFixture::SetUp();
        // The button reads the stored test through info, so info must be connected to the
        // fixture's connection before any open() or click().
        info.ConnectX(&conn);
    }
    // Opens a stored test as the main window does.
    void open(const QString& name, qint32 kind) {
        info.TEST_NAME(name);
        // GetTestDetail looks the test up by the name set just before it; Eof means no stored row
        // has that name, and the assertion stops the helper there.
        info.GetTestDetail();
        ASSERT_FALSE(info.Eof());
        opened.OpenedTestName = name;
        // The whole stored row and its key are kept as the opened test. Later tests show that the
        // dialog reloads and rewrites by OpenedTestId, not by the name.
        opened.OpenedTestInfo = info.All();
        opened.OpenedTestId = qint32(info.Test_Id());
        // In these tests kind 0 is used for rheology tests, 1 for PVT ("PVT") tests and 2 for
        // swell ("LSM") tests. The dialog picks its labels and which boxes to hide from it.
        opened.TestType = kind;
    }
    // Runs the button with a show step that acts on the dialog.
    void click(const relatedinfo::ShowModal& act) {
        // The act step replaces the modal show and gets the dialog to drive. The refill callback
        // only counts calls, so refills shows how many saves asked the caller to refill; a cancel
        // or a refused save leaves it unchanged.
        relatedinfo::cmdRelated_Click(&conn, info, additive, opened, [this] { ++refills; }, act);
    }

    clsTEST_INFO info;
    clsTEST_ADDITIVE additive;
    OpenedTest opened;
    // Starts at 0 for each test, so each test's expected count is its own number of completed
    // saves.
    int refills = 0;
};

// Without an opened test nothing happens; a test deleted since it was
// opened shows no dialog and is said, as the reports say it.
TEST_F(ViewRelatedInfo, NothingHappensWithoutAnOpenedTestAndATestGoneIsSaid) {
    bool shown = false;
    // A default OpenedTest has no opened test, so the act step must never run and no message may
    // appear.
    click([&](frmViewRelatedInfo&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(dialogs.messages.empty());

    addTest("Gone");
    open("Gone", 0);
    // The row is removed after open(), so the opened test still looks valid but the button's fresh
    // lookup finds nothing.
    sql("DELETE FROM TEST_INFO");
    click([&](frmViewRelatedInfo&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs.texts(), QStringList{"The test \"Gone\" is no longer stored.  It may have been deleted; "
                                           "please open a saved test again."});
}

TEST_F(ViewRelatedInfo, ShowsTheStoredRheologyTest) {
    // The arguments are matched by the dialog checks below: bob no. B2, fluid, notes with spaces
    // around them, rotor R1, radius 1.2, length 3.8, pH 6.5 before and 7.5 after.
    const int id = addTest("Rheo", "B2", "2024-05-06 07:08:09", "Fluid A", "  the notes  ", "R1", 1.2, 3.8, 6.5, 7.5);
    addAdditive(id, "Salt", 2.5, "%", "L1");
    addAdditive(id, "Clay", 5, "g", "L2");
    open("Rheo", 0);
    // With the copy emptied, the fluid id read back after the click can only have come from the
    // button reloading the row.
    opened.OpenedTestInfo.clear();  // renewed from the database

    click([&](frmViewRelatedInfo& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Test Related Information");
        EXPECT_TRUE(dlg.Cancelled);
        EXPECT_EQ(dlg.txtTestName->text(), "Rheo");
        EXPECT_EQ(dlg.txtFluidId->text(), "Fluid A");
        EXPECT_EQ(dlg.txtTestDate->text(), ShortDateText(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
        EXPECT_EQ(dlg.txtBobNo->text(), "B2");
        EXPECT_EQ(dlg.txtBobRadius->text(), "1.2");  // stored, not the bob table's 1.2276
        EXPECT_EQ(dlg.txtBobLength->text(), "3.8");
        EXPECT_EQ(dlg.txtPreTestPH->text(), "6.5");
        EXPECT_EQ(dlg.txtPostTestPH->text(), "7.5");
        EXPECT_EQ(dlg.txtResearchName->text(), "Res");
        // The stored notes are shown with their outer spaces trimmed.
        EXPECT_EQ(dlg.txtSAFETY->toPlainText(), "the notes");
        EXPECT_FALSE(dlg.txtPreTestPH->isHidden());
        EXPECT_EQ(dlg.Label1(10)->text(), "Pre-Test pH:");
        EXPECT_EQ(dlg.Label1(14)->text(), "Rotor Number:");
        const FlexGridModel& grid = *dlg.MSFlexGrid1->gridModel();
        // 21 rows are a header row plus 20 additive lines, so stored additives start at row 1.
        EXPECT_EQ(grid.Rows(), 21);
        EXPECT_EQ(grid.TextMatrix(1, 0), "Salt");
        EXPECT_EQ(grid.TextMatrix(1, 1), "2.5");  // no sign position here
        EXPECT_EQ(grid.TextMatrix(2, 2), "g");
        EXPECT_EQ(grid.TextMatrix(2, 3), "L2");
        // Grid rows past the stored additives stay empty.
        EXPECT_EQ(grid.TextMatrix(3, 0), "");

        // The lookup here is case-sensitive.
        dlg.txtBobNo->setText("b4");
        // "b4" matches no bob, so the stored radius stays in the box.
        EXPECT_EQ(dlg.txtBobRadius->text(), "1.2");
        dlg.txtBobNo->setText("B4");
        // Typing a known bob number fills both radius and length from the bob table (B4 gives
        // 0.8622 and 3.810).
        EXPECT_EQ(dlg.txtBobRadius->text(), "0.8622");
        EXPECT_EQ(dlg.txtBobLength->text(), "3.810");
        // On cancel Cancelled stays true, no refill happens, and the B4 shown in the box never
        // reaches the stored BOB_NO.
        dlg.cmdCancel_Click();
    });
    EXPECT_EQ(opened.OpenedTestInfo.value(clsTEST_INFO::colFLUID_ID).toString(), "Fluid A");
    EXPECT_EQ(refills, 0);
    EXPECT_EQ(scalar("SELECT BOB_NO FROM TEST_INFO").toString(), "B2");
}

TEST_F(ViewRelatedInfo, LabelsFollowTheTestKind) {
    // gLengthLabel is global, so it is set for the swell label check and put back at the end.
    const QString savedLabel = gLengthLabel;
    gLengthLabel = "(mm)";
    addTest("Pvt", "PVT");
    addTest("Swell", "LSM");

    open("Pvt", 1);
    click([&](frmViewRelatedInfo& dlg) {
        EXPECT_EQ(dlg.Label1(14)->text(), "Radius(cm):");
        EXPECT_EQ(dlg.Label1(15)->text(), "Test Type:");
        EXPECT_EQ(dlg.Label1(8)->text(), "Initial Volume:");
        EXPECT_EQ(dlg.Label1(1)->text(), "Initial Density");
        EXPECT_TRUE(dlg.Label1(10)->isHidden());
        EXPECT_TRUE(dlg.txtPreTestPH->isHidden());
        EXPECT_TRUE(dlg.Label1(9)->isHidden());
        EXPECT_TRUE(dlg.txtPostTestPH->isHidden());
        // For a PVT test the hidden pH boxes are also left empty.
        EXPECT_EQ(dlg.txtPreTestPH->text(), "");
    });

    open("Swell", 2);
    click([&](frmViewRelatedInfo& dlg) {
        EXPECT_EQ(dlg.Label1(14)->text(), "Sample Compact Time (min):");
        EXPECT_EQ(dlg.Label1(15)->text(), "Test Type:");
        EXPECT_EQ(dlg.Label1(8)->text(), "Sample Wt (g):");
        EXPECT_EQ(dlg.Label1(1)->text(), "Sample Length (mm)");  // the display length unit
        EXPECT_EQ(dlg.Label1(10)->text(), "Sample Hardness:");
        EXPECT_EQ(dlg.Label1(9)->text(), "Sample Compact Press (psi):");
        EXPECT_FALSE(dlg.txtPreTestPH->isHidden());
        EXPECT_FALSE(dlg.txtPostTestPH->isHidden());
    });
    gLengthLabel = savedLabel;
}

TEST_F(ViewRelatedInfo, SaveRewritesTheInformationAndAdditivesForALaterOpen) {
    const int id = addTest("Edit me", "B1", "2024-05-06 07:08:09", "Old fluid");
    // The second test's additive lets the final checks prove the rewrite touches only the edited
    // test's additives.
    addAdditive(id, "Old 1", 1);
    addAdditive(id, "Old 2", 2);
    const int other = addTest("Other");
    addAdditive(other, "Keep", 3);
    open("Edit me", 0);

    click([&](frmViewRelatedInfo& dlg) {
        dlg.txtTestName->setText("Renamed");  // shown, never stored
        dlg.txtFluidId->setText("New fluid");
        dlg.txtResearchName->setText("Ann");
        dlg.txtRotoNo->setText("R2");
        // Setting B5 fills radius and length from the bob table. The radius typed after it
        // overrides that value, while the looked-up length is kept.
        dlg.txtBobNo->setText("B5");
        dlg.txtBobRadius->setText(" 1.6 ");
        dlg.txtPreTestPH->setText("");  // an empty number box is 0
        dlg.txtPostTestPH->setText("8.25");
        dlg.txtSAFETY->setPlainText("New notes");
        FlexGridModel& grid = *dlg.MSFlexGrid1->gridModel();
        grid.TextMatrix(1, 0, "Barite");
        // An empty amount is stored as 0, as the "Barite|0|lb|Q9" check shows.
        grid.TextMatrix(1, 1, "");
        grid.TextMatrix(1, 2, "lb");
        grid.TextMatrix(1, 3, "Q9");
        grid.TextMatrix(2, 0, "");  // row 2 empty: the Old 2 row and row 3 are not stored
        grid.TextMatrix(2, 1, "");
        // Only rows before the first empty row are stored, so this row is dropped.
        grid.TextMatrix(3, 0, "Ignored");
        dlg.cmdOk_Click();
        EXPECT_FALSE(dlg.Cancelled);
    });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(refills, 1);
    // additivesOf lists name|amount|unit|lot. "Keep|3|%|L1" shows that the other test's additive
    // is untouched, with its default unit and lot.
    EXPECT_EQ(additivesOf(id), QStringList{"Barite|0|lb|Q9"});
    EXPECT_EQ(additivesOf(other), QStringList{"Keep|3|%|L1"});

    // A later open shows the edit.
    clsTEST_INFO later;
    later.ConnectX(&conn);
    later.TEST_NAME("Edit me");
    later.GetTestDetail();
    ASSERT_FALSE(later.Eof());
    const RowArray row = later.All();
    // The typed "Renamed" is not stored; the name and the test time keep their stored values.
    EXPECT_EQ(row[clsTEST_INFO::colTEST_NAME].toString(), "Edit me");
    EXPECT_EQ(row[clsTEST_INFO::colTEST_TIME].toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(row[clsTEST_INFO::colFLUID_ID].toString(), "New fluid");
    EXPECT_EQ(row[clsTEST_INFO::colRESEARCHER_NAME].toString(), "Ann");
    EXPECT_EQ(row[clsTEST_INFO::colROTOR_NO].toString(), "R2");
    EXPECT_EQ(row[clsTEST_INFO::colBOB_NO].toString(), "B5");
    // " 1.6 " is trimmed and parsed, so it is stored as the number 1.6.
    EXPECT_DOUBLE_EQ(row[clsTEST_INFO::colBOB_RADIUS].toDouble(), 1.6);
    EXPECT_DOUBLE_EQ(row[clsTEST_INFO::colBOB_EFF_LENGTH].toDouble(), 3.8);  // from the B5 lookup
    EXPECT_DOUBLE_EQ(row[clsTEST_INFO::colPRETEST_PH].toDouble(), 0);
    EXPECT_DOUBLE_EQ(row[clsTEST_INFO::colPOSTTEST_PH].toDouble(), 8.25);
    EXPECT_EQ(row[clsTEST_INFO::colSAFETY].toString(), "New notes");
}

// The name and time of a stored test are shown, never stored: their boxes
// take no typing in the edit dialog, so nothing typed is dropped by a save.
// Start's dialog, which stores them, takes it.
TEST_F(ViewRelatedInfo, TheNameAndTimeBoxesTakeNoTypingWhereTheyAreNotStored) {
    addTest("Rename Me", "B1", "2024-05-06 07:08:09", "F");
    open("Rename Me", 0);
    // Typing is sent as key events, as a user would type. setText would bypass read-only, so it
    // could not show that the boxes refuse input. end(false) puts the cursor after the existing
    // text, so " 2" is appended to "F".
    const auto typeInto = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->end(false);
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &key);
        }
    };
    const QString shownTime = ShortDateText(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    click([&](frmViewRelatedInfo& dlg) {
        // The dialog is shown so that focus and key events reach its boxes.
        dlg.show();
        EXPECT_TRUE(dlg.txtTestName->isReadOnly());
        EXPECT_TRUE(dlg.txtTestDate->isReadOnly());
        EXPECT_FALSE(dlg.txtFluidId->isReadOnly());
        EXPECT_FALSE(dlg.txtTestName->focusPolicy() & Qt::TabFocus);  // Tab passes them by
        EXPECT_FALSE(dlg.txtTestDate->focusPolicy() & Qt::TabFocus);
        typeInto(dlg.txtTestName, "Renamed Run");
        typeInto(dlg.txtTestDate, "1");
        typeInto(dlg.txtFluidId, " 2");
        EXPECT_EQ(dlg.txtTestName->text(), "Rename Me");
        EXPECT_EQ(dlg.txtTestDate->text(), shownTime);
        // Only the editable fluid box took the keys.
        EXPECT_EQ(dlg.txtFluidId->text(), "F 2");
        dlg.cmdOk_Click();
    });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    // The save after the typing still leaves the stored name as it was.
    EXPECT_EQ(scalar("SELECT TEST_NAME FROM TEST_INFO").toString(), "Rename Me");
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "F 2");

    // Start's dialog is built on its own, and its name box accepts the same kind of typing.
    frmTestRelatedInfo start(&conn);
    start.show();
    EXPECT_FALSE(start.txtTestName->isReadOnly());
    typeInto(start.txtTestName, "New Run");
    EXPECT_EQ(start.txtTestName->text(), "New Run");
}

// A swell test's sample length is stored in inches and shown and edited in
// the display length unit; a save without a change keeps it.
TEST_F(ViewRelatedInfo, ASwellSampleLengthIsShownAndEditedInTheDisplayUnit) {
    // gUnitSystem is global and is set per case, so it is saved here and restored after the loop.
    const int savedUnits = gUnitSystem;
    addTest("Swell", "LSM", "2024-05-06 07:08:09", "F", "", "30", 12.5, 0.4, 80, 5000);
    auto storedLength = [&] { return scalar("SELECT BOB_EFF_LENGTH FROM TEST_INFO").toDouble(); };
    struct Case {
        int units;
        QString label, shown, typed;
        double stored;  // inches
    } cases[] = {{1, "Sample Length (in.)", "0.4", "", 0.4},
                 {1, "Sample Length (in.)", "0.4", "0.5", 0.5},
                 {2, "Sample Length (mm)", "10.16", "", 0.4},
                 {2, "Sample Length (mm)", "10.16", "25.4", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        // The previous case may have saved a new length, so each case starts from 0.4 in.
        sql("UPDATE TEST_INFO SET BOB_EFF_LENGTH = 0.4");
        gUnitSystem = c.units;
        // The label text follows the unit system, as the "(in.)" and "(mm)" labels of the cases
        // show.
        SetUnitLabels();
        open("Swell", 2);
        click([&](frmViewRelatedInfo& dlg) {
            EXPECT_EQ(dlg.Label1(1)->text(), c.label);
            EXPECT_EQ(dlg.txtBobLength->text(), c.shown);
            if (!c.typed.isEmpty()) dlg.txtBobLength->setText(c.typed);
            dlg.cmdOk_Click();
        });
        EXPECT_DOUBLE_EQ(storedLength(), c.stored);
        // The opened test's copy is also updated, and in inches, not in the shown unit.
        EXPECT_DOUBLE_EQ(opened.OpenedTestInfo.value(clsTEST_INFO::colBOB_EFF_LENGTH).toDouble(), c.stored);
    }
    gUnitSystem = savedUnits;
    SetUnitLabels();
    EXPECT_TRUE(dialogs.messages.empty());
}

// Names are not unique: the opened test is shown and rewritten by its key,
// never another test of its name.
TEST_F(ViewRelatedInfo, TheOpenedTestIsEditedByItsKey) {
    const int first = addTest("Twin", "B1", "2024-01-01 10:00:00", "Fluid 1");
    const int second = addTest("Other", "B2", "2024-01-02 10:00:00", "Fluid 2");
    open("Other", 0);
    // After this update both tests are named "Twin" and the opened name says "Twin". Only
    // OpenedTestId tells them apart, and the dialog must show and save the second test.
    sql("UPDATE TEST_INFO SET TEST_NAME = 'Twin' WHERE TEST_ID = ?", {second});
    opened.OpenedTestName = "Twin";
    click([&](frmViewRelatedInfo& dlg) {
        EXPECT_EQ(dlg.txtFluidId->text(), "Fluid 2");
        dlg.txtFluidId->setText("Edited");
        dlg.cmdOk_Click();
    });
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO WHERE TEST_ID = ?", {second}).toString(), "Edited");
    // The first test, which has the same name, is left as it was.
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO WHERE TEST_ID = ?", {first}).toString(), "Fluid 1");
    EXPECT_EQ(opened.OpenedTestInfo.value(clsTEST_INFO::colFLUID_ID).toString(), "Edited");
}

TEST_F(ViewRelatedInfo, SavingAPvtTestKeepsItsPistonColumns) {
    // For a PVT test the pH columns hold other values. Its pH boxes are hidden and empty, yet a
    // save must leave those stored numbers alone.
    addTest("Pvt", "PVT", "2024-05-06 07:08:09", "F", "", "0.7239", 10, 1.1, 2.48777e-06, 3.875);
    open("Pvt", 1);
    click([&](frmViewRelatedInfo& dlg) {
        dlg.txtFluidId->setText("G");
        dlg.cmdOk_Click();
    });
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "G");
    EXPECT_DOUBLE_EQ(scalar("SELECT PRETEST_PH FROM TEST_INFO").toDouble(), 2.48777e-06);
    EXPECT_DOUBLE_EQ(scalar("SELECT POSTTEST_PH FROM TEST_INFO").toDouble(), 3.875);
}

TEST_F(ViewRelatedInfo, ChecksRefuseTheSaveAndStoreNothing) {
    const int id = addTest("Checked");
    addAdditive(id, "Salt", 1);
    open("Checked", 0);
    struct Case {
        std::function<void(frmViewRelatedInfo&)> set;
        QString message;
    };
    // Each case breaks one limit: 100 for the name, 250 for the notes, 40 for an additive name,
    // and 50 for the other texts. Unit and lot messages name the grid line.
    const Case cases[] = {
        {[](auto& d) { d.txtTestName->setText(QString(101, 't')); }, "TestName too long. cannot over 100 char."},
        {[](auto& d) { d.txtSAFETY->setPlainText(QString(251, 'd')); },
         "Description cannot have more than 250 characters"},
        {[](auto& d) { d.MSFlexGrid1->TextMatrix(7, 0, QString(45, 'a')); },
         "Additive name too long. cannot over 40 char."},
        // The other texts against the lengths their columns store, field named.
        {[](auto& d) { d.txtFluidId->setText(QString(51, 'f')); }, "Fluid ID cannot have more than 50 characters"},
        {[](auto& d) { d.txtResearchName->setText(QString(51, 'r')); },
         "Researcher name cannot have more than 50 characters"},
        {[](auto& d) { d.txtRotoNo->setText(QString(51, '1')); }, "Rotor no. cannot have more than 50 characters"},
        {[](auto& d) { d.txtBobNo->setText(QString(51, 'b')); }, "Bob no. cannot have more than 50 characters"},
        {[](auto& d) { d.MSFlexGrid1->TextMatrix(1, 2, QString(51, 'u')); },
         "Additive unit cannot have more than 50 characters (additive line 1)"},
        {[](auto& d) { d.MSFlexGrid1->TextMatrix(1, 3, QString(51, 'l')); },
         "Additive lot number cannot have more than 50 characters (additive line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        dialogs.clear();
        click([&](frmViewRelatedInfo& dlg) {
            dlg.show();
            // The fluid is changed in every case, so the empty FLUID_ID at the end proves that no
            // refused save wrote anything.
            dlg.txtFluidId->setText("changed");
            c.set(dlg);
            dlg.cmdOk_Click();
            // A refused save leaves the dialog open and Cancelled true, so the user can correct
            // the field.
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(dlg.Cancelled);
            dlg.close();  // closing the window counts as cancelling
        });
        // Each case gives exactly one message, the one for its own field.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
    }
    EXPECT_EQ(refills, 0);
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "");
    EXPECT_EQ(additivesOf(id), QStringList{"Salt|1|%|L1"});

    // The limits themselves pass.
    click([&](frmViewRelatedInfo& dlg) {
        // Values exactly at their limits save, which brings refills to 1.
        dlg.txtTestName->setText(QString(100, 't'));
        dlg.txtSAFETY->setPlainText(QString(250, 'd'));
        dlg.MSFlexGrid1->TextMatrix(1, 0, QString(40, 'a'));
        dlg.cmdOk_Click();
    });
    EXPECT_EQ(refills, 1);
}

TEST_F(ViewRelatedInfo, ASaveIsAllOrNothingAndKeepsTheAdditivesNotShown) {
    const int id = addTest("Many");
    QStringList stored;
    // 23 additives are more than the grid's 20 lines, so three are never shown.
    for (int i = 1; i <= 23; ++i) {
        addAdditive(id, QStringLiteral("A%1").arg(i), i);
        stored << QStringLiteral("A%1|%2|%|L1").arg(i).arg(i);
    }
    open("Many", 0);

    // A statement that fails half-way (the database refuses the third additive):
    // the test is left exactly as it was.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON TEST_ADDITIVE WHEN NEW.ADDITIVE_NM = 'Third' "
        "BEGIN SELECT RAISE(ABORT, 'database is busy'); END");
    click([&](frmViewRelatedInfo& dlg) {
        dlg.txtFluidId->setText("New fluid");
        dlg.MSFlexGrid1->TextMatrix(3, 0, "Third");
        dlg.cmdOk_Click();
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The database's error text is passed through in the single message.
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("database is busy")) << dialogs.texts().join("|").toStdString();
    // All 23 stored additives, including the three not shown, survive the failed save.
    EXPECT_EQ(additivesOf(id), stored);
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "");
    sql("DROP TRIGGER refuse");

    // A save that succeeds rewrites the 20 shown and keeps the three beyond them.
    dialogs.clear();
    click([&](frmViewRelatedInfo& dlg) {
        dlg.MSFlexGrid1->TextMatrix(1, 0, "First");
        dlg.cmdOk_Click();
    });
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("|").toStdString();
    QStringList expected = stored;
    expected[0] = "First|1|%|L1";
    EXPECT_EQ(additivesOf(id), expected);

    // Values too long for their columns, reaching the rewrite past the dialog:
    // refused before anything is written.
    testinfo::TestInfoEdit edit;
    edit.fluidId = "Fine";
    edit.additives = {{"Salt", "1", QString(51, 'u'), "L"}};
    info.TEST_NAME("Many");
    // info is placed on the test's row again before the rewrite reads it.
    info.GetTestDetail();
    EXPECT_THROW(testinfo::RewriteTestInfo(&conn, info, additive, id, edit, false), db::DbError);
    EXPECT_EQ(additivesOf(id), expected);
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "");
}

// After a full disk refused a write (SQLite undid it itself) and room was
// made again, a save refused half-way, after the rewrite changed the fluid
// and deleted the additives to add them back: the test is as it was, as the
// message says.
TEST_F(ViewRelatedInfo, AfterAFullDiskASaveRefusedHalfWayLeavesTheTestAsItWas) {
    const int id = addTest("Mud");
    addAdditive(id, "Salt", 1);
    open("Mud", 0);
    // The fixture helper makes a write fail on a full disk first, so the later save starts after
    // that refused write.
    testing_support::RefuseAWriteOnAFullDisk(conn);
    sql("CREATE TRIGGER refuse BEFORE INSERT ON TEST_ADDITIVE WHEN NEW.ADDITIVE_NM = 'Third' "
        "BEGIN SELECT RAISE(ABORT, 'database is busy'); END");
    click([&](frmViewRelatedInfo& dlg) {
        dlg.txtFluidId->setText("New fluid");
        dlg.MSFlexGrid1->TextMatrix(2, 0, "Third");
        dlg.cmdOk_Click();
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("The stored test is as it was"))
        << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(additivesOf(id), QStringList{"Salt|1|%|L1"});
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "");
    // No transaction is left open, so later writes on this connection are not held inside a stale
    // one.
    EXPECT_FALSE(conn.InTransaction());
}

TEST_F(ViewRelatedInfo, CellEditorRefusesMoreThanFiftyCharacters) {
    // The cell editor is tested on its own dialog, with no opened test or database.
    frmViewRelatedInfo dlg;
    FlexGridModel& grid = *dlg.MSFlexGrid1->gridModel();
    grid.Row(2);
    grid.Col(3);
    // Clicking row 2, column 3 opens txtOverlap to edit that cell.
    dlg.MSFlexGrid1_Click();
    dlg.txtOverlap->setText(QString(51, 'x'));
    dlg.txtOverlap_LostFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot be over 50 char."});
    // Too-long text keeps the editor open and the cell unchanged; valid text is written to the
    // cell and hides the editor.
    EXPECT_FALSE(dlg.txtOverlap->isHidden());
    EXPECT_EQ(grid.TextMatrix(2, 3), "");
    dlg.txtOverlap->setText("Lot 5");
    dlg.txtOverlap_LostFocus();
    EXPECT_EQ(grid.TextMatrix(2, 3), "Lot 5");
    EXPECT_TRUE(dlg.txtOverlap->isHidden());
}

}  // namespace

namespace {

// The button's own modal show: the save button's hide ends exec().
TEST_F(ViewRelatedInfo, DefaultModalShowSaves) {
    addTest("Modal");
    open("Modal", 0);
    // A zero-delay timer runs once exec() has started its event loop, so the modal dialog is the
    // active modal widget by then.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<frmViewRelatedInfo*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // If the OK click fails to end exec(), this reject ends it after 5 s so the test cannot
        // hang.
        QTimer::singleShot(5000, dlg, &QDialog::reject);
        dlg->txtFluidId->setText("Saved");
        // The real button's click signal is used, not cmdOk_Click, so the dialog's own wiring is
        // what saves and ends the modal show.
        dlg->cmdOk->click();
    });
    // Without an act argument the button uses its default modal show.
    relatedinfo::cmdRelated_Click(&conn, info, additive, opened, [this] { ++refills; });
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(scalar("SELECT FLUID_ID FROM TEST_INFO").toString(), "Saved");
}

}  // namespace
