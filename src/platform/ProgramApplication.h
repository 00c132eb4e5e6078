#pragma once
// The program's QApplication: the program and every stand-in for it that
// tests start as a process of its own make theirs with this class.
//
// QApplication takes the user's locale into the C library (setlocale
// LC_ALL ""). The program keeps it for everything but numbers: LC_NUMERIC is
// set back to "C" at once, so that a number the C library writes or reads
// for us has a point for its decimals in every locale (the workbook library
// prints its cells with printf: "1,7245" under de_DE is no number to a
// spreadsheet). The program's own number texts never depend on the C
// library's locale (Numbers.h); what the operator reads follows QLocale,
// which takes the user's locale from the environment, not from the C
// library, and so stays as it was.
//
// The C library's locale is the process's: it is set here, in the
// constructor, before the program starts any thread of its own (only Qt's
// own event reader of the display may run by then, and it formats no
// numbers), and never again.

#include <QApplication>

class ProgramApplication : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);
};
