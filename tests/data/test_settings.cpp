/*
 * Exercises the settings file initial.txt in gAppPath. At start-up, ReadInitialFile reads it into
 * the globals and into InitialLines and names each line it cannot use in one message. It then
 * rewrites the file in a normal form of twelve CR LF lines: eight ports, unit system, K unit,
 * scale factor and rate basis. When that rewrite changes the file, it first keeps the user's file
 * as initial.txt.bak. LoadPortSettings and SaveInstrumentSettings carry the file to and from a
 * SetupSettings tab, ResetScreenScale rewrites the scale lines, Save_setSR rewrites the last line
 * on closing, and unit::ReadUnitPorts hands the port lines to other windows. Message boxes go to
 * dialogs, which records each one and answers from its queue.
 */
#include "data/Globals.h"
#include "data/Settings.h"
#include "data/UnitPorts.h"
#include "support/ScriptedDialogs.h"
#include "support/SavedGlobals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::ScriptedDialogs;

namespace {

using testing_support::SavedGlobals;

// Lines joined, each ended by CR LF.
QByteArray crlf(const QList<QByteArray>& lines) {
    // Every line, the last included, is followed by CR LF, as in the normal form the code under
    // test writes.
    QByteArray b;
    for (const auto& l : lines) b += l + "\r\n";
    return b;
}

// The file written when there is none: eight port lines with no port, CGS, K unit 1, scale 1 and
// steps by shear rate.
const QByteArray kNormalDefault =
    crlf({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "CGS", "Kunit ,1", "SF ,1", "By the SR"});

// Permission bits do not stop the superuser, so the cases built on them are skipped when running
// as root.
bool runningAsRoot() { return ::geteuid() == 0; }

class Settings : public ::testing::Test {
protected:
    SavedGlobals saved;
    QTemporaryDir dir;
    // Records every message box shown, with its prompt, style and title, and answers question
    // boxes from its answers list.
    ScriptedDialogs dialogs;
    // Slots of the raw lines read, indexed from 1; the cases here look at slots 1 to 20.
    InitialLineSlots InitialLines;

    // Points the code under test at the temporary folder, so the settings file is dir/initial.txt.
    // It also sets the globals that reading must change: gBySR false as at start-up, gMaxPress
    // 20000 so the no-file case can see it become 30000, and empty labels so the label checks
    // prove they were set.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        gAppPath = dir.path();
        gUnitSystem = 1;
        gKUnit = 1;
        gSF = 1.0;
        gBySR = false;  // as at start-up
        gMaxPress = 20000;
        gTempLabel = gStressLabel = gViscLabel = gPressLabel = gKLabel = gLengthLabel = QString();
    }
    // A case may leave the folder or the file without write rights, and the temporary folder could
    // then not be deleted.
    void TearDown() override {
        // Leave the folder removable whatever a test did to it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString path() const { return dir.filePath(QStringLiteral("initial.txt")); }
    void put(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get() const {
        QFile f(path());
        // A file that is missing or cannot be opened reads as a marker text that no expected
        // content equals.
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<no file>");
        return f.readAll();
    }
    void expectDefaults() const {
        EXPECT_EQ(gUnitSystem, 1);
        EXPECT_EQ(gKUnit, 1);
        EXPECT_EQ(gSF, 1.0);
        EXPECT_TRUE(gBySR);
    }
    void expectCgsLabels() const {
        EXPECT_EQ(gTempLabel, QStringLiteral("(°F)"));
        EXPECT_EQ(gStressLabel, "(dyn/cm2)");
        EXPECT_EQ(gViscLabel, "( cP )");
        EXPECT_EQ(gPressLabel, "(Psi)");
        EXPECT_EQ(gLengthLabel, "(in.)");
        EXPECT_EQ(gMaxTemp, 600);
        EXPECT_EQ(gMinTemp, 0);
    }
    // The one message box shown, OK button only, no icon, the default title.
    void expectOneMessage(const QString& text) const {
        // On failure, every recorded text is printed joined, showing which messages appeared
        // instead.
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.messages[0].prompt, text);
        EXPECT_EQ(dialogs.messages[0].style, ui::vbOKOnly);
        EXPECT_EQ(dialogs.messages[0].title, ui::appTitle());
    }
    void expectNoMessage() const {
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    }
    // The one message of the lines that could not be read: OK only, no icon,
    // the default title; `entries` are its lines naming them, in order.
    void expectNamed(const QStringList& entries) const {
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.messages[0].style, ui::vbOKOnly);
        EXPECT_EQ(dialogs.messages[0].title, ui::appTitle());
        EXPECT_EQ(namedLines(), entries) << dialogs.messages[0].prompt.toStdString();
    }
    // Keeps only the prompt lines that name one line or count the rest, dropping the heading and
    // the sentence about the copy.
    QStringList namedLines() const {
        QStringList named;
        if (dialogs.messages.empty()) return named;
        for (const QString& line : dialogs.messages[0].prompt.split('\n'))
            if (line.startsWith("Line ") || line.startsWith("... and ")) named << line;
        return named;
    }
    QString copyPath() const { return dir.filePath(QStringLiteral("initial.txt.bak")); }
    QByteArray copy() const {
        QFile f(copyPath());
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<no copy>");
        return f.readAll();
    }
};

// ---- start-up reading ------------------------------------------------------

TEST_F(Settings, NoFileStartsWithTheDefaultsAndCreatesTheNormalForm) {
    // No file: nothing to name, the defaults applied, and the normal default form written.
    ReadInitialFile(InitialLines);
    expectNoMessage();
    expectDefaults();
    // Reading sets the pressure ceiling to 30000 even without a file, over the 20000 that SetUp
    // left.
    EXPECT_EQ(gMaxPress, 30000);
    expectCgsLabels();
    EXPECT_EQ(gKLabel, "(lbf - s^n / 100 ft2)");
    EXPECT_EQ(get(), kNormalDefault);
}

TEST_F(Settings, ItemsAreFoundByContentAndTheFileIsRewrittenInNormalForm) {
    // Set true so that the BY the Speed line read later must turn it false.
    gBySR = true;
    // LF endings, items out of order, a later SF line overriding an earlier one,
    // port lines read by their leading number, extra lines.
    const QStringList lines{" 3 ", " 12 ", "abc", "7abc", "", "0", " 20 ", "1", "junk",
                            "SF ,0.5", "BY the Speed", "Kunit ,2", "SI", "SF , 1.25"};
    put(lines.join('\n').toLatin1() + '\n');
    ReadInitialFile(InitialLines);
    // A port line without a number, and a line that is no setting's, are
    // named with what is taken in their place (the unit system is read from
    // a later line).
    expectNamed({"Line 3 \"abc\": no port (0) taken for unit 3.", "Line 9 \"junk\": ignored."});
    EXPECT_EQ(gUnitSystem, 2);
    EXPECT_EQ(gKUnit, 2);
    EXPECT_EQ(gSF, 1.25);
    EXPECT_FALSE(gBySR);
    // Port lines are rewritten with a blank on each side. 7abc becomes 7 by its leading number;
    // abc and the empty line become 0, and only abc is named.
    EXPECT_EQ(get(), crlf({" 3 ", " 12 ", " 0 ", " 7 ", " 0 ", " 0 ", " 20 ", " 1 ", "SI", "Kunit ,2", "SF ,1.25",
                           "BY the Speed"}));
    // InitialLines keeps the raw text from slot 1 on, without the line endings, and the slot after
    // the last line is empty.
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(InitialLines[i + 1], lines[i]) << i;
    EXPECT_TRUE(InitialLines[lines.size() + 1].isEmpty());

    // The SI labels and temperature limits follow from the unit system read; pressure keeps its
    // psi label and its 30000 ceiling.
    EXPECT_EQ(gTempLabel, QStringLiteral("(°C)"));
    EXPECT_EQ(gStressLabel, "( Pa )");
    EXPECT_EQ(gViscLabel, "(mPa.s)");
    EXPECT_EQ(gPressLabel, "(Psi)");
    EXPECT_EQ(gLengthLabel, "(mm)");
    EXPECT_EQ(gKLabel, "(lbf - s^n / ft2)");
    EXPECT_EQ(gMaxTemp, 316);
    EXPECT_EQ(gMinTemp, -18);
    EXPECT_EQ(gMaxPress, 30000);
}

