// The grid control's model: sizes, fixed rows and columns, the current cell,
// texts, widths, heights, alignment, the format string, and the changes told
// to the views.

#include "platform/FlexGridModel.h"

#include <QtDebug>
#include <algorithm>

// Splits the format on '|' into one field per column; a leading '<', '^' or '>' gives the field
// left, centre or right alignment (vertically centred) and is dropped from its caption, while any
// other part stays whole as its caption. Example: "<Name|^Qty|Total" gives "Name" left, "Qty"
// centred and "Total" unchanged. An empty format gives no fields, and "a||b" gives an empty middle
// field.
std::vector<FlexGridModel::FormatField> FlexGridModel::ParseFormatString(const QString& format) {
    std::vector<FormatField> fields;
    if (format.isEmpty()) return fields;
    const QStringList parts = format.split(QLatin1Char('|'));
    fields.reserve(std::size_t(parts.size()));
    for (const QString& part : parts) {
        FormatField f;
        f.caption = part;
        if (!part.isEmpty()) {
            switch (part.at(0).unicode()) {
            case '<': f.alignment = flexAlignLeftCenter; break;
            case '^': f.alignment = flexAlignCenterCenter; break;
            case '>': f.alignment = flexAlignRightCenter; break;
            default: break;
            }
            if (f.alignment != flexAlignGeneral) f.caption = part.mid(1);
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // A new grid: two rows and two columns, the first row fixed.
    cells_.resize(2, 2);
    colWidth_.assign(2, kDefaultColWidth);
    colAlign_.assign(2, flexAlignGeneral);
    rowHeight_.assign(2, kDefaultRowHeight);
    rowData_.assign(2, 0);
    // Sets the shown counts before any view asks for rowCount or columnCount.
    publish();
}

// Copies the current shape into the shown counts that rowCount, columnCount, data and flushChanges
// read. restructure calls it between a begin and an end notification, so views see the old shape
// until then.
void FlexGridModel::publish() {
    shownRows_ = Rows();
    shownCols_ = Cols();
    shownFixedRows_ = fixedRows_;
    shownFixedCols_ = fixedCols_;
}

// Pulls the current cell back inside the grid after a shape change. With zero rows or columns it
// settles on 0, not -1. It emits only when the cell moved.
void FlexGridModel::clampCurrent() {
    const int r = std::clamp(row_, 0, std::max(Rows() - 1, 0));
    const int c = std::clamp(col_, 0, std::max(Cols() - 1, 0));
    if (r == row_ && c == col_) return;
    row_ = r;
    col_ = c;
    emit currentCellChanged();
}

// With redraw off it only applies the change and marks the structure dirty, so Redraw(true) resets
// the views once. Otherwise it sends the narrowest notice it can, in model rows: an insert or
// removal starting at grid row rowAt, columns changed at the right end, nothing when the data area
// keeps its size, or a reset. Example: 1 fixed row, AddItem at grid row 3 gives beginInsertRows(2,
// 2).
void FlexGridModel::restructure(int newRows, int newCols, int newFixedRows, int newFixedCols, int rowAt,
                                const std::function<void()>& change) {
    if (!redraw_) {
        change();
        structureDirty_ = true;
        clampCurrent();
        return;
    }
    flushChanges();  // pending cell changes refer to the old shape
    const int oldDataRows = shownRows_ - shownFixedRows_;
    const int oldDataCols = shownCols_ - shownFixedCols_;
    const int newDataRows = newRows - newFixedRows;
    const int newDataCols = newCols - newFixedCols;
    const bool sameFixed = newFixedRows == shownFixedRows_ && newFixedCols == shownFixedCols_;
    const QModelIndex root;
    // A row added or removed among the fixed rows cannot be told as a data-row change, so that
    // case ends in a reset.
    if (sameFixed && newDataCols == oldDataCols && newDataRows != oldDataRows && rowAt >= newFixedRows) {
        const int first = rowAt - newFixedRows;
        if (newDataRows > oldDataRows) {
            beginInsertRows(root, first, first + newDataRows - oldDataRows - 1);
            change();
            publish();
            endInsertRows();
        } else {
            beginRemoveRows(root, first, first + oldDataRows - newDataRows - 1);
            change();
            publish();
            endRemoveRows();
        }
    } else if (sameFixed && newDataRows == oldDataRows && newDataCols != oldDataCols) {
        if (newDataCols > oldDataCols) {
            // Columns change only at the right end. Example: 1 fixed column, 4 columns growing to
            // 6 inserts model columns 3..4.
            beginInsertColumns(root, oldDataCols, newDataCols - 1);
            change();
            publish();
            endInsertColumns();
        } else {
            beginRemoveColumns(root, newDataCols, oldDataCols - 1);
            change();
            publish();
            endRemoveColumns();
        }
    } else if (sameFixed && newDataRows == oldDataRows && newDataCols == oldDataCols) {
        change();
        publish();
    } else {
        // A new fixed count moves which grid rows or columns map to each model index, so nothing
        // short of a reset describes it.
        beginResetModel();
        change();
        publish();
        endResetModel();
    }
    clampCurrent();
}

void FlexGridModel::Rows(int n) {
    n = std::max(n, 0);
    if (n == Rows()) return;
    const int fixedRows = std::min(fixedRows_, n);
    // rowAt is min(n, Rows()): rows are added or removed at the end. Example: 1 fixed row, 5 rows
    // going to 3 gives rowAt 3 and removes model rows 2..3. A count below the fixed rows lowers
    // the fixed count too, which resets.
    restructure(n, Cols(), fixedRows, fixedCols_, std::min(n, Rows()), [&] {
        cells_.resize(n, Cols());
        rowHeight_.resize(std::size_t(n), kDefaultRowHeight);
        rowData_.resize(std::size_t(n), 0);
        fixedRows_ = fixedRows;
    });
}

void FlexGridModel::Cols(int n) {
    n = std::max(n, 0);
    if (n == Cols()) return;
    const int fixedCols = std::min(fixedCols_, n);
    // The column path ignores rowAt; Rows() is passed only to fill the argument.
    restructure(Rows(), n, fixedRows_, fixedCols, Rows(), [&] {
        cells_.resize(Rows(), n);
        colWidth_.resize(std::size_t(n), kDefaultColWidth);
        colAlign_.resize(std::size_t(n), flexAlignGeneral);
        fixedCols_ = fixedCols;
    });
}

// n may equal Rows(), leaving no data rows. Since the fixed count changes, restructure always
// resets here.
void FlexGridModel::FixedRows(int n) {
    if (n < 0 || n > Rows()) {
        qWarning("FlexGrid: FixedRows %d outside 0..%d", n, Rows());
        return;
    }
    if (n == fixedRows_) return;
    restructure(Rows(), Cols(), n, fixedCols_, Rows(), [&] { fixedRows_ = n; });
}

void FlexGridModel::FixedCols(int n) {
    if (n < 0 || n > Cols()) {
        qWarning("FlexGrid: FixedCols %d outside 0..%d", n, Cols());
        return;
    }
    if (n == fixedCols_) return;
    restructure(Rows(), Cols(), fixedRows_, n, Rows(), [&] { fixedCols_ = n; });
}

// Unlike clampCurrent, an out-of-range row is refused with a warning instead of clamped.
void FlexGridModel::Row(int r) {
    if (r < 0 || r >= Rows()) {
        qWarning("FlexGrid: Row %d outside 0..%d", r, Rows() - 1);
        return;
    }
    if (r == row_) return;
    row_ = r;
    emit currentCellChanged();
}

void FlexGridModel::Col(int c) {
    if (c < 0 || c >= Cols()) {
        qWarning("FlexGrid: Col %d outside 0..%d", c, Cols() - 1);
        return;
    }
    if (c == col_) return;
    col_ = c;
    emit currentCellChanged();
}

// Takes grid coordinates, fixed cells included, and gives an empty string outside the grid.
QString FlexGridModel::TextMatrix(int r, int c) const {
    if (!inside(r, c)) return QString();
    return cells_.get(r, c);
}

void FlexGridModel::TextMatrix(int r, int c, const QString& text) {
    if (!inside(r, c)) {
        qWarning("FlexGrid: cell (%d, %d) outside a grid of %d x %d", r, c, Rows(), Cols());
        return;
    }
    cells_.set(r, c, text);
    // Views learn of the cell only when the queued flush runs.
    markDirty(r, c, r, c);
}

// The string is stored even when empty, but an empty parse leaves the grid alone. Otherwise the
// column count becomes the field count, a row is added if there is none so row 0 exists, and row 0
// gets the captions while each column gets its alignment.
void FlexGridModel::FormatString(const QString& format) {
    formatString_ = format;
    const std::vector<FormatField> fields = ParseFormatString(format);
    if (fields.empty()) return;
    Cols(int(fields.size()));
    if (Rows() == 0) Rows(1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        colAlign_[i] = fields[i].alignment;
        cells_.set(0, int(i), fields[i].caption);
    }
    markDirty(0, 0, Rows() - 1, Cols() - 1);
}

int FlexGridModel::ColWidth(int c) const {
    return c >= 0 && c < Cols() ? colWidth_[std::size_t(c)] : 0;
}

void FlexGridModel::ColWidth(int c, int twips) {
    if (c < 0 || c >= Cols()) {
        qWarning("FlexGrid: ColWidth of column %d outside 0..%d", c, Cols() - 1);
        return;
    }
    // A negative width puts the default back; only colWidthChanged is emitted, not dataChanged.
    colWidth_[std::size_t(c)] = twips < 0 ? kDefaultColWidth : twips;
    emit colWidthChanged(c);
}

int FlexGridModel::RowHeight(int r) const {
    return r >= 0 && r < Rows() ? rowHeight_[std::size_t(r)] : 0;
}

void FlexGridModel::RowHeight(int r, int twips) {
    if (r < 0 || r >= Rows()) {
        qWarning("FlexGrid: RowHeight of row %d outside 0..%d", r, Rows() - 1);
        return;
    }
    rowHeight_[std::size_t(r)] = twips < 0 ? kDefaultRowHeight : twips;
    emit rowHeightChanged(r);
}

void FlexGridModel::WordWrap(bool on) {
    if (on == wordWrap_) return;
    wordWrap_ = on;
    emit wordWrapChanged(on);
    // Every cell is marked because displayText depends on wordWrap_.
    markDirty(0, 0, Rows() - 1, Cols() - 1);
}

int FlexGridModel::ColAlignment(int c) const {
    return c >= 0 && c < Cols() ? colAlign_[std::size_t(c)] : flexAlignGeneral;
}

void FlexGridModel::ColAlignment(int c, int alignment) {
    // Accepts only codes from flexAlignLeftTop through flexAlignGeneral. The column is then
    // marked, since its TextAlignmentRole answer changes.
    if (c < 0 || c >= Cols() || alignment < flexAlignLeftTop || alignment > flexAlignGeneral) {
        qWarning("FlexGrid: ColAlignment(%d, %d) out of range", c, alignment);
        return;
    }
    colAlign_[std::size_t(c)] = alignment;
    markDirty(0, c, Rows() - 1, c);
}

qint64 FlexGridModel::RowData(int r) const { return r >= 0 && r < Rows() ? rowData_[std::size_t(r)] : 0; }

// Emits nothing: no view shows row data.
void FlexGridModel::RowData(int r, qint64 value) {
    if (r < 0 || r >= Rows()) {
        qWarning("FlexGrid: RowData of row %d outside 0..%d", r, Rows() - 1);
        return;
    }
    rowData_[std::size_t(r)] = value;
}

// Only cells_ is touched here; shape, widths, heights, alignments and row data stay. The whole
// grid is then marked.
void FlexGridModel::Clear() {
    cells_.clear();
    markDirty(0, 0, Rows() - 1, Cols() - 1);
}

void FlexGridModel::AddItem(const QString& item) { AddItem(item, Rows()); }

// index may equal Rows() to append. Tab-separated parts fill columns from 0, and parts beyond
// Cols() are dropped. Example: "a\tb\tc" in 2 columns sets "a" and "b". An index inside the fixed
// rows leads restructure to a reset.
void FlexGridModel::AddItem(const QString& item, int index) {
    if (index < 0 || index > Rows()) {
        qWarning("FlexGrid: AddItem at row %d outside 0..%d", index, Rows());
        return;
    }
    const QStringList parts = item.split(QLatin1Char('\t'));
    restructure(Rows() + 1, Cols(), fixedRows_, fixedCols_, index, [&] {
        cells_.insertRow(index);
        rowHeight_.insert(rowHeight_.begin() + index, kDefaultRowHeight);
        rowData_.insert(rowData_.begin() + index, 0);
        const int n = std::min(int(parts.size()), Cols());
        for (int c = 0; c < n; ++c) cells_.set(index, c, parts[c]);
    });
}

void FlexGridModel::RemoveItem(int index) {
    // Fixed rows cannot be removed this way.
    if (index < fixedRows_ || index >= Rows()) {
        qWarning("FlexGrid: RemoveItem of row %d outside the rows %d..%d", index, fixedRows_, Rows() - 1);
        return;
    }
    restructure(Rows() - 1, Cols(), fixedRows_, fixedCols_, index, [&] {
        cells_.removeRow(index);
        rowHeight_.erase(rowHeight_.begin() + index);
        rowData_.erase(rowData_.begin() + index);
    });
}

void FlexGridModel::Redraw(bool on) {
    if (on == redraw_) return;
    if (!on) {
        // Pending changes are sent before freezing, so views match the grid at that point.
        flushChanges();
        redraw_ = false;
        return;
    }
    redraw_ = true;
    // One reset covers every shape change made while frozen and refetches all cells, so the dirty
    // rectangle is dropped. fixedAreaChanged is emitted because fixed cells may have changed too.
    if (structureDirty_) {
        structureDirty_ = false;
        dirty_ = false;
        beginResetModel();
        publish();
        endResetModel();
        emit fixedAreaChanged();
    } else {
        flushChanges();
    }
    // Emitted on each turn-on, whether or not the current cell moved.
    emit currentCellChanged();
}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    // Only the data area is a model row or column. Example: 5 shown rows with 1 fixed gives 4.
    return parent.isValid() ? 0 : shownRows_ - shownFixedRows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCols_ - shownFixedCols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    // Model indexes are offset by the shown fixed counts into grid coordinates. inside() guards
    // the time while redraw is off and the shown counts lag the real ones.
    const int r = index.row() + shownFixedRows_;
    const int c = index.column() + shownFixedCols_;
    if (!inside(r, c)) return QVariant();
    switch (role) {
    case Qt::DisplayRole: return displayText(cells_.get(r, c));
    case Qt::TextAlignmentRole: return QVariant::fromValue(QtAlignment(colAlign_[std::size_t(c)], cells_.get(r, c)));
    default: return QVariant();
    }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

Qt::Alignment FlexGridModel::QtAlignment(int code, const QString& text) {
    switch (code) {
    case flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    // The general case goes by the text: if the trimmed text parses as a double it aligns right,
    // otherwise left, both vertically centred. Example: " 3.5 " goes right, "abc" goes left.
    default: {
        bool number = false;
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

// Only text holding '\r' is rewritten: CR LF and a lone CR become LF, and without word wrap each
// LF then becomes a space. Example: "a\r\nb" shows as "a\nb" with wrap and "a b" without. Text
// with only '\n' is returned as it is.
QString FlexGridModel::displayText(const QString& text) const {
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!wordWrap_) shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

// Grows one bounding rectangle in grid coordinates. An empty range, such as bottom -1 on a grid of
// zero rows, is ignored. With redraw off the rectangle only grows until Redraw(true).
void FlexGridModel::markDirty(int top, int left, int bottom, int right) {
    if (bottom < top || right < left) return;
    if (!dirty_) {
        dirty_ = true;
        dirtyTop_ = top;
        dirtyLeft_ = left;
        dirtyBottom_ = bottom;
        dirtyRight_ = right;
    } else {
        dirtyTop_ = std::min(dirtyTop_, top);
        dirtyLeft_ = std::min(dirtyLeft_, left);
        dirtyBottom_ = std::max(dirtyBottom_, bottom);
        dirtyRight_ = std::max(dirtyRight_, right);
    }
    if (redraw_) scheduleFlush();
}

// Many marks in one pass of the event loop share a single queued flush.
void FlexGridModel::scheduleFlush() {
    if (flushPending_) return;
    flushPending_ = true;
    QMetaObject::invokeMethod(this, [this] { flushChanges(); }, Qt::QueuedConnection);
}

void FlexGridModel::flushChanges() {
    flushPending_ = false;
    // With redraw off the rectangle is kept for Redraw(true).
    if (!dirty_ || !redraw_) return;
    dirty_ = false;
    // Clips the grid rectangle to the shown data area and turns it into model coordinates.
    // Example: 1 fixed row and dirty rows 0..3 give model rows 0..2, plus fixedAreaChanged because
    // row 0 is fixed.
    const int top = std::max(dirtyTop_, shownFixedRows_) - shownFixedRows_;
    const int bottom = std::min(dirtyBottom_, shownRows_ - 1) - shownFixedRows_;
    const int left = std::max(dirtyLeft_, shownFixedCols_) - shownFixedCols_;
    const int right = std::min(dirtyRight_, shownCols_ - 1) - shownFixedCols_;
    if (top <= bottom && left <= right) emit dataChanged(index(top, left), index(bottom, right));
    if (dirtyTop_ < shownFixedRows_ || dirtyLeft_ < shownFixedCols_) emit fixedAreaChanged();
}
