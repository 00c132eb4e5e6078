// The step grid MSFlexGrid1 and the ramp-define grid MSFlexGrid2 of "Z3080
// Setup": their in-cell editors (opened by a click, moved by the arrow keys,
// closed on leaving the cell, each cell's text checked before it is taken),
// the window's event filter that feeds them (and marks the sequence list's
// mouse press), and the insert, copy-and-paste and delete dialogs of steps.
// The rules of the cells and steps are in SequenceGrids.

#include "sequences/frmSetup.h"

#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/ModalShow.h"
#include "platform/TrapErrors.h"
#include "sequences/frmCopyPaste.h"
#include "sequences/frmDeleteSteps.h"
#include "sequences/frmInsertStep.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Key codes of the arrow keys.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Maps Qt's arrow keys to the codes above; any other key gives 0, which eventFilter takes as "no
// arrow" and replaces with the key's low 16 bits.
int arrowCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    default: return 0;
    }
}

}  // namespace

// ---- in-cell editing --------------------------------------------------------------------

void frmSetup::openCellEditor(FlexGrid* view, QLineEdit* editor) {
    // The cell rectangle is in the grid's own coordinates, so adding the grid's position places
    // the editor over the cell in the coordinates of the grid's parent.
    const QRect cell = view->CellRect();
    editor->setGeometry(view->x() + cell.x(), view->y() + cell.y(), cell.width(), cell.height());
    // The mask is dropped before the cell's text goes in, so a text that does not fit "####" is
    // shown whole; resetCellEditor puts the mask back on close.
    editor->setInputMask(QString());
    editor->setText(view->gridModel()->Text());
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    // The cursor goes to the end so that typing adds to the cell's text.
    editor->setCursorPosition(editor->text().size());
}

void frmSetup::MSFlexGrid1_Click() {
    FlexGridModel& grid = StepGrid();
    // Row 0 and column 0 are headers and are not edited, and a row past the last one is ignored;
    // the cell is recorded so LostFocus can commit to it after the selection has moved.
    if (grid.Row() == 0 || grid.Col() == 0 || grid.Row() >= grid.Rows()) return;
    mStepEditCol = grid.Col();
    mStepEditRow = static_cast<short>(grid.Row());
    openCellEditor(MSFlexGrid1, txtOverlap2);
}

void frmSetup::MSFlexGrid2_Click() {
    FlexGridModel& grid = RampDefineGrid();
    // Unlike the step grid, column 0 of the ramp-define grid is editable, and only the header row
    // is refused.
    if (grid.Row() == 0 || grid.Row() >= grid.Rows()) return;
    mRampEditCol = grid.Col();
    mRampEditRow = static_cast<short>(grid.Row());
    openCellEditor(MSFlexGrid2, txtOverlap);
}

// Returns true for each of the four arrows and false for any other key. A move into a neighbouring
// cell goes through commitAndMove, which checks and commits first. At an edge only the selection
// is clamped and the editor stays open with its text. firstCol is 1 for the step grid and 0 for
// the ramp grid.
bool frmSetup::moveCellEditor(FlexGridModel& grid, int KeyCode, int firstCol,
                              const std::function<void(int row, int col)>& commitAndMove) {
    const int r = grid.Row(), c = grid.Col();
    const int lastRow = grid.Rows() - 1, lastCol = grid.Cols() - 1;
    switch (KeyCode) {
    case kKeyUp:
        // Row 1 is the first data row; min(1, lastRow) keeps row 0 when the grid has no data rows
        // (lastRow is 0).
        if (r < 2)
            grid.Row(std::min(1, lastRow));
        else
            commitAndMove(r - 1, c);
        return true;
    case kKeyDown:
        if (r < lastRow)
            commitAndMove(r + 1, c);
        else
            grid.Row(lastRow);
        return true;
    case kKeyLeft:
        if (c <= firstCol)
            grid.Col(firstCol);
        else
            commitAndMove(r, c - 1);
        return true;
    case kKeyRight:
        if (c < lastCol)
            commitAndMove(r, c + 1);
        else
            grid.Col(lastCol);
        return true;
    default:
        return false;
    }
}

// An arrow commits the editor's text to the current cell and reopens the editor on the neighbour.
// Any other key only marks the sequence changed, even one that leaves the text as it was.
void frmSetup::txtOverlap2_KeyDown(int KeyCode, int /*Shift*/) {
    FlexGridModel& grid = StepGrid();
    const bool moved = moveCellEditor(grid, KeyCode, 1, [&](int row, int col) {
        // A text that is no number stays in the editor, the cell as it was.
        if (const auto refused = seqgrid::StepCellRefusal(grid, grid.Row(), grid.Col(), txtOverlap2->text())) {
            ui::MsgBox(*refused, ui::vbOKOnly);
            return;
        }
        // The comparison comes before the commit, so moving through a cell without changing it
        // marks nothing.
        if (grid.Text() != txtOverlap2->text()) mSeqChanged = true;
        seqgrid::CommitStepCell(grid, txtOverlap2->text());
        grid.Row(row);
        grid.Col(col);
        // Reopening through the click handler also records the new cell as the one being edited.
        MSFlexGrid1_Click();
    });
    if (!moved) mSeqChanged = true;
}

