#pragma once
// A locale that writes numbers with a decimal comma (German), for the tests
// that check that every number the program writes or reads is the same in
// every locale. An installed one is taken; else it is made once per test
// program with localedef into a folder of its own (LOCPATH), kept until the
// program ends. `scripts/install-deps.sh` installs what localedef needs
// (the `locales` package): where localedef is there, a locale that cannot be
// made fails the test (RequireDecimalCommaLocale); only a machine without
// localedef skips it.

#include <QProcessEnvironment>
#include <QString>

namespace testing_support {

struct DecimalCommaLocale {
    QString name;     // for setlocale and LC_ALL: "de_DE.UTF-8"
    QString folder;   // the LOCPATH it was made in; empty for an installed one
    QString failure;  // why there is none; empty when there is one
    bool localedef = false;  // localedef is installed

    bool ok() const { return failure.isEmpty(); }
    // The environment of a child process that runs under the locale
    // (LC_ALL, and LOCPATH when it was made here).
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
};

// The test program's one decimal-comma locale.
const DecimalCommaLocale& TheDecimalCommaLocale();

// Sets the C library's LC_NUMERIC of this process to the locale for its
// life, and back to what it was after.
class NumbersInDecimalCommaLocale {
public:
    explicit NumbersInDecimalCommaLocale(const DecimalCommaLocale& locale);
    ~NumbersInDecimalCommaLocale();
    bool set() const { return set_; }
    NumbersInDecimalCommaLocale(const NumbersInDecimalCommaLocale&) = delete;
    NumbersInDecimalCommaLocale& operator=(const NumbersInDecimalCommaLocale&) = delete;

private:
    QByteArray previous_;
    bool set_ = false;
};

}  // namespace testing_support

// In a test body: the locale, or a failure where localedef could have made
// it (a skip only where there is no localedef).
#define REQUIRE_DECIMAL_COMMA_LOCALE(locale)                                                        \
    const ::testing_support::DecimalCommaLocale& locale = ::testing_support::TheDecimalCommaLocale(); \
    if (!locale.ok() && !locale.localedef) GTEST_SKIP() << locale.failure.toStdString();               \
    ASSERT_TRUE(locale.ok()) << locale.failure.toStdString()
