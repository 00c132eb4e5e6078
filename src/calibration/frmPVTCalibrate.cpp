/*
 * A dialog that calibrates a PVT piston position sensor against known rod heights. Choosing a
 * piston type restarts the run, sets 4 or 5 positions and fills their default heights. Each
 * position is then taken in order: its button reads the unit's serial port, stores log10 of the
 * reading and log10(height + 2.1) as one point, and shows the segment from the previous point.
 * After the last point the curve is plotted and Save and Report are enabled. CaliState (1 once a
 * point is tried, 2 when all are taken) decides whether leaving asks first, and cancels_ records
 * whether the dialog was left without saving.
 */
#include "calibration/frmPVTCalibrate.h"

#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationReports.h"
#include "calibration/CalibrationPlot.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "data/Units.h"
#include "dialogs/NamedControls.h"
#include "platform/Dialogs.h"
#include "platform/PeChart.h"
#include "unitlink/CalibrationFrames.h"
#include "unitlink/PvtReply.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

using namespace calibration;

const QString frmPVTCalibrate::kCaption = QStringLiteral("Z3080 PVT Calibrate");

namespace {

using controls::Label;
using controls::Named;

// Shorthand for the sunken value boxes of each row; every one starts out showing 0.
QLabel* valueBox(QWidget* parent, const QString& name, const QRect& geometry, int index) {
    return controls::SunkenLabel(parent, name, QStringLiteral("0"), geometry, index);
}

}  // namespace

// The control arrays are indexed from 1, with slot 0 unused, so index i is position i throughout
// the dialog.
frmPVTCalibrate::frmPVTCalibrate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPVTCalibrate"));
    setWindowTitle(kCaption);
    setFixedSize(900, 560);

    Label(this, QStringLiteral("Label4"), QStringLiteral("Please select piston type:"), QRect(16, 16, 220, 26));
    Combo1 = Named<QComboBox>(this, QStringLiteral("Combo1"), QRect(240, 16, 140, 26));
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    Label(this, QStringLiteral("Label8"), QStringLiteral("Unit:"), QRect(400, 16, 40, 26));
    Label3 = Label(this, QStringLiteral("Label3"), QString(), QRect(444, 16, 60, 26));

    Label6 = Label(this, QStringLiteral("Label6"), QStringLiteral("STEP 1"), QRect(16, 52, 120, 24));
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    for (int i = 1; i <= 5; ++i) {
        // All five step buttons share one geometry and sit on top of each other; only the current
        // step's button is ever shown.
        Command1[size_t(i)] = controls::Button(this, QStringLiteral("Command1"),
                                               QStringLiteral("Set #%1 rod with piston and click here").arg(i),
                                               QRect(16, 78, 440, 34), i);
        connect(Command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        // Rows are 66 px apart, e.g. row 3 starts at y = 126 + 2 * 66 = 258.
        const int y = 126 + (i - 1) * 66;
        // These captions are also the position captions of the report and the box names used in
        // refusal messages.
        Label1[size_t(i)] = Label(this, QStringLiteral("Label1"),
                                  QStringLiteral("Position %1").arg(i) + (i >= 4 ? QStringLiteral("  ") : QStringLiteral(" ")),
                                  QRect(16, y, 92, 24), i);
        Text1[size_t(i)] = Named<QLineEdit>(this, QStringLiteral("Text1"), QRect(110, y, 70, 24), i);
        Label(this, QStringLiteral("Label24"), QStringLiteral("in."), QRect(184, y, 30, 24), i);
        Label2[size_t(i)] = Label(this, QStringLiteral("Label2"),
                                  i == 1 ? QStringLiteral("Read data 1 =") : QStringLiteral("Read Data %1 =").arg(i),
                                  QRect(220, y, 104, 24), i);
        lalData[size_t(i)] = valueBox(this, QStringLiteral("lalData"), QRect(326, y, 60, 24), i);
        lalData[size_t(i)]->hide();  // the raw reading is not shown here
        // Slots 11 to 15 of lalData hold the shown log10 readings, and slots 1 to 5 the hidden raw
        // ones, so both families share one array.
        lalData[size_t(i + 10)] = valueBox(this, QStringLiteral("lalData"), QRect(326, y, 160, 24), i + 10);
        Label5[size_t(i)] = Label(this, QStringLiteral("Label5"), QStringLiteral("Slope ="), QRect(16, y + 28, 60, 24), i);
        lalSlope[size_t(i)] = valueBox(this, QStringLiteral("lalSlope"), QRect(80, y + 28, 150, 24), i);
        Label7[size_t(i)] = Label(this, QStringLiteral("Label7"), QStringLiteral("Intercept ="), QRect(240, y + 28, 84, 24), i);
        lalIntercept[size_t(i)] = valueBox(this, QStringLiteral("lalIntercept"), QRect(326, y + 28, 160, 24), i);
    }
    CWGraph1 = Named<PeChart>(this, QStringLiteral("CWGraph1"), QRect(500, 16, 384, 440));
    // The axis titles match the points: x is log10 of the reading and y is log10 of the height
    // plus 2.1.
    InitCalibrationPlot(*CWGraph1, QStringLiteral("Log (Read Data)"), QStringLiteral("Log (Height + 2.1)"));
    Command2 = controls::Button(this, QStringLiteral("Command2"), QStringLiteral("Save &&  Return"), QRect(500, 480, 120, 40));
    Command3 = controls::Button(this, QStringLiteral("Command3"), QStringLiteral("Cancel"), QRect(632, 480, 120, 40));
    cmdExport = controls::Button(this, QStringLiteral("cmdExport"), QStringLiteral("&Report"), QRect(764, 480, 120, 40));
    connect(Command2, &QPushButton::clicked, this, &frmPVTCalibrate::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPVTCalibrate::Command3_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmPVTCalibrate::cmdExport_Click);
    // Runs last because it fills and hides controls that must already exist.
    Form_Load();
}