// A K unit or scale factor that is not a number is named; the other settings
// of the file stay in effect (an SI set-up stays SI).
TEST_F(Settings, AValueThatIsNotANumberIsNamedAndTheOtherSettingsStay) {
    struct Case {
        const char* k;
        const char* sf;
        short kUnit;
        double gsf;
        const char* named;
    } cases[] = {
        {"Kunit ,x", "SF ,2", 1, 2, "Line 10 \"Kunit ,x\": K unit 1 taken."},
        {"Kunit ,1x", "SF ,2", 1, 2, "Line 10 \"Kunit ,1x\": K unit 1 taken."},
        {"Kunit2", "SF ,2", 1, 2, "Line 10 \"Kunit2\": K unit 1 taken."},
        {"Kunit ,2", "SF ,abc", 2, 1, "Line 11 \"SF ,abc\": scale factor 1 taken."},
        {"Kunit ,2", "SF ,", 2, 1, "Line 11 \"SF ,\": scale factor 1 taken."},
        {"Kunit ,2", "SF1.5", 2, 1, "Line 11 \"SF1.5\": scale factor 1 taken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.k) + " / " + c.sf);
        dialogs.clear();
        gBySR = false;
        // The port lines and the rate line are good, so each case names exactly its one bad value.
        put(crlf({" 4 ", " 5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 6 ", "SI", c.k, c.sf, "BY the Speed"}));
        // A K unit or scale line must hold a number after its blank and comma. Kunit ,1x is
        // refused rather than read by its leading 1, and Kunit2 or SF1.5, with no separator, are
        // named as lines whose value could not be read.
        ReadInitialFile(InitialLines);
        expectNamed({c.named});
        EXPECT_EQ(gUnitSystem, 2);
        EXPECT_EQ(gKUnit, c.kUnit);
        EXPECT_EQ(gSF, c.gsf);
        EXPECT_FALSE(gBySR);
        EXPECT_EQ(gTempLabel, QStringLiteral("(°C)"));
        // The rewrite holds the values taken, not the text read.
        EXPECT_EQ(get(), crlf({" 4 ", " 5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 6 ", "SI",
                               QByteArray("Kunit ,") + QByteArray::number(c.kUnit),
                               QByteArray("SF ,") + QByteArray::number(c.gsf), "BY the Speed"}));
    }
}

// Values out of range, and unit lines in another letter case or with blanks,
// are not taken: the defaults are, and each such line is named.
TEST_F(Settings, UnrecognisedOrOutOfRangeValuesAreNamedAndNormalised) {
    const QString unitCgs = QStringLiteral(": unit system CGS taken.");
    const QString k1 = QStringLiteral("Line 10 \"%1\": K unit 1 taken.");
    const QString sf1 = QStringLiteral("Line 11 \"%1\": scale factor 1 taken.");
    struct Case {
        const char* unit;
        const char* k;
        const char* sf;
        int unitSystem;
        short kUnit;
        double gsf;
        const char* written[3];
        QStringList named;
    } cases[] = {
        {"si", "Kunit ,2", "SF ,2", 1, 2, 2, {"CGS", "Kunit ,2", "SF ,2"}, {"Line 9 \"si\"" + unitCgs}},
        {" SI", "Kunit ,2", "SF ,2", 1, 2, 2, {"CGS", "Kunit ,2", "SF ,2"}, {"Line 9 \" SI\"" + unitCgs}},
        {"SI ", "Kunit ,2", "SF ,2", 1, 2, 2, {"CGS", "Kunit ,2", "SF ,2"}, {"Line 9 \"SI \"" + unitCgs}},
        {"SI", "Kunit ,3", "SF ,0", 2, 1, 1, {"SI", "Kunit ,1", "SF ,1"}, {k1.arg("Kunit ,3"), sf1.arg("SF ,0")}},
        // A factor no layout can use is taken as 0 is: 1.
        {"SI", "Kunit ,0", "SF ,-2", 2, 1, 1, {"SI", "Kunit ,1", "SF ,1"}, {k1.arg("Kunit ,0"), sf1.arg("SF ,-2")}},
        {"SI", "Kunit ,2.4", "SF ,0.000", 2, 2, 1, {"SI", "Kunit ,2", "SF ,1"}, {sf1.arg("SF ,0.000")}},
        {"SI", "Kunit ,1", "SF ,1e308", 2, 1, 1, {"SI", "Kunit ,1", "SF ,1"}, {sf1.arg("SF ,1e308")}},
        {"SI", "Kunit ,1", "SF ,0.1", 2, 1, 1, {"SI", "Kunit ,1", "SF ,1"}, {sf1.arg("SF ,0.1")}},
        {"SI", "Kunit ,1", "SF ,4", 2, 1, 4, {"SI", "Kunit ,1", "SF ,4"}, {}},
        {"SI", "Kunit ,1", "SF ,0.25", 2, 1, 0.25, {"SI", "Kunit ,1", "SF ,0.25"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " / " + c.k + " / " + c.sf);
        dialogs.clear();
        // Port lines of 0 and the rate line are good, so only the unit, K unit and scale lines can
        // be named.
        put(crlf({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", c.unit, c.k, c.sf, "By the SR"}));
        ReadInitialFile(InitialLines);
        // The table shows what is accepted. Unit lines count only as exactly SI or CGS. K unit is
        // 1 or 2, and 2.4 is taken as 2 without a message. Scale factors 0.25 and 4 are kept,
        // while 0.1, 0, -2 and 1e308 become 1.
        if (c.named.isEmpty())
            expectNoMessage();
        else
            expectNamed(c.named);
        EXPECT_EQ(gUnitSystem, c.unitSystem);
        EXPECT_EQ(gKUnit, c.kUnit);
        EXPECT_EQ(gSF, c.gsf);
        EXPECT_EQ(get(), crlf({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", c.written[0], c.written[1],
                               c.written[2], "By the SR"}));
    }
}

// A file longer than the normal form keeps its settings: every line is read,
// and the lines that are no setting's are named as ignored (the first ten,
// the rest counted); InitialLines holds the first 20.
TEST_F(Settings, ALongFileKeepsItsSettingsAndNamesTheLinesItIgnores) {
    QList<QByteArray> lines{" 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", "SI", "Kunit ,2", "SF ,2",
                            "BY the Speed"};
    while (lines.size() < 20) lines << "extra";
    lines << "one too many";
    put(crlf(lines));
    ReadInitialFile(InitialLines);
    QStringList named;
    for (int n = 13; n <= 20; ++n) named << QStringLiteral("Line %1 \"extra\": ignored.").arg(n);
    named << "Line 21 \"one too many\": ignored.";
    expectNamed(named);
    EXPECT_EQ(gUnitSystem, 2);
    EXPECT_EQ(gKUnit, 2);
    EXPECT_EQ(gSF, 2);
    EXPECT_FALSE(gBySR);
    EXPECT_EQ(get(), crlf({" 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", "SI", "Kunit ,2", "SF ,2",
                           "BY the Speed"}));
    // Slot 20 keeps its raw text although the rewrite drops that line.
    EXPECT_EQ(InitialLines[20], "extra");

    // Thirty lines, the unit system among the last: ten named, the rest counted.
    dialogs.clear();
    lines = {" 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", "Kunit ,2", "SF ,2"};
    while (lines.size() < 29) lines << "extra";
    lines << "SI";
    put(crlf(lines));
    gUnitSystem = 1;
    ReadInitialFile(InitialLines);
    named.clear();
    for (int n = 11; n <= 20; ++n) named << QStringLiteral("Line %1 \"extra\": ignored.").arg(n);
    named << "... and 9 more.";
    named[1] = "Line 12 \"extra\": steps by speed (\"BY the Speed\") taken.";  // no rate line: its place
    expectNamed(named);
    EXPECT_EQ(gUnitSystem, 2);
    EXPECT_EQ(gKUnit, 2);
}

// Each line that cannot be read is named with the setting taken in its place;
// the good lines of an SI set-up stay in effect; the user's file is kept as a
// copy before the rewrite.
TEST_F(Settings, ALineThatCannotBeReadIsNamedWithTheValueTaken) {
    const QList<QByteArray> siSetUp{" 1 ", " 2 ", " 3 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ",
                                    "SI", "Kunit ,2", "SF ,1.5", "BY the Speed"};
    struct Case {
        const char* name;
        int line;  // the line replaced (from 1)
        QByteArray text;
        const char* named;
        int unitSystem;
        short kUnit;
        int port3;
    } cases[] = {
        {"K unit not a number", 10, "Kunit ,x", "Line 10 \"Kunit ,x\": K unit 1 taken.", 2, 1, 3},
        {"unknown unit system", 9, "Metric", "Line 9 \"Metric\": unit system CGS taken.", 1, 2, 3},
        {"port out of range", 3, " 25 ", "Line 3 \" 25 \": no port (0) taken for unit 3.", 2, 2, 0},
        {"negative port", 3, "-1", "Line 3 \"-1\": no port (0) taken for unit 3.", 2, 2, 0},
        {"port not a number", 3, "COM3", "Line 3 \"COM3\": no port (0) taken for unit 3.", 2, 2, 0},
        // A number too long for a double is no port 0 read in silence.
        {"port of 400 digits", 3, QByteArray(400, '9'),
         "Line 3 \"9999999999999999999999999999999999999999...\": no port (0) taken for unit 3.", 2, 2, 0},
        {"port of 300 digits", 3, QByteArray(300, '1'),
         "Line 3 \"1111111111111111111111111111111111111111...\": no port (0) taken for unit 3.", 2, 2, 0},
        {"unknown rate basis", 12, "By the rate", "Line 12 \"By the rate\": steps by speed (\"BY the Speed\") taken.",
         2, 2, 3},
    };
    // A port of 300 or 400 digits is refused, and its text is cut to 40 characters and an
    // ellipsis. An unknown unit line falls back to CGS while K unit 2 and scale 1.5 stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // Removing the copy first makes each case prove that its own copy was made.
        QFile::remove(copyPath());
        QList<QByteArray> lines = siSetUp;
        // The line number counts from 1, hence the minus one.
        lines[c.line - 1] = c.text;
        put(crlf(lines));
        gBySR = false;
        ReadInitialFile(InitialLines);
        expectNamed({c.named});
        EXPECT_TRUE(dialogs.messages[0].prompt.endsWith("\nThe file as it was is kept as initial.txt.bak."))
            << dialogs.messages[0].prompt.toStdString();
        EXPECT_EQ(gUnitSystem, c.unitSystem);
        EXPECT_EQ(gKUnit, c.kUnit);
        EXPECT_EQ(gSF, 1.5);
        EXPECT_FALSE(gBySR);
        // The copy holds the file as put, bad line included, while the rewrite holds the values
        // taken.
        EXPECT_EQ(copy(), crlf(lines));
        const QByteArray written = get();
        // Ports 1 and 2 survive every case; port 3 is 0 when its line was refused.
        EXPECT_TRUE(written.startsWith(crlf({" 1 ", " 2 ", c.port3 ? " 3 " : " 0 "}))) << written.toStdString();
        EXPECT_TRUE(written.endsWith(crlf({c.unitSystem == 2 ? "SI" : "CGS",
                                          QByteArray("Kunit ,") + QByteArray::number(c.kUnit), "SF ,1.5",
                                          "BY the Speed"})))
            << written.toStdString();
    }
    // The whole message of one line.
    EXPECT_EQ(dialogs.messages[0].prompt,
              "A line of the settings file initial.txt could not be read:\n"
              "Line 12 \"By the rate\": steps by speed (\"BY the Speed\") taken.\n"
              "The file as it was is kept as initial.txt.bak.");
}

// The copy holds the user's file as it was before the rewrite that changed it:
// a file already in normal form is neither copied nor written, so a later
// start does not replace the copy of a file that had to be mended.
TEST_F(Settings, TheUsersFileIsKeptAsACopyBeforeARewriteChangesIt) {
    // Two bad lines, a port and a K unit, so the first start both copies and rewrites the file.
    const QByteArray mended = crlf({" 1 ", "abc", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "SI", "Kunit ,x",
                                    "SF ,1", "By the SR"});
    put(mended);
    ReadInitialFile(InitialLines);
    EXPECT_EQ(namedLines().size(), 2);
    EXPECT_EQ(copy(), mended);
    const QByteArray normal = get();
    EXPECT_EQ(normal, crlf({" 1 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "SI", "Kunit ,1", "SF ,1",
                            "By the SR"}));

    // The next start: a good file in normal form, no message, the copy kept.
    dialogs.clear();
    // The time taken before the second start shows that a file already in normal form is not
    // written again.
    const QDateTime written = QFileInfo(path()).lastModified();
    ReadInitialFile(InitialLines);
    expectNoMessage();
    EXPECT_EQ(gUnitSystem, 2);
    // The copy still holds the mended file, not the normal one.
    EXPECT_EQ(copy(), mended);
    EXPECT_EQ(get(), normal);
    EXPECT_EQ(QFileInfo(path()).lastModified(), written);

    // A good file in another form (LF endings, a port without its blanks) is
    // copied and rewritten without a message.
    QFile::remove(copyPath());
    // LF endings and a port line without its trailing blank: nothing to name, yet not the normal
    // form.
    const QByteArray other = " 4\n 0 \n 0 \n 0 \n 0 \n 0 \n 0 \n 0 \nCGS\nKunit ,2\nSF ,1\nBY the Speed\n";
    put(other);
    ReadInitialFile(InitialLines);
    expectNoMessage();
    EXPECT_EQ(copy(), other);
    EXPECT_EQ(get(), crlf({" 4 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "CGS", "Kunit ,2", "SF ,1",
                           "BY the Speed"}));

    // No file: created, nothing to copy.
    QFile::remove(copyPath());
    QFile::remove(path());
    ReadInitialFile(InitialLines);
    expectNoMessage();
    EXPECT_EQ(get(), kNormalDefault);
    // Creating the file from nothing makes no copy.
    EXPECT_FALSE(QFile::exists(copyPath()));
}

// A copy that cannot be made leaves the user's file as it was, says so, and
// the settings read stay in effect.
TEST_F(Settings, ACopyThatCannotBeMadeLeavesTheFileAsItWas) {
    // A folder at the copy's path makes the copy fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("initial.txt.bak"));
    const QByteArray bad = crlf({" 1 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "SI", "Kunit ,x"});
    put(bad);
    // The bad line is named as usual, but with no copy the file is not rewritten; the values read,
    // SI among them, still hold.
    ReadInitialFile(InitialLines);
    expectNamed({"Line 10 \"Kunit ,x\": K unit 1 taken."});
    EXPECT_TRUE(dialogs.messages[0].prompt.endsWith(
        "\nThe file is left as it was: its copy initial.txt.bak could not be made (Path/File access error)."))
        << dialogs.messages[0].prompt.toStdString();
    EXPECT_EQ(get(), bad);
    EXPECT_EQ(gUnitSystem, 2);

    // A good file that would be put in normal form: one message, the file as it was.
    dialogs.clear();
    // A valid file that differs from the normal form, so a rewrite, and with it a copy, is
    // attempted.
    const QByteArray good = " 1\r\nSI\r\n";
    put(good);
    ReadInitialFile(InitialLines);
    expectOneMessage(
        "The settings file initial.txt was not put in its normal form. The file is left as it was: its copy "
        "initial.txt.bak could not be made (Path/File access error).");
    EXPECT_EQ(get(), good);
    EXPECT_EQ(gUnitSystem, 2);
}

// Without a rate line, the start-up value of gBySR (false from SetUp) stays and the rewrite adds
// the line for it. A start with no file takes shear rate instead.
TEST_F(Settings, AMissingRateLineKeepsTheRateBasisOfStartUp) {
    put(crlf({" 1 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "CGS", "Kunit ,1", "SF ,1"}));
    ReadInitialFile(InitialLines);
    expectNoMessage();
    EXPECT_FALSE(gBySR);
    EXPECT_TRUE(get().endsWith("\r\nSF ,1\r\nBY the Speed\r\n")) << get().toStdString();
}

TEST_F(Settings, ItemsWithoutALineTakeTheirDefaults) {
    // Values other than the defaults before reading show that unit system, K unit and scale go
    // back to 1 when their lines are missing.
    gUnitSystem = 2;
    gKUnit = 2;
    gSF = 3;
    gBySR = true;
    put(crlf({" 1 ", " 2 "}));
    ReadInitialFile(InitialLines);
    expectNoMessage();
    expectDefaults();
    EXPECT_EQ(get(), crlf({" 1 ", " 2 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "CGS", "Kunit ,1", "SF ,1",
                           "By the SR"}));
}

TEST_F(Settings, GarbageIsReadWithoutHarm) {
    QByteArray junk("\x00\xff 5", 4);
    junk += "\r-3\r\n1e1\n" + QByteArray(100000, 'x') + "\r\n\xe9\x80" "CGS\r\n" + QByteArray("CGS\x00", 4) +
            "\r\n\x01\x02\x03";
    put(junk);
    ReadInitialFile(InitialLines);
    // Every port line but "1e1" (10) is named, its text cut at 40 characters.
    const QStringList named = namedLines();
    // All seven lines fall in the port slots; six of them are refused and named.
    ASSERT_EQ(named.size(), 6) << named.join(" | ").toStdString();
    EXPECT_EQ(named[1], "Line 2 \"-3\": no port (0) taken for unit 2.");
    EXPECT_EQ(named[2], "Line 4 \"" + QString(40, 'x') + "...\": no port (0) taken for unit 4.");
    EXPECT_TRUE(named[5].startsWith("Line 7 ")) << named[5].toStdString();
    // No line after the eighth exists, so no unit or rate line is read: CGS is the default and
    // gBySR keeps its start-up false.
    EXPECT_EQ(gUnitSystem, 1);
    EXPECT_FALSE(gBySR);
    EXPECT_EQ(get(), crlf({" 0 ", " 0 ", " 10 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "CGS", "Kunit ,1", "SF ,1",
                           "BY the Speed"}));
    // The message and the rewrite drop the long line, but its slot keeps all 100000 characters.
    EXPECT_EQ(InitialLines[4].size(), 100000);
}

TEST_F(Settings, AFolderInPlaceOfTheFileIsReportedAndLeftAlone) {
    // A folder where the file should be is reported with error 75, the defaults apply, and the
    // folder is left as it is.
    ASSERT_TRUE(QDir(dir.path()).mkdir("initial.txt"));
    gBySR = false;
    ReadInitialFile(InitialLines);
    expectOneMessage("ERROR: 75, Path/File access error: the settings file " + path() + " is a folder, not a file.");
    expectDefaults();
    expectCgsLabels();
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// A member of the folder's group puts a link at the settings file or at its
// copy, to a file of their own outside the folder: the start never reads or
// writes through it, says so naming the link and where it leads, and the
// file it names stays as it was.
TEST_F(Settings, ALinkAtTheSettingsFileOrItsCopyIsNamedAndWhatItNamesIsNotTouched) {
    // The target lives in a second temporary folder, outside gAppPath.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("notes.txt");
    const QByteArray notes = crlf({" 3 ", "SI", "a member's own notes"});
    // Not in normal form, so with the link at the copy a copy is attempted.
    const QByteArray notNormal = crlf({"1", "SF ,3", "stray"});
    const QString link = " is a symbolic link to " + target + ", not a file of the folder's own";
    const struct {
        const char* what;
        QString linkAt;
        QString linkTo;
        QString said;
    } cases[] = {
        {"the copy a link to a file", copyPath(), target,
         "its copy initial.txt.bak could not be made (Path/File access error: it" + link + ")."},
        {"the file a link to a file", path(), target,
         "ERROR: 75, Path/File access error: the settings file " + path() + link + "."},
        {"the file a link loop", path(), path(),
         "ERROR: 75, Path/File access error: the settings file " + path() + " is a symbolic link to " + path() +
             ", which leads nowhere (a link loop), not a file of the folder's own."},
        {"the file a link to nothing", path(), path() + ".gone",
         "ERROR: 75, Path/File access error: the settings file " + path() + " is a symbolic link to " + path() +
             ".gone, which leads nowhere (No such file or directory), not a file of the folder's own."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file, no copy and a fresh target holding the notes.
        QFile::remove(path());
        QFile::remove(copyPath());
        QFile::remove(target);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(notes);
        }
        // Only the copy case needs a real settings file; in the others the link stands in its
        // place.
        if (c.linkAt == copyPath()) put(notNormal);
        ASSERT_TRUE(QFile::link(c.linkTo, c.linkAt));
        dialogs.clear();
        ReadInitialFile(InitialLines);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        // In the copy case the expected words are only part of a message that also names the
        // file's other lines, so the check uses contains.
        EXPECT_TRUE(dialogs.texts().join('\n').contains(c.said)) << dialogs.texts().join('\n').toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file the link names must not be written through.
        EXPECT_EQ(f.readAll(), notes);
        // The link itself is neither replaced nor removed.
        EXPECT_TRUE(QFileInfo(c.linkAt).isSymLink());
        if (c.linkAt == copyPath()) {
            // With the copy refused, the settings file is left as it was.
            EXPECT_EQ(get(), notNormal);
        }
    }
}

// A settings file the start cannot read or write is named with what keeps it
// from the program, the system's words kept; nothing in the folder changes.
// (File permissions do not bind root: as root only the folder case runs;
// test_data_unprivileged runs them all.)
TEST_F(Settings, AStartThatCannotReadOrWriteTheFileNamesItAndWhy) {
    const QByteArray notNormal = crlf({"1", "SF ,3"});  // rewritten in its normal form when it can be
    const struct {
        const char* what;
        bool asRoot;
        std::function<void()> make;
        QString said;
    } cases[] = {
        {"a folder in its place", true, [&] { ASSERT_TRUE(QDir(dir.path()).mkdir("initial.txt")); },
         "ERROR: 75, Path/File access error: the settings file " + path() + " is a folder, not a file."},
        // Opened, a FIFO would hold the start until something writes to it.
        {"a FIFO in its place", true,
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0666), 0); },
         "ERROR: 75, Path/File access error: the settings file " + path() + " is not a file."},
        {"a file this user may not read", false,
         [&] {
             put(notNormal);
             ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions()));
         },
         "ERROR: 70, Permission denied: the settings file " + path() + " may not be read by this user."},
        {"a read-only file", false,
         [&] {
             put(notNormal);
             ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
         },
         "ERROR: 70, Permission denied: the settings file " + path() + " may not be written by this user."},
        {"no file, in a read-only folder", false,
         [&] { ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner)); },
         "ERROR: 70, Permission denied: the settings file " + path() + ": its folder " + dir.path() +
             " may not be written by this user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases built on permission bits are skipped as root; the folder and FIFO cases still run.
        if (runningAsRoot() && !c.asRoot) continue;
        // Undoes what the previous case left: the rights, the file and the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path());
        QDir(dir.path()).rmdir("initial.txt");
        c.make();
        // The names in the folder, but for the copy kept of a file that is read
        // (initial.txt.bak, made before the rewrite is tried).
        const auto names = [&] {
            // The expression matches every name except exactly initial.txt.bak, so a copy made
            // before a refused rewrite does not count as a change.
            return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
                QRegularExpression(QStringLiteral("^(?!initial\\.txt\\.bak$)")));
        };
        const QStringList before = names();
        dialogs.clear();
        ReadInitialFile(InitialLines);
        EXPECT_EQ(dialogs.texts(), QStringList{c.said});
        // No name in the folder was created, removed or renamed.
        EXPECT_EQ(names(), before);
        // Owner read rights are restored so that the unreadable file's content can be checked.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        if (QFileInfo(path()).isFile()) {
            // Where a plain file exists, it still holds its content, not its normal form.
            EXPECT_EQ(get(), notNormal);
        }
    }
}

TEST_F(Settings, AMissingDataFolderStartsWithTheDefaults) {
    // A folder that does not exist: error 76 names the full path of the file.
    gAppPath = dir.filePath("no such folder");
    ReadInitialFile(InitialLines);
    expectOneMessage("ERROR: 76, Path not found: the settings file " + dir.filePath("no such folder/initial.txt") + ".");
    expectDefaults();
    expectCgsLabels();
}

TEST_F(Settings, AnUnreadableFileIsReportedAndNotReplaced) {
    if (runningAsRoot()) GTEST_SKIP() << "file permissions do not bind root";
    const QByteArray content = crlf({" 5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "SI"});
    put(content);
    // Write rights only: the file exists but cannot be read.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    ReadInitialFile(InitialLines);
    expectOneMessage("ERROR: 70, Permission denied: the settings file " + path() + " may not be read by this user.");
    expectDefaults();
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    // The defaults apply, yet the file is not replaced by the default form.
    EXPECT_EQ(get(), content);
}

TEST_F(Settings, AReadOnlyFileKeepsTheSettingsItHolds) {
    if (runningAsRoot()) GTEST_SKIP() << "file permissions do not bind root";
    const QByteArray content = crlf({" 5 ", "SI", "Kunit ,2", "SF ,1.5"});
    put(content);
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    // A read-only file still has its settings applied, including the SI temperature ceiling; only
    // the rewrite is refused.
    ReadInitialFile(InitialLines);
    expectOneMessage("ERROR: 70, Permission denied: the settings file " + path() + " may not be written by this user.");
    EXPECT_EQ(gUnitSystem, 2);
    EXPECT_EQ(gKUnit, 2);
    EXPECT_EQ(gSF, 1.5);
    EXPECT_EQ(gMaxTemp, 316);
    EXPECT_EQ(get(), content);
}

// ---- screen-scale reset ------------------------------------------------------

TEST_F(Settings, ScreenResetReplacesEverySFLineAndKeepsTheRest) {
    // Every line beginning SF, with or without the blank, becomes SF ,1. The other lines keep
    // their text, trailing blanks included, and all end in CR LF.
    gSF = 2;
    put(" 3 \r\n 0 \r\nSF ,2\r\nfoo  \r\nSF,0.5\nBy the SR");
    EXPECT_TRUE(ResetScreenScale(InitialLines));
    expectNoMessage();
    EXPECT_EQ(gSF, 1.0);
    EXPECT_EQ(get(), crlf({" 3 ", " 0 ", "SF ,1", "foo  ", "SF ,1", "By the SR"}));
    // InitialLines is refilled from the rewritten file: slot 5 held SF,0.5, and slot 7 lies past
    // the six lines.
    EXPECT_EQ(InitialLines[1], " 3 ");
    EXPECT_EQ(InitialLines[5], "SF ,1");
    EXPECT_TRUE(InitialLines[7].isEmpty());
}

TEST_F(Settings, ScreenResetThatCannotBeDoneChangesNothing) {
    QList<QByteArray> many;
    // Twenty-one lines, one more than the slots that are read.
    for (int i = 0; i < 21; ++i) many << "SF ,3";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"missing", [] {}, "File not found"},
        {"folder", [&] { QDir(dir.path()).mkdir("initial.txt"); }, "Path/File access error"},
        {"21 lines", [&] { put(crlf(many)); }, "Subscript out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QDir(dir.path()).rmdir("initial.txt");
        dialogs.clear();
        c.prepare();
        // Read before the call, so that a missing file compares equal to its marker after the call
        // too.
        const QByteArray before = get();
        gSF = 3;
        // A marker in slot 1 shows that the slots are not refilled on failure.
        InitialLines[1] = "kept";
        EXPECT_FALSE(ResetScreenScale(InitialLines));
        expectOneMessage(c.message);
        EXPECT_EQ(gSF, 3);
        EXPECT_EQ(InitialLines[1], "kept");
        EXPECT_EQ(get(), before);
    }
}

TEST_F(Settings, ScreenResetOnAReadOnlyFileChangesNothing) {
    if (runningAsRoot()) GTEST_SKIP() << "file permissions do not bind root";
    put(crlf({" 1 ", "SF ,3"}));
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    gSF = 3;
    EXPECT_FALSE(ResetScreenScale(InitialLines));
    expectOneMessage("Permission denied");
    EXPECT_EQ(gSF, 3);
    EXPECT_EQ(get(), crlf({" 1 ", "SF ,3"}));
}

// ---- instrument-settings tab: loading -----------------------------------------

TEST_F(Settings, PortListsHoldNoneAndTwentyPorts) {
    // Entry 0 is None and entry n is Comm n, so a combo index equals the port number.
    const QStringList e = PortEntries();
    ASSERT_EQ(e.size(), 21);
    EXPECT_EQ(e[0], "None");
    EXPECT_EQ(e[1], "Comm 1");
    EXPECT_EQ(e[20], "Comm 20");
}

TEST_F(Settings, LoadSelectsThePortsAndShowsTheSettingsInEffect) {
    // A line empty or of blanks is no port.
    put(crlf({" 3 ", "  ", " 20 ", " 1 ", "2", " 7x", "", " 4 ", "SI", "Kunit ,2", "SF ,3", "BY the Speed"}));
    // The file says SI, K unit 2 and scale 3, but the globals differ: the options shown follow the
    // globals in effect, and only the ports come from the file.
    gUnitSystem = 1;
    gKUnit = 1;
    gSF = 1.5;
    gBySR = true;
    SetupSettings s;
    LoadPortSettings(s);
    expectNoMessage();
    // Slot 0 is unused; a blank or empty line gives None, and 7x gives 7 by its leading number.
    const std::array<int, 9> ports{0, 3, 0, 20, 1, 2, 7, 0, 4};
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(s.cmbUnitItems[k], PortEntries()) << k;
        EXPECT_EQ(s.cmbUnit[k], ports[k]) << k;
    }
    EXPECT_EQ(s.selectedText(1), "Comm 3");
    EXPECT_EQ(s.selectedText(2), "None");
    EXPECT_TRUE(s.optCGS);
    EXPECT_FALSE(s.OptSI);
    EXPECT_TRUE(s.OptK1);
    EXPECT_FALSE(s.OptK2);
    EXPECT_EQ(s.txtSF, "1.5");
    // Option2 follows gBySR true and Option1 follows gBySR false, as the second load shows.
    EXPECT_TRUE(s.Option2);
    EXPECT_FALSE(s.Option1);

    gUnitSystem = 2;
    gKUnit = 2;
    gSF = 1;
    gBySR = false;
    SetupSettings t;
    LoadPortSettings(t);
    EXPECT_TRUE(t.OptSI && !t.optCGS && t.OptK2 && !t.OptK1 && t.Option1 && !t.Option2);
    EXPECT_EQ(t.txtSF, "1");
}

// A port line is read by its leading number, to the nearest whole number;
// a number that cannot be read, too long for one, is refused as one outside
// the ports is.
TEST(PortLine, IsReadByItsLeadingNumber) {
    struct Case {
        QString line;
        int port;
        int failure;
    };
    // Halves go to the even neighbour: 3.5 gives 4, 2.5 gives 2. Failure 380 covers numbers too
    // long or too large, ports above 20 and 1 99999, which is not read as 1. Text that does not
    // start with a number gives 13, and an empty line is port 0 with no failure.
    const std::vector<Case> cases = {
        {" 3.5 ", 4, 0},          {"3abc", 3, 0},  {" 2.5 ", 2, 0}, {" 7x", 7, 0}, {"", 0, 0},
        {QString(400, '9'), 0, 380}, {QString(300, '9'), 0, 380}, {"1 99999", 0, 380}, {"1e999", 0, 380},
        {" 21 ", 0, 380},          {"COM3", 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.left(20).toStdString());
        const PortLine read = ReadPortLine(c.line);
        EXPECT_EQ(read.port, c.port);
        EXPECT_EQ(read.failure.number, c.failure);
    }
}

TEST_F(Settings, LoadStopsAtTheFirstBadPortLine) {
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file
        const char* message;
        std::array<int, 9> ports;
    } cases[] = {
        {"missing", "", "File not found", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"text", crlf({" 2 ", " 3 ", "abc", " 5 ", " 6 ", " 7 ", " 8 ", " 9 "}), "Type mismatch",
         {0, 2, 3, 0, 0, 0, 0, 0, 0}},
        {"a sign alone", crlf({" 2 ", "-", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", " 1 "}), "Type mismatch",
         {0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"above 20", crlf({" 2 ", " 21 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", " 1 "}), "Invalid property value",
         {0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"negative", crlf({"-1 ", " 2 ", " 5 ", " 6 ", " 7 ", " 8 ", " 9 ", " 1 "}), "Invalid property value",
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"short", crlf({" 2 ", " 3 ", " 4 ", " 5 ", " 6 "}), "Input past end of file", {0, 2, 3, 4, 5, 6, 0, 0, 0}},
    };
    // A sign alone fails as text with Type mismatch; a negative number fails as a value out of
    // range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        // An empty file field means the case has no file at all.
        if (!c.file.isEmpty()) put(c.file);
        dialogs.clear();
        SetupSettings s;
        LoadPortSettings(s);
        expectOneMessage(c.message);
        // Ports before the bad line are selected; the bad one and all after it stay 0.
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(s.cmbUnit[k], c.ports[k]) << k;
        // Even after a failure every combo, the eighth included, holds the full port list.
        EXPECT_EQ(s.cmbUnitItems[8], PortEntries());
        // A failure stops the load before any unit, K unit, scale or rate option is set.
        EXPECT_FALSE(s.optCGS || s.OptSI || s.OptK1 || s.OptK2 || s.Option1 || s.Option2);
        EXPECT_TRUE(s.txtSF.isEmpty());
    }
}

// ---- instrument-settings tab: saving ------------------------------------------

class SettingsSave : public Settings {
protected:
    SetupSettings s;
    // Starts from the default file that ReadInitialFile creates and the tab loaded from it. Both
    // changed flags are cleared, so each case sets only what it checks.
    void SetUp() override {
        Settings::SetUp();
        ReadInitialFile(InitialLines);  // no file: the normal default form
        LoadPortSettings(s);
        ASSERT_TRUE(dialogs.messages.empty());
        s.UnitChanged = false;
        s.SequenceChanged = false;
    }
};

TEST_F(SettingsSave, WritesTheTabAndAppliesTheScaleAtOnce) {
    // Slot 0 is unused; units 1 to 8 give the ports written as the first eight lines.
    s.cmbUnit = {0, 3, 0, 20, 1, 0, 7, 2, 4};
    s.optCGS = false;
    s.OptSI = true;
    s.OptK1 = false;
    s.OptK2 = true;
    s.txtSF = "1.5";
    s.SequenceChanged = true;
    // The rate line is written from gBySR, not from the tab.
    gBySR = false;
    EXPECT_TRUE(SaveInstrumentSettings(s));
    expectNoMessage();
    EXPECT_EQ(get(), crlf({" 3 ", " 0 ", " 20 ", " 1 ", " 0 ", " 7 ", " 2 ", " 4 ", "SI", "Kunit ,2", "SF ,1.5",
                           "BY the Speed"}));
    // The scale takes effect at once, while the unit system and K unit keep their values until a
    // later start reads the file.
    EXPECT_EQ(gSF, 1.5);
    EXPECT_EQ(gUnitSystem, 1);
    EXPECT_EQ(gKUnit, 1);
    // A successful save clears both changed flags.
    EXPECT_FALSE(s.SequenceChanged);
    EXPECT_FALSE(s.UnitChanged);
}

TEST_F(SettingsSave, AScaleThatIsNotPositiveIsSavedAsOne) {
    const char* cases[][2] = {{"0", "1"},     {"-3", "1"},   {"abc", "1"}, {"", "1"},
                              {"2.5x", "2.5"}, {" .75", "0.75"}, {"1e308", "1"}, {"0.2", "1"}, {"4.5", "1"}};
    // The text is read by its leading number, so 2.5x gives 2.5 and .75 gives 0.75. Values 0.2 and
    // 4.5, like 0, negatives, text and 1e308, are saved as 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        gSF = 3;
        s.txtSF = c[0];
        EXPECT_TRUE(SaveInstrumentSettings(s));
        EXPECT_EQ(gSF, QString(c[1]).toDouble());
        EXPECT_TRUE(get().contains("\r\nSF ," + QByteArray(c[1]) + "\r\n")) << get().toStdString();
    }
    expectNoMessage();
}

TEST_F(SettingsSave, TwoUnitsOnOnePortAreRefused) {
    // Units 2 and 7 share port 4.
    s.cmbUnit = {0, 1, 4, 0, 0, 2, 0, 4, 3};
    s.UnitChanged = true;
    s.SequenceChanged = true;
    // UnitChanged is set, so the unit-change question comes first and OK answers it; the refusal
    // is the second message.
    dialogs.answers = {ui::vbOK};
    EXPECT_FALSE(SaveInstrumentSettings(s));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].prompt, "This comm port is already in use, please choose another.");
    EXPECT_EQ(dialogs.messages[1].style, ui::vbOKOnly);
    EXPECT_EQ(dialogs.messages[1].title, ui::appTitle());
    // A refused save writes nothing and keeps both flags.
    EXPECT_EQ(get(), kNormalDefault);
    EXPECT_TRUE(s.UnitChanged);
    EXPECT_TRUE(s.SequenceChanged);

    // Several units on "None" (or with nothing selected) are fine.
    dialogs.clear();
    s.UnitChanged = false;
    // -1 means nothing is selected and is written as 0, like None; neither counts as a shared
    // port.
    s.cmbUnit = {0, 1, 0, 0, -1, 2, 0, -1, 3};
    EXPECT_TRUE(SaveInstrumentSettings(s));
    expectNoMessage();
    EXPECT_TRUE(get().startsWith(crlf({" 1 ", " 0 ", " 0 ", " 0 ", " 2 ", " 0 ", " 0 ", " 3 "})));
}

TEST_F(SettingsSave, CancelledUnitChangeIsSavedWithoutAskingTheSecondTime) {
    s.optCGS = false;
    s.OptSI = true;
    s.UnitChanged = true;  // the click on OptSI
    // Cancel answers the unit-change question.
    dialogs.answers = {ui::vbCancel};
    EXPECT_FALSE(SaveInstrumentSettings(s));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].prompt,
              "You have changed unit measurement.  Click Save, then quit and restart Z3080DAQ to finalize your "
              "unit measurement changes.");
    EXPECT_EQ(dialogs.messages[0].title, "Change Unit!");
    EXPECT_EQ(dialogs.messages[0].style, ui::vbOKCancel + ui::vbInformation + ui::vbDefaultButton2);
    // Cancel clears UnitChanged and saves nothing, so the next save asks no question and writes
    // SI.
    EXPECT_FALSE(s.UnitChanged);
    EXPECT_EQ(get(), kNormalDefault);

    EXPECT_TRUE(SaveInstrumentSettings(s));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(get(), crlf({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "SI", "Kunit ,1", "SF ,1",
                           "By the SR"}));
    // Even once saved, the new unit system waits for the next start, so the labels stay °F.
    EXPECT_EQ(gUnitSystem, 1);
    EXPECT_EQ(gTempLabel, QStringLiteral("(°F)"));
}

