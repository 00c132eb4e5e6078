#include "unitrun/RunMessages.h"

#include "data/BobGeometry.h"
#include "data/DateText.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/RunClock.h"
#include "unitrun/RowSpool.h"
#include "unitrun/WaitingRows.h"

namespace runloop {

// ---- the status bar ------------------------------------------------------------------------------

QString HmsText(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds - hours * 3600;
    return Format(double(hours), QStringLiteral("##0")) + QLatin1Char(':') +
           Format(double(rest / 60), QStringLiteral("00")) + QLatin1Char(':') +
           Format(double(rest % 60), QStringLiteral("00"));
}

QString StepTimeText(int step, int cycle, qint64 stepSeconds) {
    return QStringLiteral("Current Step (%1) Cycle (%2) Time: ").arg(step).arg(cycle) + HmsText(stepSeconds);
}

QString RampTimeText(int entry, qint64 rampSeconds) {
    // The time as a fraction of a day: whole days, then the time of day as
    // hours and minutes, then the seconds.
    const double days = double(rampSeconds) / 3600.0 / 24.0;
    const qint64 ofDay = ((rampSeconds % 86400) + 86400) % 86400;
    const QString hhmm = QStringLiteral("%1:%2")
                             .arg(ofDay / 3600, 2, 10, QLatin1Char('0'))
                             .arg((ofDay / 60) % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Current Ramp (%1) Time: ").arg(entry) + Format(days, QStringLiteral("##0")) +
           QLatin1Char(':') + hhmm + QLatin1Char(':') + Format(double(rampSeconds % 60), QStringLiteral("00"));
}

QString ElapsedTimeText(const QString& elapsed) { return QStringLiteral("Elapsed Time:  ") + elapsed; }

QString PointsNotRecordedText(int count) {
    return QStringLiteral("No readings from the unit: %1 %2 not recorded")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString PointsNotRecordedHeardText(int count) {
    return QStringLiteral("%1 %2 not recorded")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString PointsMissedText(int count) {
    return QStringLiteral("%1 %2 missed").arg(count).arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QStringList PointsLostShortTexts(int notRecorded, int missed) {
    QStringList whole, shortest;
    if (notRecorded > 0) {
        whole << PointsNotRecordedHeardText(notRecorded);
        shortest << QStringLiteral("%1 not recorded").arg(notRecorded);
    }
    if (missed > 0) {
        whole << PointsMissedText(missed);
        shortest << QStringLiteral("%1 missed").arg(missed);
    }
    const QString gap = QStringLiteral("   ");
    return {whole.join(gap), shortest.join(gap)};
}

QString GeneralDate(const QDateTime& t) { return GeneralDateText(QVariant(t)); }

QString NoDataMessage() { return QStringLiteral("This sequence has no data, test cannot be run."); }

QString SelectSequenceFirstMessage() { return QStringLiteral("Select sequence first"); }

QString PressureTooHighMessage(double maxPress) {
    return QStringLiteral("Sequence pressure setting too high. ") + CStr(maxPress) + unitlabel::Psi() +
           QStringLiteral(",") + QChar(13) + QStringLiteral("Please choose another sequence.");
}

QString NoPresentReadingMessage(const QString& unit, const std::optional<quint32>& readMs, const QString& notDone) {
    if (!readMs) return unit + QStringLiteral(" has sent no reading yet: ") + notDone;
    const double seconds = tick::MsBetween(*readMs, tick::timeGetTime()) / 1000.0;
    return unit + QStringLiteral(" has sent no reading for ") + Format(seconds, QStringLiteral("0.0")) +
           QStringLiteral(" s: ") + notDone;
}


QString PressureInactiveMessage() { return QStringLiteral("pressure inactive, test will be stopped."); }

QString SequenceLockedMessage() {
    return QStringLiteral("A test is running: the sequence cannot be changed until the test has stopped.");
}

QString SequenceGoneMessage(const QString& name) {
    return QStringLiteral("The sequence \"") + name +
           QStringLiteral("\" is no longer stored; the test goes on with the steps it has.");
}

QString SequenceWithoutStepsMessage(const QString& name) {
    return QStringLiteral("The sequence \"") + name +
           QStringLiteral("\" holds no steps now; the test goes on with the steps it has.");
}

QString RefreshIdleMessage() {
    return QStringLiteral("No test is running: there is no running sequence to refresh.");
}

QString RefreshNotNowMessage(const QString& now) {
    return now + QStringLiteral(": the sequence can be refreshed only while a step runs; the test goes on as it was.");
}

QString RefreshEndedTestMessage(const QString& name, int stepsNow, int runningStep) {
    return QStringLiteral("The sequence \"") + name + QStringLiteral("\" holds ") +
           (stepsNow == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(stepsNow)) +
           QStringLiteral(" now, and step %1 was running: the test has stopped.").arg(runningStep);
}

QString SequenceChangedBehindMessage(const QString& name, int step) {
    return QStringLiteral("The sequence \"") + name + QStringLiteral("\" was changed in step ") +
           QString::number(step) +
           QStringLiteral(", which the test has already run; the test goes on with the steps it has.");
}

QString RetrieveLockedMessage() {
    return QStringLiteral("A test is running: the unit's stored test can be retrieved once the test has stopped.");
}

QString BobRadiusMessage(const QStringList& knownBobs) {
    QString bobs = knownBobs.join(QStringLiteral(", "));
    if (knownBobs.size() > 1) {
        const qsizetype last = bobs.lastIndexOf(QStringLiteral(", "));
        bobs.replace(last, 2, QStringLiteral(" or "));
    }
    return QStringLiteral("The bob radius must be greater than 0 and smaller than the cup radius (%1 cm). "
                          "The test cannot be started.\rEnter the bob in Bob Number (%2): its radius and "
                          "length are then filled in.")
        .arg(QString::number(bob::kCupRadiusCm), bobs);
}



// ---- a recorded point that could not be stored ------------------------------------------

void ReportRowNotSaved(int& rowsNotSaved, const QString& message) {
    if (rowsNotSaved++ == 0) ui::Notify(message);
}

QString RowNotSavedMessage(const QString& description) { return QStringLiteral("ERROR :") + description; }

QString PvtRowNotSavedMessage(int number, const QString& description) { return ui::errorText(number, description); }

QString SwellRowNotSavedMessage(int number, const QString& description) {
    return QStringLiteral("A recorded point could not be stored: ") + ui::errorText(number, description);
}

// ---- recorded points waiting for the database ----------------------------------------------

namespace {
QString pointsText(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}
QString unitAndTest(const QString& unit, const QString& test) {
    return unit.trimmed() + QStringLiteral(", test \"") + test + QLatin1Char('"');
}
}  // namespace

QString RowsWaitingTestText(const QString& unit, const QString& test, int count) {
    return unitAndTest(unit, test) + QStringLiteral(": ") + pointsText(count);
}

QString RowsWaitingText(const QString& unit, const QString& test, int count, const QString& reason, int inMemory) {
    QString text = RowsWaitingTestText(unit, test, count) + QStringLiteral(" waiting to be stored (") + reason +
                   QLatin1Char(')');
    if (inMemory > 0)
        text += QStringLiteral("; %1 held in memory only, lost if the program ends").arg(inMemory);
    return text;
}

QStringList RowsWaitingShortTexts(int count, const QString& reason, int inMemory) {
    const QString waiting = pointsText(count) + QStringLiteral(" waiting");
    const QString stored = waiting + QStringLiteral(" to be stored");
    QStringList texts{stored + QStringLiteral(" (") + reason + QLatin1Char(')'), stored, waiting};
    if (inMemory > 0)
        for (QString& t : texts) t += QStringLiteral("; %1 in memory only").arg(inMemory);
    return texts;
}

QString RowsWaitingNotice(const QString& reason, bool inMemoryOnly, bool databaseGone) {
    // A database gone takes none of them again: the next start stores them.
    const QString text = QStringLiteral("Recorded points wait for the database (") + reason +
                         QStringLiteral("): each unit's status bar shows how many. ") +
                         (databaseGone ? QStringLiteral("They are stored at the next start, into the database "
                                                                 "then in the folder")
                                                : QStringLiteral("They are stored once the database takes them"));
    if (inMemoryOnly)
        return text + QStringLiteral("; those that cannot be kept in ") + kSpoolFileName +
               QStringLiteral(" are held in memory only, and are lost if the program ends before.");
    return text + QStringLiteral("; no point is lost.");
}

void ReportRowsWaiting(const QString& reason, int number) {
    const bool gone = number == db::ErrFileGone;
    // Only the refusal that made points wait where none waited says it.
    if (WaitingRows::WaitingInProgram() != 1) return;
    const ui::NotifySource program{QString()};
    // One that says points are held in memory only is about points that may
    // be lost, and shows at once.
    if (WaitingRows::InMemoryOnlyInProgram() > 0) {
        ui::Notify(RowsWaitingNotice(reason, true, gone));
        return;
    }
    // One that loses nothing may wait for an open dialog to close: it is
    // written then, as things are (not shown once no point waits).
    ui::NotifyWhenShown(RowsWaitingNotice(reason, false, gone), [reason, gone]() -> QString {
        if (WaitingRows::WaitingInProgram() == 0) return QString();
        return RowsWaitingNotice(reason, WaitingRows::InMemoryOnlyInProgram() > 0, gone);
    });
}

QString TestGoneMessage(const QString& test, const QString& file) {
    return QStringLiteral("The database no longer holds the test \"%1\" as it was started: another program restored "
                          "or replaced the database, or deleted the test. Its recorded points are not stored, into "
                          "it or into any other test: they are kept in %2; the next start stores them only into "
                          "this test, should the database hold it again, and else sets them aside in a file of their "
                          "own.")
        .arg(test, file);
}

QString RowsWaitingQuestion(const QString& unit, const QString& test, int count, const QString& reason) {
    const QString points = pointsText(count);
    return unitAndTest(unit, test) + QStringLiteral(": ") + points +
           QStringLiteral(" recorded but not yet stored; the database refuses them (") + reason +
           QStringLiteral(").") + QChar(13) + QChar(13) + QStringLiteral("Yes: try to store them now.") + QChar(13) +
           QStringLiteral("No: drop them: ") + points + QStringLiteral(" not stored.") + QChar(13) +
           QStringLiteral("Cancel: keep them; the window keeps trying to store them.");
}

// ---- the ways out ---------------------------------------------------------------------------

QString ExitRefusalMessage(const QStringList& units) {
    return QStringLiteral("Cannot exit while test is running.") + TestRunningOnText(units);
}

QString TestRunningOnText(const QStringList& units) {
    return QStringLiteral("\nTest running on: ") + units.join(QStringLiteral(", "));
}

QString WayOutQuestion(const QStringList& waiting, WayOut way, int stillWaiting, const PointsInMemory& inMemory) {
    const QChar cr(13);
    QString text;
    if (stillWaiting > 0)
        text = QStringLiteral("Not all could be stored: ") + pointsText(stillWaiting) + QStringLiteral(" still waiting.") +
               cr + cr;
    text += QStringLiteral("Recorded points not yet stored; the database refuses them:") + cr +
            waiting.join(cr) + cr + cr;
    // No: what becomes of the points, "exit" standing for the way out's own words.
    auto no = [&inMemory](const QString& out) {
        if (inMemory.count == 0)
            return QStringLiteral("No: ") + out + QStringLiteral("; the points are kept and stored at the next start.");
        return QStringLiteral("No: ") + out + QStringLiteral("; ") + pointsText(inMemory.count) +
               QStringLiteral(" that could not be kept in ") + kSpoolFileName +
               QStringLiteral(" are lost (") + inMemory.tests.join(QStringLiteral("; ")) +
               (inMemory.othersKept ? QStringLiteral("); the others are stored at the next start.")
                                    : QStringLiteral(")."));
    };
    switch (way) {
    case WayOut::Exit:
        return text + QStringLiteral("Yes: try to store them now; Z3080DAQ exits once they are stored.") + cr +
               no(QStringLiteral("exit")) + cr +
               QStringLiteral("Cancel: do not exit; the windows keep trying to store them.");
    case WayOut::CloseWindows:
        return text + QStringLiteral("Yes: try to store them now; the windows close once they are stored.") + cr +
               no(QStringLiteral("close the windows")) + cr +
               QStringLiteral("Cancel: keep the windows open; they keep trying to store them.");
    case WayOut::CloseWindow:
        break;
    }
    return text + QStringLiteral("Yes: try to store them now; the window closes once they are stored.") + cr +
           no(QStringLiteral("close the window")) + cr +
           QStringLiteral("Cancel: keep the window open; it keeps trying to store them.");
}

// ---- a port failure ---------------------------------------------------------------------------

QString RunStoppedText(const QString& testName) {
    return QStringLiteral("The running test \"") + testName +
           QStringLiteral("\" has stopped; the points recorded before are stored.");
}

}  // namespace runloop
