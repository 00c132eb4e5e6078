/*
 * Builds the swell tab and runs its three-spacer calibration. Each step button takes the tab's
 * current voltage for the next spacer. The third step fits two segments of spacer length against
 * log10 of the voltage, one through spacers 1 and 2 and one through spacers 2 and 3, and keeps
 * their intercepts and slopes in SwellA1/SwellB1 and SwellA2/SwellB2 for the save. Initial_LSM_Tab
 * returns the tab to step 1. CaliState moves 0, 1, 2, 3 as on the PVT tab, and both tabs write
 * that same member.
 */
#include "calibration/frmCalibrateTorque.h"

#include "analysis/DisplayMasks.h"
#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationReports.h"
#include "calibration/CalibrationPlot.h"
#include "calibration/CalibrationWindowParts.h"
#include "data/CalibrationFiles.h"
#include "data/Numbers.h"
#include "data/UnitLabels.h"
#include "data/Units.h"
#include "platform/Dialogs.h"
#include "platform/PeChart.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

// The calibration window's swell (LSM) tab: its controls, the spacer steps
// and the two segments, the save, the report.

using namespace calibration;
using namespace calibration::windowparts;

// ---- swell tab ------------------------------------------------------------------------

void frmCalibrateTorque::buildSwellTab(QWidget* f) {
    Label(f, QStringLiteral("Label12"), QStringLiteral("Please select which unit to calibrate:"), QRect(16, 16, 270, 26));
    cmbInstName[3] = Named<QComboBox>(f, QStringLiteral("cmbInstName"), QRect(290, 16, 130, 26), 3);

    Label31 = Label(f, QStringLiteral("Label31"), QStringLiteral("STEP 1:"), QRect(16, 60, 80, 24));
    QFont bold = Label31->font();
    bold.setBold(true);
    Label31->setFont(bold);
    Label(f, QStringLiteral("Label32"), QStringLiteral("PLACE"), QRect(100, 60, 80, 24));
    // The three step buttons share one rectangle, and only the current step's button is shown.
    for (int i = 1; i <= 3; ++i) {
        cmdSWM[size_t(i)] = Button(f, QStringLiteral("cmdSWM"),
                                   QStringLiteral("Insert spacer #%1 && click here").arg(i), QRect(16, 90, 420, 36), i);
        connect(cmdSWM[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSWM_Click(i); });
    }
    Label(f, QStringLiteral("Label21"), QStringLiteral("Length"), QRect(130, 146, 100, 24), 0);
    Label(f, QStringLiteral("Label21"), QStringLiteral("Volt"), QRect(240, 146, 100, 24), 1);
    // Rows sit 32 pixels apart (y 174, 206, 238): lbldata holds the spacer length, lblvolt[k] the
    // raw voltage and lblvolt[k + 3] its log10.
    for (int k = 1; k <= 3; ++k) {
        const int y = 174 + (k - 1) * 32;
        Label33[size_t(k)] = Label(f, QStringLiteral("Label33"), QStringLiteral("#%1 Spacer").arg(k), QRect(16, y, 100, 26), k);
        lbldata[size_t(k)] = valueBox(f, QStringLiteral("lbldata"), QRect(130, y, 100, 26), k);
        lblvolt[size_t(k)] = valueBox(f, QStringLiteral("lblvolt"), QRect(240, y, 150, 26), k);
        lblvolt[size_t(k + 3)] = valueBox(f, QStringLiteral("lblvolt"), QRect(400, y, 150, 26), k + 3);
    }
    Label(f, QStringLiteral("Label4"), QStringLiteral("Factor"), QRect(16, 290, 100, 26));
    // lblconst1 and lblconst2 show A1 and B1 of the spacer 1–2 segment, and lblconst3 and
    // lblconst4 show A2 and B2 of the spacer 2–3 segment.
    lblconst1 = valueBox(f, QStringLiteral("lblconst1"), QRect(130, 290, 130, 26));
    lblconst2 = valueBox(f, QStringLiteral("lblconst2"), QRect(270, 290, 130, 26));
    lblconst3 = valueBox(f, QStringLiteral("lblconst3"), QRect(130, 322, 130, 26));
    lblconst4 = valueBox(f, QStringLiteral("lblconst4"), QRect(270, 322, 130, 26));
    Label(f, QStringLiteral("Label9"), QStringLiteral("ReadData"), QRect(16, 370, 100, 26));
    lblReaddata3 = valueBox(f, QStringLiteral("lblReaddata3"), QRect(130, 370, 130, 26));

    CWGraph3 = Named<PeChart>(f, QStringLiteral("CWGraph3"), QRect(590, 16, 378, 470));
    InitCalibrationPlot(*CWGraph3, QStringLiteral("Log ") + unitlabel::Volt(),
                        QStringLiteral("Length ") + unitlabel::Inches());

    cmdSave3 = Button(f, QStringLiteral("cmdSave3"), QStringLiteral("SAVE"), QRect(16, 560, 120, 40));
    cmdSWMExport = Button(f, QStringLiteral("cmdSWMExport"), QStringLiteral("Report"), QRect(146, 560, 120, 40));
    cmdZero = Button(f, QStringLiteral("cmdZero"), QStringLiteral("Factory Calibration"), QRect(590, 560, 160, 40));
    cmdReturn[3] = Button(f, QStringLiteral("cmdReturn"), QStringLiteral("Return"), QRect(848, 560, 120, 40), 3);
    // Save stays off until the third step's fit succeeds, and each reset turns it off again.
    cmdSave3->setEnabled(false);
    connect(cmdSave3, &QPushButton::clicked, this, &frmCalibrateTorque::cmdSave3_Click);
    connect(cmdSWMExport, &QPushButton::clicked, this, &frmCalibrateTorque::cmdSWMExport_Click);
}