TEST_F(SettingsSave, ConfirmedUnitChangeIsSaved) {
    s.OptK1 = false;
    s.OptK2 = true;
    s.UnitChanged = true;
    dialogs.answers = {ui::vbOK};
    EXPECT_TRUE(SaveInstrumentSettings(s));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(s.UnitChanged);
    EXPECT_TRUE(get().contains("\r\nKunit ,2\r\n"));
    // Saved as 2 in the file, while the global stays 1.
    EXPECT_EQ(gKUnit, 1);
}

TEST_F(SettingsSave, WithNeitherOptionOfAPairTheSettingInEffectIsWritten) {
    s.optCGS = s.OptSI = s.OptK1 = s.OptK2 = false;
    gUnitSystem = 2;
    gKUnit = 2;
    EXPECT_TRUE(SaveInstrumentSettings(s));
    // With neither option of a pair set, the value in effect is written.
    EXPECT_TRUE(get().contains("\r\nSI\r\nKunit ,2\r\n")) << get().toStdString();
}

TEST_F(SettingsSave, AFileThatCannotBeWrittenChangesNothing) {
    ASSERT_TRUE(QFile::remove(path()));
    // A folder at the file's path makes the write fail after the question has been answered.
    ASSERT_TRUE(QDir(dir.path()).mkdir("initial.txt"));
    s.txtSF = "2";
    s.UnitChanged = true;
    s.SequenceChanged = true;
    dialogs.answers = {ui::vbOK};
    EXPECT_FALSE(SaveInstrumentSettings(s));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].prompt, "Path/File access error");
    // Nothing is applied: the scale stays 1 and both flags stay set.
    EXPECT_EQ(gSF, 1.0);
    EXPECT_TRUE(s.UnitChanged);
    EXPECT_TRUE(s.SequenceChanged);
    EXPECT_TRUE(QFileInfo(path()).isDir());

    dialogs.clear();
    // A folder that does not exist fails with Path not found; no question is asked, since
    // UnitChanged is now false.
    gAppPath = dir.filePath("gone");
    s.UnitChanged = false;
    EXPECT_FALSE(SaveInstrumentSettings(s));
    expectOneMessage("Path not found");
    EXPECT_EQ(gSF, 1.0);
}

