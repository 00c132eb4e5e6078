#include <QDir>

#include "platform/ProgramApplication.h"
#include "platform/TrapErrors.h"
#include "mainwindow/DataFolderHold.h"
#include "mainwindow/ProgramEnd.h"
#include "mainwindow/frmMain.h"

// The program's application takes the user's locale but for numbers, which
// it writes and reads with a point in every locale (ProgramApplication),
// before anything else is done.
//
// The data folder is the working folder: the database, the settings file and
// every other file of the program are taken from it. It is held for the
// program's whole life (one program per data folder), before anything of it
// is opened; a folder it cannot hold, for whatever reason, it leaves alone
// and ends with 1 once the operator has read why.
//
// From the first box on, SIGTERM, SIGINT and every other signal to end end
// the program in order, SIGHUP and SIGPIPE end nothing, and a crash or a lost
// display writes the units' stop frames (EndOnSignals). A signal taken
// during the start (under the box that says what the start stored) ends it
// there: the main loop is not started.
int main(int argc, char** argv) {
    ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Z3080DAQ"));
    const EndOnSignals endOnSignals;
    const std::unique_ptr<DataFolderHold> folder = DataFolderHold::Take(DataFolderHold::WorkingFolder());
    if (!folder) return 1;
    frmMain w;
    TrapErrors([&] { w.Form_Load(); });
    if (endOnSignals.Ended()) return 0;
    w.show();
    return app.exec();
}
