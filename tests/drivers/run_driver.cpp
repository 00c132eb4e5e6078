// A stand-in for the application in a test that kills it in the middle of a
// run: a rheology window on unit 1's port, over the database of the working
// folder, runs a stored sequence on a fast clock (each tick of the window's
// timer moves the clock on by the tick's interval and comes a millisecond
// after the last). Every point the window has stored is reported on stdout
// as "ROW <count> <RESULT_TIME>" once the database has taken it, and every
// point whose row waits for the database (kept in the spool) as
// "WAIT <count> <RESULT_TIME>" once its tick has kept it, and every point
// whose test the database no longer holds (kept aside in the spool, never
// stored) as "KEPT <count> <RESULT_TIME>". The unit's status bar panel that
// shows the points waiting is reported as "PANEL <text>" whenever its text
// changes.
//
//   z3080_run_driver <sequence name> <test name> [--modal]
//   z3080_run_driver --start
//
// Output: "STARTED <TEST_ID>", then the rows, then "DONE" when the run ends
// by itself; "MSG <text>" for every message box (answered with OK). Exit
// status 2 when the run does not start. The database file deleted or
// replaced, or its -wal deleted, is said as the program says it. With
// --start it does what the program's start does with the note and the
// spool of the last run (the main window's load) and says "STORED <rows>
// ALREADY <rows> WAITING <rows>". Like the program, it holds its working
// folder first (exit status 1 when it cannot).
//
// Every signal that ends the program ends it so (EndOnSignals), SIGHUP
// ends nothing, and a crash or a lost X display writes the unit's stop frame
// as in the program. With --modal a real modal box is open over the window from
// the start on ("MODAL OPEN" once its loop runs, "MODAL CLOSED" when it
// returns), nobody answering it: the run records under it.
//
// Lines on its standard input are the operator's clicks: "STOP" stops the
// test (no question asked; points waiting keep waiting), "START <test name>"
// starts the sequence again as a new test of that name ("STARTED <TEST_ID>").

#include "data/clsConnection.h"
#include "dialogs/frmTestRelatedInfo.h"
#include "platform/Dialogs.h"
#include "platform/ModalShow.h"
#include "platform/ProgramApplication.h"
#include "platform/RunClock.h"
#include "platform/TickTimer.h"
#include "dialogs/frmNameSeq.h"
#include "mainwindow/DataFolderHold.h"
#include "mainwindow/ProgramEnd.h"
#include "rheology/frmRealTime.h"
#include "unitrun/DatabaseFileEvents.h"
#include "unitrun/RowSpool.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

quint32 gFastClock = 1000;

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// A tick a millisecond after the last, the clock moved on by the interval.
class FastTickSource : public tick::TickSource {
public:
    FastTickSource() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            gFastClock += quint32(interval_);
            if (onTick) onTick();
        });
    }
    void start(int ms) override {
        interval_ = ms;
        timer_.start(1);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
    int interval_ = 0;
};

class AnswerOk : public ui::Handler {
public:
    int message(const ui::MessageRequest& r) override {
        say(QStringLiteral("MSG ") + r.prompt);
        return ui::vbOK;
    }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest&) override { return std::nullopt; }
};

class DriverWindow : public frmRealTime {
public:
    void SaveResultRow() override {
        const int keptAside = RowsKeptAside();
        frmRealTime::SaveResultRow();
        // Rows are stored in order: none waits when this one was stored.
        if (RowsKeptAside() > keptAside)
            say(QStringLiteral("KEPT %1 %2").arg(++kept_).arg(ElapsedSeconds));
        else if (RowsWaiting() == 0)
            say(QStringLiteral("ROW %1 %2").arg(++rows_).arg(ElapsedSeconds));
        else
            say(QStringLiteral("WAIT %1 %2").arg(++waiting_).arg(ElapsedSeconds));
        if (StepTime->text() != panel_) say(QStringLiteral("PANEL ") + (panel_ = StepTime->text()));
    }

protected:
    bool ConfirmStop() override { return true; }

private:
    int rows_ = 0;
    int waiting_ = 0;
    int kept_ = 0;
    QString panel_;
};

}  // namespace