frmPVTCalibrate::~frmPVTCalibrate() {
    // The port is closed only if it is still open, e.g. when the window was hidden and never
    // closed.
    if (MSComm1.PortOpen()) MSComm1.PortOpen(false);
}

void frmPVTCalibrate::Form_Load() {
    Combo1->addItems({QStringLiteral("Large piston"), QStringLiteral("Small piston")});
    // No piston is chosen at first, so no height boxes show until the operator picks one.
    Combo1->setCurrentIndex(-1);
    ShowCalibrationStep();
    // Starts as cancelled: any way out other than Save keeps it true.
    cancels_ = true;
}

// Resets the view to step 1. It hides every row's widgets, clears the shown log readings, disables
// Save and Report and shows only the first button. CaliState, x_ and y_ keep their values.
void frmPVTCalibrate::ShowCalibrationStep() {
    for (int i = 1; i <= 5; ++i) {
        for (QWidget* w : {static_cast<QWidget*>(lalSlope[size_t(i)]), static_cast<QWidget*>(lalIntercept[size_t(i)]),
                           static_cast<QWidget*>(Label5[size_t(i)]), static_cast<QWidget*>(Label7[size_t(i)])})
            w->hide();
        for (QWidget* w : {static_cast<QWidget*>(Command1[size_t(i)]), static_cast<QWidget*>(Label1[size_t(i)]),
                           static_cast<QWidget*>(Label2[size_t(i)]), static_cast<QWidget*>(Text1[size_t(i)]),
                           static_cast<QWidget*>(lalData[size_t(i + 10)])})
            w->hide();
        lalData[size_t(i + 10)]->clear();
    }
    Command2->setEnabled(false);
    cmdExport->setEnabled(false);
    Command1[1]->show();
    Label6->show();
}

void frmPVTCalibrate::Combo1_Click() {
    ShowCalibrationStep();
    const bool large = Combo1->currentIndex() == 0;
    // Index 0 is the large piston with 5 positions; the small piston uses 4, so row 5 stays
    // hidden.
    PointCount = large ? 5 : 4;
    // PistonHeights and PistonStepCaptions must give at least PointCount entries, because they are
    // read at 0 to PointCount - 1.
    const std::vector<double> heights = PistonHeights(large);
    const QStringList captions = PistonStepCaptions(large);
    for (int i = 1; i <= PointCount; ++i) {
        Text1[size_t(i)]->setText(CStr(heights[size_t(i - 1)]));
        Text1[size_t(i)]->show();
        Label1[size_t(i)]->show();
        Command1[size_t(i)]->setText(captions[i - 1]);
    }
}

