// Format: numbers through the fixed digit masks of the grids, reports and
// controls. NumberMask holds the rule; Format reads its mask through it.
//
// Mask characters:
//   "0"  a digit that is always shown (a leading or trailing zero if need be);
//   "#"  a digit shown only when it is significant;
//   "."  the decimal point (the first one); it is shown even when no digit
//        follows it, so 3 under "0.##" gives "3.";
//   "%"  multiplies the value by 100 and is shown where it stands;
//   any other character is copied as it stands (" 000.00" keeps its blank).
// The integer part always shows all its digits, however few placeholders the
// mask has; extra digits go where the leftmost integer placeholder stands (or
// just before the point when the integer part has none). The value is rounded
// to the mask's last fraction digit, halves away from zero, on its 15
// significant decimal digits, so 2.675 under "0.00" gives "2.68" although the
// double nearest to 2.675 lies a little below it. A negative value gets a
// leading "-", unless it rounds to zero under the mask ("0.0" shows -0.01 as
// "0.0"). An empty mask gives the shortest decimal form (CStr).

#include "data/Numbers.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool isPlaceholder(char16_t c) { return c == u'0' || c == u'#'; }

// The most digits a finite value shows before its point: 309 for the largest
// double, two more once multiplied by 100 (which may overflow: see below).
constexpr int kMaxIntegerDigits = 311;

// A non-negative finite value rounded to `decimals` fraction digits as the
// masks round: on its 15 significant digits, then half up at the last
// fraction digit. The value is 0.d1 d2 ... dn x 10^point, n = `count`, d1 not
// 0; zero when count is 0. The digits after the kept ones are zeros.
struct Kept {
    char digits[24];
    int count = 0;
    int point = 0;
    char at(long k) const { return k >= 0 && k < count ? digits[k] : '0'; }
};

// The powers of ten a 64-bit integer holds.
constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

// The 15 significant digits of a positive value as an integer n (10^14 <= n
// < 10^15) and the decimal exponent of its first digit, by exact integer
// arithmetic: the value m / 2^s times 10^k, rounded to the nearest integer,
// ties to even, as std::to_chars rounds. For the values a report meets
// (about 1e-5 to 1e15); false for the others, which to_chars takes.
bool significantDigits(double magnitude, std::uint64_t& n, int& exponent) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = int(bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return false;  // zero, subnormal, infinite, not a number
    // magnitude = m / 2^s, m of 53 bits: 2^(binary-1) <= magnitude < 2^binary.
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int s = 1075 - biased;
    const int binary = biased - 1022;
    if (s <= 0 || s >= 128) return false;
    // 2^(binary-1) <= magnitude < 2^binary: the first digit's exponent is e or e + 1.
    int e = ((binary - 1) * 78913) >> 18;  // floor((binary - 1) * log10(2))
    for (int attempt = 0; attempt < 2; ++attempt, ++e) {
        const int k = 14 - e;
        if (k < 0 || k > 19) return false;
        const unsigned __int128 p = static_cast<unsigned __int128>(m) * kPow10[k];
        unsigned __int128 q = p >> s;
        const unsigned __int128 rest = p - (q << s);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        if (q < kPow10[15]) {
            n = std::uint64_t(q);
            exponent = e;
            return true;
        }
        if (q == kPow10[15]) {  // rounded up to the next power of ten
            n = kPow10[14];
            exponent = e + 1;
            return true;
        }
    }
    return false;
}

