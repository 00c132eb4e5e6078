/*
 * Finds a locale whose LC_NUMERIC writes a decimal comma, once per test program. The installed
 * names are tried first through newlocale. Otherwise localedef makes one into a temporary folder
 * that lasts until the program ends, and the result is checked again with LOCPATH pointing there.
 * TheDecimalCommaLocale keeps the first result, failure included. A child process gets the locale
 * through environment(). NumbersInDecimalCommaLocale switches this process's LC_NUMERIC under a
 * temporary LOCPATH and puts the old name back when it ends.
 */
#include "support/DecimalCommaLocale.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <memory>

namespace testing_support {

namespace {

// Tried in this order. The first is also the name localedef makes, so a made locale answers to the
// same name in setlocale and in LC_ALL.
const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8"};

// The locale of that name (looked for in LOCPATH when it is set) writes a
// decimal comma.
bool writesDecimalComma(const char* name) {
    // Only LC_NUMERIC is loaded, into a locale object of its own, so the process's locale is not
    // touched. A name that cannot be loaded gives null, which counts as no comma.
    const locale_t l = ::newlocale(LC_NUMERIC_MASK, name, locale_t(nullptr));
    if (l == locale_t(nullptr)) return false;
    const bool comma = std::strcmp(::nl_langinfo_l(RADIXCHAR, l), ",") == 0;
    ::freelocale(l);
    return comma;
}

// LOCPATH set for the life of the object, and put back after.
class LocPath {
public:
    // had_ tells an unset LOCPATH from a set but empty one, so the destructor unsets it or sets it
    // back exactly. An empty folder leaves LOCPATH as it was.
    explicit LocPath(const QString& folder) : had_(qEnvironmentVariableIsSet("LOCPATH")), was_(qgetenv("LOCPATH")) {
        if (!folder.isEmpty()) qputenv("LOCPATH", folder.toLocal8Bit());
    }
    ~LocPath() {
        if (had_) qputenv("LOCPATH", was_);
        else qunsetenv("LOCPATH");
    }

private:
    bool had_;
    QByteArray was_;
};

DecimalCommaLocale find() {
    DecimalCommaLocale l;
    // Recorded in every outcome, because REQUIRE_DECIMAL_COMMA_LOCALE turns a failure into a skip
    // only where localedef is missing.
    l.localedef = !QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty();
    for (const char* n : kNames)
        if (writesDecimalComma(n)) {
            l.name = QString::fromLatin1(n);
            return l;
        }
    if (!l.localedef) {
        l.failure = QStringLiteral("no locale with a decimal comma is installed, and there is no localedef to make one");
        return l;
    }
    // Static, so the folder and the locale made in it outlive this call and last until the program
    // ends.
    static QTemporaryDir folder;
    l.name = QString::fromLatin1(kNames[0]);
    QProcess make;
    make.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                             QStringLiteral("UTF-8"), folder.filePath(l.name)});
    // localedef gets two minutes. A folder that could not be made is also reported as localedef's
    // failure.
    if (!folder.isValid() || !make.waitForFinished(120000) || make.exitStatus() != QProcess::NormalExit ||
        make.exitCode() != 0) {
        l.failure = QStringLiteral("localedef could not make %1 (install the package `locales`: "
                                   "scripts/install-deps.sh): %2")
                        .arg(l.name, QString::fromLocal8Bit(make.readAllStandardError()).trimmed());
        return l;
    }
    l.folder = folder.path();
    // newlocale looks in the made folder only while LOCPATH names it. LOCPATH is put back when
    // `there` goes out of scope.
    const LocPath there(l.folder);
    if (!writesDecimalComma(kNames[0]))
        l.failure = QStringLiteral("the locale localedef made in %1 writes no decimal comma").arg(l.folder);
    return l;
}

}  // namespace

QProcessEnvironment DecimalCommaLocale::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("LC_ALL"), name);
    if (!folder.isEmpty()) base.insert(QStringLiteral("LOCPATH"), folder);
    return base;
}

const DecimalCommaLocale& TheDecimalCommaLocale() {
    // find runs on the first call only. Every later call gets the same object, even when it holds
    // a failure.
    static const DecimalCommaLocale locale = find();
    return locale;
}

// previous_ copies the name setlocale reports now, before any change, so the destructor can
// restore it.
NumbersInDecimalCommaLocale::NumbersInDecimalCommaLocale(const DecimalCommaLocale& locale)
    : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    if (!locale.ok()) return;
    // LOCPATH is set only around the setlocale call that loads the locale.
    const LocPath there(locale.folder);
    set_ = std::setlocale(LC_NUMERIC, locale.name.toLatin1().constData()) != nullptr;
}

// The name read at construction is always set again, whether or not set_ is true.
NumbersInDecimalCommaLocale::~NumbersInDecimalCommaLocale() { std::setlocale(LC_NUMERIC, previous_.constData()); }

}  // namespace testing_support
