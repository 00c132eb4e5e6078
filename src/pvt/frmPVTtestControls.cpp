// The PVT window's controls beside the run: the piston choice and its
// calibration, Zero, the readings log (SAVE) and the calibration hand-over.

#include "pvt/frmPVTtest.h"

#include "calibration/frmCalibrateTorque.h"
#include "data/CalibrationFiles.h"
#include "data/DataFiles.h"
#include "data/DateText.h"
#include "data/Globals.h"
#include "data/Numbers.h"
#include "platform/Dialogs.h"
#include "platform/FolderFile.h"
#include "platform/RunClock.h"
#include "unitrun/ReadingsAge.h"
#include "unitrun/RunMessages.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <unistd.h>

namespace {

frmPVTtest::CalibrationReader& calibrationReader() {
    static frmPVTtest::CalibrationReader reader;
    return reader;
}

// The readings log's print zones are 14 characters wide.
constexpr int kPrintZone = 14;

}  // namespace

frmPVTtest::PistonRead frmPVTtest::ReadPistonFile(bool largePiston, int unitNumber) {
    const calibration::PistonReadResult file = calibration::ReadPistonCalibration(
        largePiston ? calibration::Piston::Large : calibration::Piston::Small, unitNumber);
    PistonRead read;
    read.ok = file.ok();
    read.message = file.message;
    read.data.count = file.data.count;
    read.data.heights = file.data.heights;
    read.data.readings = file.data.readings;
    read.data.slopes = file.data.slopes;
    read.data.intercepts = file.data.intercepts;
    return read;
}

frmPVTtest::CalibrationReader frmPVTtest::SetCalibrationReader(CalibrationReader reader) {
    CalibrationReader previous = std::move(calibrationReader());
    calibrationReader() = std::move(reader);
    return previous;
}

// ---- piston ------------------------------------------------------------------------------

void frmPVTtest::optLag_Click() {
    if (optLag->isChecked()) choosePiston(true);
}

void frmPVTtest::optSml_Click() {
    if (optSml->isChecked()) choosePiston(false);
}

void frmPVTtest::choosePiston(bool large) {
    CalFileName = large ? calibration::kLargePistonFileName : calibration::kSmallPistonFileName;
    CalCount = large ? 5 : 4;
    (large ? optSml : optLag)->setChecked(false);
    LoadCalibrationData(Units());
    if (reply.SampleTemp > 0) reply.RefTemp = reply.SampleTemp;
}

void frmPVTtest::LoadCalibrationData(int unitNumber) {
    // A piston whose calibration cannot be read leaves none: the height, the
    // density and the position trips wait for a piston that has one, and
    // Start refuses until then.
    reply.calibration = unit::PvtCalibration{};
    const CalibrationReader& reader = calibrationReader();
    PistonRead read = reader ? reader(CalCount == 5, unitNumber) : ReadPistonFile(CalCount == 5, unitNumber);
    if (!read.ok) {
        ui::MsgBox(read.message);
        return;
    }
    if (read.data.count != CalCount || !read.data.loaded()) {
        ui::MsgBox(QStringLiteral("No matching calibration data found.  Please calibrate."));
        return;
    }
    reply.calibration = std::move(read.data);
}

// ---- maximum pressure ----------------------------------------------------------------------


// ---- Zero, readings log ----------------------------------------------------------------------

void frmPVTtest::cmdZero_Click() {
    if (!optLag->isChecked() && !optSml->isChecked()) {
        ui::MsgBox(QStringLiteral("Select piston size first."));
        return;
    }
    // The zero is the sample's present height, never one from before a silence.
    if (!runloop::ReadingPresent(HeightReadAt)) {
        ui::MsgBox(runloop::NoPresentReadingMessage(UnitLabel(), HeightReadAt, QStringLiteral("the zero was not taken.")));
        return;
    }
    reply.ZeroOffset += reply.SampleHeight;
}

void frmPVTtest::cmdSave_Click() {
    // The line saved is stamped with the present time: its readings must be
    // the present ones.
    if (!runloop::ReadingPresent(PositionReadAt)) {
        ui::MsgBox(runloop::NoPresentReadingMessage(UnitLabel(), PositionReadAt,
                                                    QStringLiteral("nothing was written to ") + kReadDataFileName + QLatin1Char('.')));
        return;
    }
    QString line = PrintNumber(Units()) + QLatin1Char(',') + GeneralDateText(QVariant(tick::CurrentDateTime())) +
                   QLatin1Char(',') + PrintNumber(reply.RawPosition) + QLatin1Char(',') +
                   PrintNumber(reply.SampleHeight);
    line += QString(kPrintZone - int(line.size() % kPrintZone), QLatin1Char(' '));
    line += QStringLiteral("\r\n");

    // Appended to a file of the folder's own: never through a link, never a FIFO.
    const QString path = FindDataFile(kReadDataFileName);
    QString why;
    QFile f;
    const int fd = folderfile::OpenForAppend(path, true, nullptr, &why);
    if (fd >= 0 && !f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) ::close(fd);
    const QByteArray bytes = line.toLocal8Bit();
    if (!f.isOpen() || f.write(bytes) != bytes.size() || !f.flush()) {
        ui::MsgBox(QStringLiteral("Err.Number:  ") + QString::number(75) + QStringLiteral("     ") +
                   QStringLiteral("Path/File access error") +
                   (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    f.close();
}

// ---- calibration hand-over, report -----------------------------------------------------------

void frmPVTtest::cmdCalibrate_Click() {
    if (RunState == kRunning) {
        ui::MsgBox(CalibrateWhileRunningMessage());
        return;
    }
    // The calibration window opens the unit's port itself.
    if (MSComm1.PortOpen()) MSComm1.PortOpen(false);
    frmCalibrateTorque* calibrate = frmCalibrateTorque::ShowOnTab(2, Units());
    if (calibrate && (CalCount == 4 || CalCount == 5)) {
        calibrate->Combo1->setCurrentIndex(CalCount == 4 ? 1 : 0);
        calibrate->Combo1_Click();
    }
    cmdExit_Click();
}
