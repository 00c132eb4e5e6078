// Main of every test binary: an offscreen application made as the program
// makes its own (ProgramApplication: numbers in the C locale), and dialogs
// that are answered instead of shown, so that no test can block on a modal
// window.

#include <gtest/gtest.h>

#include "platform/ProgramApplication.h"
#include "platform/Workbook.h"
#include "support/ScriptedDialogs.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::ScriptedDialogs fallback;  // answers dialogs of tests that set up none
    Workbook::setOpener([](const QString&) { return true; });  // saved workbooks are not shown
    return RUN_ALL_TESTS();
}
