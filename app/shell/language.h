#pragma once
// The language rules of the application object, free of Qt's application
// state so they can be checked on their own.

#include <QString>

namespace Norvo {

// The language code a requested code ends up as: the forced language when
// one is set, else the request lower-cased; a single digit is a number
// stored by older versions (1 de, 2 fr, 3 es, 4 ru, 5 it, 6 pt, 7 jp, any
// other digit en); "sp" is "es"; a code the language list does not hold is
// "en" (so is an empty code).
QString resolveLanguage(const QString& requested, const QString& forced, const QString& languageList);

// The two-letter code of a locale name of the form "ll_CC..." (at least five
// characters: two lower-case letters, "_", two upper-case letters); "en" for
// anything else.
QString languageOfLocaleName(const QString& name);

// The user's preferred locale name from the POSIX variables, in their order
// of precedence: the first entry of LANGUAGE, then LC_ALL, LC_MESSAGES and
// LANG; empty when none is set.
QString preferredLocaleName();

// A settings group below a base group: "base/name", or just the one that is
// not empty.
QString joinSettingsGroup(const QString& base, const QString& name);

} // namespace Norvo