void frmPVTCalibrate::Command1_Click(int Index) {
    // An empty height box means no piston was chosen, since only Combo1_Click fills and shows
    // those boxes.
    if (Index < 1 || Index > 5 || Text1[size_t(Index)]->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("select piston size first!"));
        return;
    }
    // The height is a number, or no point is taken.
    if (const auto refused = typed::RefusedNumber(
            {typed::BoxName(Label1[size_t(Index)]->text()), Text1[size_t(Index)]->text(), {}, {}})) {
        ui::MsgBox(refused->message);
        Text1[size_t(Index)]->setFocus();
        return;
    }
    // Marks the run as begun before any reading, so leaving now asks first even if this step
    // fails.
    CaliState = 1;
    // An exception while discarding old input must not stop the step, so it is swallowed here.
    try {
        if (MSComm1.PortOpen()) MSComm1.Input();  // what waited is thrown away
    } catch (const std::exception&) {
    }
    RunCalibrationStep(Index);
}

void frmPVTCalibrate::ReadCalibrationSample() {
    if (!MSComm1.PortOpen()) return;  // a closed port reads as a silent unit
    // Each sample reads what the port holds; a frame still arriving is lost with it.
    unit::ReceiveBuffer input;
    const unit::CalibrationRead read = unit::CalibrationReading(input, MSComm1.Input(), unit::kPvtReadingFields);
    // Readings of 0 or below are ignored. This leaves LiveReading at 0, so the caller's loop tries
    // again and Log10 only ever gets positive values.
    if (read.read && read.reading > 0) LiveReading = read.reading;
}

void frmPVTCalibrate::RunCalibrationStep(int Index) {
    // Steps past the chosen piston's count do nothing, e.g. index 5 with the small piston.
    if (Index < 1 || Index > PointCount) return;
    try {
        LiveReading = 0;
        // Takes up to five samples and stops at the first positive one; the negated test also
        // treats NaN as no reading.
        for (int i = 0; i < 5 && !(LiveReading > 0); ++i) ReadCalibrationSample();
        if (!(LiveReading > 0)) {
            ui::MsgBox(QStringLiteral(
                "Invalid calibration data, please verify magnet position or click OK to try again. "));
            return;
        }
        // Points are stored from 0 in x_ and y_ while the controls count from 1, so position Index
        // goes to slot Index - 1.
        x_[size_t(Index - 1)] = Log10(LiveReading);
        lalData[size_t(Index + 10)]->setText(CStr(x_[size_t(Index - 1)]));
        // The height was checked as a number in Command1_Click. For example, 1.0 in. gives
        // log10(3.1) ≈ 0.4914.
        y_[size_t(Index - 1)] = Log10(Val(Text1[size_t(Index)]->text()) + 2.1);
        if (Index > 1) {
            // Joins this point to the one taken in the previous step; showing one button at a time
            // keeps the points in order.
            const std::optional<Segment> s =
                SegmentThrough(x_[size_t(Index - 2)], y_[size_t(Index - 2)], x_[size_t(Index - 1)], y_[size_t(Index - 1)]);
            // A missing segment means both points have the same reading. The throw lands in the
            // catch below, and the step's button stays shown so the point can be taken again.
            if (!s)
                throw std::runtime_error(QStringLiteral("Points %1 and %2 have the same reading: no segment between them")
                                             .arg(Index - 1)
                                             .arg(Index)
                                             .toStdString());
            lalIntercept[size_t(Index)]->setText(CStr(s->intercept));
            lalSlope[size_t(Index)]->setText(CStr(s->slope));
            for (QWidget* w : {static_cast<QWidget*>(lalIntercept[size_t(Index)]),
                               static_cast<QWidget*>(lalSlope[size_t(Index)]), static_cast<QWidget*>(Label5[size_t(Index)]),
                               static_cast<QWidget*>(Label7[size_t(Index)])})
                w->show();
        }
        Label2[size_t(Index)]->show();
        lalData[size_t(Index + 10)]->show();
        // With more positions to take, hand over to the next button; e.g. after point 2 of 5,
        // button 3 shows and the label reads STEP 3.
        if (Index < PointCount) {
            Command1[size_t(Index)]->hide();
            Command1[size_t(Index + 1)]->show();
            Label6->setText(QStringLiteral("STEP ") + QString::number(Index + 1));
            return;
        }
        Label6->hide();
        // The hidden label is reset so a run started later begins at Step 1.
        Label6->setText(QStringLiteral("Step 1"));
        Command1[size_t(PointCount)]->hide();
        // Only the first PointCount points are plotted, because slot 5 may hold a point from an
        // earlier large-piston run.
        PlotCalibrationCurve(*CWGraph1, std::vector<double>(x_.begin(), x_.begin() + PointCount),
                             std::vector<double>(y_.begin(), y_.begin() + PointCount));
        // State 2 means a full set of points is unsaved, which changes the question confirmLeave
        // asks.
        CaliState = 2;
        Command2->setEnabled(true);
        cmdExport->setEnabled(true);
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("ERROR: ") + QString::fromStdString(e.what()));
    }
}

