/*
 * Builds the oscillatory panel's window and binds osc::OscillationPanel to it. The panel's send
 * hook goes through this window's send and tracks whether the unit was left oscillating, its texts
 * hook reads all seven boxes at each call, and its clock hook drives Timer1. Button toggles and
 * timer ticks call into the panel inside guarded, which turns any thrown send into the port error
 * and a button switched back off; refused then reports a box that held no number. SwitchUnitOff
 * and UnitStopped both end a sweep and reset both buttons, and SwitchUnitOff also sends the off
 * frame when the unit was left oscillating.
 */
#include "simpletest/frmDynamic.h"

#include "data/UnitLabels.h"
#include "dialogs/NamedControls.h"
#include "platform/Dialogs.h"
#include "platform/PeChart.h"
#include "unitbase/UnitWindow.h"

#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

const QString frmDynamic::kCaption = QStringLiteral("Dynamic ");

namespace {

// An on/off button: checkable, "Start" while off, "Stop" while on.
QPushButton* onOff(QWidget* parent, const char* name, const QRect& geometry) {
    auto* b = controls::Button(parent, name, QStringLiteral("Start"), geometry);  // Enter does not switch a unit on
    b->setCheckable(true);
    return b;
}

}  // namespace

frmDynamic::frmDynamic(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDynamic"));
    setWindowTitle(kCaption);
    resize(640, 520);

    Frame4 = controls::Frame(this, "Frame4", QStringLiteral("G' && G\" vs Time and Temp Test"), {10, 10, 300, 170});
    Label8 = controls::Label(Frame4, "Label8", osc::kTempBox + QLatin1Char(':'), {10, 28, 160, 22});
    txtTempSetPoint = controls::Named<QLineEdit>(Frame4, "txtTempSetPoint", {176, 26, 110, 24});
    Label6 = controls::Label(Frame4, "Label6", osc::kFrequencyBox + QLatin1Char(':'), {10, 60, 160, 22});
    txtFreq = controls::Named<QLineEdit>(Frame4, "txtFreq", {176, 58, 110, 24});
    Label4 = controls::Label(Frame4, "Label4", osc::kStrainBox + QLatin1Char(':'), {10, 92, 160, 22});
    txtStrain = controls::Named<QLineEdit>(Frame4, "txtStrain", {176, 90, 110, 24});
    txtStrain->setText(QStringLiteral("100.0"));
    cmdStart_Stop = onOff(Frame4, "cmdStart_Stop", {176, 126, 110, 30});

    Frame1 = controls::Frame(this, "Frame1", QStringLiteral("Frequency Sweep Test"), {320, 10, 310, 202});
    Label5 = controls::Label(Frame1, "Label5", osc::kStrainBox + QLatin1Char(':'), {10, 28, 170, 22});
    txtStrain2 = controls::Named<QLineEdit>(Frame1, "txtStrain2", {186, 26, 110, 24});
    Label3 = controls::Label(Frame1, "Label3", osc::kFreqStartBox + QLatin1Char(':'), {10, 60, 170, 22});
    txtFreqStart = controls::Named<QLineEdit>(Frame1, "txtFreqStart", {186, 58, 110, 24});
    Label2 = controls::Label(Frame1, "Label2", osc::kFreqEndBox + QLatin1Char(':'), {10, 92, 170, 22});
    txtFreqEnd = controls::Named<QLineEdit>(Frame1, "txtFreqEnd", {186, 90, 110, 24});
    Label1 = controls::Label(Frame1, "Label1", osc::kIntervalsBox + QLatin1Char(':'), {10, 124, 170, 22});
    txtInterval = controls::Named<QLineEdit>(Frame1, "txtInterval", {186, 122, 110, 24});
    cmdStart_Stop2 = onOff(Frame1, "cmdStart_Stop2", {186, 158, 110, 30});

    lblInstName = controls::Label(this, "lblInstName", QStringLiteral("Z3080 1"), {10, 190, 300, 22});
    QFont bold = lblInstName->font();
    bold.setBold(true);
    lblInstName->setFont(bold);

    CWGraph1 = controls::Named<PeChart>(this, "CWGraph1", {10, 220, 620, 240});
    {
        using namespace pesgo;
        PeChart& g = *CWGraph1;
        g.setProp(Subsets, qint16(1));
        g.setProp(Points, qint16(0));
        g.setProp(SubsetLabel, 0, "Temperature");
        g.setProp(XAxisLabel, unitlabel::TimeTitle());
        g.setProp(WorkingAxis, qint16(0));
        g.setProp(YAxisLabel, QStringLiteral("Viscosity ") + unitlabel::Centipoise());
        g.setProp(RYAxisSubsets, qint16(1));
        g.setProp(RYAxisLabel, QStringLiteral("Temperature ") + unitlabel::Fahrenheit());
        g.setProp(Action, qint16(ActionRedraw));
    }

    Label7 = controls::Label(this, "Label7", QStringLiteral("Result file name:"), {10, 474, 130, 24});
    txtName = controls::Named<QLineEdit>(this, "txtName", {140, 472, 250, 26});
    txtName->setText(QStringLiteral("Text5"));
    cmdReturn = controls::Button(this, "cmdReturn", QStringLiteral("&Return"), QStringLiteral("Click here to exit"),
                                 {520, 470, 110, 30});

    // Any frame other than the off frame marks the unit oscillating. The flag changes only after
    // send returns, so a frame that throws leaves it as it was. Without a send hook, the throw
    // reaches guarded like any port failure.
    Panel.send = [this](const QString& f) {
        if (!send) throw std::runtime_error("no port");
        send(f);
        unitOscillating_ = f != osc::OffFrame();
    };
    Panel.texts = [this] {
        return osc::PanelTexts{txtStrain->text(),    txtFreq->text(),    txtTempSetPoint->text(), txtStrain2->text(),
                               txtFreqStart->text(), txtFreqEnd->text(), txtInterval->text()};
    };
    // The interval is set before the clock is enabled; switching off only disables Timer1 and
    // keeps the interval.
    Panel.sweepClock = [this](bool running) {
        if (running) Timer1.Interval(1000);
        Timer1.Enabled(running);
    };
    Timer1.Timer = [this] { Timer1_Timer(); };

    connect(cmdStart_Stop, &QPushButton::toggled, this, &frmDynamic::cmdStart_Stop_ValueChanged);
    connect(cmdStart_Stop2, &QPushButton::toggled, this, &frmDynamic::cmdStart_Stop2_ValueChanged);
    connect(cmdReturn, &QPushButton::clicked, this, &frmDynamic::cmdReturn_Click);
}

