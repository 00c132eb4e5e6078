/*
 * Collects a print job as a list of items (lines, headings, tables, pictures, page and document
 * breaks) and lays it out in a fixed-pitch font. The composing calls only append items; nothing is
 * measured until a device is known. Rendering measures the text with the device's font metrics and
 * takes as its line width the widest unfolded line or table row, at least the printable width. One
 * scale then fits that width to the page. layOut walks the items once and repeats the table
 * heading in force on each new page. Pages and Render both drive that one walk, so the page text
 * and the painted pages agree.
 */
#include "platform/TextPrinter.h"

#include "platform/HeldFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace printing {

// ---- composing ---------------------------------------------------------------------

QImage TextPrinter::LoadPicture(const QString& path) {
    // Said by the folder's present name, never the way the program reaches it.
    if (!QFileInfo(path).isFile()) throw PrintError(53, QStringLiteral("File not found: ") + heldfolder::Shown(path));
    QImageReader reader(path);
    const QImage picture = reader.read();
    // A file that exists but does not decode gives a null image, which is reported as its own
    // error.
    if (picture.isNull()) throw PrintError(481, QStringLiteral("Invalid picture: ") + heldfolder::Shown(path));
    return picture;
}

void TextPrinter::PaintPicture(const QImage& picture, double x, double y, double width, double height) {
    Item item;
    item.kind = Item::Picture;
    item.picture = picture;
    // The place stays in twips until rendering. A picture takes no line height, so the text after
    // it prints where it would without it.
    item.placeTwips = QRectF(x, y, width, height);
    items_.append(item);
}

void TextPrinter::Print(const QString& text) { addLines(text, false, 0); }

// A negative indent counts as none. Only the lines that fold makes after a line's first get the
// indent.
void TextPrinter::PrintFolded(const QString& text, int indent) { addLines(text, true, qMax(0, indent)); }

void TextPrinter::addLines(const QString& text, bool folded, int indent) {
    // A text with line breaks (a description typed on several lines) is
    // printed as several lines.
    qsizetype start = 0;
    // i runs one past the end so that the last piece is always added. An empty text gives one
    // empty line, and "a\r\nb\n" gives "a", "b" and "".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) continue;
        Item item;
        item.kind = Item::Line;
        item.text = text.mid(start, i - start);
        item.folded = folded;
        item.indent = indent;
        items_.append(std::move(item));
        // A "\r\n" pair is one break, while a lone "\r" or "\n" is a break of its own, so "a\n\nb"
        // has an empty line in the middle.
        if (!end && text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
}

void TextPrinter::PrintAt(int column, const QString& text) {
    // Columns count from 1: column 5 puts four blanks before the text, and column 1 or less puts
    // none.
    Print(QString(qMax(0, column - 1), QLatin1Char(' ')) + text);
}

void TextPrinter::PrintHeading(const QStringList& lines) {
    Item item;
    item.kind = Item::Heading;
    // An empty list prints nothing but ends the heading that layOut repeats on new pages;
    // EndHeading relies on this.
    item.heading = lines;
    items_.append(std::move(item));
}

void TextPrinter::EndHeading() { PrintHeading({}); }

int PrintedCharacters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0) ++n;
    return n;
}

