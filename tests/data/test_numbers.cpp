#include "data/Numbers.h"
#include "support/DecimalCommaLocale.h"

#include <QVariant>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct MaskCase {
    double value;
    const char* mask;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const MaskCase& c) {
    return os << "Format(" << c.value << ", \"" << c.mask << "\")";
}

class FormatMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatMask, GivesTheText) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(Format(c.value, QString::fromLatin1(c.mask)).toStdString(), std::string(c.expected));
}

// Every numeric mask the windows, grids, reports and files use, with rounding,
// negatives, per cent and the trailing point.
const MaskCase kMaskCases[] = {
    // "0" always shown, "#" only when significant; the integer part shows all its digits.
    {0, "0", "0"},
    {7, "00", "07"},
    {123, "00000", "00123"},
    {123456, "00000", "123456"},
    {12.5, "00000", "00013"},
    {-7, "00000", "-00007"},
    {0, "#", ""},
    {0, "##", ""},
    {7, "##", "7"},
    {123, "##", "123"},
    {0, "##0", "0"},
    {12345, "##0", "12345"},
    {299.5, "##0", "300"},
    {0, "###0", "0"},
    {0, "####0", "0"},
    {0, "#########0", "0"},
    {4321.5, "#0", "4322"},
    {0, "000", "000"},
    {5, "0000", "0005"},
    // Halves away from zero, never to even.
    {0.5, "0", "1"},
    {1.5, "0", "2"},
    {2.5, "0", "3"},
    {-0.5, "0", "-1"},
    {-2.5, "0", "-3"},
    {0.49, "0", "0"},
    // Decimal rounding on 15 significant digits, not on the binary value.
    {2.675, "0.00", "2.68"},
    {1.005, "0.00", "1.01"},
    {0.35, "##0.0", "0.4"},
    {12.345, "##.##", "12.35"},
    {-2.675, "0.00", "-2.68"},
    // Carries through nines.
    {9.96, "0.0", "10.0"},
    {99.95, "##0.0", "100.0"},
    {0.999, "#.##", "1."},
    {999.9999, "000.000", "1000.000"},
    // "##0.0" and its relatives.
    {12.34, "##0.0", "12.3"},
    {0, "##0.0", "0.0"},
    {0.05, "##0.0", "0.1"},
    {1234.56, "##0.0", "1234.6"},
    {-160.0 / 9, "##0.0", "-17.8"},
    {100, "##0.0", "100.0"},
    {7.25, "###0.0", "7.3"},
    {0.04, "#0.0", "0.0"},
    {12.05, "##0.#", "12.1"},
    {12, "##0.#", "12."},
    // No "-0": a negative value that rounds to zero shows as zero.
    {-0.04, "##0.0", "0.0"},
    {-0.4, "0", "0"},
    {-0.4, "##0.", "0."},
    {-0.001, "##", ""},
    {-0.0, "0.0", "0.0"},
    // Optional fraction digits: trailing zeros dropped, the point stays.
    {2, "0.##", "2."},
    {3, "0.##", "3."},
    {2.5, "0.##", "2.5"},
    {2.499, "0.##", "2.5"},
    {2.001, "0.##", "2."},
    {0, "0.#", "0."},
    {12, "0.0#", "12.0"},
    {12.345, "0.0#", "12.35"},
    {2.5, "###0.##", "2.5"},
    {2, "###0.##", "2."},
    {3.14159, "#0.##", "3.14"},
    {1.23456, "##0.####", "1.2346"},
    {1.2, "###0.####", "1.2"},
    {1.2, "##0.###", "1.2"},
    {1.23456789, "####0.###", "1.235"},
    {0.5, "###0.######", "0.5"},
    // The trailing point mask.
    {300, "##0.", "300."},
    {0, "##0.", "0."},
    {12.6, "##0.", "13."},
    {-12.6, "##0.", "-13."},
    // No integer placeholder to the left of the point.
    {0, "#.#", "."},
    {0.45, "#.#", ".5"},
    {12.34, "#.#", "12.3"},
    {0.004, "##.##", "."},
    {0.005, "##.##", ".01"},
    {123.4, "##.##", "123.4"},
    {0.25, "####.#", ".3"},
    {1234.56, "####.##", "1234.56"},
    // Fixed fraction digits.
    {5.25, "000.0", "005.3"},
    {100, "000.0", "100.0"},
    {32, "000.0", "032.0"},
    {1234.5, "000.0", "1234.5"},
    {-5.25, "000.0", "-005.3"},
    {1.5, "000.000", "001.500"},
    {0.5, "00.00", "00.50"},
    {9.999, "00.00", "10.00"},
    {1.5, "0.0000", "1.5000"},
    {1.5, "0.000000", "1.500000"},
    {1.0 / 3, "#0.00000", "0.33333"},
    {2, "0000.00", "0002.00"},
    {2.5, "#0.00", "2.50"},
    {7, "###0.0000", "7.0000"},
    // "#0.0###" and its longer and shorter relatives: at least one decimal.
    {0.123456, "#0.0###", "0.1235"},
    {2, "#0.0###", "2.0"},
    {0.00004, "#0.0###", "0.0"},
    {0.00005, "#0.0###", "0.0001"},
    {-0.12, "#0.0###", "-0.12"},
    {0.9, "##0.0###", "0.9"},
    {12.3456, "####0.0###", "12.3456"},
    {25.4, "#0.0#", "25.4"},
    {3.14159, "#0.0#", "3.14"},
    {10, "#0.0#", "10.0"},
    {1.234, "####0.0#", "1.23"},
    {1.2345, "####0.0##", "1.235"},
    {1.5, "###0.0#", "1.5"},
    {1.5, "##0.0#", "1.5"},
    {1.2345, "##0.0##", "1.235"},
    {-1.2345678, "#0.0####", "-1.23457"},
    {0.000001, "#0.0####", "0.0"},
    {1.23456789, "#0.0#####", "1.234568"},
    {1.0 / 3, "##0.0########", "0.333333333"},
    {1.0 / 3, "#0.###########", "0.33333333333"},
    // Long fractions: only 15 significant digits exist.
    {0.1, "0.###############", "0.1"},
    {12, "0.###############", "12."},
    {1.0 / 3, "0.###############", "0.333333333333333"},
    {1.23456789012345e-5, "0.###############", "0.000012345678901"},
    {-2.5e-7, "0.###############", "-0.00000025"},
    // Per cent: times 100, the sign where it stands.
    {0.1234, "0.##%", "12.34%"},
    {0.123456, "0.##%", "12.35%"},
    {0.5, "0.##%", "50.%"},
    {0, "0.##%", "0.%"},
    {-0.001, "0.##%", "-0.1%"},
    {0.00001, "0.##%", "0.%"},
    {0.285, "0.#%", "28.5%"},
    {0.1234, "0.#%", "12.3%"},
    {1.5, "0.#%", "150.%"},
    // Other characters are copied as they stand.
    {12.345, " 000.00", " 012.35"},
    {1.5, " 000.0", " 001.5"},
    {-1, " 000.00", "- 001.00"},
    {0, "-1.0", "-1.0"},
    {-1, "-1.0", "--11.0"},
    // Big and small numbers.
    {1e20, "0", "100000000000000000000"},
    {123456789.123, "0.0", "123456789.1"},
    {1e-300, "0.00", "0.00"},
    {-1e-300, "0.00", "0.00"},
};

