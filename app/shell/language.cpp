/*
 * Helpers for the application's language and settings: picking a supported language code from a
 * request, reading a locale name and its language from the environment, and joining settings group
 * paths.
 */
#include "language.h"

#include <QtGlobal>

namespace Norvo {

QString resolveLanguage(const QString& requested, const QString& forced, const QString& languageList)
{
    // A forced code wins and is used as given; only the requested code is lowercased.
    QString code = forced.isEmpty() ? requested.toLower() : forced;
    // A single digit picks a language by position, e.g. "2" gives "fr"; "8" and "9" give "en".
    if (code.size() == 1 && code.at(0).isDigit()) {
        static const char* const kByNumber[] = {"en", "de", "fr", "es", "ru", "it", "pt", "jp", "en", "en"};
        code = QLatin1String(kByNumber[code.at(0).digitValue()]);
    }
    if (code == QLatin1String("sp"))
        code = QStringLiteral("es");
    // Anything not found in the list falls back to "en", e.g. "xx" gives "en".
    if (code.isEmpty() || !languageList.contains(code, Qt::CaseSensitive))
        code = QStringLiteral("en");
    return code;
}

QString languageOfLocaleName(const QString& name)
{
    auto lower = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); };
    auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    // "de_DE.UTF-8" gives "de"; "C" or "POSIX" gives "en".
    if (name.size() >= 5 && lower(name[0]) && lower(name[1]) && name[2] == QLatin1Char('_') &&
        upper(name[3]) && upper(name[4]))
        return name.left(2);
    return QStringLiteral("en");
}

QString preferredLocaleName()
{
    const QString languages = qEnvironmentVariable("LANGUAGE");
    // LANGUAGE holds a colon-separated list, so "fr:en" yields "fr".
    const QString first = languages.section(QLatin1Char(':'), 0, 0);
    if (!first.isEmpty())
        return first;
    // Checked in this order; an empty string results when none is set.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString joinSettingsGroup(const QString& base, const QString& name)
{
    if (base.isEmpty())
        return name;
    if (name.isEmpty())
        return base;
    return base + QLatin1Char('/') + name;
}

} // namespace Norvo
