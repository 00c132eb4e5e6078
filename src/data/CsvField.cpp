/*
 * Writes a text as one CSV field, in quotes only when a comma, quote or line break needs them, and
 * reads such a quoted field back from the start of a text.
 */
#include "data/CsvField.h"

QString CsvField(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            QString quoted = text;
            // Each quote is doubled, so a,"b is written as "a,""b".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

std::optional<QString> QuotedCsvField(const QString& text, qsizetype* consumed) {
    if (!text.startsWith(QLatin1Char('"'))) return std::nullopt;
    QString field;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('"')) {
            field += text[i];
            continue;
        }
        // Two quotes in a row stand for one quote in the field; a single quote closes the field.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            ++i;
            continue;
        }
        if (consumed) *consumed = i + 1;
        return field;
    }
    // The text ended before a closing quote.
    return std::nullopt;
}