INSTANTIATE_TEST_SUITE_P(Masks, FormatMask, ::testing::ValuesIn(kMaskCases));

TEST(Format, EmptyMaskGivesTheShortestForm) {
    EXPECT_EQ(Format(2.5, ""), "2.5");
    EXPECT_EQ(Format(-1e-5, ""), "-1E-05");
}

TEST(Format, TextHoldingANumberIsFormattedAsThatNumber) {
    EXPECT_EQ(Format(QVariant(QStringLiteral("12.345")), "0.00"), "12.35");
    EXPECT_EQ(Format(QVariant(QStringLiteral(" 7 ")), "##0.0"), "7.0");
    EXPECT_EQ(Format(QVariant(QStringLiteral("-2.5E1")), "000"), "-025");
    EXPECT_EQ(Format(QVariant(QStringLiteral("0.1235")), "##.##"), ".12");
    // The text of another mask, formatted again (a length column).
    EXPECT_EQ(Format(QVariant(Format(1.0, "#0.0#")), "##0.0###"), "1.0");
}

TEST(Format, OtherTextIsReturnedUnchanged) {
    EXPECT_EQ(Format(QVariant(QStringLiteral("abc")), "##0.0"), "abc");
    EXPECT_EQ(Format(QVariant(QStringLiteral("1.2abc")), "##0.0"), "1.2abc");
    EXPECT_EQ(Format(QVariant(QStringLiteral("")), "##0.0"), "");
    EXPECT_EQ(Format(QVariant(QStringLiteral("  ")), "##0.0"), "  ");
}