// Row 1 stays visible with both voltage columns, while rows 2 and 3, their buttons and the four
// constants are hidden; each row's length is refilled from kSwellSpacers, which must hold at least
// three values.
void frmCalibrateTorque::Initial_LSM_Tab() {
    cmdSWM[1]->show();
    for (QWidget* w : {static_cast<QWidget*>(cmdSWM[2]), static_cast<QWidget*>(cmdSWM[3]),
                       static_cast<QWidget*>(lbldata[2]), static_cast<QWidget*>(lbldata[3]),
                       static_cast<QWidget*>(lblvolt[5]), static_cast<QWidget*>(lblvolt[6]),
                       static_cast<QWidget*>(lblconst1), static_cast<QWidget*>(lblconst2),
                       static_cast<QWidget*>(lblconst3), static_cast<QWidget*>(lblconst4),
                       static_cast<QWidget*>(Label33[2]), static_cast<QWidget*>(Label33[3])})
        w->hide();
    Label31->setText(QStringLiteral("STEP 1"));
    for (QLabel* l : {lblconst1, lblconst2, lblconst3, lblconst4}) l->clear();
    for (int i = 1; i <= 6; ++i) lblvolt[size_t(i)]->clear();
    cmdSave3->setEnabled(false);  // the voltages a save would write are gone
    for (int k = 1; k <= 3; ++k) lbldata[size_t(k)]->setText(CStr(kSwellSpacers[k - 1]));
    ClearCalibrationPlot(*CWGraph3);
    CaliState = 0;
    lblReaddata3->clear();
    LsmVolt = 0;  // the reading shown is gone with the reset
    LsmVoltAt.reset();
}

void frmCalibrateTorque::TimerSWM_Timer() { readCalibration(3, TimerSWM, LsmVolt, LsmVoltAt, lblReaddata3); }

// Unlike the PVT steps, there is no check on the order of steps here; Run_LSM_Cal_Step drops an
// index outside 1 to 3, and CaliState is set to 1 before the reading is checked.
void frmCalibrateTorque::cmdSWM_Click(int Index) {
    // No voltage is taken while the torque run owns the port.
    if (torqueRun_) {
        ui::MsgBox(kTorqueRunStepMessage);
        return;
    }
    if (cmbInstName[3]->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("Select unit # first"));
        return;
    }
    CaliState = 1;
    if (presentTabReading(3, LsmVolt, LsmVoltAt, lblReaddata3)) Run_LSM_Cal_Step(Index);
}