// The tick callback captures this, so the timer is stopped and its callback dropped before the
// window's members are destroyed.
frmDynamic::~frmDynamic() {
    Timer1.Enabled(false);
    Timer1.Timer = nullptr;
}

void frmDynamic::setButton(QPushButton* button, bool on) {
    // The blocker keeps setChecked from emitting toggled, so setting a button from code never
    // re-enters its ValueChanged handler or sends a frame.
    const QSignalBlocker block(button);
    button->setChecked(on);
    button->setText(on ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void frmDynamic::guarded(QPushButton* button, const std::function<void()>& work, bool inTick) {
    try {
        work();
    } catch (...) {
        setButton(button, false);
        if (inTick)
            ui::Notify(osc::PortErrorMessage());
        else
            ui::MsgBox(osc::PortErrorMessage());
    }
}

void frmDynamic::refused(QPushButton* button, bool inTick) {
    // Does nothing unless the last panel read refused a box, so it can be called after every tick
    // without a check.
    if (!Panel.RefusedBox) return;
    setButton(button, false);
    if (inTick) {
        ui::Notify(Panel.RefusedBox->message);
        return;
    }
    ui::MsgBox(Panel.RefusedBox->message);
    // Focus goes back to the box only after a button press; a tick leaves the operator's focus
    // where it is.
    if (auto* box = findChild<QLineEdit*>(Panel.RefusedBox->objectName)) box->setFocus();
}

void frmDynamic::cmdStart_Stop_ValueChanged(bool value) {
    // The toggle has already changed the checked state, so this call only brings the caption in
    // line before the panel runs; guarded or refused may switch the button back off afterwards.
    setButton(cmdStart_Stop, value);
    guarded(cmdStart_Stop, [&] {
        if (!Panel.SingleChanged(value)) refused(cmdStart_Stop, false);
    });
}

void frmDynamic::cmdStart_Stop2_ValueChanged(bool value) {
    setButton(cmdStart_Stop2, value);
    guarded(cmdStart_Stop2, [&] {
        if (!Panel.SweepChanged(value)) refused(cmdStart_Stop2, false);
    });
}

void frmDynamic::Timer1_Timer() {
    // Only the sweep runs on the clock, so the sweep button is the one switched off when a tick
    // fails.
    guarded(cmdStart_Stop2, [&] { Panel.Tick(); }, true);
    // Runs even after a failed send; it reports something only when the tick left RefusedBox set.
    refused(cmdStart_Stop2, true);
    // A sweep that has ended (or failed) shows its button off: a button left
    // on would say a sweep runs when none does.
    if (!Panel.Sweeping) setButton(cmdStart_Stop2, false);
}

void frmDynamic::cmdReturn_Click() { close(); }

// Reached on every way out. The timer and the sweep flag are cleared first, so no tick can send a
// point frame after the off frame.
void frmDynamic::SwitchUnitOff() {
    Timer1.Enabled(false);
    Panel.Sweeping = false;
    setButton(cmdStart_Stop, false);
    setButton(cmdStart_Stop2, false);
    // A unit last given the off frame, or never given a frame, gets nothing more. A successful off
    // frame clears unitOscillating_ through Panel.send.
    if (!unitOscillating_) return;
    try {
        Panel.send(osc::OffFrame());
    } catch (...) {
        // Said without holding the way out back: the panel goes all the same.
        ui::Notify(osc::PortErrorMessage() + QLatin1Char('\r') + UnitWindow::NotReceivedNote());
    }
}

void frmDynamic::UnitStopped() {
    Timer1.Enabled(false);
    Panel.Sweeping = false;
    // The window's stop frame ended the oscillation, so no off frame is owed and a later
    // SwitchUnitOff sends nothing.
    unitOscillating_ = false;
    setButton(cmdStart_Stop, false);
    setButton(cmdStart_Stop2, false);
}

// Closing the panel hides it first, so Return, the close box and Escape all reach SwitchUnitOff
// here before the window is deleted.
void frmDynamic::hideEvent(QHideEvent* event) {
    // Minimised by the window system the panel is still open and goes on;
    // hidden by the program (its close, Escape) it is a way out.
    if (!event->spontaneous()) SwitchUnitOff();
    QDialog::hideEvent(event);
}
