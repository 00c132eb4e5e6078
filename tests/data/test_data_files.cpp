// Data folder files found without regard to letter case.

#include "data/DataFiles.h"
#include "data/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(DataFiles, FoundIgnoringCaseExactNameFirst) {
    const QString old = gAppPath;
    QTemporaryDir dir;
    gAppPath = dir.path();

    // Missing: the path under the name given, for a writer.
    EXPECT_EQ(FindDataFile("CALIsmal.dat"), dir.filePath("CALIsmal.dat"));

    touch(dir.filePath("Zadizezaru.BMP"));
    EXPECT_EQ(FindDataFile(kReportLogoFileName), dir.filePath("Zadizezaru.BMP"));

    touch(dir.filePath("zadizezaru.bmp"));
    EXPECT_EQ(FindDataFile(kReportLogoFileName), dir.filePath("zadizezaru.bmp"));
    gAppPath = old;
}

TEST(DataFiles, TheShippedDatabaseAndRunShBearTheProgramsDatabaseName) {
    // The program opens kDatabaseFileName; the empty database the build ships
    // and the name scripts/run.sh copies it under are the same file's.
    const QFileInfo shipped(QStringLiteral(Z3080_EMPTY_DB));
    EXPECT_EQ(shipped.fileName(), kDatabaseFileName);
    EXPECT_TRUE(shipped.exists());
    QFile named(shipped.dir().filePath(QStringLiteral("database-file-name")));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(named.readAll()).trimmed(), kDatabaseFileName);
}