TEST(Format, EmptyVariantGivesEmptyText) {
    EXPECT_EQ(Format(QVariant(), "##0.0"), "");
    EXPECT_EQ(Format(QVariant(QMetaType::fromType<double>()), "##0.0"), "");
}

TEST(Format, NumbersOfEveryTypeInAVariant) {
    EXPECT_EQ(Format(QVariant(5), "000"), "005");
    EXPECT_EQ(Format(QVariant(qint64(-12)), "##0.0"), "-12.0");
    EXPECT_EQ(Format(QVariant(2.675), "0.00"), "2.68");
    EXPECT_EQ(Format(QVariant(float(0.5f)), "0.0"), "0.5");
}

// A value beyond a double once multiplied by 100 gives the form of an
// infinite value, as a value that is infinite from the start does.
TEST(Format, APerCentBeyondADoubleIsInfinite) {
    EXPECT_EQ(Format(1e307, "0.#%"), "INF");
    EXPECT_EQ(Format(-1e307, "0%"), "-INF");
    EXPECT_EQ(NumberMask(QStringLiteral("0.#%")).number(1e307), std::nullopt);
}

// ---------------------------------------------------------------- NumberMask

// What a spreadsheet takes from Format's text, as a report types it in: the
// number StrictNumber reads, or that of the text before a last "%".
std::optional<double> numberOfText(const QString& text) {
    if (const auto v = StrictNumber(text)) return v;
    if (text.endsWith(QLatin1Char('%'))) return StrictNumber(text.chopped(1));
    return std::nullopt;
}

// Many values of every size: halves at each mask's last digit and around it,
// negative ones, values a double cannot hold exactly, tiny and huge ones.
std::vector<double> manyValues() {
    std::vector<double> v = {0.0, -0.0, 2.675, -2.675, 1.005, 0.125, 0.0005, -0.0005, 0.00005, -0.00004999,
                             9.9995, 99.99995, 999999999999999.0, 1e15 + 0.5, 123456789012345678.0, 1e22, 1e23,
                             1e-22, 4.35, 0.1 + 0.2, 1.0 / 3.0, -2.0 / 3.0, 1e300, -1e-300, 5e-324,
                             // Exact ties at the fifteenth digit, and nines that carry into a new digit.
                             1234567890123455.0, 1234567890123465.0, 999999999999999.5, 9.999999999999995,
                             0.9999999999999995, 99999.99999999999, 0.00001, 0.000009999999999999999, 1e-5 * 3,
                             123456789012344.5, 12345678901234.25, 1234567890123.125, -98765432109876.25};
    for (int e = -12; e <= 16; ++e) {
        const double p = std::pow(10.0, e);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, 1e300));
        v.push_back(-p * 0.5);
    }
    for (int d = 0; d <= 6; ++d) {
        const double step = std::pow(10.0, -d);
        for (int n = -60; n <= 60; ++n) {
            v.push_back((n + 0.5) * step);
            v.push_back(n * step + step / 2 - 1e-12);
            v.push_back(n * 1.375 * step);
        }
    }
    // A fixed sequence of doubles across the magnitudes a report meets.
    std::uint64_t x = 88172645463325252ull;
    for (int k = 0; k < 20000; ++k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double unit = double(x >> 11) / double(1ull << 53);
        const double magnitude = std::pow(10.0, double(int(x % 19)) - 8);
        v.push_back((x & 1 ? -1 : 1) * unit * magnitude);
    }
    return v;
}