void TextPrinter::PrintTable(const QList<QStringList>& heading, const QList<QStringList>& rows, int gap) {
    qsizetype columns = 0;
    // The widest heading line sets the column count. A row's cells past it are dropped and its
    // missing cells are empty; with no heading, every line comes out empty.
    for (const QStringList& line : heading) columns = std::max(columns, line.size());
    auto cut = [columns](const QStringList& cells) {
        QStringList out = cells.mid(0, columns);
        out.resize(columns);
        return out;
    };
    // The text form: each column as wide as its widest cell in printed characters.
    QList<int> widths(columns, 0);
    auto widen = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < std::min(columns, cells.size()); ++c)
            widths[c] = std::max(widths[c], PrintedCharacters(cells[c]));
    };
    for (const QStringList& line : heading) widen(line);
    for (const QStringList& row : rows) widen(row);
    gap = std::max(0, gap);
    auto text = [&](const QStringList& cells) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0) line += QString(gap, QLatin1Char(' '));
            const QString cell = cells.value(c);
            // Each cell is padded to its column's width and joined to the next by gap blanks, and
            // trailing blanks are trimmed. With widths 3 and 5 and a gap of 2, {"ab", "x"} becomes
            // "ab   x".
            line += cell + QString(std::max(0, widths[c] - PrintedCharacters(cell)), QLatin1Char(' '));
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        return line;
    };
    // The table's index into tableGaps_. Its heading and rows carry that index and their cells, so
    // that Render places each cell at a measured column stop rather than printing the padded text.
    const int table = int(tableGaps_.size());
    tableGaps_ << gap;
    Item head;
    head.kind = Item::Heading;
    head.table = table;
    for (const QStringList& line : heading) {
        head.heading << text(line);
        head.cells << cut(line);
    }
    items_.append(std::move(head));
    for (const QStringList& row : rows) {
        Item item;
        item.kind = Item::Line;
        item.text = text(row);
        item.table = table;
        item.cells << cut(row);
        items_.append(std::move(item));
    }
    // Ends the heading so that pages after the table do not repeat it.
    EndHeading();
}

void TextPrinter::NewPage() {
    Item item;
    item.kind = Item::NewPage;
    items_.append(std::move(item));
}

void TextPrinter::EndDoc() {
    Item item;
    item.kind = Item::EndDoc;
    items_.append(std::move(item));
}

QVector<QStringList> TextPrinter::Documents() const {
    QVector<QStringList> docs(1);
    for (const Item& item : items_) {
        switch (item.kind) {
            case Item::Line: docs.last() << item.text; break;
            case Item::NewPage: docs.last() << QStringLiteral("\f"); break;
            case Item::EndDoc: docs.append(QStringList()); break;
            case Item::Heading: docs.last() << item.heading; break;
            case Item::Picture: break;
        }
    }
    // A trailing EndDoc, or no items at all, leaves an empty last list, which is dropped. An empty
    // document between two EndDocs stays.
    if (docs.last().isEmpty()) docs.removeLast();
    return docs;
}

// ---- rendering ---------------------------------------------------------------------

QFont TextPrinter::PrintFont(const QPaintDevice& device) const {
    QFont font(fontName_);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    font.setPointSizeF(fontSize_);
    // Bound to the device, so the metrics come out in that device's pixels.
    return QFont(font, &device);
}

namespace {

QRectF printableArea(const QPagedPaintDevice& device) {
    // Painter coordinates start at the printable area's corner.
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    return QRectF(0, 0, paint.width(), paint.height());
}

}  // namespace

TextPrinter::ColumnStops TextPrinter::columnStops(const QFontMetricsF& metrics) const {
    QVector<QVector<double>> widths(tableGaps_.size());
    for (const Item& item : items_) {
        if (item.table < 0) continue;
        QVector<double>& w = widths[item.table];
        for (const QStringList& cells : item.cells) {
            if (w.size() < cells.size()) w.resize(cells.size());
            // Each column is as wide as its widest cell over the table's heading and rows.
            for (qsizetype c = 0; c < cells.size(); ++c) w[c] = std::max(w[c], metrics.horizontalAdvance(cells[c]));
        }
    }
    const double blank = metrics.horizontalAdvance(QLatin1Char(' '));
    ColumnStops stops(tableGaps_.size());
    for (qsizetype t = 0; t < tableGaps_.size(); ++t) {
        double x = 0;
        for (const double w : widths[t]) {
            stops[t] << x;
            // Widths 100 and 60 with a gap of 2 and a 10-pixel blank give stops at 0 and 120.
            x += w + tableGaps_[t] * blank;
        }
    }
    return stops;
}

double TextPrinter::lineWidth(const QFontMetricsF& metrics, const QPagedPaintDevice& device) const {
    return lineWidth(metrics, device, columnStops(metrics));
}

