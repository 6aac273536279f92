#pragma once
// What the Modern look's drawing functions share: the call they draw for
// (style, option, painter, widget) and its colours.

#include "gui/fake_disabled.h"
#include "gui/modern/modern_style.h"
#include "gui/norvo/look.h"
#include "gui/palette.h"

#include <QPainter>
#include <QStyleOption>

namespace Norvo::Style::Modern {

// The option as a Qt option type of at least the given version, or null.
template <typename Option>
const Option* optionOf(const QStyleOption* option, int version)
{
    const auto* typed = qstyleoption_cast<const Option*>(option);
    return typed && typed->version >= version ? typed : nullptr;
}

struct Call {
    const NorvoStyle& style;
    const QStyleOption* option;
    QPainter* painter;
    const QWidget* widget;

    const QRect& rect() const { return option->rect; }
    bool has(QStyle::StateFlag flag) const { return option->state & flag; }
    // A colour of the option's palette, current group or the one named.
    QColor color(QPalette::ColorRole role) const { return option->palette.color(role); }
    QColor color(QPalette::ColorGroup group, QPalette::ColorRole role) const
    {
        return option->palette.color(group, role);
    }
    // An extended colour of the drawing style's table, or of the
    // application style's.
    QColor ext(ExtendedRole role, const QColor& fallback = QColor()) const { return Look::ext(style, role, fallback); }
    static QColor appExt(ExtendedRole role, const QColor& fallback = QColor())
    {
        return extendedColor(role, fallback);
    }
    double scale() const { return style.scale(); }
    int T(double n) const { return style.T(n); }
    int S(double n) const { return style.S(n); }
};

// Mnemonic flags by the style's underline hint.
inline int mnemonicFlags(const Call& c)
{
    const bool underline = c.style.proxy()->styleHint(QStyle::SH_UnderlineShortcut, c.option, c.widget);
    return Qt::TextShowMnemonic | (underline ? 0 : Qt::TextHideMnemonic);
}

// A function that draws one element for a call.
using ElementPainter = void (*)(const Call&);
inline void drawNothing(const Call&) {}

// Draws an element with its painter from the option as it is to be drawn
// (the fake-disabled look applied to a copy), the painter's state kept.
// Every Modern element needs an option to draw from: nothing is drawn
// without one, or without a painter.
inline void drawElement(ElementPainter paint, const NorvoStyle& style, const QStyleOption* option,
                        QPainter* painter, const QWidget* widget)
{
    if (!option || !painter)
        return;
    const DrawnOption drawn(option, widget);
    painter->save();
    paint(Call{style, drawn.get(), painter, widget});
    painter->restore();
}

} // namespace Norvo::Style::Modern