// The rounding of the masks, worked out the long way: the value's 15
// significant digits as std::to_chars gives them, then halves away from zero
// at the last fraction digit; the text "0.000" (d zeros) shows.
std::string roundedTheLongWay(double value, int d) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string digits(1, buf[0]);
    digits.append(buf + 2, buf + 16);
    const int point = std::atoi(std::string(buf + 17, res.ptr).c_str()) + 1;  // digits before the point
    // As a whole number of 10^-d: the digits padded or cut at the point + d.
    std::string whole;
    for (int k = 0; k < point + d; ++k) whole += k < int(digits.size()) ? digits[size_t(k)] : '0';
    if (std::fabs(value) == 0) whole = "";
    const int next = point + d;  // the first digit left out
    const char dropped = next >= 0 && next < int(digits.size()) ? digits[size_t(next)] : '0';
    if (std::fabs(value) != 0 && dropped >= '5') {
        int i = int(whole.size()) - 1;
        while (i >= 0 && whole[size_t(i)] == '9') whole[size_t(i--)] = '0';
        if (i >= 0) ++whole[size_t(i)];
        else whole.insert(whole.begin(), '1');
    }
    while (int(whole.size()) < d + 1) whole.insert(whole.begin(), '0');
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    std::string text = (value < 0 && !zero ? "-" : "") + whole.substr(0, whole.size() - size_t(d)) + ".";
    return text + whole.substr(whole.size() - size_t(d));
}

TEST(Format, RoundsEveryValueAsItsFifteenSignificantDigitsGive) {
    for (const double value : manyValues()) {
        for (int d = 0; d <= 8; ++d) {
            const QString mask = QStringLiteral("0.") + QString(d, QLatin1Char('0'));
            ASSERT_EQ(Format(value, mask).toStdString(), roundedTheLongWay(value, d))
                << "value " << value << ", " << d << " decimals";
        }
    }
}

// Each mask's number is the one its text gives a reader, to the last bit,
// and its bytes are the text's.
TEST(NumberMask, GivesTheNumberAndTheBytesOfFormatsText) {
    const char* const masks[] = {"0.##",    "#0.0",     "###0",      "##0.####", "#0.###",   "##0.###",
                                 "#0.##",   "##0.0",    "##0.",      "##0.#",    "0.##%",    "0.#%",
                                 "#0.#",    "#0.####",  "##0.0##",   "##0.0###", "###0.0000", "###0.0",
                                 "########0", "###0.0#", "#0.00",    "#.##",     "###",      "0",
                                 "000.0",   ".00",      "#,##0.00",  " 000.00",  "%",        "0.0.0"};
    const std::vector<double> values = manyValues();
    for (const char* m : masks) {
        const QString mask = QString::fromLatin1(m);
        const NumberMask compiled(mask);
        std::vector<char> bytes(std::size_t(compiled.maxLength()));
        for (const double value : values) {
            const QString text = Format(value, mask);
            const std::optional<double> expected = numberOfText(text);
            const std::optional<double> number = compiled.number(value);
            SCOPED_TRACE(std::string("mask \"") + m + "\", value " + std::to_string(value) + ", text " +
                         text.toStdString());
            if (number) {
                ASSERT_TRUE(expected);
                // Bit for bit: -0 is not 0.
                ASSERT_EQ(std::memcmp(&*number, &*expected, sizeof(double)), 0) << *number << " != " << *expected;
            }
            // A plain mask's text that shows a number always gives it here.
            const bool plain = mask.count(QLatin1Char('.')) <= 1 && !mask.contains(QLatin1Char(',')) &&
                               !mask.contains(QLatin1Char(' ')) && mask != QLatin1String("%");
            if (plain && expected) {
                ASSERT_TRUE(number);
            }
            ASSERT_EQ(compiled.text(value), text);
            const char* end = compiled.write(value, bytes.data());
            ASSERT_EQ(QByteArray(bytes.data(), end - bytes.data()), text.toLatin1());
        }
    }
}

TEST(NumberMask, AMaskCharacterBeyondLatin1IsWrittenAsAQuestionMark) {
    const NumberMask mask(QStringLiteral("0.0 \u00b5m \u2126"));
    EXPECT_EQ(mask.text(2.25), QStringLiteral("2.3 \u00b5m \u2126"));
    char bytes[400];
    const char* end = mask.write(2.25, bytes);
    EXPECT_EQ(QByteArray(bytes, end - bytes), QByteArray("2.3 \xb5m ?"));
}

// ---------------------------------------------------------------- CStr, Str

struct TextCase {
    double value;
    const char* expected;
};