void frmSetup::txtOverlap_KeyDown(int KeyCode, int /*Shift*/) {
    FlexGridModel& grid = RampDefineGrid();
    const bool moved = moveCellEditor(grid, KeyCode, 0, [&](int row, int col) {
        if (const auto refused = seqgrid::RampDefineCellRefusal(grid, grid.Row(), grid.Col(), txtOverlap->text())) {
            ui::MsgBox(*refused, ui::vbOKOnly);
            return;
        }
        if (grid.Text() != txtOverlap->text()) mSeqChanged = true;
        // The ramp grid takes the text as typed, where the step grid goes through CommitStepCell.
        grid.Text(txtOverlap->text());
        grid.Row(row);
        grid.Col(col);
        MSFlexGrid2_Click();
    });
    if (!moved) mSeqChanged = true;
}

// Hiding the focused editor makes it lose focus. The flag makes the LostFocus handler that this
// triggers return at once instead of committing a second time.
void frmSetup::closeCellEditor(QLineEdit* editor) {
    closingEditor_ = true;
    editor->hide();
    resetCellEditor(editor);
    closingEditor_ = false;
}

// A masked edit box's state when closed: no mask while it is emptied, then
// the mask "####".
void frmSetup::resetCellEditor(QLineEdit* editor) {
    editor->setInputMask(QString());
    editor->setText(QString());
    editor->setInputMask(QStringLiteral("####"));
}

void frmSetup::txtOverlap2_LostFocus() {
    // A focus-out from an editor that is already closed does nothing.
    if (closingEditor_ || txtOverlap2->isHidden()) return;
    FlexGridModel& grid = StepGrid();
    // The commit moves the selection to the edited cell, so the selection that focus left on (for
    // example a newly clicked cell) is saved here and restored afterwards if it still exists.
    const int savedRow = grid.Row(), savedCol = grid.Col();
    std::optional<QString> refused;
    // A cell that is gone (its rows removed) takes nothing; a text that is no
    // number leaves the cell as it was, and is said once the editor is closed.
    if (mStepEditRow > 0 && mStepEditRow < grid.Rows() && mStepEditCol > 0 && mStepEditCol < grid.Cols()) {
        // The check uses the cell the editor was opened on, not the grid's current cell, which may
        // already have moved.
        refused = seqgrid::StepCellRefusal(grid, mStepEditRow, mStepEditCol, txtOverlap2->text());
        if (!refused) {
            grid.Row(mStepEditRow);
            grid.Col(mStepEditCol);
            // A text put in without a key (pasted with the mouse) is an edit too.
            if (grid.Text() != txtOverlap2->text()) mSeqChanged = true;
            seqgrid::CommitStepCell(grid, txtOverlap2->text());
        }
    }
    closeCellEditor(txtOverlap2);
    if (savedRow < grid.Rows()) grid.Row(savedRow);
    if (savedCol < grid.Cols()) grid.Col(savedCol);
    // The message is shown only after the editor is hidden, so the focus the message box takes
    // finds it hidden and cannot run this handler again.
    if (refused) ui::MsgBox(*refused, ui::vbOKOnly);
}

void frmSetup::txtOverlap_LostFocus() {
    if (closingEditor_ || txtOverlap->isHidden()) return;
    FlexGridModel& grid = RampDefineGrid();
    const int savedRow = grid.Row(), savedCol = grid.Col();
    std::optional<QString> refused;
    // Column 0 counts here, matching MSFlexGrid2_Click. TextMatrix writes the cell without moving
    // the selection.
    if (mRampEditRow > 0 && mRampEditRow < grid.Rows() && mRampEditCol >= 0 && mRampEditCol < grid.Cols()) {
        refused = seqgrid::RampDefineCellRefusal(grid, mRampEditRow, mRampEditCol, txtOverlap->text());
        if (!refused) {
            if (grid.TextMatrix(mRampEditRow, mRampEditCol) != txtOverlap->text()) mSeqChanged = true;
            grid.TextMatrix(mRampEditRow, mRampEditCol, txtOverlap->text());
        }
    }
    closeCellEditor(txtOverlap);
    if (savedRow < grid.Rows()) grid.Row(savedRow);
    if (savedCol < grid.Cols()) grid.Col(savedCol);
    if (refused) ui::MsgBox(*refused, ui::vbOKOnly);
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
    // Runs before the list itself sees the press, so the flag is cleared ahead of any row change
    // the press causes.
    if (watched == lstSeqName->viewport() && event->type() == QEvent::MouseButtonPress) rowChangedSincePress_ = false;
    if (watched == txtOverlap2 || watched == txtOverlap) {
        const bool step = watched == txtOverlap2;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int arrow = arrowCode(key->key());
            // Non-arrow keys are passed on as the low 16 bits of Qt's key code.
            const int code = arrow ? arrow : (key->key() & 0xffff);
            TrapErrors([&] {
                if (step)
                    txtOverlap2_KeyDown(code, int(key->modifiers()));
                else
                    txtOverlap_KeyDown(code, int(key->modifiers()));
            });
            // Arrows are consumed so the line edit does not also move its cursor; every other key
            // goes on to the editor so typing still lands in it.
            if (arrow) return true;  // the arrows move between cells
        } else if (event->type() == QEvent::FocusOut) {
            // Another window or a popup taking the focus is not leaving the cell.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                TrapErrors([&] {
                    if (step)
                        txtOverlap2_LostFocus();
                    else
                        txtOverlap_LostFocus();
                });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- insert, copy, delete steps ------------------------------------------------------

