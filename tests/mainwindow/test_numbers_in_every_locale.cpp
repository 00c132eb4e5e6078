// Every number the program writes or reads is the same in every locale. The
// files driver starts as the program does (ProgramApplication, its data
// folder, the main window's load) and writes the workbooks, the CSV report,
// the settings file, a sequence's file and the calibration files, and reads
// them back; run under a decimal-comma locale it writes what it writes under
// C.UTF-8, cell for cell and byte for byte, and reads the same numbers. (A
// test that set the locale in its own process would set it after the
// program's start, which is what it checks.)

#include "MainWindowFixture.h"
#include "support/DecimalCommaLocale.h"
#include "support/TempDb.h"
#include "support/XlsxSheet.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

using testing_support::Seeder;
using testing_support::TempDb;
using testing_support::XlsxSheet;

namespace {

// What one run of the driver wrote and said.
struct Written {
    QMap<QString, QByteArray> files;       // by what the driver calls them
    QMap<QString, QStringList> workbooks;  // brief, detail: "row,col type value style" of every cell
    QStringList reads;                     // its READ lines
    QStringList messages;                  // its MSG lines
    QList<QVariantList> importedSteps;     // the steps of the sequence imported back
    QString systemLocale;                  // QLocale's, as the driver had it
    QByteArray out;
};

QStringList cellsOf(const QString& path) {
    const XlsxSheet sheet(path);
    if (!sheet.ok()) return {QStringLiteral("unreadable: ") + sheet.error()};
    QStringList out;
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it)
        out << QStringLiteral("%1,%2 %3 %4 %5")
                   .arg(it.key() / 100000)
                   .arg(it.key() % 100000)
                   .arg(it->type, it->value)
                   .arg(it->style);
    return out;
}

QList<QVariantList> stepsOf(const QString& dbPath, const QString& sequence) {
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("steps"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT r.RAMP_NO, r.RAMP_ELAPSE_TIME, r.RAMP_TEMP, r.RAMP_START_ERROR, r.SPEED, "
                                     "r.RECORD_RATE, r.RAMP_PRESS, r.RUN_RAMP, r.TEMPRAMP_RATE, r.CYCLE_LABEL, r.FEILD1 "
                                     "FROM SEQUENCE_RAMP r JOIN SEQUENCE_INFO i ON i.SEQUENCE_ID = r.SEQUENCE_ID "
                                     "WHERE i.SEQUENCE_NAME = ? ORDER BY r.RAMP_NO"));
            q.addBindValue(sequence);
            q.exec();
            while (q.next()) {
                QVariantList r;
                for (int c = 0; c < 11; ++c) r << q.value(c);
                rows << r;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("steps"));
    return rows;
}