TEST(CStr, ShortestDecimalForm) {
    const TextCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {100, "100"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {0.0001, "0.0001"},
        {1e-5, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e300, "1.5E+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.value).toStdString(), c.expected) << c.value;
}

TEST(Str, PutsABlankBeforeANumberThatIsNotNegative) {
    EXPECT_EQ(Str(3), " 3");
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(-0.0), " 0");
    EXPECT_EQ(Str(2.5), " 2.5");
    EXPECT_EQ(Str(-3), "-3");
    EXPECT_EQ(Str(-0.25), "-0.25");
}

TEST(PrintNumber, BlankDigitsBlank) {
    EXPECT_EQ(PrintNumber(3), " 3 ");
    EXPECT_EQ(PrintNumber(0), " 0 ");
    EXPECT_EQ(PrintNumber(-3), "-3 ");
    EXPECT_EQ(PrintNumber(12.75), " 12.75 ");
    EXPECT_EQ(PrintNumber(0.5), " .5 ");
    EXPECT_EQ(PrintNumber(-0.25), "-.25 ");
    EXPECT_EQ(PrintNumber(0.00001), " 1E-05 ");
}

// ---------------------------------------------------------------- Val

TEST(Val, ReadsTheLongestNumericBeginning) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"  12.5abc", 12.5},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-.5", -0.5},
        {"+7", 7},
        {"42", 42},
        {"1 2 3", 123},    // blanks are skipped everywhere
        {" - 5", -5},
        {"3\t4", 34},
        {"\n 42\r\n", 42},
        {"1.2.3", 1.2},
        {"12,5", 12},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"2D2", 200},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {".", 0},
        {"-", 0},
        {"-x5", 0},
        {"5.", 5},
        {"0x1A", 0},
        {"1e999", 0},      // out of range: no number
        {"COM3", 0},
        {"3 COM", 3},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// The leading number Val reads, or none: no number leads, or it is too long
// for a double (Val's 0 could not tell these from a 0 that was written).
TEST(LeadingNumber, TellsANumberThatCannotBeReadFromZero) {
    EXPECT_EQ(LeadingNumber(" 0 "), 0.0);
    EXPECT_EQ(LeadingNumber("  12.5abc"), 12.5);
    for (const QString& none : {QString(), QStringLiteral("abc"), QStringLiteral("-x5"), QStringLiteral("1e999"),
                                QString(400, '9'), QStringLiteral(" ") + QString(330, '1')})
        EXPECT_FALSE(LeadingNumber(none).has_value()) << none.left(20).toStdString();
}

// ---------------------------------------------------------------- StrictNumber

TEST(StrictNumber, AcceptsOnlyAWholeNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case good[] = {
        {"2", 2}, {"  2.5 ", 2.5}, {"-.5", -0.5}, {"+3", 3}, {"5.", 5}, {"1e3", 1000}, {"1.5E-2", 0.015},
        {"0", 0}, {"\t100\r\n", 100},
    };
    for (const auto& c : good) {
        const auto v = StrictNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(*v, c.expected) << '"' << c.text << '"';
    }
    const char* bad[] = {"1x", "", "   ", "abc", ".", "-", "+", "1e", "1e+", "1 2", "1,5", "1.2.3",
                         "0x10", "nan", "inf", "1e999", "--1"};
    for (const char* t : bad) EXPECT_FALSE(StrictNumber(QString::fromLatin1(t)).has_value()) << '"' << t << '"';
}

// ---------------------------------------------------------------- locale

// The program sets its numbers to the C locale (ProgramApplication), but the
// number texts must not depend on it: under a decimal-comma locale they
// still use a decimal point.
TEST(Numbers, IgnoreTheProcessLocale) {
    REQUIRE_DECIMAL_COMMA_LOCALE(locale);
    QString cstr, formatted;
    double val = 0;
    std::optional<double> strict;
    {
        const testing_support::NumbersInDecimalCommaLocale german(locale);
        ASSERT_TRUE(german.set());
        cstr = CStr(2.5);
        val = Val("2.5");
        strict = StrictNumber("2.5");
        formatted = Format(2.5, "0.00");
    }
    EXPECT_EQ(cstr, "2.5");
    EXPECT_DOUBLE_EQ(val, 2.5);
    ASSERT_TRUE(strict.has_value());
    EXPECT_DOUBLE_EQ(*strict, 2.5);
    EXPECT_EQ(formatted, "2.50");
}

}  // namespace
