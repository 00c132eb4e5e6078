/*
 * Builds the program's QApplication, then puts numbers back under the C locale.
 */
#include "platform/ProgramApplication.h"

#include <clocale>

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
}
