#pragma once
// Styles by name, and which family the application's style belongs to.

#include <QString>

class QStyle;

namespace Norvo::Style {

// A new style owned by the caller. The names, compared whole and letter case
// included: "NorvoStyle", "MidStyle", "DarkStyle", "NorvoOldStyle",
// "ModernStyle", "ModernGray", "ModernDarkShadow", "ModernLightShadow",
// "ModernMidShadow"; any other name gives a NorvoStyle.
QStyle* createStyle(const QString& name);

// The application's style is one of the Modern family.
bool isModernStyle();

} // namespace Norvo::Style
