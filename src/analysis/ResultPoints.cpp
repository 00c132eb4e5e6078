#include "analysis/ResultPoints.h"

#include "data/clsTEST_RESULT.h"

#include <algorithm>
#include <cmath>

using namespace resultcol;

// The two enums count the same columns: compared as numbers, each pair must agree.
static constexpr bool Same(int entry, int column) { return entry == column; }
static_assert(Same(RampNo, clsTEST_RESULT::colRAMP_NO) && Same(RampStepNo, clsTEST_RESULT::colRAMP_STEP_NO) &&
              Same(ResultTime, clsTEST_RESULT::colRESULT_TIME) &&
              Same(SampleTemp, clsTEST_RESULT::colRESULT_SAMPLE_TEMP) && Same(Press, clsTEST_RESULT::colRESULT_PRESS) &&
              Same(Speed, clsTEST_RESULT::colRESULT_SPEED) &&
              Same(ShearStress, clsTEST_RESULT::colRESULT_SHEAR_STRESS) &&
              Same(TypeId, clsTEST_RESULT::colRESULT_TYPE_ID) && Same(BathTemp, clsTEST_RESULT::colRESULT_BATH_TEMP) &&
              Same(CycleNo, clsTEST_RESULT::colCYCLE_NO),
              "the entries of a result point are the columns of a TEST_RESULT row");

double ResultColumnDefault(int column) { return column == CycleNo ? 1.0 : 0.0; }

ResultPoint ResultPointFromRow(const RowArray& row) {
    ResultPoint p;
    for (int c = 0; c < 12; ++c) {
        double v = ResultColumnDefault(c);
        if (c < row.size() && row[c].isValid() && !row[c].isNull()) {
            bool ok = false;
            const double d = row[c].toDouble(&ok);
            if (ok && !std::isnan(d)) v = d;
        }
        p[c] = v;
    }
    return p;
}

ResultPoint ResultPointOf(const clsTEST_RESULT& results) {
    // A Null already took its default when the row was loaded; a NaN is a
    // text that is no number, and stays one.
    ResultPoint p;
    for (int c = 0; c < 12; ++c) p[c] = results.Field(c);
    return p;
}

std::vector<ResultPoint> LoadResultPoints(clsTEST_RESULT& results, int k) {
    std::vector<ResultPoint> points;
    points.reserve(std::size_t(std::max(0, k)));
    results.MoveFirst();
    for (int i = 0; i < k; ++i) {
        points.push_back(ResultPointOf(results));
        results.MoveNext();
    }
    return points;
}