void frmCalibrateTorque::Run_LSM_Cal_Step(int Index) {
    if (Index < 1 || Index > 3) return;
    try {
        // For example, 2.5 V shows 2.5 in the first column and about 0.398 in the second.
        lblvolt[size_t(Index)]->setText(CStr(LsmVolt));
        // The voltage as the unit sent it, which the fit reads back; its
        // logarithm as the live reading shows it.
        lblvolt[size_t(Index + 3)]->setText(Format(Log10(LsmVolt), displaymask::calibration::kLogReading));
        // Steps 1 and 2 reveal the next row and button and end there; only step 3 goes on to the
        // fit.
        if (Index < 3) {
            Label33[size_t(Index + 1)]->show();
            lbldata[size_t(Index + 1)]->show();
            lblvolt[size_t(Index + 4)]->show();
            cmdSWM[size_t(Index)]->hide();
            cmdSWM[size_t(Index + 1)]->show();
            Label31->setText(QStringLiteral("Step ") + QString::number(Index + 1));
            return;
        }
        // x is log10 of each voltage read back from its box and y is the spacer length from
        // lbldata, so the fit uses the values as displayed.
        std::vector<double> x, y;
        for (int k = 1; k <= 3; ++k) {
            x.push_back(Log10(Val(lblvolt[size_t(k)]->text())));
            y.push_back(Val(lbldata[size_t(k)]->text()));
        }
        ClearCalibrationPlot(*CWGraph3);
        PlotCalibrationCurve(*CWGraph3, x, y);
        // The two segments share spacer 2's point; a pair with the same voltage gives no segment,
        // so no constants are stored and save stays off.
        const std::optional<Segment> s1 = SegmentThrough(x[0], y[0], x[1], y[1]);
        const std::optional<Segment> s2 = SegmentThrough(x[1], y[1], x[2], y[2]);
        // This HandlerError is caught by its own handler below and shown as its text alone.
        if (!s1 || !s2) throw HandlerError(QStringLiteral("Division by zero: two spacers read the same voltage  11"));
        for (QLabel* l : {lblconst1, lblconst2, lblconst3, lblconst4}) l->show();
        SwellA1 = s1->intercept;
        SwellB1 = s1->slope;
        SwellA2 = s2->intercept;
        SwellB2 = s2->slope;
        lblconst1->setText(Format(SwellA1, displaymask::calibration::kSwellConstant));
        lblconst2->setText(Format(SwellB1, displaymask::calibration::kSwellConstant));
        lblconst3->setText(Format(SwellA2, displaymask::calibration::kSwellConstant));
        lblconst4->setText(Format(SwellB2, displaymask::calibration::kSwellConstant));
        // With the constants in place, save is enabled, the port is closed, the voltage timer is
        // stopped and the third button is hidden.
        cmdSave3->setEnabled(true);
        CaliState = 2;
        closePort();
        TimerSWM.Interval(0);
        TimerSWM.Enabled(false);
        cmdSWM[3]->hide();
    } catch (const HandlerError& e) {
        ui::MsgBox(e.text);
    } catch (const std::exception& e) {
        ui::MsgBox(describe(e) + QStringLiteral("  5"));
    }
}

void frmCalibrateTorque::cmdSave3_Click() {
    // The save writes the three raw voltage texts and the constants held in SwellA1 to SwellB2,
    // not the formatted constant labels; a failure shows its message and title and leaves
    // CaliState and the save button as they were.
    const int u = unitOfEntry(cmbInstName[3]->currentText());
    const SaveResult r = SaveSwellCalibration(
        u, SwellLine(lblvolt[1]->text(), lblvolt[2]->text(), lblvolt[3]->text(), SwellA1, SwellB1, SwellA2, SwellB2));
    if (!r.ok) {
        ui::MsgBox(r.message, ui::vbOKOnly + ui::vbExclamation, r.title);
        return;
    }
    CaliState = 3;
    cmdSave3->setEnabled(false);
}

void frmCalibrateTorque::cmdSWMExport_Click() {
    const std::optional<QString> path = saveFile(kReportFilter);
    if (!path) return;
    SwellReportInput in;
    in.now = QDateTime::currentDateTime();
    const QString unitText = cmbInstName[3]->currentText();
    in.unitDigit = unitText.isEmpty() ? QString() : unitText.right(1);
    // withData is true once the fit is done (2) or saved (3); CaliState is shared with the PVT
    // tab, so a PVT step changes it too. The unit entry is not trimmed here before its last
    // character is taken.
    in.withData = CaliState == 2 || CaliState == 3;
    for (int k = 1; k <= 3; ++k) {
        in.lengths << lbldata[size_t(k)]->text();
        in.logVolts << lblvolt[size_t(k + 3)]->text();
    }
    in.constants = {lblconst1->text(), lblconst2->text(), lblconst3->text(), lblconst4->text()};
    QString error;
    if (!WriteReportLines(*path, SwellReport(in), error)) ui::MsgBox(error);
}
