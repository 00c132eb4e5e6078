// Fuzz target: a sequence exchange file as the import reads it, stored into
// a database, and exported again from what was stored.
//
// Besides crashes and hangs it checks, by readings of its own:
//  - a refused file stores nothing;
//  - every name the import keeps is Latin-1 text without a NUL or another
//    control character (C0, DEL, C1), and is no UTF-8 left unconverted (its
//    bytes are never, all of them, UTF-8 with a character of more than one
//    byte, which is how a name written as UTF-8 and stored garbled looks);
//  - the database holds, read back by SQL, exactly the sequences the import
//    handed over: their names, their steps and ramp entries value for value,
//    every value a finite number, at most 40 ramp entries;
//  - each stored sequence exported (ExportText from the stored values) and
//    read again is the same sequence: the same name, the same steps and the
//    same ramp entries (numbered in the file's order).
//
// It works in a scratch folder in memory (fuzzing::scratchTemplate) holding
// a copy of the empty database, removed when the run ends; the working folder
// is not changed, so a corpus given by a relative path replays.

#include "FuzzSupport.h"
#include "data/Globals.h"
#include "data/clsConnection.h"
#include "data/clsSEQUENCE_INFO.h"
#include "platform/Database.h"
#include "sequences/SequenceCsv.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <memory>

using fuzzing::check;

namespace {

constexpr int kMostRampEntries = 40;

// The data folder with its database, opened once for the run.
struct Folder {
    QTemporaryDir dir{fuzzing::scratchTemplate()};
    clsConnection conn;
    clsSEQUENCE_INFO info;
    Folder() {
        check(dir.isValid());
        fuzzing::openScratchDatabase(dir.path(), conn);
        info.ConnectX(&conn);
    }
    std::shared_ptr<db::RowSet> sql(const QString& statement) {
        return db::Command(conn.ADOConnection(), statement).execute();
    }
    void empty() {
        sql(QStringLiteral("DELETE FROM SEQUENCE_RAMP"));
        sql(QStringLiteral("DELETE FROM SEQUENCE_RAMP_DEFINE"));
        sql(QStringLiteral("DELETE FROM SEQUENCE_INFO"));
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// True when the bytes, all of them, are valid UTF-8 holding a character of
// more than one byte: a name written so and kept as Latin-1 would be garbled.
bool wholeUtf8BeyondAscii(const QByteArray& b) {
    bool beyond = false;
    for (qsizetype i = 0; i < b.size();) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
        if (more == 0 || i + more >= b.size()) return false;
        // The second byte's range: no overlong form, no surrogate, nothing past U+10FFFF.
        const uchar lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const uchar hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (uchar(b[i + 1]) < lo || uchar(b[i + 1]) > hi) return false;
        for (int k = 2; k <= more; ++k)
            if ((uchar(b[i + k]) & 0xC0) != 0x80) return false;
        beyond = true;
        i += more + 1;
    }
    return beyond;
}

bool soundName(const QString& name) {
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u > 0xFF) return false;
    }
    return !wholeUtf8BeyondAscii(name.toLatin1());
}

// A value as the rows are compared: QList compares doubles byte by byte, and
// a -0 read from a file is the 0 the database keeps.
double asNumber(double v) { return v + 0.0; }

// The steps (11 values) or the ramp entries (4 values) of a stored sequence,
// in their order.
QVector<QVector<double>> storedRows(Folder& f, const char* columns, const char* table, const char* order, int id) {
    const auto rows = f.sql(QStringLiteral("SELECT %1 FROM %2 WHERE SEQUENCE_ID = %3 ORDER BY %4")
                                .arg(QLatin1String(columns), QLatin1String(table))
                                .arg(id)
                                .arg(QLatin1String(order)));
    QVector<QVector<double>> out(rows->rowCount);
    for (int r = 0; r < rows->rowCount; ++r)
        for (int c = 0; c < rows->columns.size(); ++c) {
            const double v = rows->columns[c][r].toDouble();
            check(std::isfinite(v));
            out[r] << asNumber(v);
        }
    return out;
}

template <std::size_t N>
QVector<QVector<double>> asRows(const QVector<std::array<double, N>>& rows) {
    QVector<QVector<double>> out;
    for (const auto& r : rows) {
        QVector<double> row;
        for (double v : r) row << asNumber(v);
        out << row;
    }
    return out;
}

