// Edit Test Info on the opened test: the fields it saves are what the
// numbers are computed from (a rheology test's bob, a PVT test's initial
// density, a swell test's sample length), so the window reads the test again
// and every report written right after the save is the one a fresh open
// writes.

#include "MainWindowFixture.h"
#include "support/XlsxSheet.h"

#include "dialogs/frmViewRelatedInfo.h"
#include "platform/FlexGrid.h"
#include "platform/Workbook.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

using testing_support::MainWindowTest;
using testing_support::ModalShowerScope;
using testing_support::Seeder;
using testing_support::XlsxSheet;

namespace {

// Every filled cell of a workbook's sheet, row by row.
QStringList cellsOf(const QString& path) {
    const XlsxSheet sheet(path);
    EXPECT_TRUE(sheet.ok()) << sheet.error().toStdString();
    QStringList rows;
    for (int r : sheet.filledRows()) rows << QString::number(r) + ": " + sheet.row(r, 40).join('|');
    return rows;
}

struct Reports {
    QByteArray csv;
    QStringList brief;
    QStringList detail;
    QStringList grid;  // the result grid's lines
};

class EditTestInfoTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        previousOpener_ = Workbook::setOpener([this](const QString& p) {
            workbooks_ << p;
            return true;
        });
    }
    void TearDown() override {
        Workbook::setOpener(previousOpener_);
        MainWindowTest::TearDown();
    }

    // The CSV report, both workbooks and the result grid of the opened test.
    Reports write(frmMain& w, const QString& tag) {
        Reports r;
        const QString csv = file(tag + ".csv");
        dialogs_.files.push_back(csv);
        w.cmdREPORT_Click();
        QFile f(csv);
        if (f.open(QIODevice::ReadOnly)) r.csv = f.readAll();
        workbooks_.clear();
        w.cmdExportExcel_Click();
        w.cmdExcelDetail_Click();
        EXPECT_EQ(workbooks_.size(), 2);
        if (workbooks_.size() == 2) {
            r.brief = cellsOf(workbooks_[0]);
            r.detail = cellsOf(workbooks_[1]);
        }
        const FlexGridModel& grid = *w.MSFlexGrid1->gridModel();
        for (int row = 0; row < grid.Rows(); ++row) {
            QStringList cells;
            for (int c = 0; c < grid.Cols(); ++c) cells << grid.TextMatrix(row, c);
            r.grid << cells.join('|');
        }
        return r;
    }

    QStringList workbooks_;
    Workbook::Opener previousOpener_;
};

struct Case {
    const char* what;
    std::function<void(Seeder&)> store;  // stores the test "T" with its points
    std::function<void(frmViewRelatedInfo&)> edit;
};

}  // namespace