void frmSetup::cmdInsertStep_Click() {
    FlexGridModel& grid = StepGrid();
    // Rows() counts the header row, so this refuses once the number of steps plus one is above
    // kMaxSteps.
    if (grid.Rows() > seqgrid::kMaxSteps) {
        ui::MsgBox(QStringLiteral("Maximum number of steps is 998."), ui::vbOKOnly,
                   QStringLiteral("Too Many Test Steps."));
        return;
    }
    frmInsertStep dlg(grid, this);
    // Unit system 1 gets Fahrenheit labels; any other value gets Celsius.
    const bool cgs = gUnitSystem == 1;
    const QString temp = cgs ? unitlabel::Fahrenheit() : unitlabel::Celsius();
    dlg.lblTemp->setText(QStringLiteral("Temp ") + temp);
    dlg.Label4->setText(QStringLiteral("Temp Error") + temp + QStringLiteral(":"));
    dlg.Label1(2)->setText(QStringLiteral("TempRamp_Rate ") +
                           (cgs ? unitlabel::FahrenheitPerMinute() : unitlabel::CelsiusPerMinute()));
    // In shear-rate mode the speed column is labelled as shear rate and the dialog gets the bob
    // factor, presumably for its conversions.
    if (gBySR) {
        dlg.Label1(4)->setText(unitlabel::ShearRateTitle());
        dlg.BobSRFactor(mBobSRFactor);
    } else {
        dlg.Label1(4)->setText(QStringLiteral("Speed ") + unitlabel::RpmCapital());
    }
    ui::ShowModal(dlg);
    if (!dlg.CancelInp()) {
        seqgrid::NewStep step;
        step.time = dlg.time();
        step.Temp = dlg.Temp();
        step.TempError = dlg.TempError();
        step.TempRampRate = dlg.TempRampRate();
        step.ShearRate = dlg.ShearRate();
        step.Press = dlg.Press();
        step.PressRate = dlg.PressRate();
        step.Rate = dlg.Rate();
        step.Cycle = dlg.Cycle();
        step.RunRamp = dlg.RunRamp();
        // The step number is read from the dialog's text with Val, and Before() tells InsertStep
        // which side of that step to insert on.
        seqgrid::InsertStep(grid, Val(dlg.txtStepNo->text()), dlg.Before(), step);
    }
    // Renumbering and the changed mark run even when the dialog was cancelled.
    seqgrid::RenumberSteps(grid);
    mSeqChanged = true;
}

void frmSetup::cmdCopySteps_Click() {
    // A dialog closed any way but by its OK counts as cancelled.
    CopyFrom = 0;
    {
        // The dialog is given this window and fills CopyFrom, CopyTo, PasteAt and the rest. Its
        // own scope ends it before those values are read.
        frmCopyPaste dlg(*this);
        ui::ShowModal(dlg);
    }
    if (CopyFrom == 0) return;
    // The sequence is marked changed only when PasteSteps reports that it pasted.
    if (seqgrid::PasteSteps(StepGrid(), mStepBuffer, CopyFrom, CopyTo, PasteAt, PastePosition, NewTemperature,
                            NewPressure))
        mSeqChanged = true;
}

void frmSetup::cmdDeleteStep_Click() {
    // The sequence is marked changed only when a step was removed.
    if (seqgrid::DeleteCurrentStep(StepGrid())) mSeqChanged = true;
}

void frmSetup::cmdDeleteSteps_Click() {
    // As with copying, a DeleteFrom still at 0 after the dialog means cancelled.
    DeleteFrom = 0;
    {
        frmDeleteSteps dlg(*this);
        ui::ShowModal(dlg);
    }
    if (DeleteFrom == 0) return;
    if (seqgrid::DeleteSteps(StepGrid(), mStepBuffer, DeleteFrom, DeleteTo)) mSeqChanged = true;
}