TEST_F(SettingsSave, AReadOnlyFileIsNotReplaced) {
    if (runningAsRoot()) GTEST_SKIP() << "file permissions do not bind root";
    // Made read-only after SetUp wrote the default file.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    s.txtSF = "2";
    EXPECT_FALSE(SaveInstrumentSettings(s));
    expectOneMessage("Permission denied");
    EXPECT_EQ(gSF, 1.0);
    EXPECT_EQ(get(), kNormalDefault);
}

// ---- rate-basis line on closing --------------------------------------------

TEST_F(Settings, ClosingRewritesTheLastLineWithTheRateBasis) {
    struct Case {
        QByteArray before;
        bool bySR;
        QByteArray after;
    } cases[] = {
        {kNormalDefault, false, kNormalDefault.left(kNormalDefault.size() - 11) + "BY the Speed\r\n"},
        {crlf({" 1 ", "BY the Speed"}), true, crlf({" 1 ", "By the SR"})},
        {" 1 \nSF ,2\nanything", true, crlf({" 1 ", "SF ,2", "By the SR"})},
        {crlf({" 1 ", "By the SR", ""}), false, crlf({" 1 ", "By the SR"})},
        {"", true, ""},
    };
    // Only the last line is replaced. In the first case the 11 bytes dropped are By the SR plus CR
    // LF. LF endings come back as CR LF with an unknown last line replaced, and an empty file
    // stays empty yet counts as success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        put(c.before);
        gBySR = c.bySR;
        EXPECT_TRUE(Save_setSR());
        EXPECT_EQ(get(), c.after);
    }
    expectNoMessage();
}

