// The sequence exchange file: export of the editor's grids, import into new
// stored sequences, and the files the import refuses.

#include "data/CsvField.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/RecordFixture.h"
#include "data/clsSEQUENCE_INFO.h"
#include "platform/FileFilters.h"
#include "sequences/SequenceCsv.h"
#include "support/DatabaseFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

using namespace seqcsv;

namespace {

// Captures gUnitSystem and gBySR in its member initializers and writes them back in its
// destructor. As a fixture member it is built with the fixture, before SetUp changes either
// global, so each test's unit and entry mode settings are undone when the test ends and cannot
// leak into the next test.
struct ModeGuard {
    int unitSystem = gUnitSystem;
    bool bySR = gBySR;
    ~ModeGuard() {
        gUnitSystem = unitSystem;
        gBySR = bySR;
    }
};

// One stored step, in the column order of SEQUENCE_RAMP.
struct Step {
    // Field order matches the VALUES list in store(). Note that pressRate lands in FEILD1 and
    // cycles in CYCLE_LABEL. The editor's grid and the file use a different column order (see
    // shownInCgsBySpeed), so a field moved here must be moved in both places.
    double rampNo, elapse, temp, startError, speed, recordRate, press, runRamp, tempRate, cycles, pressRate;
};
// One stored ramp entry.
struct Ramp {
    double stepNo, speed, delay, interval;
};

// Row 0 of the editor's step grid, with its line breaks as "\r". The exported header differs from
// these texts (kKnownFile has "Elapse Time (min)" and "SPEED(Rpm)"), so the file's header does not
// come from this row.
const QStringList kStepHeader = {"Step No", "Elapse\rTime (min)", "Temp.\r(\u00B0F)", "Temp.\rError(\u00B0F)",
                                 "Temp. Ramp\rRate (\u00B0F/min)", "Speed (RPM)", "Press.\r(psi)",
                                 "Press.\rRate (psi/min)", "Record\rInterval\r(sec)", "Cycle", "Ramp"};
// The editor's ramp grid has three columns: time, speed and interval. The step number is not a
// column; the export writes it from the row's position, as " 1 ", " 2 " and so on.
const QStringList kRampHeader = {"Time(sec)", "Speed \r(RPM)", "interval(sec) "};

// The grids as the editor shows a stored sequence in CGS, entry by speed.
SequenceGridTexts shownInCgsBySpeed(const std::vector<Step>& steps, const std::vector<Ramp>& ramps) {
    // Cells are built as the editor would show them: masks such as "##0.##" turn 150 into "150.",
    // while CStr leaves 1000 as "1000". Speed is placed in grid column 5, after the temperature
    // ramp rate, which is the file's column order and not Step's.
    SequenceGridTexts g;
    g.steps << kStepHeader;
    for (const Step& s : steps)
        g.steps << QStringList{CStr(s.rampNo),        Format(s.elapse, "##0.##"), Format(s.temp, "##0.##"),
                               Format(s.startError, "##0"), Format(s.tempRate, "##0.##"), Format(s.speed, "##0.##"),
                               CStr(s.press),         CStr(s.pressRate),         CStr(s.recordRate),
                               CStr(s.cycles),        CStr(s.runRamp)};
    // The step grid holds only as many rows as there are steps. The ramp grid is always padded to
    // 40 rows; the export stops at the first blank row, so the padding never reaches the file.
    g.ramps << kRampHeader;
    // Forty rows is the editor's ramp capacity. The same limit is tested by
    // FortyFilledRampRowsExportFortyLines and by the refusal of a 41st entry.
    for (int r = 0; r < 40; ++r) {
        if (r < int(ramps.size()))
            g.ramps << QStringList{Format(ramps[r].delay, "##0"), Format(ramps[r].speed, "####0"),
                                   Format(ramps[r].interval, "##0")};
        else
            g.ramps << QStringList{"", "", ""};
    }
    return g;
}

// `dialogs` is a script for the user interface. `files`, `inputs` and `answers` queue the replies
// to the file dialog, the name prompts and the yes/no questions, consumed in order.
// `fileRequests`, `inputRequests` and `messages` record what the code under test asked for and
// showed.
class SequenceCsv : public testing_support::RecordFixture {
protected:
    void SetUp() override {
        RecordFixture::SetUp();
        // Unit system 1 with entry by speed is the mode the grids from shownInCgsBySpeed assume,
        // so the speeds written are the speeds stored.
        gUnitSystem = 1;
        gBySR = false;
        // The export looks the selected sequence up through `info`, so `info` must be tied to this
        // test's connection before any export runs.
        info.ConnectX(&conn);
    }

    // Stores a sequence through SQL; returns its key.
    int store(const QString& name, const std::vector<Step>& steps, const std::vector<Ramp>& ramps) {
        // The fixed header values stored here (20, 2, 5, 20, 0, 60) are also what an import stores
        // by default. ExportThenImportStoresAnIdenticalSequence compares every header column but
        // the name against them.
        sql("INSERT INTO SEQUENCE_INFO (SEQUENCE_NAME, TIME_BEFORE_READ, RAMP_SAMPLE_RATE, SAMPLE_POINTS_AVERAGE, "
            "SHUT_DOWN_ATIME, SHUT_DOWN_VISC, SAMPLE_INTERVAL) VALUES (?, 20, 2, 5, 20, 0, 60)",
            {name});
        // The key of the SEQUENCE_INFO row just inserted. Every step and ramp row below is tied to
        // it.
        const int id = lastKey();
        for (const Step& s : steps)
            sql("INSERT INTO SEQUENCE_RAMP (SEQUENCE_ID, RAMP_NO, RAMP_ELAPSE_TIME, RAMP_TEMP, RAMP_START_ERROR, "
                "SPEED, RECORD_RATE, RAMP_PRESS, RUN_RAMP, TEMPRAMP_RATE, CYCLE_LABEL, FEILD1) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, s.rampNo, s.elapse, s.temp, s.startError, s.speed, s.recordRate, s.press, s.runRamp,
                 s.tempRate, s.cycles, s.pressRate});
        for (const Ramp& r : ramps)
            sql("INSERT INTO SEQUENCE_RAMP_DEFINE (SEQUENCE_ID, RAMP_STEP_NO, RAMP_SPEED, DELAY_TIME, INTERVALs) "
                "VALUES (?, ?, ?, ?, ?)",
                {id, r.stepNo, r.speed, r.delay, r.interval});
        return id;
    }

