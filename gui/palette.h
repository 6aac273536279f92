#pragma once
// Palette files of the styles and the lookups of extended colours.
//
// Both files are XML; every element named "color", at any depth, is one
// entry and everything else is ignored. A document type, when present, must
// be "palette". "Standard.palette" entries carry a QPalette role name and
// three "r;g;b" attributes ("active", "inactive", "disabled"); entries of
// "Extended.palette" carry an extended role name and one "active" attribute,
// "r;g;b" or "r;g;b;a". Empty parts (after a trailing ';') are skipped.

#include "gui/extended_role.h"

#include <QColor>
#include <QPalette>
#include <QRgb>
#include <QString>

#include <map>

class QXmlStreamReader;

namespace Norvo::Style {

// Extended role number -> ARGB colour. A role without an entry is absent.
using ExtendedColorTable = std::map<int, QRgb>;

// Parse a palette document, starting from `start`. A document type other than
// "palette" throws std::runtime_error; an XML error returns `start` unchanged.
QPalette readStandardPalette(QXmlStreamReader& reader, const QPalette& start);
ExtendedColorTable readExtendedPalette(QXmlStreamReader& reader, const ExtendedColorTable& start);

// Read a style's palette file; a missing or rejected file gives the default
// palette (an empty table) and a debug line.
QPalette loadStandardPaletteFile(const QString& path);
ExtendedColorTable loadExtendedPaletteFile(const QString& path);

// The table's colour of the role, or the fallback when the role is absent.
QColor lookupExtendedColor(const ExtendedColorTable& table, int role, const QColor& fallback);
inline QColor lookupExtendedColor(const ExtendedColorTable& table, ExtendedRole role, const QColor& fallback)
{
    return lookupExtendedColor(table, static_cast<int>(role), fallback);
}

// The same on the application style's table; the fallback when the
// application style is not a NorvoStyle.
QColor extendedColor(int role, const QColor& fallback);
inline QColor extendedColor(ExtendedRole role, const QColor& fallback)
{
    return extendedColor(static_cast<int>(role), fallback);
}

} // namespace Norvo::Style