Kept roundKept(double magnitude, int decimals) {
    Kept r;
    if (magnitude == 0) return r;
    int exponent = 0;
    std::uint64_t n = 0;
    if (significantDigits(magnitude, n, exponent)) {
        // The same rounding on the digits as a whole number: only the digits
        // kept are written out.
        r.point = exponent + 1;
        const int keep = r.point + decimals;
        if (keep < 0 || (keep == 0 && n < 5 * kPow10[14])) return r;  // zero
        std::uint64_t kept = n;
        r.count = 15;
        if (keep < 15) {
            const std::uint64_t unit = kPow10[15 - keep];
            kept = n / unit + (n % unit >= unit / 2 ? 1 : 0);
            r.count = keep;
            if (kept == kPow10[keep]) {  // all nines (or none kept): a one before them
                ++r.count;
                ++r.point;
            }
        }
        for (int k = r.count - 1; k >= 0; --k, kept /= 10) r.digits[k] = char('0' + kept % 10);
        return r;
    } else {
        // 15 significant digits: d.dddddddddddddde±x
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        // buf: digit, '.', 14 digits, 'e', sign, exponent digits.
        r.digits[0] = buf[0];
        std::copy(buf + 2, buf + 16, r.digits + 1);
        for (const char* c = buf + 18; c < res.ptr; ++c) exponent = exponent * 10 + (*c - '0');
        if (buf[17] == '-') exponent = -exponent;
    }
    r.point = exponent + 1;
    r.count = 15;

    const long keep = long(r.point) + decimals;  // digits kept after rounding
    if (keep < 0) {
        r.count = 0;
    } else if (keep < 15) {
        const bool up = r.digits[keep] >= '5';
        r.count = int(keep);
        if (up) {
            long i = keep - 1;
            while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
            if (i >= 0) {
                ++r.digits[i];
            } else {
                // All nines (or none kept): a one before them.
                std::copy_backward(r.digits, r.digits + r.count, r.digits + r.count + 1);
                r.digits[0] = '1';
                ++r.count;
                ++r.point;
            }
        }
    }
    // No leading zero: the first kept digit is the first significant one, or
    // a carry's "1"; zeros after a carry are kept as digits.
    return r;
}

// The powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

NumberMask::NumberMask(const QString& mask) : mask_(mask) {
    percent_ = mask_.contains(QLatin1Char('%'));
    pointAt_ = int(mask_.indexOf(QLatin1Char('.')));
    const QStringView whole(mask_);
    const QStringView intMask = pointAt_ < 0 ? whole : whole.left(pointAt_);
    const QStringView fracMask = pointAt_ < 0 ? QStringView() : whole.mid(pointAt_ + 1);
    for (QChar c : fracMask) {
        if (!isPlaceholder(c.unicode())) continue;
        ++decimals_;
        if (c == QLatin1Char('0')) lastZero_ = decimals_;
    }
    for (QChar c : intMask) {
        if (!isPlaceholder(c.unicode())) continue;
        ++intPlaces_;
        if (c == QLatin1Char('0') && minIntDigits_ == 0) minIntDigits_ = 1;
        else if (minIntDigits_ > 0) ++minIntDigits_;
    }
    // Digits, at most one point, and a per cent sign only at the end: the
    // text is a number, or a number and "%", whenever it shows a digit.
    // Without an integer placeholder or a point the digits follow the whole
    // mask ("%" gives "%50"): not a number either.
    plain_ = !mask_.isEmpty() && (intPlaces_ > 0 || pointAt_ >= 0);
    for (qsizetype k = 0; k < mask_.size(); ++k) {
        const QChar c = mask_[k];
        if (isPlaceholder(c.unicode()) || (c == QLatin1Char('.') && k == pointAt_) ||
            (c == QLatin1Char('%') && k == mask_.size() - 1 && mask_.count(QLatin1Char('%')) == 1))
            continue;
        plain_ = false;
    }
}

qsizetype NumberMask::maxLength() const { return mask_.size() + kMaxIntegerDigits + 2; }

