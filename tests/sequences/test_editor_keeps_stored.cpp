// What the sequence editor stored, or another program did, stays as it is
// unless the operator changed it: ramp entries past those Ramp Detail shows
// are kept by Save, and a value the editor stored itself (316 °C as 601 °F,
// shown as 316.11) is not refused when it comes back unedited.

#include "SequenceFixture.h"

#include "data/SequenceLimits.h"
#include "platform/FlexGrid.h"
#include "sequences/frmSetup.h"

#include <QLineEdit>

using namespace testing_support;

namespace {

class KeepsStoredTest : public SequenceFixture {
protected:
    void useSettings(int unitSystem) {
        writeSettings({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", unitSystem == 1 ? "CGS" : "SI",
                       "Kunit ,1", "SF ,1", "BY the Speed"});
        useUnits(unitSystem, false);
    }
    // Types `text` into a step cell through the grid's in-cell editor.
    static void editStepCell(frmSetup& w, int row, int col, const QString& text) {
        FlexGridModel& grid = w.StepGrid();
        grid.Row(row);
        grid.Col(col);
        w.MSFlexGrid1_Click();
        w.txtOverlap2->setText(text);
        w.txtOverlap2_KeyDown('1', 0);
        w.txtOverlap2_LostFocus();
    }
    // The stored ramp entries, one text each: step number, speed, time, interval.
    QStringList entryTexts(int seqId) {
        QStringList out;
        for (const QVariantList& e : rampEntriesOf(seqId)) {
            QStringList values;
            for (const QVariant& v : e) values << QString::number(v.toDouble());
            out << values.join(' ');
        }
        return out;
    }
};

}  // namespace

// A sequence of 45 ramp entries (written by another program: the unit
// windows run all of them) opened in the editor says how many it holds;
// one step cell edited and saved, all 45 are stored as they were.
TEST_F(KeepsStoredTest, SaveKeepsTheRampEntriesRampDetailDoesNotShow) {
    const int id = addSequence("Long ramp");
    addStep(id, {1, 10, 200, 5, 10, 300, 1000, 50, 5, 1, 1});
    for (int k = 1; k <= 45; ++k) addRampEntry(id, k, 100 + k, 10 + k, 5);
    const QStringList entries = entryTexts(id);
    ASSERT_EQ(entries.size(), 45);

    useSettings(1);
    frmSetup w(&conn, nullptr);
    ASSERT_EQ(w.Store().mSeqId, id);
    EXPECT_EQ(dialogs.texts(), QStringList{frmSetup::RampEntriesNotShownMessage("Long ramp", 45)});
    EXPECT_TRUE(dialogs.texts().value(0).contains("holds 45 ramp entries")) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(w.RampDefineGrid().TextMatrix(seqlimits::kMaxRampEntries, 0), "50");  // entry 40 shown

    dialogs.clear();
    editStepCell(w, 1, seqgrid::colTemp, "210");
    ASSERT_TRUE(w.SequenceChanged());
    w.cmdSaveChange_Click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(stepsOf(id).value(0).value(1).toDouble(), 210);
    EXPECT_EQ(entryTexts(id).size(), 45);
    EXPECT_EQ(entryTexts(id), entries);
}

// In SI, 316 °C is stored as 601 °F and shown as 316.11: another step edited,
// Save stores the sequence with the 601 °F kept; typed back as shown, it is
// the stored value still. A temperature typed above 316 °C is refused.
TEST_F(KeepsStoredTest, AStepStoredAtTheHighestTemperatureSavesUnedited) {
    const int id = addSequence("Hot");
    addStep(id, {1, 10, seqlimits::kMaxStoredTempF, 5, 10, 300, 1000, 50, 5, 1, 0});
    addStep(id, {2, 10, 200, 5, 10, 300, 1000, 50, 5, 1, 0});

    useSettings(2);
    frmSetup w(&conn, nullptr);
    ASSERT_EQ(w.Store().mSeqId, id);
    ASSERT_EQ(w.StepGrid().TextMatrix(1, seqgrid::colTemp), "316.11");

    struct Case {
        const char* what;
        int row;
        const char* typed;
        double step1, step2;  // °F stored after Save
    } cases[] = {
        {"step 2 edited", 2, "100", 601, 212},
        {"316.11 typed back into step 1", 1, "316.11", 601, 212},
        {"316 typed into step 1", 1, "316", 601, 212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        editStepCell(w, c.row, seqgrid::colTemp, c.typed);
        w.cmdSaveChange_Click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        EXPECT_FALSE(w.SequenceChanged());
        EXPECT_EQ(stepsOf(id).value(0).value(1).toDouble(), c.step1);
        EXPECT_EQ(stepsOf(id).value(1).value(1).toDouble(), c.step2);
    }

    // What the operator types is checked as typed.
    dialogs.clear();
    editStepCell(w, 1, seqgrid::colTemp, "316.2");
    w.cmdSaveChange_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Temperature input out of range."});
    EXPECT_EQ(stepsOf(id).value(0).value(1).toDouble(), 601);
}
