#pragma once
// The result rows of a long rheology test (TEST_ID 1) as the result-grid
// and workbook benchmarks store them, in two layouts of the same count:
//  - 10 steps x 5 cycles x 10 ramp steps of 200 samples each (500 grid
//    lines for 100,000 rows);
//  - every row a ramp step of its own (`lineEachRow`: one grid line a row,
//    the largest grid such a test can give).
// The caller holds the transaction.

#include "platform/Database.h"

#include <QSqlQuery>
#include <QString>
#include <cmath>

namespace benchrows {

inline void storeRheologyRows(db::Connection* c, int rows, bool lineEachRow) {
    QSqlQuery q(c->handle());
    q.prepare(QStringLiteral(
        "INSERT INTO TEST_RESULT (TEST_ID, RAMP_NO, RAMP_STEP_NO, RESULT_TIME, RESULT_SAMPLE_TEMP, RESULT_PRESS, "
        "RESULT_SPEED, RESULT_SHEAR_STRESS, RESULT_TYPE_ID, RESULT_BATH_TEMP, CYCLE_NO) "
        "VALUES (1, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"));
    const int perRampStep = lineEachRow ? 1 : 200;
    const int rampSteps = lineEachRow ? 1000 : 10;
    const int cycles = lineEachRow ? 10 : 5;
    for (int i = 0; i < rows; ++i) {
        const int rampIndex = i / perRampStep;  // the running ramp step over the test
        const int rampStep = rampIndex % rampSteps + 1;
        const int cycle = (rampIndex / rampSteps) % cycles + 1;
        const int step = rampIndex / rampSteps / cycles + 1;
        const double rate = 5.11 * rampStep * (lineEachRow ? 0.6 : 60);
        const double stress = 12.0 * std::pow(rate, 0.6) * (1 + 0.001 * (i % 17));
        q.addBindValue(double(step));
        q.addBindValue(double(rampStep));
        q.addBindValue(double(i));
        q.addBindValue(150.0 + (i % 100) * 0.5);
        q.addBindValue(1000.0 + i % 50);
        q.addBindValue(rate);
        q.addBindValue(stress);
        q.addBindValue(stress / 5.11);
        q.addBindValue(double(cycle));
        q.exec();
    }
}

}  // namespace benchrows