    // Every non-key column of a table's rows of one sequence, in key order.
    QList<QVariantList> rowsOf(const QString& table, int id) {
        // ORDER BY 1 sorts by the row's own key, so rows come back in insertion order and two
        // sequences' rows can be compared position by position.
        QSqlQuery q = sql("SELECT * FROM " + table + " WHERE SEQUENCE_ID = ? ORDER BY 1", {id});
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            // Starting at column 2 leaves out the row key and SEQUENCE_ID, the parts that differ
            // between a sequence and its copy. Every value is read as a double, so 10 stored as an
            // integer equals 10.0 stored as a real.
            for (int c = 2; c < q.record().count(); ++c) row << q.value(c).toDouble();
            out << row;
        }
        return out;
    }
    // The whole SEQUENCE_INFO row after its key, name first. The list is empty when no sequence
    // has that name, so comparing against a missing sequence fails instead of crashing.
    QVariantList infoOf(const QString& name) {
        QSqlQuery q = sql("SELECT * FROM SEQUENCE_INFO WHERE SEQUENCE_NAME = ?", {name});
        QVariantList row;
        if (q.next())
            for (int c = 1; c < q.record().count(); ++c) row << q.value(c);
        return row;
    }
    // Tests read 0 as "no sequence of that name", for example ASSERT_NE(copy, 0) and
    // EXPECT_EQ(idOf("One"), 0).
    int idOf(const QString& name) {
        return scalar("SELECT SEQUENCE_ID FROM SEQUENCE_INFO WHERE SEQUENCE_NAME = ?", {name}).toInt();
    }
    // Totals over all sequences in the three tables. Comparing them before and after a refused
    // import proves that not a single row of any kind was added.
    std::array<int, 3> counts() {
        return {count("SEQUENCE_INFO"), count("SEQUENCE_RAMP"), count("SEQUENCE_RAMP_DEFINE")};
    }

    QString path(const QString& name) const { return tmp.dir() + "/" + name; }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        // An ASSERT in a void helper leaves only the helper, so the test goes on and fails later,
        // at the import or comparison that reads the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) {
        QFile f(path(name));
        // A file that cannot be read gives an empty array, which then fails the test's byte
        // comparison instead of aborting it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Imports a file answering the name prompts in turn.
    ImportResult importFile(const QString& name, const QList<std::optional<QString>>& names) {
        // The file reply is queued first because the import asks for the file before any name.
        // Then one reply is queued per name prompt; std::nullopt stands for the prompt being
        // cancelled. A file holding two sequences needs two replies.
        dialogs.files.push_back(path(name));
        for (const auto& n : names) dialogs.inputs.push_back(n);
        return ImportSequenceCsv(&conn, info);
    }

    // Declared before `info`, so it is built first and destroyed last.
    ModeGuard mode;
    clsSEQUENCE_INFO info;
};

// The second step has its ramp flag set (runRamp 1). Such a step needs at least one ramp entry,
// which is why the refusal test that drops the ramp lines names Step 2.
const std::vector<Step> kSteps = {
    {1, 10, 150, 5, 300, 10, 1000, 0, 10, 1, 100},
    {2, 5.5, 250, 3, 600, 5, 2000, 1, 7.5, 2, 0},
};
// Fields follow Ramp's order {stepNo, speed, delay, interval}, so the first entry is step 1 at 100
// rpm, with a 30 s delay and a 20 s interval.
const std::vector<Ramp> kRamps = {{1, 100, 30, 20}, {2, 200, 60, 10}, {3, 3, 15, 5}};

// Puts the degree sign in as one raw byte, the way the Latin-1 file holds it. A UTF-8 literal
// would give two bytes and break the byte-for-byte comparisons.
QByteArray deg(const char* before, const char* after) { return QByteArray(before) + '\xB0' + after; }

const QByteArray kKnownFile =
    QByteArray("Sequence of Z3080 Rheometer.\r\n"
               "\r\n"
               "Save Date: ,2024-01-02\r\n"
               "\r\n"
               "SEQUENCE_NAME,Known Seq\r\n"
               "\r\n"
               "\r\n"
               "Step No,Elapse Time (min),") +
    deg("Temp. (", "F),") + deg("Temp. Error (", "F),") + deg("Temp. Ramp Rate (", "F/min),") +
    "SPEED(Rpm),Press. (psi),Press. Rate (psi/min),Record Interval (sec),Cycle,Ramp,\r\n"
    "1,10.,150.,5,10,300.0,1000,100,10,1,0,\r\n"
    "2,5.5,250.,3,7.5,600.0,2000,0,5,2,1,\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "RAMP_STEP_NO,RAMP_Time(sec),RAMP_SPEED(Rpm),INTERVAL(sec)\r\n"
    " 1 , 30 ,100.0, 20 ,\r\n"
    " 2 , 60 ,200.0, 10 ,\r\n"
    " 3 , 15 ,3.0, 5 ,\r\n"
    "\r\n";

}  // namespace

// ---------------------------------------------------------------------------
// Export

TEST_F(SequenceCsv, ExportWritesTheKnownSequenceByteForByte) {
    // The save date is passed in rather than read from the clock, so the output can be compared as
    // fixed bytes. With entry by speed, the factor argument does not change the speeds written.
    EXPECT_EQ(ExportText("Known Seq", shownInCgsBySpeed(kSteps, kRamps), 1.7022937, "2024-01-02"), kKnownFile);
}