TEST_F(Settings, ClosingWithAFileItCannotRewriteChangesNothing) {
    QList<QByteArray> many;
    // One line more than the 20 the code keeps.
    for (int i = 0; i < 21; ++i) many << " 0 ";
    put(crlf(many));
    gBySR = true;
    EXPECT_FALSE(Save_setSR());
    expectOneMessage("Subscript out of range");
    // The refused rewrite leaves the file as it was.
    EXPECT_EQ(get(), crlf(many));

    dialogs.clear();
    QFile::remove(path());
    EXPECT_FALSE(Save_setSR());
    expectOneMessage("File not found");
    // Closing does not create a missing file.
    EXPECT_FALSE(QFile::exists(path()));
}

// ---- the whole round ---------------------------------------------------------

TEST_F(Settings, SettingsSurviveARoundThroughTheTab) {
    ReadInitialFile(InitialLines);
    SetupSettings s;
    LoadPortSettings(s);
    // Unit 2 on port 5 and unit 8 on port 20, SI and scale 0.8; OK confirms the unit change.
    s.cmbUnit[2] = 5;
    s.cmbUnit[8] = 20;
    s.optCGS = false;
    s.OptSI = true;
    s.txtSF = "0.8";
    s.UnitChanged = true;
    dialogs.answers = {ui::vbOK};
    ASSERT_TRUE(SaveInstrumentSettings(s));
    gBySR = false;  // Option1 clicked
    // Closing writes the rate basis after the tab's save.
    ASSERT_TRUE(Save_setSR());

    // The globals are reset so that the next start must read them back from the file.
    gUnitSystem = 1;
    gBySR = true;
    ReadInitialFile(InitialLines);
    EXPECT_EQ(gUnitSystem, 2);
    EXPECT_EQ(gSF, 0.8);
    EXPECT_FALSE(gBySR);
    EXPECT_EQ(get(), crlf({" 0 ", " 5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 20 ", "SI", "Kunit ,1", "SF ,0.8",
                           "BY the Speed"}));
    SetupSettings t;
    LoadPortSettings(t);
    EXPECT_EQ(t.cmbUnit[2], 5);
    EXPECT_EQ(t.cmbUnit[8], 20);
    EXPECT_TRUE(t.OptSI);
    EXPECT_EQ(t.txtSF, "0.8");
    EXPECT_EQ(dialogs.messages.size(), 1u);  // the "Change Unit!" question only
}

}  // namespace

