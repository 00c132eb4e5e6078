// Every report of a stored test, byte for byte: the CSV file and the sheet
// XML (with its styles) of the brief and detailed workbooks of a rheology, a
// PVT and a swell test, in CGS and SI units, against the files kept in
// tests/reports/expected/. The stored points are chosen to reach the masks'
// corners: halves at every mask's last digit, negative values that round to
// zero and those that do not, zero and vanishing shear rates, values with
// more digits than a double holds exactly.
//
// The expected files were written by the reports as they stood before their
// writers were made faster; a writer that changes what a user opens fails
// here. To write them again after a change of layout that is meant, run the
// test with Z3080_WRITE_EXPECTED_REPORTS=1 and review the difference.

#include "ReportFixture.h"

#include "analysis/ResultGridLines.h"
#include "data/DataFiles.h"
#include "data/Globals.h"
#include "data/Settings.h"
#include "mainwindow/frmMain.h"
#include "platform/Workbook.h"
#include "support/XlsxSheet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

using namespace report_tests;

namespace {

const double R = ShearRatePerRpmFor(1.7245);  // shear rate per rpm of bob B1

// Rheology: three steps of two cycles, each a step point (ramp step 0,
// type 0) and nine ramp points; the times, temperatures, pressures, rates and
// stresses step through halves of their masks' last digits, below zero too.
std::vector<Point> rheologyPoints() {
    std::vector<Point> points;
    const double rpms[] = {0, 600, 300, 200, 100, 6, 3, 1e-6, 0.9, 1.5};
    for (int i = 0; i < 60; ++i) {
        const int rampStep = i % 10;
        const double rate = rpms[rampStep] * R;
        const double dial = -0.00005 + i * 1.0625 + (i % 7) * 0.000049;
        points.push_back({double(1 + i / 20), double(1 + (i / 10) % 2), double(rampStep), 160.5 + i * 37.5 + (i % 3) * 0.3,
                          -40.25 + i * 7.125, i * 123.5 - 10.5, rate, dial * 5.11, rampStep == 0 ? 0.0 : 1.0,
                          i * 0.3125 - 2.5});
    }
    // A point whose readings carry more digits than a double keeps.
    points.push_back({4, 1, 1, 9999.999999999, 212.04999999999998, 12345.5, 0.1 + 0.2, 1.0 / 3.0, 1,
                      2.675});
    points.push_back({4, 1, 2, 10000.5, 1e-9, -0.5, 2.5e-5, -1e-7, 1, -0.0000499});
    return points;
}

// PVT: the sample height in RESULT_SHEAR_STRESS gives the density.
std::vector<Point> pvtPoints() {
    std::vector<Point> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({double(1 + i / 10), double(1 + (i / 5) % 2), 0, 30.0 * i + 0.3, 60.5 + i * 4.125,
                          i * 512.5, i % 4 == 0 ? 0.0 : 10.0 + i * 0.00125, 0.25 + i * 0.03125, 0, 1.234 + i * 0.5});
    return points;
}

// Swell: the length change in RESULT_SHEAR_STRESS, shrinking at first.
std::vector<Point> swellPoints() {
    std::vector<Point> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({double(1 + i / 20), double(1 + (i / 4) % 5), 0, 90.0 * i + 0.5, 75.25 + i * 3.375, 0,
                          i % 3 == 0 ? 0.0 : 0.25 * i, -0.01 + i * 0.0012345, 0, 1.5 + i * 0.05});
    return points;
}

QVector<QStringList> additives() {
    return {{"Bentonite", "5", "%", "L1"}, {"Salt, fine", "2.5", "g/l", "L2"}, {"Starch", "0.125", "ppb", "\"Q\""}};
}

StoredInfo rheologyInfo() {
    StoredInfo s;
    s.name = QStringLiteral("Mud A");
    s.description = QStringLiteral("Thick, with \"lumps\"");
    return s;
}

StoredInfo pvtInfo() {
    StoredInfo s;
    s.name = QStringLiteral("PVT 1");
    s.bob = QStringLiteral("PVT");
    s.rotor = QStringLiteral("1.5");
    s.radius = 100;
    s.length = 0.9;
    s.description = QStringLiteral("Base oil");
    return s;
}

StoredInfo swellInfo() {
    StoredInfo s;
    s.name = QStringLiteral("Swell 1");
    s.bob = QStringLiteral("LSM");
    s.rotor = QStringLiteral("30");
    s.radius = 12.5;
    s.length = 0.5;
    s.prePh = 80;
    s.postPh = 5000;
    s.description = QStringLiteral("Shale");
    return s;
}

// The sheet XML with the day a workbook is written (its page header's
// print date) set aside.
QByteArray withoutPrintDate(QByteArray xml) {
    static const QRegularExpression date(QStringLiteral("([Dd]ate: )[^<]*(</oddHeader>)"));
    return QString::fromUtf8(xml).replace(date, QStringLiteral("\\1<today>\\2")).toUtf8();
}

class ReportBytes : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        previousOpener_ = Workbook::setOpener([](const QString&) { return true; });
    }
    void TearDown() override {
        Workbook::setOpener(previousOpener_);
        ReportTest::TearDown();
    }

    // The one workbook the click wrote into the reports folder, taken out of
    // it so that the next click's is the only one again.
    QString takeWorkbook(const QString& name) {
        const QDir reports(ReportsFolder());
        const QStringList written = reports.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        EXPECT_EQ(written.size(), 1) << written.join('\n').toStdString();
        if (written.size() != 1) return QString();
        const QString path = out.filePath(name);
        EXPECT_TRUE(QFile::rename(reports.filePath(written[0]), path));
        return path;
    }

    // Compares the bytes with the expected file of that name, or writes it.
    void expectFile(const QString& name, const QByteArray& bytes) {
        const QString path = QStringLiteral(Z3080_EXPECTED_REPORTS_DIR "/") + name;
        if (qEnvironmentVariableIsSet("Z3080_WRITE_EXPECTED_REPORTS")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
            f.write(bytes);
            return;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray expected = f.readAll();
        if (bytes == expected) return;
        // Where the bytes first differ, with some bytes around it.
        qsizetype at = 0;
        while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at]) ++at;
        const qsizetype from = std::max<qsizetype>(0, at - 120);
        ADD_FAILURE() << name.toStdString() << " differs at byte " << at << "\n  expected: ..."
                      << expected.mid(from, 240).toStdString() << "\n  written:  ..."
                      << bytes.mid(from, 240).toStdString();
    }

    // The CSV report and both workbooks of the opened test, in the units set.
    void expectReports(const QString& kind) {
        const QString units = gUnitSystem == 1 ? QStringLiteral("cgs") : QStringLiteral("si");
        const QString stem = kind + QLatin1Char('-') + units;
        expectFile(stem + QStringLiteral(".csv"), saveReport(stem + QStringLiteral(".csv")));
        struct Workbooks {
            QString name;
            void (frmMain::*click)();
        } const workbooks[] = {{QStringLiteral("brief"), &frmMain::cmdExportExcel_Click},
                               {QStringLiteral("detail"), &frmMain::cmdExcelDetail_Click}};
        for (const Workbooks& book : workbooks) {
            ((*w).*book.click)();
            EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join("\n").toStdString();
            const QString xlsx = takeWorkbook(stem + QLatin1Char('-') + book.name + QStringLiteral(".xlsx"));
            ASSERT_FALSE(xlsx.isEmpty());
            const QByteArray sheet = testing_support::unzipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
            const QByteArray styles = testing_support::unzipMember(xlsx, QStringLiteral("xl/styles.xml"));
            ASSERT_FALSE(sheet.isEmpty());
            ASSERT_FALSE(styles.isEmpty());
            expectFile(stem + QLatin1Char('-') + book.name + QStringLiteral("-sheet.xml"), withoutPrintDate(sheet));
            expectFile(stem + QLatin1Char('-') + book.name + QStringLiteral("-styles.xml"), styles);
        }
    }

    Workbook::Opener previousOpener_;
};

}  // namespace

TEST_F(ReportBytes, EveryReportOfEveryKindInBothUnitSystemsIsAsBefore) {
    store(rheologyInfo(), rheologyPoints(), additives());
    store(pvtInfo(), pvtPoints(), additives());
    store(swellInfo(), swellPoints(), additives());
    const struct {
        QString kind;
        QString test;
    } tests[] = {{QStringLiteral("rheology"), QStringLiteral("Mud A")},
                 {QStringLiteral("pvt"), QStringLiteral("PVT 1")},
                 {QStringLiteral("swell"), QStringLiteral("Swell 1")}};
    for (const int units : {1, 2}) {
        gUnitSystem = units;
        SetUnitLabels();
        for (const auto& t : tests) {
            SCOPED_TRACE((t.kind + QStringLiteral(" in unit system %1").arg(units)).toStdString());
            openTest(t.test);
            expectReports(t.kind);
        }
    }
}