TEST_F(SequenceCsv, ExportThenImportStoresAnIdenticalSequence) {
    const int id = store("Known Seq", kSteps, kRamps);
    // Yes answers the export confirmation. The queued path then answers the save dialog that
    // follows it.
    dialogs.answers.push_back(ui::vbYes);
    dialogs.files.push_back(path("known.csv"));
    const ExportResult ex =
        ExportSequenceCsv(info, 1, "Known Seq", shownInCgsBySpeed(kSteps, kRamps), 1.7022937);
    EXPECT_EQ(dialogs.texts(), QStringList{kConfirmExport + "Known Seq"});
    ASSERT_EQ(ex.fileName, path("known.csv"));
    EXPECT_TRUE(ex.lookedUp);
    EXPECT_EQ(ex.seqId, id);
    EXPECT_EQ(ex.seqInfoRow.value(1).toString(), "Known Seq");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs.fileRequests[0].save);
    EXPECT_EQ(dialogs.fileRequests[0].filter, "All Files (*.*)|*.*|Text Files(*.csv)|*.csv");

    // The written file is the known one but for its date line.
    QByteArray written = readFile("known.csv");
    // A real export stamps the date from SaveDateText, so that one line is swapped for the fixed
    // date before the whole file is compared.
    const QByteArray dateLine = "Save Date: ," + SaveDateText().toLatin1() + "\r\n";
    ASSERT_TRUE(written.contains(dateLine));
    written.replace(dateLine, "Save Date: ,2024-01-02\r\n");
    EXPECT_EQ(written, kKnownFile);

    // The file's name exists already: refused, nothing stored.
    dialogs.clear();
    const auto before = counts();
    // The prompt offers the name found in the file. Answering with a name already stored refuses
    // the import and leaves every count unchanged.
    ImportResult im = importFile("known.csv", {"Known Seq"});
    EXPECT_EQ(im.stored, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kNameExists});
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(dialogs.inputRequests[0].prompt, kNamePrompt);
    EXPECT_EQ(dialogs.inputRequests[0].title, kNameTitle);
    EXPECT_EQ(dialogs.inputRequests[0].defaultText, "Known Seq");
    EXPECT_EQ(counts(), before);

    // Letter case does not make a name new.
    dialogs.clear();
    // The name check ignores letter case, so "KNOWN SEQ" clashes with "Known Seq".
    EXPECT_EQ(importFile("known.csv", {"KNOWN SEQ"}).stored, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kNameExists});
    EXPECT_EQ(counts(), before);

    // Under a new name: one sequence with the same rows and the defaults.
    dialogs.clear();
    im = importFile("known.csv", {"Known Copy"});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(im.stored, 1);
    const int copy = idOf("Known Copy");
    ASSERT_NE(copy, 0);
    EXPECT_EQ(im.lastSequenceId, copy);
    // One imported sequence adds one header row, two step rows and three ramp rows, matching
    // kSteps and kRamps.
    EXPECT_EQ(counts(), (std::array<int, 3>{before[0] + 1, before[1] + 2, before[2] + 3}));
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP", copy), rowsOf("SEQUENCE_RAMP", id));
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP_DEFINE", copy), rowsOf("SEQUENCE_RAMP_DEFINE", id));
    QVariantList a = infoOf("Known Copy"), b = infoOf("Known Seq");
    // The comma operator runs both removals. They drop the name, which is the only column that
    // should differ.
    a.removeFirst(), b.removeFirst();  // the names
    EXPECT_EQ(a, b);
}

// A name typed without an extension is written with ".csv", so the
// import's "*.csv" filter shows it and the import reads it back.
TEST_F(SequenceCsv, ExportAddsCsvToANameTypedWithoutExtension) {
    store("Known Seq", kSteps, kRamps);
    dialogs.answers.push_back(ui::vbYes);
    // The save dialog's answer has no extension. The export appends ".csv" itself rather than
    // writing the bare name.
    dialogs.files.push_back(path("labdayA"));
    const ExportResult ex = ExportSequenceCsv(info, 1, "Known Seq", shownInCgsBySpeed(kSteps, kRamps), 1.7022937);
    EXPECT_EQ(ex.fileName, path("labdayA.csv"));
    EXPECT_FALSE(QFileInfo::exists(path("labdayA")));
    ASSERT_TRUE(QFileInfo::exists(path("labdayA.csv")));

    dialogs.clear();
    const ImportResult im = importFile("labdayA.csv", {"Lab day A"});
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const ui::FileRequest& open = dialogs.fileRequests[0];
    // FilterExtension picks the extension of the filter entry at filterIndex, here the CSV entry
    // the open dialog starts on.
    EXPECT_EQ(ui::FilterExtension(open.filter, open.filterIndex), "csv");  // the filter the import shows
    EXPECT_TRUE(QDir::match("*.csv", "labdayA.csv"));
    EXPECT_EQ(im.stored, 1) << dialogs.texts().join("\n").toStdString();
}