double TextPrinter::lineWidth(const QFontMetricsF& metrics, const QPagedPaintDevice& device,
                              const ColumnStops& stops) const {
    // A table's line ends with its last cell that prints something.
    auto tableLine = [&](int table, const QStringList& cells) {
        for (qsizetype c = cells.size() - 1; c >= 0; --c)
            if (!cells[c].isEmpty()) return stops[table].value(c) + metrics.horizontalAdvance(cells[c]);
        return 0.0;
    };
    double widest = 0;
    for (const Item& item : items_) {
        if (item.table >= 0) {
            for (const QStringList& cells : item.cells) widest = std::max(widest, tableLine(item.table, cells));
            continue;
        }
        // Folded lines never widen the page; they wrap at the width that everything else needs.
        if (item.kind == Item::Line && !item.folded && !item.text.isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(item.text));
        if (item.kind == Item::Heading)
            for (const QString& line : item.heading) widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The result is never below the printable width, so the scale taken from it is at most 1:
    // narrow content prints at full size and wider content shrinks.
    return std::max(widest, printableArea(device).width());
}

QStringList TextPrinter::fold(const Item& item, const QFontMetricsF& metrics, double width) {
    if (!item.folded || metrics.horizontalAdvance(item.text) <= width) return {item.text};
    QStringList lines;
    QString rest = item.text;
    QString lead;  // the blanks before a line after the first
    while (true) {
        QString line = lead + rest;
        if (metrics.horizontalAdvance(line) <= width) {
            lines << line;
            break;
        }
        // The most characters of `rest` that fit after the lead.
        qsizetype fit = 0;
        // A binary search for the longest prefix of rest that still fits after the lead.
        for (qsizetype lo = 0, hi = rest.size(); lo <= hi;) {
            const qsizetype mid = (lo + hi) / 2;
            if (metrics.horizontalAdvance(lead + rest.left(mid)) <= width) {
                fit = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (fit == 0 && !lead.isEmpty()) {  // the indent leaves no room
            lead.clear();
            continue;
        }
        // At least one character goes on each line even when it alone is too wide, so the loop
        // always consumes text and ends.
        fit = std::max<qsizetype>(fit, 1);
        // A surrogate pair stays whole.
        if (fit < rest.size() && rest[fit - 1].isHighSurrogate()) fit += fit > 1 ? -1 : 1;
        // Break at the last blank that fits (a blank just past the end does),
        // not within the blanks the line begins with.
        qsizetype text = 0;
        while (text < rest.size() && rest[text] == QLatin1Char(' ')) ++text;
        // The search for a blank starts at index fit, one past what fits. With ten characters
        // fitting and an indent of 2, "alpha beta gamma" finds its blank at 10 and folds into
        // "alpha beta" and "  gamma".
        const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), std::min(fit, rest.size() - 1));
        qsizetype cut = fit, next = fit;
        if (blank > text) {
            cut = blank;
            next = blank + 1;
        }
        QString piece = lead + rest.left(cut);
        while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
        lines << piece;
        rest = rest.mid(next);
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
        if (rest.isEmpty()) break;
        // Leading blanks of the rest were stripped, so each later line starts exactly at the
        // indent.
        lead = QString(item.indent, QLatin1Char(' '));
    }
    return lines;
}

double TextPrinter::FitScale(const QPagedPaintDevice& device) const {
    const QFontMetricsF metrics(PrintFont(device), &device);
    const double width = printableArea(device).width();
    const double widest = lineWidth(metrics, device);
    // lineWidth never returns less than the printable width, so the scale is 1 unless something is
    // wider. A printable width of 4800 and a widest line of 6000 give 0.8.
    return widest <= width || widest <= 0 ? 1.0 : width / widest;
}

QStringList TextPrinter::PrintedLines(const QPagedPaintDevice& device) const {
    const QFontMetricsF metrics(PrintFont(device), &device);
    // Lines are folded at the full line width, because the scaled page holds that width. Nothing
    // is paginated, so a table heading appears once here.
    const double width = lineWidth(metrics, device);
    QStringList lines;
    for (const Item& item : items_) {
        if (item.kind == Item::Line) lines << fold(item, metrics, width);
        else if (item.kind == Item::Heading) lines << item.heading;
        else if (item.kind == Item::NewPage || item.kind == Item::EndDoc) lines << QStringLiteral("\f");
    }
    return lines;
}

struct TextPrinter::Geometry {
    QFont font;
    QFontMetricsF metrics;
    ColumnStops stops;  // where each table's columns begin, before the scale
    double width;       // the width the lines take (as FitScale gives it)
    double scale;       // the scale that fits it to the page
    double lineHeight;  // before the scale, as the page height
    double pageHeight;
};

TextPrinter::Geometry TextPrinter::geometry(const QPagedPaintDevice& device) const {
    const QFont font = PrintFont(device);
    const QFontMetricsF metrics(font, &device);
    ColumnStops stops = columnStops(metrics);
    const double width = lineWidth(metrics, device, stops);
    const double scale = printableArea(device).width() / width;
    // pageHeight is the printable height in unscaled units: a scale of 0.8 and a printable height
    // of 6400 give 8000.
    return {font,  metrics, std::move(stops), width, scale, metrics.lineSpacing(),
            printableArea(device).height() / scale};
}

// y runs in unscaled units from the top of the printable area. The sink already stands on the
// first page, so newPage is called only for each later page.
void TextPrinter::layOut(const Geometry& g, const PageSink& sink) const {
    double y = 0;
    bool pageUsed = false;
    bool breakAsked = false;
    // The heading every new page of the table begins with.
    const Item* heading = nullptr;
    auto put = [&](const QString& line, int table, const QStringList& cells) {
        sink.line(y, line, table, cells);
        y += g.lineHeight;
        pageUsed = true;
    };
    auto putHeading = [&](const Item& h, qsizetype i) { put(h.heading[i], h.table, h.cells.value(i)); };
    auto startPage = [&]() {
        sink.newPage();
        y = 0;
        pageUsed = false;
        breakAsked = false;
        if (heading)
            for (qsizetype i = 0; i < heading->heading.size(); ++i) putHeading(*heading, i);
    };
    // A break takes effect only once something more prints, and only on a used page. Repeated
    // breaks, a leading break or a trailing break therefore make no blank page.
    auto beginPageIfAsked = [&]() {
        if (breakAsked && pageUsed) startPage();
        breakAsked = false;
    };
    // Begins a new page unless `lines` more fit on this one.
    auto keepRoomFor = [&](qsizetype lines) {
        // The y > 0 test puts at least one line on every page, even a line taller than the page.
        if (y > 0 && y + double(lines) * g.lineHeight > g.pageHeight) startPage();
    };
    for (const Item& item : items_) {
        switch (item.kind) {
            case Item::Line:
                for (const QString& line : fold(item, g.metrics, g.width)) {
                    beginPageIfAsked();
                    keepRoomFor(1);
                    put(line, item.table, item.cells.value(0));
                }
                break;
            case Item::Heading:
                // Cleared first, so that a break taken here does not repeat the heading being
                // replaced.
                heading = nullptr;
                beginPageIfAsked();
                // The heading stays together with at least one line after it, so it is not left
                // alone at the foot of a page.
                if (!item.heading.isEmpty()) keepRoomFor(item.heading.size() + 1);
                for (qsizetype i = 0; i < item.heading.size(); ++i) {
                    keepRoomFor(1);
                    putHeading(item, i);
                }
                if (!item.heading.isEmpty()) heading = &item;
                break;
            case Item::Picture:
                beginPageIfAsked();
                // Marks the page as used, so that a break after a picture still starts a new page.
                sink.picture(item);
                pageUsed = true;
                break;
            case Item::EndDoc:
                // A new document's first page does not repeat the last table heading, whereas a
                // NewPage keeps it.
                heading = nullptr;
                breakAsked = true;
                break;
            case Item::NewPage:
                breakAsked = true;
                break;
        }
    }
}

QVector<QStringList> TextPrinter::Pages(const QPagedPaintDevice& device) const {
    QVector<QStringList> pages(1);
    layOut(geometry(device), {[&] { pages.append(QStringList()); },
                              [&](double, const QString& line, int, const QStringList&) { pages.last() << line; },
                              [](const Item&) {}});
    return pages;
}

int TextPrinter::LinesPerPage(const QPagedPaintDevice& device) const {
    const Geometry g = geometry(device);
    // As layOut fills a page: the first line always, then each that fits.
    int lines = 1;
    // Counts with the same running sums that layOut makes. A line height of 100 and a page height
    // of 350 give 3, and a page shorter than one line gives 1.
    for (double y = g.lineHeight; y + g.lineHeight <= g.pageHeight; y += g.lineHeight) ++lines;
    return lines;
}

void TextPrinter::Render(QPagedPaintDevice& device, const std::function<void()>& abortJob) const {
    auto printerError = [] { return PrintError(482, QStringLiteral("Printer error")); };
    QPainter painter;
    if (!painter.begin(&device)) throw printerError();
    try {
        const Geometry g = geometry(device);
        // Device pixels per twip, used to place pictures.
        const double twips = device.logicalDpiX() / kTwipsPerInch;
        painter.scale(g.scale, g.scale);
        painter.setFont(g.font);
        painter.setPen(Qt::black);
        layOut(g, {[&] {
                       if (!device.newPage()) throw printerError();
                   },
                   [&](double y, const QString& line, int table, const QStringList& cells) {
                       // drawText at a point takes the baseline, so the top y of the line moves
                       // down by the ascent.
                       const double baseline = y + g.metrics.ascent();
                       if (table < 0) {
                           if (!line.isEmpty()) painter.drawText(QPointF(0, baseline), line);
                           return;
                       }
                       // Each cell from where its column begins.
                       for (qsizetype c = 0; c < cells.size(); ++c)
                           if (!cells[c].isEmpty())
                               painter.drawText(QPointF(g.stops[table].value(c), baseline), cells[c]);
                   },
                   [&](const Item& item) {
                       const QRectF& r = item.placeTwips;
                       painter.drawImage(QRectF(r.x() * twips, r.y() * twips, r.width() * twips, r.height() * twips),
                                         item.picture);
                   }});
        if (!painter.end()) throw printerError();
    } catch (...) {
        // The job begun is given up before the failure goes on.
        if (abortJob) abortJob();
        // An active painter is ended so that the device is released before the exception goes on.
        if (painter.isActive()) painter.end();
        throw;
    }
}

// ---- a whole print ---------------------------------------------------------------------

bool PrintText(const PrintRequest& request, const std::function<void(TextPrinter&, int copies)>& compose) {
    QPrinter printer(QPrinter::HighResolution);
    const std::optional<PrintChoice> choice = ChoosePrintTarget(printer, request);
    if (!choice) return false;

    TextPrinter text;
    compose(text, choice->copies);

    if (choice->toPrinter) {
        // Runs only inside Render's failure handling, before the error reaches the caller.
        text.Render(printer, [&] {
            printer.abort();
            // A printer that writes a file leaves no part of it behind.
            if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
        });
        return true;
    }

    // The PDF goes to a temporary file beside the one chosen, which it
    // replaces only once it is complete.
    QSaveFile file(choice->pdfFile);
    auto accessError = [&]() {
        return PrintError(75, QStringLiteral("Path/File access error: ") + choice->pdfFile + QStringLiteral(" (") +
                                  file.errorString() + QLatin1Char(')'));
    };
    if (!file.open(QIODevice::WriteOnly)) throw accessError();
    {
        // If Render throws, the save file is never committed, and any file already at the chosen
        // path stays as it was.
        QPdfWriter writer(&file);
        // The printer's resolution, so the PDF is laid out at that pixel density.
        writer.setResolution(printer.resolution());
        QPageLayout layout = printer.pageLayout();
        // Half an inch all round, as a printer's unprintable border would leave.
        layout.setUnits(QPageLayout::Inch);
        layout.setMargins(QMarginsF(0.5, 0.5, 0.5, 0.5));
        writer.setPageLayout(layout);
        writer.setTitle(request.title);
        writer.setCreator(QStringLiteral("Z3080DAQ"));
        text.Render(writer);
    }
    // Only a complete PDF replaces the chosen file, and a failed commit is reported as an access
    // error.
    if (!file.commit()) throw accessError();
    return true;
}

}  // namespace printing
