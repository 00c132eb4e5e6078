#pragma once
// Numbers as text, the one way every window does it:
//  - Format: the fixed number masks of the grids, reports and controls
//    ("0" digit always shown, "#" digit shown when significant, "." decimal
//    point, "%" per cent; rounded to the mask's last digit); NumberMask, the
//    same rule with its mask read once, for the reports that write a mask
//    hundreds of thousands of times;
//  - CStr: the shortest decimal form (15 significant digits);
//  - Str: the form with a sign position (" 3", "-3");
//  - PrintNumber: the form numbers take in text files (" 3 ", "-3 ", " .5 ",
//    "-.25 ": no zero before the point);
//  - LeadingNumber: the leading-number reading ("12.5abc" 12.5, blanks skipped
//    everywhere); nullopt when no number leads or it does not fit a double
//    (a number of 400 digits);
//  - Val: LeadingNumber that never fails (0 when it gives none);
//  - StrictNumber: the strict reading (the whole text must be a number).
// All of them use the C locale: a point for decimals, no grouping.

#include <QString>
#include <QVariant>
#include <optional>

// Formats a number (or a text holding a number) with a mask such as "##0.0",
// "#0.0###", "0.##%", "000.0" or "##0.". Halves round away from zero; other
// mask characters are copied; a value that rounds to zero shows no "-". A
// text that holds no number is returned unchanged, an empty (or null) QVariant
// gives the empty text, and an empty mask gives CStr. See NumberFormat.cpp.
QString Format(double value, const QString& mask);
QString Format(const QVariant& value, const QString& mask);

// A mask read once: the one rule of Format (which reads its mask through
// it), for a writer that formats many numbers through the same mask.
class NumberMask {
public:
    explicit NumberMask(const QString& mask);

    // Format(value, mask).
    QString text(double value) const;
    // Format(value, mask) as single bytes (a mask character beyond Latin-1 as
    // "?", as QString::toLatin1 writes it) from `out` on, with room for
    // maxLength() of them; returns the end of the text. Nothing else is made:
    // a report writes each number straight into its file's bytes.
    char* write(double value, char* out) const;
    qsizetype maxLength() const;

    // The number Format's text of `value` stands for, as StrictNumber reads
    // it, the per cent sign left out ("12.5%" gives 12.5): the value rounded
    // to the mask's decimals by Format's own rounding, without the text.
    // Nothing when that text holds no such number: a mask with other
    // characters than its placeholders, one point and a last "%"; a text that
    // shows no digit ("#.#" for 0); a value that is not finite or whose text
    // lies beyond a double.
    std::optional<double> number(double value) const;
    // The mask holds "%": the text is the value times 100.
    bool percent() const { return percent_; }

private:
    template <class Ch>
    Ch* render(double value, Ch* out) const;

    QString mask_;
    int pointAt_ = -1;      // the first "."; -1 for none
    int decimals_ = 0;      // fraction placeholders
    int lastZero_ = 0;      // fraction places up to the last "0" are always shown
    int intPlaces_ = 0;     // integer placeholders
    int minIntDigits_ = 0;  // placeholders from the leftmost integer "0" on
    bool percent_ = false;
    bool plain_ = false;    // only placeholders, one point and a last "%"
};

QString CStr(double value);
QString Str(double value);
QString PrintNumber(double value);

std::optional<double> LeadingNumber(const QString& text);
double Val(const QString& text);
std::optional<double> StrictNumber(const QString& text);
