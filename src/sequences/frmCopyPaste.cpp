/*
 * Modal dialog behind the sequence editor's step copy and paste: two lists pick the first and last
 * step numbers to copy, a third the step to paste at, "after" or "before" the position, and two
 * boxes give a new temperature and pressure. The three step lists all take their entries from the
 * owner's step grid. OK checks the boxes are numbers, then runs CheckCopyPaste, and only then
 * writes the six choices into the owning frmSetup and accepts. Every reject, including Escape and
 * closing the window, sets the owner's CopyFrom to 0.
 */
#include "sequences/frmCopyPaste.h"

#include "data/Globals.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "data/UnitLabels.h"
#include "platform/Dialogs.h"
#include "sequences/SequenceGrids.h"
#include "sequences/frmSetup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QComboBox* makeList(QWidget* parent, const char* name, int x, int y, const QStringList& items, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->setGeometry(x, y, 80, 22);
    c->addItems(items);
    // With no items the list has no selection (-1), so its text is empty.
    c->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return c;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

}  // namespace

frmCopyPaste::frmCopyPaste(frmSetup& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("frmCopyPaste"));
    setWindowTitle(QStringLiteral("Copy & Paste"));
    setModal(true);

    const QStringList steps = seqgrid::StepNumberEntries(owner.StepGrid());
    makeLabel(this, "lblCopyFrom", QStringLiteral("Copy from step:"), 12, 14, 120);
    cmbCopyfrom = makeList(this, "cmbCopyfrom", 140, 12, steps, false);
    makeLabel(this, "lblCopyTo", QStringLiteral("to step:"), 230, 14, 60);
    cmbCopyto = makeList(this, "cmbCopyto", 290, 12, steps, false);
    makeLabel(this, "lblPasteTo", QStringLiteral("Paste"), 12, 46, 120);
    // Editable, but cmbBeforeAfter_Change undoes any typing; index 0 is "after", 1 is "before",
    // and the index is stored as PastePosition.
    cmbBeforeAfter = makeList(this, "cmbBeforeAfter", 140, 44, {QStringLiteral("after"), QStringLiteral("before")}, true);
    makeLabel(this, "lblStep", QStringLiteral("step:"), 230, 46, 60);
    cmbPasteto = makeList(this, "cmbPasteto", 290, 44, steps, false);
    // The unit in the temperature caption follows gUnitSystem: 1 shows Fahrenheit, any other value
    // Celsius.
    lblNewTemperature = makeLabel(this, "lblNewTemperature",
                                  QStringLiteral("Temperature") +
                                      (gUnitSystem == 1 ? unitlabel::Fahrenheit() : unitlabel::Celsius()) +
                                      QStringLiteral(": "),
                                  12, 80, 128);
    txtNewTemperature = new QLineEdit(this);
    txtNewTemperature->setObjectName(QStringLiteral("txtNewTemperature"));
    txtNewTemperature->setGeometry(140, 78, 80, 22);
    makeLabel(this, "lblNewPressure", unitlabel::PressureTitle() + QStringLiteral(": "), 12, 110, 128);
    txtNewPressure = new QLineEdit(this);
    txtNewPressure->setObjectName(QStringLiteral("txtNewPressure"));
    txtNewPressure->setGeometry(140, 108, 80, 22);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(60, 148, 100, 28);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(210, 148, 100, 28);
    setFixedSize(390, 190);

    connect(cmbBeforeAfter, &QComboBox::editTextChanged, this, &frmCopyPaste::cmbBeforeAfter_Change);
    connect(cmdOk, &QPushButton::clicked, this, &frmCopyPaste::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCopyPaste::cmdCancel_Click);
}

void frmCopyPaste::cmbBeforeAfter_Change() {
    // Typing is not a choice: back to "after".
    const int i = cmbBeforeAfter->currentIndex();
    // Text equal to the current item passes, so a pick from the list stays; anything typed falls
    // through and is reset.
    if (i >= 0 && cmbBeforeAfter->currentText() == cmbBeforeAfter->itemText(i)) return;
    // Blocks signals so setEditText below does not call this slot again.
    const QSignalBlocker block(cmbBeforeAfter);
    cmbBeforeAfter->setCurrentIndex(0);
    cmbBeforeAfter->setEditText(cmbBeforeAfter->itemText(0));
}

void frmCopyPaste::cmdOk_Click() {
    // The new pressure and temperature are numbers (an empty box is 0).
    const auto* lblNewPressure = findChild<QLabel*>(QStringLiteral("lblNewPressure"));
    // Pressure is listed before temperature, so when both are refused, the message and the focus
    // are those of pressure; an empty box counts as 0.
    if (const auto refused = typed::FirstRefusedNumber(
            {{typed::BoxName(lblNewPressure->text()), txtNewPressure->text(), 0.0, txtNewPressure->objectName()},
             {typed::BoxName(lblNewTemperature->text()), txtNewTemperature->text(), 0.0,
              txtNewTemperature->objectName()}})) {
        ui::MsgBox(refused->message, ui::vbOKOnly);
        if (auto* focus = findChild<QLineEdit*>(refused->objectName)) focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    const double from = Val(cmbCopyfrom->currentText());
    const double to = Val(cmbCopyto->currentText());
    const double pressure = Val(txtNewPressure->text());
    const double temperature = Val(txtNewTemperature->text());
    // Range rules come only after both values parsed; a failure carries its own title and message
    // and keeps the dialog open.
    if (const auto failure = seqgrid::CheckCopyPaste(from, to, pressure, temperature)) {
        ui::MsgBox(failure->message, ui::vbOKOnly, failure->title);
        return;
    }
    owner_.CopyFrom = from;
    owner_.CopyTo = to;
    owner_.PasteAt = Val(cmbPasteto->currentText());
    owner_.PastePosition = static_cast<short>(cmbBeforeAfter->currentIndex());
    owner_.NewPressure = pressure;
    owner_.NewTemperature = temperature;
    accept();
}

void frmCopyPaste::cmdCancel_Click() { reject(); }

// Overriding reject also covers Escape and the window's close button, so the owner sees CopyFrom 0
// on every cancel.
void frmCopyPaste::reject() {
    owner_.CopyFrom = 0;
    QDialog::reject();
}