// A stored rheology test whose numbers have decimals, a sequence whose steps
// have them, and a settings file with a scale factor that has them and is
// not in its normal form (the start writes it again).
void seed(const TempDb& db) {
    Seeder s(db.path());
    const qint64 id = s.test(QStringLiteral("Mud One"), QStringLiteral("B1"), QStringLiteral("R1"), 1.7245, 3.8);
    s.additive(id, QStringLiteral("Salt"), 2.75, QStringLiteral("%"), QStringLiteral("L1"));
    s.measured(id, 60.5, 100.25, 1000.5, 170.125, 340.0625);
    s.measured(id, 120.75, 150.5, 2000.25, 340.25, 510.5);
    s.measured(id, 181.25, 175.75, 2500.75, 511.0625, 612.3125, 1);
    s.run(QStringLiteral("INSERT INTO SEQUENCE_INFO (SEQUENCE_NAME, TIME_BEFORE_READ, RAMP_SAMPLE_RATE, "
                         "SAMPLE_POINTS_AVERAGE, SHUT_DOWN_ATIME, SHUT_DOWN_VISC, SAMPLE_INTERVAL) "
                         "VALUES ('Alpha', 25, 2, 5, 20, 0, 60)"));
    s.run(QStringLiteral("INSERT INTO SEQUENCE_RAMP (SEQUENCE_ID, RAMP_NO, RAMP_ELAPSE_TIME, RAMP_TEMP, "
                         "RAMP_START_ERROR, SPEED, RECORD_RATE, RAMP_PRESS, RUN_RAMP, TEMPRAMP_RATE, CYCLE_LABEL, "
                         "FEILD1) SELECT SEQUENCE_ID, 1, 10.5, 212.5, 5.5, 300.25, 1, 1000.5, 0, 2.5, 1, 50.5 "
                         "FROM SEQUENCE_INFO WHERE SEQUENCE_NAME = 'Alpha'"));
    QFile f(QDir(db.dir()).filePath(QStringLiteral("initial.txt")));
    if (f.open(QIODevice::WriteOnly))
        f.write(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\nCGS\r\nKunit ,1\r\nSF , 1.25\r\nBY the Speed\r\n");
}

Written runDriver(const QProcessEnvironment& env) {
    Written w;
    TempDb db;
    seed(db);
    QProcess p;
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(db.dir());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(Z3080_FILES_DRIVER), {QStringLiteral("Mud One"), QStringLiteral("Alpha")});
    p.waitForFinished(180000);
    w.out = p.readAllStandardOutput();
    for (const QString& line : QString::fromLocal8Bit(w.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString what = line.section(QLatin1Char(' '), 1, 1);
        const QString rest = line.section(QLatin1Char(' '), 2);
        if (line.startsWith(QLatin1String("MSG "))) w.messages << line.mid(4);
        if (line.startsWith(QLatin1String("READ "))) {
            if (what == QLatin1String("locale")) w.systemLocale = rest;
            else w.reads << line;
        }
        if (!line.startsWith(QLatin1String("FILE "))) continue;
        if (what == QLatin1String("brief") || what == QLatin1String("detail")) {
            w.workbooks[what] = cellsOf(rest);
            continue;
        }
        QFile f(rest);
        w.files[what] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The dates are the operator's texts, in the locale's own form: the test's
    // time in the report, the save date of the sequence's file.
    const std::pair<const char*, QByteArray> dates[] = {{"csv", "Test Time:,"}, {"sequence", "Save Date: ,"}};
    for (const auto& [file, head] : dates) {
        QList<QByteArray> lines = w.files.value(QString::fromLatin1(file)).split('\n');
        for (QByteArray& l : lines)
            if (l.startsWith(head)) l = head + "<date>";
        w.files[QString::fromLatin1(file)] = lines.join('\n');
    }
    w.importedSteps = stepsOf(db.path(), QStringLiteral("Alpha back"));
    const QList<QVariantList> stored = stepsOf(db.path(), QStringLiteral("Alpha"));
    if (w.importedSteps != stored) w.messages << QStringLiteral("the sequence imported back is not the one stored");
    return w;
}

TEST(NumbersInEveryLocale, TheProgramsFilesUnderADecimalCommaLocaleAreThoseOfCUtf8) {
    REQUIRE_DECIMAL_COMMA_LOCALE(german);
    QProcessEnvironment c = QProcessEnvironment::systemEnvironment();
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const Written plain = runDriver(c);
    const Written comma = runDriver(german.environment());

    for (const Written* w : {&plain, &comma}) {
        ASSERT_TRUE(w->out.contains("DONE")) << w->out.toStdString();
        EXPECT_EQ(w->messages, QStringList{"Are you sure you want to export the current sequence: Alpha"});
    }
    // The operator's texts keep the locale.
    EXPECT_EQ(comma.systemLocale, "de_DE");

    // Both workbooks, cell for cell: every number with a decimal point.
    for (const char* what : {"brief", "detail"}) {
        SCOPED_TRACE(what);
        const QStringList cells = plain.workbooks.value(what);
        ASSERT_GT(cells.size(), 40);
        EXPECT_FALSE(cells.filter(QRegularExpression(QStringLiteral(" n \\d+\\.\\d+ "))).isEmpty())
            << cells.join('\n').toStdString();
        const QStringList german = comma.workbooks.value(what);
        EXPECT_EQ(german.size(), cells.size());
        QStringList differ;  // "C.UTF-8 | de_DE"
        for (qsizetype i = 0; i < std::min(cells.size(), german.size()); ++i)
            if (german[i] != cells[i]) differ << cells[i] + QStringLiteral(" | ") + german[i];
        EXPECT_TRUE(differ.isEmpty()) << differ.size() << " cells differ, the first:\n"
                                      << differ.mid(0, 10).join('\n').toStdString();
    }
    // The CSV report, the settings file, the sequence's file and the
    // calibration files, byte for byte; what is read back, number for number.
    EXPECT_EQ(comma.files.keys(), plain.files.keys());
    for (auto it = plain.files.cbegin(); it != plain.files.cend(); ++it) {
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        EXPECT_EQ(QString::fromLatin1(comma.files.value(it.key())).split(QLatin1Char('\n')),
                  QString::fromLatin1(it.value()).split(QLatin1Char('\n')))
            << it.key().toStdString();
    }
    EXPECT_EQ(comma.reads, plain.reads);
    EXPECT_EQ(comma.importedSteps, plain.importedSteps);
    EXPECT_FALSE(plain.importedSteps.isEmpty());
}

}  // namespace