TEST_F(SequenceCsv, ExportConvertsToStorageUnits) {
    // Unit system 2 with entry by shear rate: the grid holds shear rates, so the export divides
    // them by the factor f to write speeds. Grid value 500 * f becomes "500.0".
    gUnitSystem = 2;
    gBySR = true;
    const double f = 1.7022937028532377;
    SequenceGridTexts g;
    g.steps << kStepHeader
            << QStringList{" 1", "10", "100", "2", "5.56", CStr(510.688), "0", "0", "1", "1", "0"};
    // The third ramp row has a single blank as its time and ends the ramp rows. The "9,9,9" row
    // after it must not be written, so only two ramp lines appear.
    g.ramps << kRampHeader << QStringList{"10", CStr(500 * f), "0.5"} << QStringList{"-0.5", CStr(600 * f), "5"}
            << QStringList{" ", "1", "1"} << QStringList{"9", "9", "9"};
    const QList<QByteArray> lines = ExportText("SI", g, f, "d").split('\n');
    ASSERT_EQ(lines.size(), 17);
    // 100 C -> 212 F (mask "#0.#"), 2 C -> 3.6 F -> 4, 5.56 C/min -> 10 F/min, 510.688 1/s -> 300 rpm.
    EXPECT_EQ(lines[8], " 1,10,212.,4,10,300.0,0,0,1,1,0,\r");
    // Shear rates back to rpm; numbers between -1 and 1 without their 0; a single blank ends the rows.
    EXPECT_EQ(lines[12], "RAMP_STEP_NO,RAMP_Time(sec),RAMP_SPEED(Rpm),INTERVAL(sec)\r");
    EXPECT_EQ(lines[13], " 1 , 10 ,500.0, .5 ,\r");
    EXPECT_EQ(lines[14], " 2 ,-.5 ,600.0, 5 ,\r");
    EXPECT_EQ(lines[15], "\r");
    EXPECT_EQ(lines[16], "");

    // Entry by speed: "####0.0#" for the steps, "####0.0##" for the ramps.
    gBySR = false;
    // Grid column 5 is speed. In speed mode the 600 is written as "600.0" with no division by f.
    g.steps[1][5] = "600";
    g.ramps[1][1] = "600";
    const QList<QByteArray> bySpeed = ExportText("SI", g, f, "d").split('\n');
    EXPECT_EQ(bySpeed[8], " 1,10,212.,4,10,600.0,0,0,1,1,0,\r");
    EXPECT_EQ(bySpeed[13], " 1 , 10 ,600.0, .5 ,\r");
}

TEST_F(SequenceCsv, SequenceWithoutStepsRoundTrips) {
    SequenceGridTexts g;
    g.steps << kStepHeader;
    g.ramps << kRampHeader << QStringList{"30", "100", "20"};
    for (int r = 1; r < 40; ++r) g.ramps << QStringList{"", "", ""};
    // With no step rows, the export writes a "No Step" line where the step header and its rows
    // would be. The three blank lines on each side stay, so the reader still finds the ramp block.
    const QByteArray file = ExportText("Empty", g, 1, "d");
    EXPECT_TRUE(file.contains("\r\n\r\n\r\nNo Step\r\n\r\n\r\nRAMP_STEP_NO,"));
    writeFile("empty.csv", file);
    EXPECT_EQ(importFile("empty.csv", {"Empty"}).stored, 1);
    EXPECT_TRUE(rowsOf("SEQUENCE_RAMP", idOf("Empty")).isEmpty());
    // The grid's time 30 is stored as DELAY_TIME. Read back in column order {RAMP_STEP_NO,
    // RAMP_SPEED, DELAY_TIME, INTERVALs}, the entry is {1, 100, 30, 20}.
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP_DEFINE", idOf("Empty")), (QList<QVariantList>{{1.0, 100.0, 30.0, 20.0}}));
}

// The known file with ramp entries 3 to `last` (each 15 s at 3 rpm, every 5 s).
QByteArray withRampEntriesTo(int last) {
    QByteArray entries;
    for (int n = 3; n <= last; ++n) entries += " " + QByteArray::number(n) + " , 15 ,3.0, 5 ,\r\n";
    return QByteArray(kKnownFile).replace(" 3 , 15 ,3.0, 5 ,\r\n", entries);
}

TEST_F(SequenceCsv, FortyFilledRampRowsExportFortyLines) {
    SequenceGridTexts g;
    g.steps << kStepHeader;
    g.ramps << kRampHeader;
    // Every one of the 40 rows is filled, so no blank row ends the block early. All forty are
    // written, and the file ends with the last entry line followed by a blank line.
    for (int r = 1; r <= 40; ++r) g.ramps << QStringList{CStr(r), "100", "5"};
    const QByteArray file = ExportText("Forty", g, 1, "d");
    EXPECT_EQ(file.count(",100.0, 5 ,\r\n"), 40);
    EXPECT_TRUE(file.endsWith(" 40 , 40 ,100.0, 5 ,\r\n\r\n"));

    // As many as the editor holds are imported whole.
    writeFile("forty.csv", withRampEntriesTo(40));
    EXPECT_EQ(importFile("forty.csv", {"Forty"}).stored, 1) << dialogs.texts().join("\n").toStdString();
    const QList<QVariantList> ramps = rowsOf("SEQUENCE_RAMP_DEFINE", idOf("Forty"));
    ASSERT_EQ(ramps.size(), 40);
    EXPECT_EQ(ramps.last(), (QVariantList{40.0, 3.0, 15.0, 5.0}));
}

