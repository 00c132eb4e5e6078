// A unit left running: which states count, how many readings in a row, and
// what starts the count again.

#include "unitlink/UnwatchedRun.h"

#include <gtest/gtest.h>

#include <QStringList>

using unit::UnwatchedRun;

namespace {

// The readings in turn ('R' running, 'O' the window's own run, 'I'
// "InActive", 'S' the window's stop frame); the readings that say so.
QList<int> saidAt(const char* readings, const QString& running = QStringLiteral("Running Test")) {
    UnwatchedRun watch;
    QList<int> said;
    for (int i = 0; readings[i]; ++i) {
        switch (readings[i]) {
        case 'R':
            if (watch.Reading(running, false)) said << i;
            break;
        case 'O': watch.Reading(running, true); break;
        case 'I': watch.Reading(QStringLiteral("InActive"), false); break;
        case 'S': watch.StopSent(); break;
        }
    }
    return said;
}

}  // namespace

TEST(UnwatchedRun, FiveRunningReadingsInARowAreSaidOnce) {
    const struct Case {
        const char* readings;
        QList<int> said;
    } cases[] = {
        {"RRRR", {}},
        {"RRRRR", {4}},
        {"RRRRRRRRRRRR", {4}},          // once while it runs on
        {"RRRRIRRRR", {}},              // another state starts the count again
        {"RRRRRIRRRRR", {4, 10}},       // stopped, then running again: said again
        {"OOOOOORRRR", {}},             // the window's own run counts nothing
        {"OOOOSRRRR", {}},              // frames after its own stop frame
        {"RRRRRSRRRR", {4}},            // Stop: the frames still on the line
        {"RRRRRSRRRRR", {4, 10}},       // a unit that did not take the stop
    };
    for (const Case& c : cases) EXPECT_EQ(saidAt(c.readings), c.said) << c.readings;
}

TEST(UnwatchedRun, OnlyRunningStatesCount) {
    for (const char* caption : {"Running Test", "Ramping", "Preheating"}) {
        EXPECT_TRUE(UnwatchedRun::RunningCaption(caption)) << caption;
        EXPECT_EQ(saidAt("RRRRR", caption), QList<int>{4}) << caption;
    }
    for (const char* caption : {"InActive", "Calibrating", "Purge", "Cooling", "None Exist", "No Response"})
        EXPECT_FALSE(UnwatchedRun::RunningCaption(caption)) << caption;
}
