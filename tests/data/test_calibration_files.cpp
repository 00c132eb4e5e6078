// The calibration files: byte-exact writers that keep the other units'
// lines, readers with their messages, files found in the data folder only.

#include "data/CalibrationFiles.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "support/TempDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

using namespace calibration;

namespace {

// Fixture that points the global data folder gAppPath at a fresh temporary folder for each test,
// so every reader and writer under test finds its files there.
class CalibrationFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is kept so TearDown can restore it; otherwise later code would keep using
        // a folder that is deleted along with dir_.
        old_ = gAppPath;
        gAppPath = dir_.path();
    }
    void TearDown() override { gAppPath = old_; }

    QString path(const QString& name) const { return dir_.filePath(name); }
    // Replaces the file with exactly these bytes, since WriteOnly truncates; if the file cannot be
    // opened, the ASSERT ends this helper.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // Gives "<missing>" rather than an empty array when the file cannot be opened, so an
        // absent file never compares equal to an expected empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Ends each line with CR LF, the ending the writers are expected to use; {"a", "b"} gives
    // "a\r\nb\r\n".
    static QByteArray lines(std::initializer_list<const char*> ls) {
        QByteArray b;
        for (const char* l : ls) b += QByteArray(l) + "\r\n";
        return b;
    }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir_;
    QString old_;
};

// Shared swell line; the first check below pins its exact text: numbers under one lose their
// leading zero, and each double has a space on either side.
const QString kSwellExample = SwellLine("1", "2", "4", 0.4, 0.830482023721841, 0.4, 0.830482023721841);

TEST_F(CalibrationFiles, SwellSaveIntoMissingFileGivesEightLines) {
    EXPECT_EQ(kSwellExample, "1,2,4, .4 , .830482023721841 , .4 , .830482023721841 ");
    // Unit 5 saved into an absent file.
    const SaveResult r = SaveSwellCalibration(5, kSwellExample);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The new file has eight lines: unit 5's on line five and the other seven empty, each ended by
    // CR LF.
    EXPECT_EQ(read("Calib.dat"), "\r\n\r\n\r\n\r\n" + kSwellExample.toLatin1() + "\r\n\r\n\r\n\r\n");

    // Read back from the same line, the doubles come out equal to those written.
    const SwellReadResult back = ReadSwellCalibration(5);
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    EXPECT_EQ(back.data.v2, 2);
    EXPECT_EQ(back.data.A[1], 0.4);
    EXPECT_EQ(back.data.B[2], 0.830482023721841);
}