TEST_F(SequenceCsv, ExportRefusals) {
    const SequenceGridTexts g = shownInCgsBySpeed(kSteps, kRamps);
    // An empty list: the message and no dialog.
    ExportResult r = ExportSequenceCsv(info, 0, "", g, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{kNoSequence});
    EXPECT_FALSE(r.lookedUp);
    EXPECT_TRUE(dialogs.fileRequests.empty());

    // No entry selected: said once, nothing asked or looked up.
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    // With a list of 2 but no selection, the export stops even though a Yes is queued. The unused
    // answer shows that nothing was asked.
    r = ExportSequenceCsv(info, 2, "", g, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"Currently no valid sequence selected."});
    EXPECT_FALSE(r.lookedUp);
    EXPECT_TRUE(dialogs.fileRequests.empty());

    // No in the confirmation: nothing happens.
    store("Known Seq", kSteps, kRamps);
    dialogs.clear();
    // No to the confirmation stops the export before the sequence is looked up or a file dialog
    // opens.
    dialogs.answers = {ui::vbNo};
    r = ExportSequenceCsv(info, 1, "Known Seq", g, 1);
    EXPECT_FALSE(r.lookedUp);
    EXPECT_TRUE(dialogs.fileRequests.empty());

    // The file dialog cancelled.
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    // No file is queued, so the save dialog returns nothing. The export then reports kCancelled
    // after the confirmation.
    r = ExportSequenceCsv(info, 1, "Known Seq", g, 1);
    EXPECT_EQ(dialogs.texts(), (QStringList{kConfirmExport + "Known Seq", kCancelled}));
    EXPECT_TRUE(r.fileName.isEmpty());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs.fileRequests[0].save);
    EXPECT_EQ(dialogs.fileRequests[0].filterIndex, 2);  // the CSV entry

    // A file that cannot be created: its reason is shown, nothing is written.
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    // The folder does not exist, so the file cannot be created. messages[0] is the confirmation
    // and messages[1] must carry the reason.
    dialogs.files = {path("no such folder/x.csv")};
    r = ExportSequenceCsv(info, 1, "Known Seq", g, 1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(dialogs.messages[1].prompt.isEmpty());
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_FALSE(QFile::exists(path("no such folder/x.csv")));
}

// ---------------------------------------------------------------------------
// Import

