/*
 * Builds a style from its name through a table of constructors, and tells whether the installed
 * style belongs to the Modern family.
 */
#include "style_factory.h"

#include "gui/modern/modern_style.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/norvo_style.h"
#include "gui/old_style.h"

#include <QApplication>

namespace Norvo::Style {
namespace {

// Gives every table entry a plain function pointer.
template <typename S>
QStyle* make()
{
    return new S;
}

struct NamedStyle {
    const char* name;
    QStyle* (*create)();
};

constexpr NamedStyle namedStyles[] = {
    {"NorvoStyle", make<NorvoStyle>},
    {"MidStyle", make<MidStyle>},
    {"DarkStyle", make<DarkStyle>},
    {"NorvoOldStyle", make<NorvoOldStyle>},
    {"ModernStyle", make<ModernStyle>},
    {"ModernGray", make<ModernGray>},
    {"ModernDarkShadow", make<ModernDarkShadow>},
    {"ModernLightShadow", make<ModernLightShadow>},
    {"ModernMidShadow", make<ModernMidShadow>},
};

} // namespace

QStyle* createStyle(const QString& name)
{
    // Linear search with exact comparison; an empty or unknown name falls through to a NorvoStyle.
    for (const auto& entry : namedStyles)
        if (name == QLatin1String(entry.name))
            return entry.create();
    return new NorvoStyle;
}

bool isModernStyle()
{
    // A style not derived from BaseStyle, such as a Qt built-in one, is never Modern.
    const auto* style = dynamic_cast<const BaseStyle*>(QApplication::style());
    return style && style->styleKind() == 1;
}

} // namespace Norvo::Style
