#pragma once
// Application-wide settings, captions and limits: one instance each, read
// directly by every window; and the names of the database, the settings file
// and its copy, the lock, the spool, the lost-database note and the PVT
// window's saved readings in the data folder (the database's from the build,
// data/DatabaseFileName.h). The data folder's other files are named beside
// the code that keeps them: the port map (kPortMapFileName,
// platform/CommPort.h), the calibration files (data/CalibrationFiles.h) and
// the report logo (data/DataFiles.h).

#include "data/DatabaseFileName.h"
#include "data/SequenceLimits.h"

#include <QString>

// The data folder as the program reaches it, set when the database is
// opened: the held folder's path through its descriptor (heldfolder::Reach,
// "/proc/self/fd/<n>"), or its name when no folder is held. A path made from
// it is shown to the operator through heldfolder::Shown.
inline QString gAppPath;
inline int gUnitSystem = 1;        // 1 CGS, 2 SI (any value but 1 counts as SI)
inline short gKUnit = 1;           // 1: lbf-s^n/100 ft2, 2: lbf-s^n/ft2
inline double gSF = 1.0;           // screen scale factor of dialogs and test windows
inline bool gBySR = false;         // steps entered by shear rate (true) or by speed

inline QString gTempLabel;
inline QString gStressLabel;
inline QString gViscLabel;
inline QString gPressLabel;
inline QString gKLabel;
inline QString gLengthLabel;

inline double gMaxTemp = seqlimits::kMaxTempF;  // highest temperature set point, display units
inline double gMinTemp = seqlimits::kMinTempF;  // lowest temperature set point, display units
// The highest pressure a unit takes, psi: the limit of the sequence editor's
// steps, and the maximum a new unit window starts with (each unit's own
// choice is its window's, UnitWindow::MaxPress).
inline double gMaxPress = seqlimits::kMaxPressPsi;

// The file names of the data folder (kDatabaseFileName: DatabaseFileName.h).
inline const QString kSettingsFileName = QStringLiteral("initial.txt");
// The copy of the operator's settings file kept beside it before the start-up
// rewrite changes the file (data/Settings.cpp).
inline const QString kSettingsCopyName = kSettingsFileName + QStringLiteral(".bak");
// The lock of the program that has the data folder (DataFolderHold).
inline const QString kLockFileName = QStringLiteral("Z3080daq.lock");
// The points waiting for the database (unitrun/RowSpool), and the files it
// sets aside beside it, named from it.
inline const QString kSpoolFileName = QStringLiteral("Z3080daq.spool");
// The note the next start shows: what became of the database of the last run
// (unitrun/DatabaseFileEvents).
inline const QString kDatabaseLostNoteName = QStringLiteral("Z3080daq.lost.txt");
// The PVT window's saved readings, a line appended by each Save.
inline const QString kReadDataFileName = QStringLiteral("ReadData.csv");

// gAppPath joined with a file name of the data folder.
inline QString dataFile(const QString& name) {
    return gAppPath.endsWith(QLatin1Char('/')) ? gAppPath + name : gAppPath + QLatin1Char('/') + name;
}
