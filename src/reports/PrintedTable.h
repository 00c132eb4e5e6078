#pragma once
// The result table of a printed report: its column headings (one or more
// lines each) and its rows of cell texts, printed in columns that stand
// apart by kColumnGap blanks, each as wide as its widest heading line or
// cell as printed. Headings and cells begin where their column begins, so
// every value stands under its heading, in every row, whatever characters a
// cell holds (printing::TextPrinter::PrintTable measures them). The heading
// begins every page the table goes on to.

#include <QList>
#include <QString>
#include <QStringList>

namespace printing {
class TextPrinter;
}

class PrintedTable {
public:
    static constexpr int kColumnGap = 3;

    // The heading lines of each column, top line first; a column with fewer
    // lines than another is blank below its own.
    explicit PrintedTable(QList<QStringList> headings);

    // A row, one text a column (a missing cell is blank).
    void AddRow(QStringList cells);

    // Prints the heading, repeated on every page the table goes on to, and
    // the rows.
    void Print(printing::TextPrinter& printer) const;

private:
    QList<QStringList> headings_;
    QList<QStringList> rows_;
};