template <class Ch>
Ch* NumberMask::render(double value, Ch* out) const {
    const Kept r = roundKept(std::fabs(value), decimals_);
    if (value < 0 && r.count > 0) *out++ = Ch('-');

    const auto put = [&out](char16_t c) {
        if constexpr (sizeof(Ch) == 1) *out++ = c < 256 ? Ch(c) : Ch('?');  // as a Latin-1 text is written
        else *out++ = Ch(c);
    };
    const char16_t* mask = reinterpret_cast<const char16_t*>(mask_.constData());
    const int intEnd = pointAt_ < 0 ? int(mask_.size()) : pointAt_;

    // The integer digits: `pad` zeros, then those of the value from its
    // first significant one on.
    const int intDigits = r.count > 0 && r.point > 0 ? r.point : 0;
    const int pad = std::max(0, minIntDigits_ - intDigits);
    const int total = pad + intDigits;
    int next = 0;  // integer digits written so far
    const auto digit = [&](int k) { return k < pad ? '0' : r.at(k - pad); };
    if (plain_) {
        // Nothing but placeholders, the point and a last "%": the digits in
        // order, the point, the fraction digits shown.
        for (int k = 0; k < pad; ++k) *out++ = Ch('0');
        for (int k = 0; k < intDigits; ++k) *out++ = Ch(r.at(k));
        if (pointAt_ >= 0) {
            *out++ = Ch('.');
            int shown = lastZero_;
            for (int k = decimals_; k > shown; --k)
                if (r.at(long(r.point) + k - 1) != '0') shown = k;
            for (int k = 0; k < shown; ++k) *out++ = Ch(r.at(long(r.point) + k));
        }
        if (percent_) *out++ = Ch('%');
        return out;
    }
    if (intPlaces_ == 0) {
        for (int k = 0; k < intEnd; ++k) put(mask[k]);
        for (; next < total; ++next) *out++ = Ch(digit(next));
    } else {
        // Each placeholder but the leftmost takes one digit, counted from the
        // right; the leftmost takes every digit left over.
        int place = 0;
        for (int k = 0; k < intEnd; ++k) {
            const char16_t c = mask[k];
            if (!isPlaceholder(c)) {
                put(c);
                continue;
            }
            ++place;
            const int take = place == 1 ? std::max(0, total - (intPlaces_ - 1)) : (place > intPlaces_ - total ? 1 : 0);
            for (int t = 0; t < take; ++t, ++next) *out++ = Ch(digit(next));
        }
    }

    // The fraction, filled from the left; "#" places beyond the last
    // significant digit stay empty.
    if (pointAt_ >= 0) {
        int lastNonZero = 0;
        for (int k = 0; k < decimals_; ++k)
            if (r.at(long(r.point) + k) != '0') lastNonZero = k + 1;
        const int shown = std::max(lastZero_, lastNonZero);
        *out++ = Ch('.');
        int place = 0;
        for (qsizetype k = pointAt_ + 1; k < mask_.size(); ++k) {
            const char16_t c = mask[k];
            if (!isPlaceholder(c)) {
                put(c);
                continue;
            }
            if (place < shown) *out++ = Ch(r.at(long(r.point) + place));
            ++place;
        }
    }
    return out;
}

QString NumberMask::text(double value) const {
    if (percent_) value *= 100;
    // Not a number, infinite, or beyond a double once multiplied by 100.
    if (mask_.isEmpty() || !std::isfinite(value)) return CStr(value);
    QVarLengthArray<char16_t, 400> buf(maxLength());
    const char16_t* end = render(value, buf.data());
    return QString(reinterpret_cast<const QChar*>(buf.constData()), end - buf.constData());
}

char* NumberMask::write(double value, char* out) const {
    if (percent_) value *= 100;
    if (mask_.isEmpty() || !std::isfinite(value)) {
        const QByteArray text = CStr(value).toLatin1();
        return std::copy(text.begin(), text.end(), out);
    }
    return render(value, out);
}

std::optional<double> NumberMask::number(double value) const {
    if (!plain_) return std::nullopt;
    if (percent_) value *= 100;
    if (!std::isfinite(value)) return std::nullopt;
    const Kept r = roundKept(std::fabs(value), decimals_);
    if (r.count == 0) {
        // Zero: a number only when the mask shows a digit of it.
        if (minIntDigits_ == 0 && lastZero_ == 0) return std::nullopt;
        return 0.0;
    }
    // The kept digits as a whole number s, the value s x 10^e.
    int count = r.count;
    while (count > 1 && r.digits[count - 1] == '0') --count;
    const int e = r.point - count;
    double magnitude;
    if (count <= 15 && e >= -22 && e <= 22) {
        // Both exact: one rounding, the one a reader of the text makes.
        std::uint64_t s = 0;
        for (int k = 0; k < count; ++k) s = s * 10 + std::uint64_t(r.digits[k] - '0');
        magnitude = e >= 0 ? double(s) * kExactPowers[e] : double(s) / kExactPowers[-e];
    } else {
        char buf[48];
        char* p = std::copy(r.digits, r.digits + count, buf);
        *p++ = 'e';
        p = std::to_chars(p, buf + sizeof buf, e).ptr;
        const auto res = std::from_chars(buf, p, magnitude);
        if (res.ec != std::errc() || !std::isfinite(magnitude)) return std::nullopt;
    }
    return value < 0 ? -magnitude : magnitude;
}

QString Format(double value, const QString& mask) {
    if (mask.isEmpty() || !std::isfinite(value)) return CStr(value);
    return NumberMask(mask).text(value);
}

QString Format(const QVariant& value, const QString& mask) {
    if (!value.isValid() || value.isNull()) return QString();
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar) {
        const QString text = value.toString();
        const auto number = StrictNumber(text);
        return number ? Format(*number, mask) : text;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? Format(number, mask) : value.toString();
}
