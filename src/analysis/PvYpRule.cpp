#include "analysis/PvYpRule.h"

#include "data/Numbers.h"

#include <cmath>

namespace {

// PV and YP carry the digits of the dial readings they come from (four
// decimals, the dial column's "##0.####"), without the binary remainder of
// their subtraction (YP 0.0004, not 0.00040000000000262).
double toDialDigits(double value) {
    const double r = std::round(value * 1e4) / 1e4;
    return std::isfinite(r) ? r + 0.0 : value;  // + 0.0: no "-0"
}

}  // namespace

PvYpRule::Result PvYpRule::Next(const QString& speedText, const QString& dialText) {
    return Next(Val(speedText), Val(dialText));
}

PvYpRule::Result PvYpRule::Next(double speed, double dial) {
    Result r;
    // Both compared exactly, as the speeds stand in the grid.
    r.isPvYpLine = speed == 300 && prevSpeed_ == 600;
    prevSpeed_ = speed;
    if (r.isPvYpLine) {
        r.pv = toDialDigits(prevDial_ - dial);
        r.yp = toDialDigits(dial - r.pv);
    }
    prevDial_ = dial;
    return r;
}