void frmPVTCalibrate::Command2_Click() {
    for (int i = 1; i <= PointCount; ++i) {
        // Every used row needs a height and a reading before the points may be saved.
        if (Text1[size_t(i)]->text().trimmed().isEmpty() || lalData[size_t(i)]->text().trimmed().isEmpty()) {
            ui::MsgBox(QStringLiteral("Please complete all calibration steps before saving your settings."));
            return;
        }
    }
    // The heights saved are numbers.
    for (int i = 1; i <= PointCount; ++i) {
        if (const auto refused =
                typed::RefusedNumber({typed::BoxName(Label1[size_t(i)]->text()), Text1[size_t(i)]->text(), {}, {}})) {
            ui::MsgBox(refused->message);
            Text1[size_t(i)]->setFocus();
            return;
        }
    }
    // Hiding rather than closing keeps the dialog object and its values, with cancels_ false
    // marking the result as saved.
    cancels_ = false;
    hide();
}

bool frmPVTCalibrate::confirmLeave() {
    // Leaving goes ahead unless the operator answers No; any state other than 1 or 2 leaves
    // without asking.
    if (CaliState == 2)
        return ui::MsgBox(QStringLiteral("Calibration data not saved, are you sure you want to exit?"), ui::vbYesNo) !=
               ui::vbNo;
    if (CaliState == 1)
        return ui::MsgBox(QStringLiteral("Calibration data not complete, are you sure you want to exit?"), ui::vbYesNo) !=
               ui::vbNo;
    return true;
}

void frmPVTCalibrate::Command3_Click() {
    if (!confirmLeave()) return;
    cancels_ = true;
    hide();
}

// Escape goes through Cancel, so the same confirmation and cancelled result apply.
void frmPVTCalibrate::reject() { Command3_Click(); }

void frmPVTCalibrate::closeEvent(QCloseEvent* event) {
    // Only the operator closes the window (the buttons hide it).
    if (!confirmLeave()) {
        // Ignoring the event keeps the window open and the calibration in progress.
        event->ignore();
        return;
    }
    cancels_ = true;
    // The window is gone for the operator: its port is free again for the
    // unit's other windows.
    if (MSComm1.PortOpen()) MSComm1.PortOpen(false);
    event->accept();
}

void frmPVTCalibrate::cmdExport_Click() {
    ui::FileRequest req;
    req.save = true;
    req.filter = QStringLiteral("All Files (*.*)|*.*|Text Files(*.txt)|*.txt");
    req.filterIndex = 2;
    const std::optional<QString> path = ui::GetSaveFileName(req);
    if (!path) {
        ui::MsgBox(QStringLiteral("Cancel was selected."));
        return;
    }
    PistonReportInput in;
    in.now = QDateTime::currentDateTime();
    in.timeLabel = QStringLiteral("Calibration Time:") + QString(14, QLatin1Char(' '));
    in.unitLabel = QStringLiteral("Instrument Unit:") + QString(15, QLatin1Char(' '));
    in.pistonLabel = QStringLiteral("Piston Type:") + QString(15, QLatin1Char(' '));
    in.unitText = Label3->text();
    in.pistonText = Combo1->currentText();
    // The report pairs each position caption with its shown log10 reading, for the used rows only.
    for (int i = 1; i <= PointCount; ++i) {
        in.positionCaptions << Label1[size_t(i)]->text();
        in.logReadings << lalData[size_t(i + 10)]->text();
    }
    QString error;
    // WriteReportLines fills error when it cannot write the file, and that text is shown as it
    // stands.
    if (!WriteReportLines(*path, PistonReport(in), error)) ui::MsgBox(error);
}
