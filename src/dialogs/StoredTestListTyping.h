#pragma once
// Typing on a list of stored tests: the one rule of Open Saved Test and of
// the overlay's chooser, whose lists show the same tests.
//  - A character typed on the list goes into the dialog's name box, after
//    those typed on the list since its last click, move or Enter.
//  - What was typed on the list highlights the first listed name that begins
//    with it (letter case counts, TypeAheadRow); so does a text typed into
//    the name box where the dialog asks for it (Open Saved Test: the
//    overlay's chooser leaves its highlight to the list).
//  - Enter on the list, OK and Delete act on one test: the highlighted one
//    (its full name then put into the box, as a click does) while the box
//    holds what highlighted it (ActOnHighlightedRow); after typing that
//    begins no listed name, or a name typed into the overlay chooser's box
//    (which leaves the highlight where it is), the name in the box.
//  - Backspace takes back the last character typed on the list; a key that
//    moves the highlight chooses the row it moves to.
// Test names are not unique: a row taken (clicked, or by Enter) stays
// current although an earlier row bears the same name.

#include <QObject>
#include <QString>
#include <functional>

class FlexGrid;
class FlexGridModel;
class QLineEdit;

namespace storedtests {

// Makes column 0 current and the first row whose name begins with the text
// (letter case counts) the current row; when none does, the last row stays
// current. An empty text changes nothing. Returns the current row afterwards
// (-1 when nothing was changed).
int TypeAheadRow(FlexGridModel& grid, const QString& text);

class ListTyping : public QObject {
public:
    // Whether a text typed into the name box moves the highlight too.
    enum class NameBox { TypeAhead, NoTypeAhead };
    // Watches the list's keys (and, with NameBox::TypeAhead, the name box's
    // text); `confirm` is the dialog's OK. Both controls must outlive it (it
    // is a child of `owner`, made after them).
    ListTyping(FlexGrid& list, QLineEdit& nameBox, NameBox nameBoxRule, std::function<void()> confirm,
               QObject* owner);

    // The name of the highlighted row into the name box, that row staying
    // current; what was typed on the list is forgotten. False (nothing done)
    // for the header row or an empty list.
    bool TakeHighlightedRow();
    // False while the last text typed begins no listed name (the row then
    // highlighted, the last one, is not the one the name box names), or
    // while the name box holds a name typed into it that left the highlight
    // where it was.
    bool RowChosen() const { return rowChosen_; }
    // What Enter, OK and Delete act on: with the name box empty, or holding
    // what highlighted the current row (RowChosen), that row is taken
    // (TakeHighlightedRow); otherwise the name box stays as typed.
    void ActOnHighlightedRow();

private:
    void keyDown(int key);
    void keyPress(int ascii);
    void nameChanged();
    void showTyped();
    // The name box set from the list (a row taken, what was typed on it).
    void setFromList(const QString& text);

    FlexGrid& list_;
    QLineEdit& nameBox_;
    std::function<void()> confirm_;
    QString typed_;
    bool rowChosen_ = true;
    bool fromList_ = false;
};

}  // namespace storedtests
