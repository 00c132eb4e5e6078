// A unit left running, or one that did not obey the window's own stop:
// which states count, how many readings in a row, what starts the count
// again, when the stop frame goes again, and the words of each notice.

#include "unitlink/UnwatchedRun.h"

#include <gtest/gtest.h>

#include <QStringList>

using unit::UnwatchedRun;

namespace {

// The readings in turn, a second apart ('R' running, 'O' the window's own
// run, 'I' "InActive", 'S' the window's own stop frame, no reading); what
// each called for ('.' nothing, 'L' said left running, 'N' said not obeyed
// and the stop sent again, 'A' the stop sent again). The stop goes again as
// asked.
QString heardAt(const char* readings, const QString& running = QStringLiteral("Running Test")) {
    UnwatchedRun watch;
    QString heard;
    for (int i = 0; readings[i]; ++i) {
        const quint32 ms = 5000 + quint32(i) * 1000;
        auto reading = [&](const QString& caption, bool ownRun) {
            switch (watch.Reading(caption, ownRun, ms)) {
            case UnwatchedRun::Heard::Nothing: return '.';
            case UnwatchedRun::Heard::LeftRunning: return 'L';
            case UnwatchedRun::Heard::StopNotObeyed: watch.StopSentAgain(ms); return 'N';
            case UnwatchedRun::Heard::StopAgain: watch.StopSentAgain(ms); return 'A';
            }
            return '?';
        };
        switch (readings[i]) {
        case 'R': heard += reading(running, false); break;
        case 'O': heard += reading(running, true); break;
        case 'I': heard += reading(QStringLiteral("InActive"), false); break;
        case 'S':
            watch.StopSent(QDateTime(QDate(2024, 3, 1), QTime(8, 0, i)), ms);
            heard += '.';
            break;
        }
    }
    return heard;
}

}  // namespace

TEST(UnwatchedRun, FiveRunningReadingsInARowAreSaidOnce) {
    const struct Case {
        const char* readings;
        const char* heard;
    } cases[] = {
        {"RRRR", "...."},
        {"RRRRR", "....L"},
        {"RRRRRRRRRRRR", "....L......."},          // once while it runs on
        {"RRRRIRRRR", "........."},                // another state starts the count again
        {"RRRRRIRRRRR", "....L.....L"},            // stopped, then running again: said again
        {"OOOOOORRRR", ".........."},              // the window's own run counts nothing
        {"OOOOSRRRR", "........."},                // frames after its own stop frame
        {"RRRRRSRRRR", "....L....."},              // Stop: the frames still on the line
        {"SRRRRIRRRRR", "..........L"},            // the stop obeyed, then set going by another
    };
    for (const Case& c : cases) EXPECT_EQ(heardAt(c.readings), QString(c.heard)) << c.readings;
}

// After the window's own stop (a trip, Stop, a run's end), five running
// readings are a unit that did not obey it: said once and the stop sent
// again at once, then twice more five seconds apart, and no more.
TEST(UnwatchedRun, AUnitThatDoesNotObeyTheWindowsOwnStopIsToldAgain) {
    static_assert(UnwatchedRun::kStopsAgain == 3 && UnwatchedRun::kStopAgainMs == 5000);
    const struct Case {
        const char* what;
        const char* readings;
        const char* heard;
    } cases[] = {
        {"a trip or a run's end, never obeyed", "OOOSRRRRRRRRRRRRRRRRRRRRRRR", "........N....A....A........"},
        {"obeyed after the first stop sent again", "OOOSRRRRRRRIIRRRRR", "........N........L"},
        {"Stop pressed on a unit left running", "RRRRRSRRRRRRRRRRR", "....L.....N....A."},
        {"a new run of the window's own ends it", "OSRRRRRROORRRRRR", "......N.......L."},
        {"a second stop of its own is its own count", "OSRRRRRRSRRRRR", "......N......N"},
    };
    for (const Case& c : cases) EXPECT_EQ(heardAt(c.readings), QString(c.heard)) << c.what;
}

TEST(UnwatchedRun, OnlyRunningStatesCount) {
    for (const char* caption : {"Running Test", "Ramping", "Preheating"}) {
        EXPECT_TRUE(UnwatchedRun::RunningCaption(caption)) << caption;
        EXPECT_EQ(heardAt("RRRRR", caption), QString("....L")) << caption;
    }
    for (const char* caption : {"InActive", "Calibrating", "Purge", "Cooling", "None Exist", "No Response"})
        EXPECT_FALSE(UnwatchedRun::RunningCaption(caption)) << caption;
}

// The notice of a stop not obeyed names the stop's time of day and the last
// readings, each over its trip limit said so.
TEST(UnwatchedRun, TheNoticeOfAStopNotObeyed) {
    const QDateTime at(QDate(2024, 3, 1), QTime(14, 5, 9));
    const struct Case {
        unit::LastReadings last;
        const char* words;
    } cases[] = {
        {{700, 1000, 20500},
         "Unit 3 did not obey the stop sent at 14:05:09: it still reports \"Ramping\", at 700.0 °F (over the limit "
         "of 610.0 °F) and 1000 psi. The stop frame is sent again, 3 times 5 s apart. If it runs on, stop it at "
         "the unit."},
        {{150.26, 35000.4, 20500},
         "Unit 3 did not obey the stop sent at 14:05:09: it still reports \"Ramping\", at 150.3 °F and 35000 psi "
         "(over the limit of 20500 psi). The stop frame is sent again, 3 times 5 s apart. If it runs on, stop it "
         "at the unit."},
        {{610, 20500, 20500},
         "Unit 3 did not obey the stop sent at 14:05:09: it still reports \"Ramping\", at 610.0 °F and 20500 psi. "
         "The stop frame is sent again, 3 times 5 s apart. If it runs on, stop it at the unit."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit::StopNotObeyedMessage("Unit 3", at, "Ramping", c.last), QString::fromUtf8(c.words));
}