TEST_F(EditTestInfoTest, ReportsWrittenRightAfterASaveAreThoseOfAFreshOpen) {
    const Case cases[] = {
        {"a PVT test's initial density 1.2 to 1.25",
         [](Seeder& s) {
             const qint64 id = s.test("T", "PVT", "1.5", 100.0, 1.2);
             s.measured(id, 60, 100, 1000, 10, 0.5);
             s.measured(id, 150, 212, 5000, 10, 1.25);
         },
         [](frmViewRelatedInfo& d) { d.txtBobLength->setText("1.25"); }},
        {"a rheology test's bob B1 to B2",
         [](Seeder& s) {
             const qint64 id = s.test("T", "B1");
             s.measured(id, 60, 100, 1000, 1021.38, 204.4, 1);
             s.measured(id, 120, 100, 1000, 510.69, 127.75, 1);
             s.measured(id, 180, 100, 1000, 170.23, 76.65, 1);
         },
         [](frmViewRelatedInfo& d) { d.txtBobNo->setText("B2"); }},
        {"a swell test's sample length 0.5 to 0.8",
         [](Seeder& s) {
             const qint64 id = s.test("T", "LSM", "30", 12.5, 0.5);
             s.measured(id, 60, 100, 0, 0, 0.012);
             s.measured(id, 3600, 180, 0, 0, 0.0305);
         },
         [](frmViewRelatedInfo& d) { d.txtBobLength->setText("0.8"); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Seeder seed(db_.path());
            seed.run("DELETE FROM TEST_RESULT");
            seed.run("DELETE FROM TEST_INFO");
            c.store(seed);
        }
        auto w = start();
        ASSERT_TRUE(open(*w, "T"));
        const QString tag = QString::number(++n);
        const Reports before = write(*w, tag + "-before");

        ModalShowerScope scope([&](QDialog& d) {
            auto* dlg = qobject_cast<frmViewRelatedInfo*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return 0;
            c.edit(*dlg);
            dlg->cmdOk_Click();
            return 0;
        });
        w->cmdRelated->click();
        const Reports saved = write(*w, tag + "-saved");
        ASSERT_TRUE(open(*w, "T"));
        const Reports fresh = write(*w, tag + "-fresh");
        EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join('\n').toStdString();

        EXPECT_NE(before.csv, fresh.csv);  // the edit changes the numbers
        EXPECT_EQ(saved.csv, fresh.csv);
        EXPECT_EQ(saved.brief, fresh.brief);
        EXPECT_EQ(saved.detail, fresh.detail);
        EXPECT_EQ(saved.grid, fresh.grid);
        dialogs_.clear();
    }
}

// An edit of the description alone stores back every number as it was,
// though its box showed it rounded: a swell test's sample length shown in mm
// (0.123456789 in as 3.135802), and values beyond the 15 digits a box shows.
// A box that was edited stores what was typed.
TEST_F(EditTestInfoTest, ADescriptionOnlyEditStoresEveryNumberAsItWas) {
    const struct {
        const char* what;
        const char* bob;
        const char* rotor;
        double radius, length;
        const char* column;  // the column whose value a box shows rounded
        const char* stored;  // that value as SQL writes it
    } cases[] = {
        {"an SI swell test's sample length", "LSM", "30", 12.5, 0.123456789, "BOB_EFF_LENGTH", "0.123456789"},
        {"a rheology test's bob radius of 17 digits", "B1", "R1", 1.7245000000000012, 3.8, "BOB_RADIUS",
         "1.7245000000000012"},
        {"a PVT test's initial density of 17 digits", "PVT", "1.5", 100.0, 1.2000000000000002, "BOB_EFF_LENGTH",
         "1.2000000000000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Seeder seed(db_.path());
            seed.run("DELETE FROM TEST_INFO");
            seed.test("T", c.bob, c.rotor, c.radius, c.length);
        }
        auto w = start();
        gUnitSystem = 2;  // SI: the sample length shown in mm
        ASSERT_TRUE(open(*w, "T"));
        QString shownLength;
        {
            ModalShowerScope scope([&](QDialog& d) {
                auto* dlg = qobject_cast<frmViewRelatedInfo*>(&d);
                EXPECT_NE(dlg, nullptr);
                if (!dlg) return 0;
                shownLength = dlg->txtBobLength->text();
                dlg->txtSAFETY->setPlainText("new note");
                dlg->cmdOk->click();
                return 0;
            });
            w->cmdRelated->click();
        }
        EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join('\n').toStdString();
        Seeder check(db_.path());
        EXPECT_EQ(check.count("TEST_INFO", "SAFETY = 'new note'"), 1);
        EXPECT_EQ(check.count("TEST_INFO", QStringLiteral("%1 = %2").arg(c.column, c.stored)), 1);
        if (QByteArray(c.bob) == "LSM") {
            EXPECT_EQ(shownLength, "3.135802");
            // Typed anew, the length typed is stored (converted to inches).
            ModalShowerScope scope([&](QDialog& d) {
                auto* dlg = qobject_cast<frmViewRelatedInfo*>(&d);
                if (!dlg) return 0;
                dlg->txtBobLength->setText("2.54");
                dlg->cmdOk->click();
                return 0;
            });
            w->cmdRelated->click();
            EXPECT_EQ(check.count("TEST_INFO", "ABS(BOB_EFF_LENGTH - 0.1) < 1e-12"), 1);
        }
        dialogs_.clear();
    }
}

// Edit Test Info on a test deleted since it was opened says so, as the
// reports do, and opens no dialog.
TEST_F(EditTestInfoTest, ATestNoLongerStoredIsSaid) {
    Seeder(db_.path()).test("Gone", "B1");
    auto w = start();
    ASSERT_TRUE(open(*w, "Gone"));
    Seeder(db_.path()).run("DELETE FROM TEST_INFO");
    int shown = 0;
    ModalShowerScope scope([&](QDialog&) {
        ++shown;
        return 0;
    });
    w->cmdRelated->click();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dialogs_.texts(), QStringList{"The test \"Gone\" is no longer stored.  It may have been deleted; "
                                            "please open a saved test again."});
}
