#pragma once
// A field of a CSV file as CSV readers take it.

#include <QString>
#include <optional>

// In double quotes, its quotes doubled, when it holds a comma, a double
// quote, a carriage return or a line feed; otherwise unchanged.
QString CsvField(const QString& text);

// A field that CsvField wrote in double quotes, read back from the start of
// `text` (which begins with the opening quote): the text between the quotes
// with each doubled quote made single, and in `consumed` the characters taken
// through the closing quote. Nothing when `text` holds no closing quote (the
// field goes on past it: a line break inside the field).
std::optional<QString> QuotedCsvField(const QString& text, qsizetype* consumed = nullptr);
