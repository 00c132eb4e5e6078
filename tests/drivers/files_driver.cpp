// A stand-in for the application that writes and reads back every kind of
// file of numbers the program has, for the tests that run it under another
// locale: it starts as the program does (ProgramApplication, the working
// folder held, the main window loaded, which reads the settings file and
// writes it again in its normal form), then
//  - opens the stored test named on its command line and writes its Brief
//    Excel and Detailed Excel workbooks and its CSV report;
//  - exports the stored sequence named on its command line from the sequence
//    editor and imports that file again under the name "<sequence> back";
//  - saves a piston, a swell and a torque value table calibration and reads
//    each back.
//
//   z3080_files_driver <test name> <sequence name>
//
// Output: "FILE <what> <path>" for every file written (what: brief, detail,
// csv, sequence, piston, swell, torque), "READ <what> <values>" for the
// numbers read back (settings: the unit system, K unit, scale factor and
// rate basis; piston, swell, torque: the values the reader gives; locale:
// the name of the system's QLocale, which the operator's texts follow), "MSG
// <text>" for every message box (answered Yes), then "DONE". Every box
// holds no failure when all went well. Exit status 2 when the test does not
// open.

#include "data/CalibrationFiles.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "mainwindow/DataFolderHold.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmOpenTest.h"
#include "platform/Dialogs.h"
#include "platform/ModalShow.h"
#include "platform/ProgramApplication.h"
#include "platform/Workbook.h"
#include "sequences/frmSetup.h"

#include <QDir>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <deque>

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

QString numbers(const std::vector<double>& values) {
    QStringList t;
    for (const double v : values) t << CStr(v);
    return t.join(QLatin1Char(' '));
}

// Message boxes answered Yes; the file and name boxes answered from queues.
class Answers : public ui::Handler {
public:
    std::deque<QString> files;
    std::deque<QString> inputs;

    int message(const ui::MessageRequest& r) override {
        say(QStringLiteral("MSG ") + r.prompt);
        return ui::vbYes;
    }
    std::optional<QString> input(const ui::InputRequest&) override { return next(inputs); }
    std::optional<QString> file(const ui::FileRequest&) override { return next(files); }

private:
    static std::optional<QString> next(std::deque<QString>& q) {
        if (q.empty()) return std::nullopt;
        QString v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace

int main(int argc, char** argv) {
    ProgramApplication app(argc, argv);
    Answers answers;
    ui::setHandler(&answers);
    const std::unique_ptr<DataFolderHold> folder = DataFolderHold::Take(QDir::currentPath());
    if (!folder) return 1;
    if (argc < 3) {
        say(QStringLiteral("usage: z3080_files_driver <test name> <sequence name>"));
        return 2;
    }
    const QString testName = QString::fromLocal8Bit(argv[1]);
    const QString sequence = QString::fromLocal8Bit(argv[2]);
    const QDir here = QDir::current();

    QStringList workbooks;
    Workbook::setOpener([&](const QString& path) {
        workbooks << path;
        return true;
    });
    frmMain w;
    w.Form_Load();
    say(QStringLiteral("FILE settings ") + here.filePath(QStringLiteral("initial.txt")));
    say(QStringLiteral("READ locale ") + QLocale::system().name());
    say(QStringLiteral("READ settings %1 %2 %3 %4").arg(gUnitSystem).arg(gKUnit).arg(CStr(gSF)).arg(int(gBySR)));

    ui::setModalShower([&](QDialog& d) {
        if (auto* open = qobject_cast<frmOpenTest*>(&d)) {
            open->txtSeqName->setText(testName);
            open->cmdOk_Click();
        }
        return 0;
    });
    w.cmdOpen_Click();
    if (w.cmdExportExcel == nullptr || !w.cmdExportExcel->isEnabled()) {
        say(QStringLiteral("NOT OPENED ") + testName);
        return 2;
    }
    w.cmdExportExcel->click();
    w.cmdExcelDetail->click();
    if (workbooks.size() == 2) {
        say(QStringLiteral("FILE brief ") + workbooks[0]);
        say(QStringLiteral("FILE detail ") + workbooks[1]);
    }
    const QString csv = here.filePath(QStringLiteral("report.csv"));
    answers.files = {csv};
    w.cmdREPORT_Click();
    say(QStringLiteral("FILE csv ") + csv);

    {
        frmSetup setup(w.Connection(), &w);
        const auto items = setup.lstSeqName->findItems(sequence, Qt::MatchExactly);
        if (!items.isEmpty()) setup.lstSeqName->setCurrentItem(items[0]);
        const QString exported = here.filePath(QStringLiteral("sequence.csv"));
        answers.files = {exported};
        setup.cmdExport->click();
        say(QStringLiteral("FILE sequence ") + exported);
        answers.files = {exported};
        answers.inputs = {sequence + QStringLiteral(" back")};
        setup.cmdImport->click();
    }

    using namespace calibration;
    const SaveResult piston = SavePistonCalibration(
        Piston::Large, 2,
        PistonLine({0, 0.25, 0.5, 0.75, 1.125}, {1600.5, 800.25, 400.125, 200.0625, 100.03125},
                   {0, -0.5112, -0.4873, -0.46125, -0.4405}, {0, 1.9135, 1.8765, 1.8412, 1.8079}));
    if (!piston.ok) say(QStringLiteral("MSG ") + piston.message);
    say(QStringLiteral("FILE piston ") + here.filePath(PistonFileName(Piston::Large)));
    const PistonReadResult pistonBack = ReadPistonCalibration(Piston::Large, 2);
    say(QStringLiteral("READ piston ") + numbers(pistonBack.data.heights) + QLatin1Char(' ') +
        numbers(pistonBack.data.readings) + QLatin1Char(' ') + numbers(pistonBack.data.slopes) + QLatin1Char(' ') +
        numbers(pistonBack.data.intercepts) + (pistonBack.ok() ? QString() : QStringLiteral(" ") + pistonBack.message));

    const SaveResult swell =
        SaveSwellCalibration(3, SwellLine(QStringLiteral("1.5"), QStringLiteral("2.25"), QStringLiteral("4.125"),
                                          0.4125, 0.830482023721841, 0.3875, 0.8125));
    if (!swell.ok) say(QStringLiteral("MSG ") + swell.message);
    say(QStringLiteral("FILE swell ") + here.filePath(kSwellFileName));
    const SwellReadResult swellBack = ReadSwellCalibration(3);
    say(QStringLiteral("READ swell ") +
        numbers({swellBack.data.v1, swellBack.data.v2, swellBack.data.v3, swellBack.data.A[1], swellBack.data.B[1],
                 swellBack.data.A[2], swellBack.data.B[2]}) +
        (swellBack.ok() ? QString() : QStringLiteral(" ") + swellBack.message));

    std::vector<double> viscosities;
    for (int i = 0; i < kTorqueValues; ++i) viscosities.push_back(100.25 - 2.125 * i);
    const QString torque = here.filePath(QStringLiteral("fluid.txt"));
    const SaveResult torqueSaved = SaveTorqueValues(torque, viscosities);
    if (!torqueSaved.ok) say(QStringLiteral("MSG ") + torqueSaved.message);
    say(QStringLiteral("FILE torque ") + torque);
    const TorqueValuesResult torqueBack = ReadTorqueValues(torque);
    say(QStringLiteral("READ torque ") + numbers(torqueBack.values) + QLatin1Char(' ') + torqueBack.message);
    say(QStringLiteral("DONE"));
    return 0;
}