TEST_F(CalibrationFiles, RewritingOneUnitKeepsTheFirstEightLinesByteForByte) {
    // Lines of other units are copied untouched, odd blanks and bytes included;
    // lines 9 and 10 are dropped.
    write("Calib.dat", lines({"one", "two", " three ,x", "\xe9" "four", "", "six", "seven", "eight", "nine", "ten"}));
    ASSERT_TRUE(SaveSwellCalibration(2, "NEW").ok);
    EXPECT_EQ(read("Calib.dat"), lines({"one", "NEW", " three ,x", "\xe9" "four", "", "six", "seven", "eight"}));

    // Same rule for the piston files, whose writer reads only eight lines.
    write("Calilarg.dat", lines({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    ASSERT_TRUE(SavePistonCalibration(Piston::Large, 8, "L8").ok);
    EXPECT_EQ(read("Calilarg.dat"), lines({"1", "2", "3", "4", "5", "6", "7", "L8"}));
}

TEST_F(CalibrationFiles, SwellFileOfNineteenLinesIsNotSavedOver) {
    QByteArray eighteen;
    // Eighteen lines of "x"; one more below makes a nineteen-line file.
    for (int i = 1; i <= 18; ++i) eighteen += "x\r\n";
    write("Calib.dat", eighteen + "x\r\n");
    const SaveResult r = SaveSwellCalibration(1, "NEW");
    EXPECT_FALSE(r.ok);
    // The refused save gives a title and a message ending in " -  9", and the file's bytes stay
    // unchanged.
    EXPECT_EQ(r.title, "Form_Load Error");
    EXPECT_TRUE(r.message.endsWith(" -  9")) << r.message.toStdString();
    EXPECT_EQ(read("Calib.dat"), eighteen + "x\r\n");

    // The same save into eighteen lines succeeds, so refusal starts at nineteen lines.
    write("Calib.dat", eighteen);
    EXPECT_TRUE(SaveSwellCalibration(1, "NEW").ok);
}

TEST_F(CalibrationFiles, AFileThatCannotBeReadOrWrittenIsReportedAndLeftAlone) {
    // A folder named like the file makes both the save and the read fail, and both messages report
    // it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Calib.dat"));  // a folder where the file should be
    const SaveResult swell = SaveSwellCalibration(1, "NEW");
    EXPECT_FALSE(swell.ok);
    EXPECT_TRUE(swell.message.contains("Calib.dat"));
    const SwellReadResult read = ReadSwellCalibration(1);
    EXPECT_EQ(read.status, SwellReadResult::FileError);
    EXPECT_TRUE(read.message.startsWith("ERROR reading calibration data - ")) << read.message.toStdString();

    // A data folder that is gone: nothing can be created.
    gAppPath = dir_.path() + "/gone";
    const SaveResult piston = SavePistonCalibration(Piston::Small, 1, "L");
    EXPECT_FALSE(piston.ok);
    EXPECT_TRUE(piston.message.endsWith("  75")) << piston.message.toStdString();
    EXPECT_FALSE(WriteBobInfo("B1").ok);
}

TEST_F(CalibrationFiles, SwellReaderMessages) {
    // Empty message means the unit's line was read cleanly.
    const auto message = [](int unit) { return ReadSwellCalibration(unit).message.toStdString(); };
    // rfind(text, 0) == 0 tests that the message starts with text; with no file at all, the reader
    // reports the file as not found.
    EXPECT_EQ(message(1).rfind("ERROR reading calibration data - File not found", 0), 0u) << message(1);

    write("calib.DAT",  // found ignoring letter case
          lines({"1,2,4, .4 , .8 , .4 , .8 ", "", "1,2,4, .4 , .8 , 0 , 0 ", "1,2,x, .4 , .8 , .4 , .8 ",
                 "1,2,4, .4 ", "", "", "1,2,4,0.4,0.8,-.4,-1E-05"}));
    EXPECT_EQ(message(1), "");
    EXPECT_EQ(message(2), "No calibration data saved, please complete calibration first");  // empty line
    // Zeros in the last two fields read as not calibrated, yet the parsed values are still
    // returned, as the next check shows.
    EXPECT_EQ(message(3), "Unit 3  not calibrated yet!");
    EXPECT_EQ(ReadSwellCalibration(3).data.A[1], 0.4);  // the values are handed back all the same
    // A field that is not a number and a line that ends early both give the read-error prefix.
    EXPECT_NE(message(4).find("ERROR reading calibration data - "), std::string::npos);
    EXPECT_NE(message(5).find("ERROR reading calibration data - "), std::string::npos);
    const SwellReadResult last = ReadSwellCalibration(8);  // the last line, plain and exponent forms
    EXPECT_TRUE(last.ok());
    EXPECT_EQ(last.data.B[2], -1e-5);

    // Unit 5 lies past this two-line file and is reported like an empty line.
    write("calib.DAT", lines({"a", "b"}));
    EXPECT_EQ(message(5), "No calibration data saved, please complete calibration first");
}

TEST_F(CalibrationFiles, PistonLinesByteForByteAndBack) {
    // The four vectors are the heights, readings, slopes and intercepts, as the read-back checks
    // show. The line starts with the point count, negatives carry no leading space, and 1e-5
    // prints as 1E-05.
    const QString large = PistonLine({0, 0.25, 0.5, 0.75, 1}, {1600, 800, 400, 200, 100}, {0, 1.5, 2, 2.5, -3},
                                     {0, -0.5, 0.25, 1e-5, 4});
    EXPECT_TRUE(large.startsWith(" 5 , 0 , .25 , .5 , .75 , 1 , 1600 ,")) << large.toStdString();
    EXPECT_TRUE(large.endsWith(",-3 ,-.5 , .25 , 1E-05 , 4 ,")) << large.toStdString();
    // The comma count is four per point less one: 19 for five points, and 15 for the four-point
    // line below.
    EXPECT_EQ(large.count(','), 19);

    const QString small = PistonLine({0, 0.5, 1, 2}, {40, 30, 20, 10}, {0, 1, 2, 3}, {0, 4, 5, 6});
    EXPECT_EQ(small.count(','), 15);

    // The large and small files are separate, each created with eight lines.
    ASSERT_TRUE(SavePistonCalibration(Piston::Large, 3, large).ok);
    ASSERT_TRUE(SavePistonCalibration(Piston::Small, 8, small).ok);
    EXPECT_EQ(read("Calilarg.dat"), "\r\n\r\n" + large.toLatin1() + "\r\n\r\n\r\n\r\n\r\n\r\n");

    const PistonReadResult l = ReadPistonCalibration(Piston::Large, 3);
    ASSERT_TRUE(l.ok()) << l.message.toStdString();
    EXPECT_EQ(l.data.count, 5);
    EXPECT_EQ(l.data.heights, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(l.data.readings, (std::vector<double>{1600, 800, 400, 200, 100}));
    EXPECT_EQ(l.data.slopes, (std::vector<double>{0, 1.5, 2, 2.5, -3}));
    EXPECT_EQ(l.data.intercepts, (std::vector<double>{0, -0.5, 0.25, 1e-5, 4}));

    const PistonReadResult s = ReadPistonCalibration(Piston::Small, 8);  // the last line
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_EQ(s.data.intercepts, (std::vector<double>{0, 4, 5, 6}));
}

// Every failing read leaves no partial calibration: heights are empty and the count is zero.
TEST_F(CalibrationFiles, PistonReaderMessagesKeepNoPartialCalibration) {
    struct Case {
        Piston piston;
        int unit;
        PistonReadResult::Status status;
        const char* message;
    } cases[] = {
        {Piston::Large, 1, PistonReadResult::FileError, "ERROR reading calibration data - File not found"},
    };
    for (const Case& c : cases) {
        const PistonReadResult r = ReadPistonCalibration(c.piston, c.unit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.message.startsWith(c.message)) << r.message.toStdString();
    }

    const QByteArray smallLine = PistonLine({0, 0.5, 1, 2}, {40, 30, 20, 10}, {0, 1, 2, 3}, {0, 4, 5, 6}).toLatin1();
    // Line 5: readings that rise with the height, as a calibration taken the
    // wrong way round.
    const QByteArray rising =
        PistonLine({0, 0.25, 0.5, 0.75, 1}, {100, 200, 400, 800, 1600}, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}).toLatin1();
    write("Calilarg.dat", smallLine + "\r\n\r\n 5 , 0 , .25 ,x,\r\n 5 , 1 , 2 ,\r\n" + rising + "\r\n");
    const Case more[] = {
        {Piston::Large, 1, PistonReadResult::CountMismatch, "No matching calibration data found.  Please calibrate."},
        {Piston::Large, 2, PistonReadResult::CountMismatch, "No matching calibration data found.  Please calibrate."},
        {Piston::Large, 3, PistonReadResult::FileError, "ERROR reading calibration data - Type mismatch"},
        {Piston::Large, 4, PistonReadResult::FileError, "ERROR reading calibration data - Input past end of line"},
        {Piston::Large, 5, PistonReadResult::NotFalling,
         "The piston calibration of unit 5 in Calilarg.dat has readings that do not fall from the top (position 1) "
         "to the bottom, as the PVT test reads them.  Please calibrate."},
        {Piston::Large, 6, PistonReadResult::NoLine, "No calibration data found.  Please calibrate."},
    };
    for (const Case& c : more) {
        const PistonReadResult r = ReadPistonCalibration(c.piston, c.unit);
        EXPECT_EQ(r.status, c.status) << c.unit;
        EXPECT_TRUE(r.message.startsWith(c.message)) << r.message.toStdString();
        EXPECT_TRUE(r.data.heights.empty());
        EXPECT_EQ(r.data.count, 0);
    }
}

TEST_F(CalibrationFiles, PistonFilesLiveInTheDataFolderNotTheWorkingFolder) {
    QTemporaryDir elsewhere;
    // While cwd lives, the working folder is elsewhere, as the last check confirms.
    testing_support::InFolder cwd(elsewhere.path());
    const QByteArray line = PistonLine({0, 0.5, 1, 2}, {40, 30, 20, 10}, {0, 1, 2, 3}, {0, 4, 5, 6}).toLatin1();
    // A valid small-piston file in the working folder; the reader must not take it.
    QFile stray(elsewhere.filePath("CALIsmal.dat"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(line + "\r\n");
    stray.close();
    EXPECT_EQ(ReadPistonCalibration(Piston::Small, 1).status, PistonReadResult::FileError);

    write("calismal.dat", line + "\r\n");  // another letter case in the data folder
    EXPECT_TRUE(ReadPistonCalibration(Piston::Small, 1).ok());
    ASSERT_TRUE(SavePistonCalibration(Piston::Small, 2, QString::fromLatin1(line)).ok);
    EXPECT_EQ(read("calismal.dat"), line + "\r\n" + line + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_FALSE(QFile::exists(path("CALIsmal.dat")));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
}

TEST_F(CalibrationFiles, TorqueValueTable) {
    std::vector<double> values;
    // 21 values from 100 down to 80, with two of them changed to 97.5 and 0.25 so that decimals
    // are tested.
    for (int i = 0; i < 21; ++i) values.push_back(100 - i);
    values[3] = 97.5;
    values[4] = 0.25;
    ASSERT_TRUE(SaveTorqueValues(path("t.txt"), values).ok);
    QByteArray expected;
    // Each value is written as CStr gives it, followed by CR LF; the check after pins the first
    // four lines literally.
    for (double v : values) expected += CStr(v).toLatin1() + "\r\n";
    EXPECT_EQ(read("t.txt"), expected);
    EXPECT_TRUE(read("t.txt").startsWith("100\r\n99\r\n98\r\n97.5\r\n"));

    TorqueValuesResult r = ReadTorqueValues(path("t.txt"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.values, values);

    // Line breaks of any kind, blanks around a number, empty lines at the end.
    QByteArray mixed;
    // i % 3 picks CR, LF or CR LF in turn, and each number has a leading space: i = 0 gives "
    // 1\r", i = 1 gives " 2\n", i = 2 gives " 3\r\n".
    for (int i = 0; i < 21; ++i) mixed += " " + QByteArray::number(i + 1) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    write("m.txt", mixed + "\r\n\r\n");
    r = ReadTorqueValues(path("m.txt"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.values.front(), 1);
    EXPECT_EQ(r.values.back(), 21);

    EXPECT_FALSE(ReadTorqueValues(path("none.txt")).ok);
    // A folder path cannot be written. A table that is not 21 values is refused before any file is
    // created, as the last check shows.
    EXPECT_FALSE(SaveTorqueValues(dir_.path(), values).ok);  // a folder
    EXPECT_FALSE(SaveTorqueValues(path("short.txt"), {1, 2, 3}).ok);
    EXPECT_FALSE(QFile::exists(path("short.txt")));
}

// A file that does not fit the 21 rows hands back no value, and says which
// line does not fit.
TEST_F(CalibrationFiles, TorqueValueTableThatDoesNotFitItsRowsIsRefusedWhole) {
    QByteArray rows;
    // rows holds 21 lines, from 100 down to 80.
    for (int i = 0; i < 21; ++i) rows += QByteArray::number(100 - i) + "\r\n";
    const struct {
        const char* what;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"a decimal comma", "100\r\n91,5\r\n" + rows.mid(rows.indexOf("98")), "line 2 holds \"91,5\", not one number (a comma is no decimal point)"},
        {"the items of one line", "1,2,3\r\n4\r\n", "line 1 holds \"1,2,3\", not one number (a comma is no decimal point)"},
        {"too few lines", rows.left(rows.indexOf("81")), "the file ends after line 19"},
        {"a line too many", rows + "7\r\n", "line 22 holds \"7\", past the 21 rows of the table"},
        {"an empty line", "\r\n" + rows, "line 1 is empty"},
        {"a word", rows.left(rows.indexOf("99")) + "abc\r\n" + rows.mid(rows.indexOf("98")), "line 2 holds \"abc\", no number"},
        {"an empty file", "", "the file is empty"},
    };
    for (const auto& k : cases) {
        write("bad.txt", k.content);
        const TorqueValuesResult r = ReadTorqueValues(path("bad.txt"));
        EXPECT_FALSE(r.ok) << k.what;
        EXPECT_TRUE(r.values.empty()) << k.what;
        // Each message is the path, a colon, the case's reason and a fixed sentence describing the
        // table.
        EXPECT_EQ(r.message, path("bad.txt") + ": " + k.message +
                                 ". A fluid table holds 21 lines, the viscosity at 20 to 40 \u00b0C one a line, each a "
                                 "number with a point for decimals.")
            << k.what << ": " << r.message.toStdString();
    }
}

TEST_F(CalibrationFiles, TorqueCoefficientTable) {
    // Items may be split by line breaks or commas: a is 12.5, n is 2, then lists A and B of n + 1
    // values each, and the fifth line is ignored.
    write("c.txt", "12.5\r\n2\r\n0.1,0.2,0.3\r\n1,2,3\r\nignored,after\r\n");
    const TorqueCoefficientsResult r = ReadTorqueCoefficients(path("c.txt"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.data.a, 12.5);
    EXPECT_EQ(r.data.n, 2);
    EXPECT_EQ(r.data.A, (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(r.data.B, (std::vector<double>{1, 2, 3}));

    // Refused inputs: n of 31, -1 or 2.5; n = 2 with only five values; a non-number; and an empty
    // file.
    for (const char* bad : {"1,31,0", "1,-1,0", "1,2.5,0", "1,2,0.1,0.2,0.3,1,2", "1,x", ""}) {
        write("bad.txt", bad);
        const TorqueCoefficientsResult b = ReadTorqueCoefficients(path("bad.txt"));
        EXPECT_FALSE(b.ok) << bad;
        EXPECT_FALSE(b.message.isEmpty()) << bad;
    }
    // n = 30 followed by 62 zeros, which is two lists of 31, is accepted.
    write("max.txt", "1,30," + QByteArray("0,").repeated(62));
    EXPECT_TRUE(ReadTorqueCoefficients(path("max.txt")).ok);
}

TEST_F(CalibrationFiles, BobFile) {
    // With no file, the reader reports missing as well as not ok.
    BobInfoResult r = ReadBobInfo();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.missing);

    ASSERT_TRUE(WriteBobInfo("B2").ok);
    EXPECT_EQ(read("BOBINFO.TXT"), "B2\r\n");
    r = ReadBobInfo();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bob, "B2");

    // A quoted first field is read without its quotes; the rest of the line and the second line
    // are ignored.
    write("BOBINFO.TXT", "  \"b5\", 3\r\nB1\r\n");
    EXPECT_EQ(ReadBobInfo().bob, "b5");
    write("BOBINFO.TXT", "");
    // An empty file is not ok yet not missing, and it gives no message.
    r = ReadBobInfo();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.missing);
    EXPECT_TRUE(r.message.isEmpty());
}

}  // namespace

// Every calibration file is read by one rule: one that is there but cannot be
// read (a folder in its place, a link to nothing, a FIFO, no permission) is refused
// with its name and the system's reason, and no calibration is handed back.
TEST_F(CalibrationFiles, AFileThatIsThereButCannotBeReadIsNamedWithItsReason) {
    struct Obstacle {
        const char* what;
        std::function<void(const QString&)> make;
        QString reason;
        bool needsPermissions;  // root reads a file of mode 000
    };
    // Each obstacle puts something at the path that exists but cannot be read as a file.
    const std::vector<Obstacle> obstacles = {
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, "it is a folder", false},
        {"a link to nothing", [](const QString& p) { QFile::link(p + ".gone", p); }, "it is a link to nothing",
         false},
        {"a FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0666); }, "it is not a file",
         false},
        {"mode 000",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("1,2,4, .4 , .8 , .4 , .8 \r\n");
             f.close();
             // An empty permission set leaves the file at mode 000.
             QFile::setPermissions(p, {});
         },
         "ermission denied", true},
    };
    struct Reader {
        QString file;
        std::function<QString()> message;  // empty when the reader took the file
    };
    const std::vector<Reader> readers = {
        {kSwellFileName, [] { return ReadSwellCalibration(1).message; }},
        {kLargePistonFileName, [] { return ReadPistonCalibration(Piston::Large, 1).message; }},
        {kBobFileName, [] { return ReadBobInfo().message; }},
        {"table.txt", [this] { return ReadTorqueValues(path("table.txt")).message; }},
    };
    for (const Obstacle& o : obstacles) {
        // Root can read a mode-000 file, so that case is skipped when run as root.
        if (o.needsPermissions && ::geteuid() == 0) continue;
        for (const Reader& r : readers) {
            SCOPED_TRACE(std::string(o.what) + " as " + r.file.toStdString());
            o.make(path(r.file));
            const QString message = r.message();
            EXPECT_TRUE(message.contains(path(r.file) + ": ")) << message.toStdString();
            EXPECT_TRUE(message.contains(o.reason)) << message.toStdString();
            // Clean-up for every kind of obstacle: permissions restored so that removal works,
            // then remove for a file, link or FIFO and rmdir for a folder, so the next reader
            // starts with an empty name.
            QFile::setPermissions(path(r.file), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(path(r.file));
            QDir(dir_.path()).rmdir(r.file);
        }
    }
}

// A member of a group sharing the folder puts a link at a calibration file
// (or at its temporary file), to a file of their own outside the folder:
// every writer refuses it by name, and the file it names is as it was.
TEST_F(CalibrationFiles, ALinkAtACalibrationFileIsRefusedAndWhatItNamesIsNotTouched) {
    // The target sits outside the data folder, and its bytes are checked after each save.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("notes.txt");
    const QByteArray notes = "a member's own notes\r\n";
    const struct {
        const char* what;
        QString linkAt;
        std::function<SaveResult()> save;
    } cases[] = {
        {"the swell file", kSwellFileName, [] { return SaveSwellCalibration(1, "NEW"); }},
        {"the swell file's temporary file", QString(kSwellFileName) + ".new",
         [] { return SaveSwellCalibration(1, "NEW"); }},
        {"a piston file", kLargePistonFileName, [] { return SavePistonCalibration(Piston::Large, 2, "L2"); }},
        {"the bob's file", kBobFileName, [] { return WriteBobInfo("B5"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder; QDir::System also lists broken links, so
        // leftover links are removed as well.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(path(name));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(notes);
        }
        // The link is placed at the file itself, or at its ".new" name, which the second case uses
        // as the swell writer's temporary file.
        ASSERT_TRUE(QFile::link(target, path(c.linkAt)));
        const SaveResult result = c.save();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(path(c.linkAt))) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains("is a symbolic link to " + target + ", not a file of the folder's own"))
            << result.message.toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The target's bytes are unchanged, so the writer neither followed the link nor replaced
        // it.
        EXPECT_EQ(f.readAll(), notes);
    }
}
