#include "dialogs/StoredTestListTyping.h"

#include "platform/FlexGrid.h"
#include "platform/TrapErrors.h"

#include <QLineEdit>

namespace storedtests {

int TypeAheadRow(FlexGridModel& grid, const QString& text) {
    if (text.isEmpty()) return -1;
    grid.Col(0);
    for (int i = 1; i < grid.Rows(); ++i) {
        grid.Row(i);
        if (grid.Text().startsWith(text, Qt::CaseSensitive)) break;
    }
    return grid.Row();
}

ListTyping::ListTyping(FlexGrid& list, QLineEdit& nameBox, NameBox nameBoxRule, std::function<void()> confirm,
                       QObject* owner)
    : QObject(owner), list_(list), nameBox_(nameBox), confirm_(std::move(confirm)) {
    connect(&list_, &FlexGrid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) { keyDown(key); });
    connect(&list_, &FlexGrid::KeyPress, this, [this](int ascii) { keyPress(ascii); });
    if (nameBoxRule == NameBox::TypeAhead)
        connect(&nameBox_, &QLineEdit::textChanged, this, [this] { TrapErrors([this] { nameChanged(); }); });
    else
        // A name put into the box otherwise than from the list names its
        // test itself: the highlight, left where it was, is not that test.
        connect(&nameBox_, &QLineEdit::textChanged, this, [this] {
            if (!fromList_) rowChosen_ = false;
        });
}

void ListTyping::ActOnHighlightedRow() {
    if (nameBox_.text().isEmpty() || rowChosen_) TakeHighlightedRow();
}

bool ListTyping::TakeHighlightedRow() {
    FlexGridModel& grid = *list_.gridModel();
    if (grid.Rows() < 2 || grid.Row() < 1 || grid.Row() >= grid.Rows()) return false;  // the header holds no name
    const int taken = grid.Row();
    grid.Col(0);
    setFromList(grid.Text());  // a type-ahead may stop at a namesake above
    grid.Row(taken);
    grid.Col(0);
    rowChosen_ = true;
    typed_.clear();
    return true;
}

void ListTyping::setFromList(const QString& text) {
    fromList_ = true;
    nameBox_.setText(text);
    fromList_ = false;
}

void ListTyping::keyDown(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            typed_.clear();
            if (confirm_) confirm_();
            return;
        case Qt::Key_Backspace:
            if (typed_.isEmpty()) return;
            typed_.chop(1);
            showTyped();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            typed_.clear();
            rowChosen_ = true;
            return;
        default: return;
    }
}

void ListTyping::keyPress(int ascii) {
    if (ascii < 32 || ascii == 127) return;  // Enter, Backspace, Escape, Tab
    typed_ += QChar(ascii);
    showTyped();
}

void ListTyping::nameChanged() {
    FlexGridModel& grid = *list_.gridModel();
    const QString text = nameBox_.text();
    const int row = TypeAheadRow(grid, text);
    rowChosen_ = row < 1 || grid.TextMatrix(row, 0).startsWith(text, Qt::CaseSensitive);
}

// The name box shows what was typed on the list, which highlights its row,
// brought into view (CellRect scrolls to the current cell).
void ListTyping::showTyped() {
    setFromList(typed_);
    nameChanged();
    list_.CellRect();
}

}  // namespace storedtests