// The grids the editor would show for the stored rows, with the stored
// values beside the texts (as the editor hands them to Export).
SequenceGridTexts gridsOf(const QVector<QVector<double>>& steps, const QVector<QVector<double>>& ramps) {
    SequenceGridTexts g;
    g.steps << QStringList{QStringLiteral("Step No"), QStringLiteral("Time (min)"), QString(), QString(), QString(),
                           QString(), QStringLiteral("Pressure (psi)"), QStringLiteral("Press. Rate (psi/min)"),
                           QStringLiteral("Interval (sec)"), QStringLiteral("Cycle"), QStringLiteral("Run Ramp")};
    g.stepValues << QVector<double>();
    for (const auto& s : steps) {
        QStringList texts;
        for (double v : s) texts << QString::number(v, 'g', 17);
        g.steps << texts;
        g.stepValues << s;
    }
    g.ramps << QStringList(3, QStringLiteral("h"));
    g.rampValues << QVector<double>();
    for (const auto& r : ramps) {
        g.ramps << QStringList{QString::number(r[1], 'g', 17), QString::number(r[2], 'g', 17),
                               QString::number(r[3], 'g', 17)};
        g.rampValues << QVector<double>{r[1], r[2], r[3]};
    }
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::silenceDialogs();
    Folder& f = folder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const seqcsv::ParseResult r = seqcsv::ParseSequenceText(bytes);
    if (!r.ok()) {
        check(r.sequences.isEmpty());
        return 0;
    }
    check(!r.sequences.isEmpty());

    // Stored under the file's names where the import would take them, else
    // under names of this target's.
    QStringList names;
    for (int s = 0; s < r.sequences.size(); ++s) {
        const QString& name = r.sequences[s].name;
        check(soundName(name));
        const bool usable = !name.isEmpty() && name.size() <= seqcsv::kMaxNameLength &&
                            !names.contains(name, Qt::CaseInsensitive) && !name.startsWith(QLatin1Char('~'));
        names << (usable ? name : QStringLiteral("~%1").arg(s));
    }
    seqcsv::StoreImportedSequences(&f.conn, f.info, r.sequences, names);

    const auto stored = f.sql(QStringLiteral("SELECT SEQUENCE_ID, SEQUENCE_NAME FROM SEQUENCE_INFO ORDER BY SEQUENCE_ID"));
    check(stored->rowCount == r.sequences.size());
    for (int s = 0; s < r.sequences.size(); ++s) {
        const seqcsv::ImportedSequence& seq = r.sequences[s];
        const int id = stored->columns[0][s].toInt();
        check(stored->columns[1][s].toString() == names[s]);
        const QVector<QVector<double>> steps =
            storedRows(f,
                       "RAMP_NO, RAMP_ELAPSE_TIME, RAMP_TEMP, RAMP_START_ERROR, TEMPRAMP_RATE, SPEED, RAMP_PRESS, "
                       "FEILD1, RECORD_RATE, CYCLE_LABEL, RUN_RAMP",
                       "SEQUENCE_RAMP", "SEQUENCE_RAMP_ID", id);
        const QVector<QVector<double>> ramps = storedRows(
            f, "RAMP_STEP_NO, DELAY_TIME, RAMP_SPEED, INTERVALs", "SEQUENCE_RAMP_DEFINE", "SEQUENCE_DEF_ID", id);
        check(steps == asRows(seq.steps));
        check(ramps == asRows(seq.ramps));
        check(ramps.size() <= kMostRampEntries);

        // Exported from what was stored and read again: the same sequence.
        const QByteArray file = seqcsv::ExportText(seq.name, gridsOf(steps, ramps), 1.0, QStringLiteral("1/2/2024"));
        const seqcsv::ParseResult back = seqcsv::ParseSequenceText(file);
        check(back.ok() && back.sequences.size() == 1 && back.notes.isEmpty());
        const seqcsv::ImportedSequence& again = back.sequences[0];
        check(again.name == seq.name);
        check(asRows(again.steps) == steps);
        check(again.ramps.size() == ramps.size());
        for (int k = 0; k < ramps.size(); ++k) {
            check(again.ramps[k][0] == k + 1);
            for (int c = 1; c < 4; ++c) check(again.ramps[k][c] == ramps[k][c]);
        }
    }
    f.empty();
    return 0;
}