TEST_F(SequenceCsv, ReaderTakesFieldsAsTheFileGivesThem) {
    // LF line ends, a step line without its trailing comma, blanks around numbers, empty cells as 0
    // (values a step may hold).
    const QByteArray text = "SEQUENCE_NAME,Plain, with comma\n"
                            "Step No,anything\n"
                            " 1 , 2 ,3,4,5,6,7,8,9,10,1\n"
                            "2,,,,,,,,, 1e2 ,,\n"
                            "\n"
                            "RAMP_STEP_NO,x\n"
                            "1,2,3,4\n"
                            "\n";
    // Parses bytes directly, with no dialogs or database. The unquoted name runs to the end of its
    // line, commas included. Step values are kept in file column order, so index 9 of the second
    // step is " 1e2 " read as 100. A trailing comma adds no eleventh-plus value.
    const ParseResult p = ParseSequenceText(text);
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    ASSERT_EQ(p.sequences.size(), 1);
    const ImportedSequence& s = p.sequences[0];
    EXPECT_EQ(s.name, "Plain, with comma");
    ASSERT_EQ(s.steps.size(), 2);
    EXPECT_EQ(s.steps[0], (std::array<double, 11>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    EXPECT_EQ(s.steps[1], (std::array<double, 11>{2, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0}));
    ASSERT_EQ(s.ramps.size(), 1);
    EXPECT_EQ(s.ramps[0], (std::array<double, 4>{1, 2, 3, 4}));
}

TEST_F(SequenceCsv, BadFilesAreRefusedWithNothingStored) {
    const QByteArray good = kKnownFile;
    const QByteArray stepLine = "1,10.,150.,5,10,300.0,1000,100,10,1,0,";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;  // the whole message, or its beginning when it ends with "..."
    };
    const std::vector<Case> cases = {
        {"empty file", "", kNotSequenceFile},
        {"some other CSV", "a,b,c\r\n1,2,3\r\n", kNotSequenceFile},
        {"rows before the sequence name", "Step No,x\r\n" + stepLine + "\r\n\r\nSEQUENCE_NAME,A\r\n", kNotSequenceFile},
        {"no ramp block", "SEQUENCE_NAME,A\r\nStep No,x\r\n" + stepLine + "\r\n\r\n", kTruncated},
        {"ends inside the ramp block", good.left(good.size() - 2), kTruncated},
        {"extra step column", QByteArray(good).replace(stepLine, stepLine + "7,"),
         "Cannot import - line 9 of the file holds 12 values; a step line holds 11."},
        {"missing step column", QByteArray(good).replace(stepLine, "1,10.,150.,5,10,300.0,1000,100,10,1,"),
         "Cannot import - line 9 of the file holds 10 values; a step line holds 11."},
        {"extra ramp column", QByteArray(good).replace(" 2 , 60 ,200.0, 10 ,", " 2 , 60 ,200.0, 10 ,1"),
         "Cannot import - line 16 of the file holds 5 values; a ramp line holds 4."},
        {"non-numeric step cell", QByteArray(good).replace("1000,100", "1000,abc"),
         "Cannot import - line 9 of the file holds \"abc\", which is not a number."},
        {"number with text after it", QByteArray(good).replace("200.0", "200.0x"),
         "Cannot import - line 16 of the file holds \"200.0x\", which is not a number."},
        {"blank-only line inside a block", QByteArray(good).replace(" 3 , 15 ,3.0, 5 ,\r\n", " \r\n"),
         "Cannot import - line 17 of the file holds 0 values; a ramp line holds 4."},
        // Values no run can hold: the line, the step and the limit named.
        {"endless cycles", QByteArray(good).replace(stepLine, "1,10.,150.,5,10,300.0,1000,100,10,1e300,0,"),
         "Cannot import - line 9 of the file: Step 1: the cycle count 1E+300 is beyond what a run can hold (at most "
         "10000)."},
        {"a step time beyond the run clock", QByteArray(good).replace(stepLine, "1,1e9,150.,5,10,300.0,1000,100,10,1,0,"),
         "Cannot import - line 9 of the file: Step 1: the step time (min) 1000000000 is beyond what a run can hold "
         "(at most 71582)."},
        {"an interval beyond the run clock",
         QByteArray(good).replace(stepLine, "1,10.,150.,5,10,300.0,1000,100,5e6,1,0,"),
         "Cannot import - line 9 of the file: Step 1: the record interval (sec) 5000000 is beyond what a run can hold "
         "(at most 4294967)."},
        {"a ramp time beyond the run clock", QByteArray(good).replace(" 2 , 60 ,200.0, 10 ,", " 2 , 1e7 ,200.0, 10 ,"),
         "Cannot import - line 16 of the file: Ramp step 2: the ramp time (sec) 10000000 is beyond what a run can hold "
         "(at most 4294967)."},
        {"a number too large for any value", QByteArray(good).replace("1000,100", "1000,1e999"),
         "Cannot import - line 9 of the file holds \"1e999\", which is not a number."},
        // More ramp entries than the editor holds: stored whole, a Save of it would drop the rest.
        {"41 ramp entries", withRampEntriesTo(41),
         "Cannot import - line 55 of the file: Ramp step 41: a sequence holds at most 40 ramp entries."},
        // Save's refusal of the same sequence, with the step's line.
        {"a ramp flag 1 without ramp entries",
         good.left(good.indexOf(" 1 , 30 ")) + "\r\n",
         "Cannot import - line 10 of the file: Step 2: the ramp flag is 1, but the sequence has no ramp entries."},
        {"a quoted name without its closing quote", QByteArray(good).replace("SEQUENCE_NAME,Known Seq", "SEQUENCE_NAME,\"Known"),
         kTruncated},
    };
    // A sequence already stored shows that a refused file leaves existing rows untouched, not just
    // that it adds none.
    store("Shown", kSteps, kRamps);  // a sequence the editor might be showing
    const auto before = counts();
    for (const Case& c : cases) {
        dialogs.clear();
        writeFile("bad.csv", c.bytes);
        const ImportResult r = importFile("bad.csv", {"New Name"});
        EXPECT_EQ(r.stored, 0) << c.name;
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.name;
        EXPECT_TRUE(dialogs.inputRequests.empty()) << c.name;  // refused before any name is asked
        EXPECT_EQ(counts(), before) << c.name;
        // No name prompt appears for a refused file, so the queued "New Name" is never used. It is
        // dropped here so it cannot answer a prompt in a later case.
        dialogs.inputs.clear();
    }
}

// A name holding a comma, quotes or letters beyond ASCII is written as one
// CSV field and read back whole: the sequence exported and imported (under
// the name the file offers) is the one stored, column by column. A name the
// file's Latin-1 text cannot hold, or one with a control character (a line
// break), is refused, not changed.
TEST_F(SequenceCsv, NamesComeBackAsStored) {
    // These names need CSV quoting (commas, doubled quotes, an empty field between commas) or use
    // Latin-1 letters above ASCII. All of them fit the file's Latin-1 text.
    const QStringList names = {"Kopie \u00FC, \"x\"", "a,b,,c", "\"quoted\"", "\u00C4rger \u00DF \u00E9t\u00E9",
                               "\u00C3 \u00A4 \u00DF \u00BF"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        dialogs.clear();
        const int id = store(name, kSteps, kRamps);
        const QList<QVariantList> steps = rowsOf("SEQUENCE_RAMP", id), ramps = rowsOf("SEQUENCE_RAMP_DEFINE", id);
        const QVariantList header = infoOf(name);
        dialogs.answers.push_back(ui::vbYes);
        dialogs.files.push_back(path("names.csv"));
        ASSERT_EQ(ExportSequenceCsv(info, 1, name, shownInCgsBySpeed(kSteps, kRamps), 1).fileName,
                  path("names.csv"));
        const QByteArray written = readFile("names.csv");
        // QString::toLatin1 writes '?' for a character it cannot hold, and the names contain no
        // '?'. So any '?' in the file would mean a character was lost.
        EXPECT_FALSE(written.contains('?'));
        // CsvField gives the field as the export must write it, quoted where the name needs
        // quoting.
        EXPECT_TRUE(written.contains("\r\nSEQUENCE_NAME," + CsvField(name).toLatin1() + "\r\n"));

        // The stored one gone, the file brings it back under the name it offers.
        sql("DELETE FROM SEQUENCE_RAMP WHERE SEQUENCE_ID = ?", {id});
        sql("DELETE FROM SEQUENCE_RAMP_DEFINE WHERE SEQUENCE_ID = ?", {id});
        sql("DELETE FROM SEQUENCE_INFO WHERE SEQUENCE_ID = ?", {id});
        const ImportResult im = importFile("names.csv", {name});
        ASSERT_EQ(dialogs.inputRequests.size(), 1u);
        EXPECT_EQ(dialogs.inputRequests[0].defaultText, name);
        EXPECT_EQ(im.stored, 1) << dialogs.texts().join("\n").toStdString();
        const int back = idOf(name);
        ASSERT_NE(back, 0);
        EXPECT_EQ(infoOf(name), header);
        EXPECT_EQ(rowsOf("SEQUENCE_RAMP", back), steps);
        EXPECT_EQ(rowsOf("SEQUENCE_RAMP_DEFINE", back), ramps);
    }

    dialogs.clear();
    // The euro sign and the CJK character have no Latin-1 form. The export refuses before the file
    // dialog and lists exactly those characters.
    const QString euro = "Kopie \u20AC \u4E2D";
    store(euro, kSteps, kRamps);
    dialogs.answers.push_back(ui::vbYes);
    dialogs.files.push_back(path("euro.csv"));
    EXPECT_TRUE(ExportSequenceCsv(info, 1, euro, shownInCgsBySpeed(kSteps, kRamps), 1).fileName.isEmpty());
    EXPECT_EQ(dialogs.texts(), (QStringList{kConfirmExport + euro, kNameNotInFile + "\u20AC\u4E2D"}));
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_FALSE(QFile::exists(path("euro.csv")));

    // A name with a control character is refused, and the message names the first such code point:
    // U+000D for "\r\n" and U+0009 for the tab.
    for (const QString& broken : {QString("two\r\nlines"), QString("tab\there")}) {
        dialogs.clear();
        store(broken, kSteps, kRamps);
        dialogs.answers.push_back(ui::vbYes);
        dialogs.files.push_back(path("broken.csv"));
        EXPECT_TRUE(ExportSequenceCsv(info, 1, broken, shownInCgsBySpeed(kSteps, kRamps), 1).fileName.isEmpty());
        EXPECT_EQ(dialogs.texts().value(1), kNameHoldsControl + (broken.contains('\t') ? "U+0009." : "U+000D."));
        EXPECT_FALSE(QFile::exists(path("broken.csv")));
    }
}

// A file's names are read by one rule: UTF-8 whose characters all fit
// Latin-1 is converted with a note, any other UTF-8 beyond Latin-1 and any
// control character (NUL, C0, C1) is refused naming the line, with nothing
// stored; Latin-1 bytes are taken as they are.
TEST_F(SequenceCsv, ANamesBytesAreReadByOneRule) {
    struct Case {
        const char* what;
        QByteArray bytes;   // after "SEQUENCE_NAME," on line 5
        // The name the prompt should offer, and the answer typed back. When it is empty, the case
        // expects a refusal before any prompt.
        QString offered;    // the name offered; empty when refused
        QString message;    // the note or the refusal
    };
    const QString line5 = "Cannot import - line 5 of the file: ";
    const std::vector<Case> cases = {
        {"Latin-1", "Schl\xe4mm \xb0" "F", "Schl\u00E4mm \u00B0F", ""},
        {"UTF-8 within Latin-1", "Schl\xc3\xa4mm \xc2\xb0" "F", "Schl\u00E4mm \u00B0F",
         "Line 5 of the file: the sequence name was written as UTF-8 text; it is read as the Latin-1 name "
         "\"Schl\u00E4mm \u00B0F\"."},
        {"UTF-8 of letters whose second byte is a C1 code", "Stra\xc3\x9f" "e \xc3\x96l \xc3\x80", "Stra\u00DFe \u00D6l \u00C0",
         "Line 5 of the file: the sequence name was written as UTF-8 text; it is read as the Latin-1 name "
         "\"Stra\u00DFe \u00D6l \u00C0\"."},
        {"UTF-8 beyond Latin-1", "Schl\xc3\xa4mm \xe2\x82\xac \xe6\xb3\xa5\xe6\xb5\x86", "",
         line5 + "the sequence name is not Latin-1 text; these characters cannot be held: \u20AC\u6CE5\u6D46"},
        {"quoted UTF-8 beyond Latin-1", "\"\xe2\x82\xac, x\"", "",
         line5 + "the sequence name is not Latin-1 text; these characters cannot be held: \u20AC"},
        {"a NUL", QByteArray("Mud\0A", 5), "", line5 + "the sequence name holds the control character U+0000."},
        {"an escape", "Mud\x1b[2JA", "", line5 + "the sequence name holds the control character U+001B."},
        {"a C1 character as Latin-1", "Mud\x85" "A", "", line5 + "the sequence name holds the control character U+0085."},
        {"a C1 character as UTF-8", "Mud\xc2\x85" "A", "", line5 + "the sequence name holds the control character U+0085."},
        {"a line break in quotes", "\"two\r\nlines\"", "", line5 + "the sequence name holds the control character U+000D."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        QByteArray file = kKnownFile;
        file.replace("SEQUENCE_NAME,Known Seq", "SEQUENCE_NAME," + c.bytes);
        writeFile("names.csv", file);
        const auto before = counts();
        // The offered name is typed back as the answer, so an accepted case stores exactly what
        // the reader made of the bytes.
        const ImportResult im = importFile("names.csv", {c.offered});
        if (c.offered.isEmpty()) {
            EXPECT_EQ(im.stored, 0);
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            EXPECT_TRUE(dialogs.inputRequests.empty());
            EXPECT_EQ(counts(), before);
            continue;
        }
        EXPECT_EQ(im.stored, 1);
        ASSERT_EQ(dialogs.inputRequests.size(), 1u);
        EXPECT_EQ(dialogs.inputRequests[0].defaultText, c.offered);
        EXPECT_EQ(dialogs.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_NE(idOf(c.offered), 0);

        // Exported again, the name is Latin-1, one byte a character.
        dialogs.clear();
        dialogs.answers.push_back(ui::vbYes);
        dialogs.files.push_back(path("again.csv"));
        // Re-exporting shows that a name read from UTF-8 is written back as Latin-1, one byte per
        // character.
        ASSERT_FALSE(ExportSequenceCsv(info, 1, c.offered, shownInCgsBySpeed(kSteps, kRamps), 1).fileName.isEmpty());
        EXPECT_TRUE(readFile("again.csv").contains("\r\nSEQUENCE_NAME," + c.offered.toLatin1() + "\r\n"));
        // The case's sequence is removed so the next case starts from the same counts with the
        // name free.
        sql("DELETE FROM SEQUENCE_RAMP WHERE SEQUENCE_ID = ?", {idOf(c.offered)});
        sql("DELETE FROM SEQUENCE_RAMP_DEFINE WHERE SEQUENCE_ID = ?", {idOf(c.offered)});
        sql("DELETE FROM SEQUENCE_INFO WHERE SEQUENCE_ID = ?", {idOf(c.offered)});
    }
}

TEST_F(SequenceCsv, EveryCutOfAGoodFileIsRefused) {
    // A file cut anywhere (but in its last line ending) is refused.
    for (int n = 0; n < kKnownFile.size() - 1; ++n)
        EXPECT_FALSE(ParseSequenceText(kKnownFile.left(n)).ok()) << "cut after " << n << " bytes";
    EXPECT_TRUE(ParseSequenceText(kKnownFile).ok());
}

TEST_F(SequenceCsv, NameAnswers) {
    writeFile("known.csv", kKnownFile);
    const auto before = counts();
    // Cancel or an empty answer: nothing stored, no message.
    EXPECT_EQ(importFile("known.csv", {std::nullopt}).stored, 0);
    EXPECT_EQ(importFile("known.csv", {""}).stored, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // 41 characters refused, 40 accepted.
    EXPECT_EQ(importFile("known.csv", {QString(41, 'n')}).stored, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kNameTooLong});
    EXPECT_EQ(counts(), before);
    dialogs.clear();
    EXPECT_EQ(importFile("known.csv", {QString(40, 'n')}).stored, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP", idOf(QString(40, 'n'))).size(), 2);
}

TEST_F(SequenceCsv, FileDialogCancelledOrFileUnreadable) {
    // Nothing is queued for the open dialog, so the import reports kCancelled. The request still
    // records that it was an open dialog, not a save dialog, starting on the CSV filter entry.
    EXPECT_EQ(ImportSequenceCsv(&conn, info).stored, 0);  // no file answered: cancelled
    EXPECT_EQ(dialogs.texts(), QStringList{kCancelled});
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_FALSE(dialogs.fileRequests[0].save);
    EXPECT_EQ(dialogs.fileRequests[0].filter, kFileFilter);
    EXPECT_EQ(dialogs.fileRequests[0].filterIndex, 2);  // the CSV entry

    dialogs.clear();
    // A file that does not exist is reported with the kCannotRead prefix, and nothing is stored.
    EXPECT_EQ(importFile("missing.csv", {"X"}).stored, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].prompt.startsWith(kCannotRead));
    EXPECT_EQ(count("SEQUENCE_INFO"), 0);
}

TEST_F(SequenceCsv, FileWithTwoSequencesStoresBothOrNone) {
    const QByteArray second = QByteArray(kKnownFile).replace("SEQUENCE_NAME,Known Seq", "SEQUENCE_NAME,Second");
    writeFile("two.csv", kKnownFile + second);

    // The same name given twice: refused before anything is stored.
    ImportResult r = importFile("two.csv", {"One", "one"});
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kNameExists});
    EXPECT_EQ(counts(), (std::array<int, 3>{0, 0, 0}));

    // The second name cancelled: the first is not stored either.
    dialogs.clear();
    // Cancelling the second name also abandons the first. The import stores either all of the
    // file's sequences or none of them.
    EXPECT_EQ(importFile("two.csv", {"One", std::nullopt}).stored, 0);
    EXPECT_EQ(counts(), (std::array<int, 3>{0, 0, 0}));

    dialogs.clear();
    r = importFile("two.csv", {"One", "Two"});
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(dialogs.inputRequests[1].defaultText, "Second");
    EXPECT_EQ(r.lastSequenceId, idOf("Two"));
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP", idOf("One")), rowsOf("SEQUENCE_RAMP", idOf("Two")));
    // Two imports of the known sequence add two header rows, four step rows and six ramp rows.
    EXPECT_EQ(counts(), (std::array<int, 3>{2, 4, 6}));
}

TEST_F(SequenceCsv, StatementFailingMidwayTakesBackTheWholeImport) {
    const int shown = store("Shown", kSteps, kRamps);
    const QByteArray second = QByteArray(kKnownFile).replace("SEQUENCE_NAME,Known Seq", "SEQUENCE_NAME,Second");
    writeFile("two.csv", kKnownFile + second);
    const auto before = counts();
    // The ramp entries of the second sequence cannot be written.
    sql("CREATE TRIGGER fail_second BEFORE INSERT ON SEQUENCE_RAMP_DEFINE "
        "WHEN (SELECT COUNT(*) FROM SEQUENCE_INFO) > 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    const ImportResult r = importFile("two.csv", {"One", "Two"});
    EXPECT_EQ(r.stored, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].prompt.contains("disk full")) << dialogs.messages[0].prompt.toStdString();
    // All counts are back to their earlier values, so the first sequence's rows were rolled back
    // along with the second's partial rows.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(idOf("One"), 0);
    EXPECT_EQ(idOf("Two"), 0);
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP", shown).size(), 2);  // what was there stays

    // Without the failure the same file goes in.
    sql("DROP TRIGGER fail_second");
    dialogs.clear();
    EXPECT_EQ(importFile("two.csv", {"One", "Two"}).stored, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Another program holding the database while the file is imported: refused
// as the other writes are, naming the database's state and saying that
// nothing was stored, which is true; once the lock is gone the same file goes in.
TEST_F(SequenceCsv, ImportUnderALockSaysTheDatabasesStateAndThatNothingWasStored) {
    const int shown = store("Shown", kSteps, kRamps);
    const QByteArray second = QByteArray(kKnownFile).replace("SEQUENCE_NAME,Known Seq", "SEQUENCE_NAME,Second");
    writeFile("two.csv", kKnownFile + second);
    const auto before = counts();
    {
        // The lock lasts to the end of this block. Only the import inside the block meets it.
        testing_support::LockedDatabase lock(tmp.path());
        const ImportResult r = importFile("two.csv", {"One", "Two"});
        EXPECT_EQ(r.stored, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{kNotImported +
                                               ": the database is in use by another program. Nothing was stored; "
                                               "try again."});
    }
    // After the lock is released, every count and the stored "Shown" sequence are as before the
    // refused import.
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(idOf("One"), 0);
    EXPECT_EQ(idOf("Two"), 0);
    EXPECT_EQ(rowsOf("SEQUENCE_RAMP", shown).size(), 2);
    testing_support::ExpectAWriteRefusedHalfWayLeavesNothing(conn);

    dialogs.clear();
    // The same file and names now go in, adding two sequences' worth of rows (one, two and three
    // per sequence) to the earlier counts.
    EXPECT_EQ(importFile("two.csv", {"One", "Two"}).stored, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(counts(), (std::array<int, 3>{before[0] + 2, before[1] + 4, before[2] + 6}));
}