// The test container and the calibration window read the port lines by the
// start-up's rule: the whole file, however long its lines, split as the
// start-up splits it. The ports they hand out are the ones the start-up read,
// and a file the start-up cannot read fails them with its failure.
TEST_F(Settings, TheContainerReadsThePortLinesAsTheStartUpDoes) {
    // Six port lines of 0, which complete the eight after the two that a case puts first.
    const QByteArray zeros = crlf({" 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 "});
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<int> ports;  // of the units read before the failure
        int failure;             // 0: none
    };
    // A line far over 64 KiB is read whole, and a lone CR ends a line. A refused port line stops
    // the reading with 380, too few lines with 62 and a folder with 75; the units read before a
    // failure are still handed out.
    const std::vector<Case> cases = {
        {"a first line of 70,000 blanks", [&] { put(" 3 " + QByteArray(70000, ' ') + "\r\n 2 \r\n" + zeros); },
         {3, 2, 0, 0, 0, 0, 0, 0}, 0},
        {"port lines beyond 64 KiB", [&] { put(QByteArray(70000, ' ') + "\r 7\n" + zeros + QByteArray(70000, 'x')); },
         {0, 7, 0, 0, 0, 0, 0, 0}, 0},
        {"a port line refused", [&] { put(crlf({" 4 ", " 21 "}) + zeros); }, {4}, 380},
        {"a port line too long for a number", [&] { put(crlf({" 4 ", QByteArray(400, '9')}) + zeros); }, {4}, 380},
        {"too few lines", [&] { put(crlf({" 4 ", " 5 "})); }, {4, 5}, 62},
        {"a folder in its place", [&] { ASSERT_TRUE(QDir(dir.path()).mkdir("initial.txt")); }, {}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        QDir(dir.path()).rmdir("initial.txt");
        c.make();
        std::vector<int> handed;
        int failure = 0;
        try {
            // Ports are handed out in unit order from 1, one call per unit read.
            unit::ReadUnitPorts(unit::kUnitCount, [&](int u, int port) {
                EXPECT_EQ(u, int(handed.size()) + 1);
                handed.push_back(port);
            });
        } catch (const unit::PortFileError& e) {
            failure = e.number();
        }
        EXPECT_EQ(handed, c.ports);
        EXPECT_EQ(failure, c.failure);
        if (c.failure == 380 || c.failure == 62) continue;  // the start-up mends the file

        // The start-up's ports: its lines 1 to 8 by ReadPortLine.
        dialogs.clear();
        ReadInitialFile(InitialLines);
        // A failure the start-up cannot mend must be reported by the start-up with the same
        // number.
        if (c.failure != 0) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_TRUE(dialogs.messages[0].prompt.startsWith(QStringLiteral("ERROR: %1, ").arg(c.failure)));
            continue;
        }
        std::vector<int> started;
        // Slots 1 to 8 of InitialLines, read by ReadPortLine, must give the same ports the
        // container was handed.
        for (int k = 1; k <= 8; ++k) started.push_back(ReadPortLine(InitialLines[k]).port);
        EXPECT_EQ(started, handed);
    }
}