int main(int argc, char** argv) {
    ProgramApplication app(argc, argv);
    const EndOnSignals endOnSignals;
    AnswerOk answers;
    ui::setHandler(&answers);
    const std::unique_ptr<DataFolderHold> folder = DataFolderHold::Take(QDir::currentPath());
    if (!folder) return 1;
    runloop::WatchDatabaseFile();
    if (argc == 2 && QByteArray(argv[1]) == "--start") {
        clsConnection conn;
        conn.OpenDB();
        runloop::SayDatabaseLostAtStart();
        const runloop::SpoolAtStart r = runloop::RowSpool::Program().StoreAtStart(&conn);
        say(QStringLiteral("STORED %1 ALREADY %2 WAITING %3").arg(r.stored).arg(r.alreadyStored).arg(r.waiting));
        return 0;
    }
    if (argc < 3) {
        say(QStringLiteral("usage: z3080_run_driver <sequence name> <test name> [--modal]"));
        return 2;
    }
    const bool modal = argc > 3 && QByteArray(argv[3]) == "--modal";
    const QString sequence = QString::fromLocal8Bit(argv[1]);
    QString testName = QString::fromLocal8Bit(argv[2]);

    tick::SetClockSource({[] { return gFastClock; },
                          [] { return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addMSecs(gFastClock); }});
    tick::SetTickSourceFactory([] { return std::make_unique<FastTickSource>(); });
    ui::setModalShower([&](QDialog& d) {
        auto& dlg = dynamic_cast<frmTestRelatedInfo&>(d);
        dlg.txtTestName->setText(testName);
        dlg.txtBobNo->setText(QStringLiteral("B1"));
        dlg.cmdOk_Click();
        return int(dlg.Cancelled ? QDialog::Rejected : QDialog::Accepted);
    });

    clsConnection conn;
    conn.OpenDB();
    DriverWindow w;
    w.lblInstName->setText(QStringLiteral("Unit 1"));
    w.InitialInst(&conn);
    w.Timer1.Interval(1000);
    w.Timer1.Enabled(true);
    w.MSComm1.PortNumber(1);
    w.MSComm1.Settings(QStringLiteral("115200,n,8,1"));
    w.MSComm1.PortOpen(true);
    w.MSComm1.InputLen(0);

    w.cmdSelect_Click();
    const auto items = w.cfNameSeq->lstSeqName->findItems(sequence, Qt::MatchExactly);
    if (items.isEmpty()) {
        say(QStringLiteral("NO SEQUENCE ") + sequence);
        return 2;
    }
    w.cfNameSeq->lstSeqName->setCurrentItem(items[0]);
    w.cfNameSeq->cmdOk_Click();
    w.cmdStart_Stop_Click();
    if (w.RunState == 0) {
        say(QStringLiteral("NOT STARTED"));
        return 2;
    }
    say(QStringLiteral("STARTED %1").arg(w.TestId));

    bool stopped = false;  // by a STOP line: the program waits for the next START
    QSocketNotifier clicks(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray typed;
    QObject::connect(&clicks, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            clicks.setEnabled(false);
            return;
        }
        typed.append(bytes, n);
        for (qsizetype end = typed.indexOf('\n'); end >= 0; end = typed.indexOf('\n')) {
            const QString line = QString::fromUtf8(typed.left(end)).trimmed();
            typed.remove(0, end + 1);
            if (line == QStringLiteral("STOP")) {
                stopped = true;
                w.cmdStop_Click();
                say(QStringLiteral("STOPPED"));
            } else if (line.startsWith(QStringLiteral("START "))) {
                testName = line.mid(6);
                w.cmdStart_Stop_Click();
                stopped = w.RunState == 0;
                say(stopped ? QStringLiteral("NOT STARTED") : QStringLiteral("STARTED %1").arg(w.TestId));
            }
        }
    });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w.RunState == 0 && !stopped) {
            say(QStringLiteral("DONE"));
            app.quit();
        }
    });
    watch.start(5);
    if (modal) {
        QTimer::singleShot(0, [&] {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Z3080DAQ"), QStringLiteral("Nobody answers this."),
                            QMessageBox::Yes | QMessageBox::No, &w);
            QTimer::singleShot(0, [] { say(QStringLiteral("MODAL OPEN")); });
            box.exec();
            say(QStringLiteral("MODAL CLOSED"));
        });
    }
    return app.exec();
}
