// The start stores the points the last run kept in the spool before the main
// window comes up. When that is more than a moment's work, a progress dialog
// says how far it is, with the count; every row is stored once.

#include "MainWindowFixture.h"

#include "mainwindow/ProgramEnd.h"
#include "mainwindow/StartStoringProgress.h"
#include "unitrun/RowSpool.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>

using namespace testing_support;

namespace {

// A spool line (format 2) of test `name` at `time` s, its test's TEST_TIME
// and the count of equal rows not known ("-"), with its CRC-32.
QByteArray spoolLine(qint64 id, qint64 testId, int time, const QByteArray& name) {
    const QByteArray body = QByteArray::number(id) + ' ' + QByteArray::number(testId) + " 1 0 " +
                            QByteArray::number(time) + " 150 1000 100 50 0 2.5 1 " + name + " - -";
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : body) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return body + ' ' + QByteArray::number(~crc, 16).rightJustified(8, '0') + '\n';
}

// What was seen of the progress dialog while the start stored.
struct Seen {
    bool dialog = false;
    bool mainWindowUp = false;
    int maximum = 0;
    int highest = -1;
    QString label;
};

class StartStoring : public MainWindowTest {
protected:
    // A spool of `rows` points of one stored test.
    qint64 writeSpool(int rows) {
        const qint64 testId = Seeder(db_.path()).test(QStringLiteral("Mud"), QStringLiteral("B1"));
        QByteArray bytes = "Z3080DAQ recorded points waiting for the database, format 2\n";
        bytes.reserve(rows * 80);
        for (int i = 0; i < rows; ++i) bytes += spoolLine(i + 1, testId, i, "Mud");
        writeFile(kSpoolFileName, bytes);
        return testId;
    }
    // Starts the main window, looking at the top-level windows whenever the
    // start lets events through.
    std::unique_ptr<frmMain> startWatching(Seen& seen) {
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<frmMain*>(w) && w->isVisible()) seen.mainWindowUp = true;
                auto* d = qobject_cast<QProgressDialog*>(w);
                if (!d || !d->isVisible() || d->objectName() != "StartStoringProgress") continue;
                seen.dialog = true;
                seen.maximum = d->maximum();
                seen.highest = std::max(seen.highest, d->value());
                if (seen.label.isEmpty()) seen.label = d->labelText();
            }
        });
        look.start(0);
        return start();
    }
};

TEST_F(StartStoring, ALongSpoolShowsItsProgressAndStoresEveryRowOnce) {
    constexpr int kRows = 300000;
    const qint64 testId = writeSpool(kRows);
    Seen seen;
    const auto w = startWatching(seen);

    EXPECT_TRUE(seen.dialog) << "no progress was shown";
    EXPECT_FALSE(seen.mainWindowUp) << "the main window came up before the storing ended";
    EXPECT_EQ(seen.maximum, kRows);
    EXPECT_GT(seen.highest, 0);
    EXPECT_TRUE(seen.label.startsWith("Storing the recorded points kept from the last run: ")) << seen.label.toStdString();
    EXPECT_TRUE(seen.label.contains(QStringLiteral(" of %1").arg(QLocale().toString(kRows)))) << seen.label.toStdString();

    Seeder read(db_.path());
    EXPECT_EQ(read.count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(testId)), kRows);
    EXPECT_EQ(read.count("(SELECT DISTINCT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = " + QString::number(testId) + ")"),
              kRows);
    EXPECT_FALSE(QFile::exists(file(kSpoolFileName)));
    EXPECT_TRUE(dialogs_.texts().contains(
        QStringLiteral("Recorded points kept from the last run are stored now: %1 points (test \"Mud\": %1 points).")
            .arg(kRows)))
        << dialogs_.texts().join('\n').toStdString();
}

// A signal to end while the start stores a long spool: the storing stops
// there, every row either stored once or still in the spool for the next
// start, and no box waits for an operator who is not there (the start's
// message about the spool goes to the standard error).
TEST_F(StartStoring, ASignalWhileTheStartStoresStopsItAndNoBoxWaits) {
    constexpr int kRows = 60000;
    const qint64 testId = writeSpool(kRows);
    {
        const EndOnSignals endOnSignals;
        bool raised = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QProgressDialog*>(w);
                if (raised || !d || !d->isVisible() || d->objectName() != "StartStoringProgress") continue;
                raised = true;
                std::raise(SIGTERM);
            }
        });
        look.start(0);
        const auto w = start();
        look.stop();
        ASSERT_TRUE(raised) << "no progress was shown";
        EXPECT_TRUE(endOnSignals.Ended());
        EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join('\n').toStdString();
    }
    const int stored = Seeder(db_.path()).count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(testId));
    EXPECT_LT(stored, kRows) << "the storing went on after the signal";
    ASSERT_TRUE(QFile::exists(file(kSpoolFileName)));
    // The next start stores each row once.
    const auto next = start();
    Seeder read(db_.path());
    EXPECT_EQ(read.count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(testId)), kRows);
    EXPECT_EQ(read.count("(SELECT DISTINCT RESULT_TIME FROM TEST_RESULT WHERE TEST_ID = " + QString::number(testId) + ")"),
              kRows);
}

// A spool of a moment's work is stored without a progress dialog.
TEST_F(StartStoring, AShortSpoolShowsNoProgress) {
    const qint64 testId = writeSpool(runloop::kRowsStoredInAMoment);
    Seen seen;
    const auto w = startWatching(seen);
    EXPECT_FALSE(seen.dialog);
    EXPECT_EQ(Seeder(db_.path()).count("TEST_RESULT", QStringLiteral("TEST_ID = %1").arg(testId)),
              runloop::kRowsStoredInAMoment);
}

}  // namespace

namespace {

// The progress dialog on a screen: its text whole, grabbed to
// screenshots/start-storing-progress.png.
TEST(XDisplayStartStoring, TheProgressDialogShowsItsWholeText) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    StartStoringProgress progress;
    const runloop::StoringProgress report = progress.Reporter();
    EXPECT_TRUE(report(0, 300000));
    EXPECT_TRUE(report(500, 300000));
    EXPECT_TRUE(report(120000, 300000));
    QProgressDialog* dialog = progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    SettleWindow(*dialog);
    ASSERT_TRUE(dialog->isVisible());
    const QLabel* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), runloop::SpoolStoringText(120000, 300000));
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_TRUE(dialog->grab().save(ScreenshotPath(QStringLiteral("start-storing-progress.png"))));
    EXPECT_TRUE(report(300000, 300000));
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
