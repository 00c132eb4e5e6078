#include "reports/PrintedTable.h"

#include "platform/TextPrinter.h"

#include <algorithm>

PrintedTable::PrintedTable(QList<QStringList> headings) : headings_(std::move(headings)) {}

void PrintedTable::AddRow(QStringList cells) { rows_.append(std::move(cells)); }

void PrintedTable::Print(printing::TextPrinter& printer) const {
    // The headings by line, a cell a column; every line as many cells as
    // there are columns.
    qsizetype lines = 0;
    for (const QStringList& h : headings_) lines = std::max(lines, h.size());
    QList<QStringList> heading(lines);
    for (qsizetype i = 0; i < lines; ++i)
        for (const QStringList& h : headings_) heading[i] << h.value(i);
    printer.PrintTable(heading, rows_, kColumnGap);
}
