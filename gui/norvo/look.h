#pragma once
// Pieces shared by the drawing files of the classic family's look
// (primitives, controls, complex controls, metrics): extended colour
// lookups, the colours derived from a palette, and small painting steps.
//
// Rectangles are Qt's inclusive integer rectangles. The "outline" of a
// rectangle is QPainter::drawRect of it less one pixel at the right and the
// bottom, so that a one-pixel pen covers exactly its border pixels.

#include "gui/norvo_style.h"
#include "gui/paint_helpers.h"
#include "gui/palette.h"
#include "gui/widget_properties.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStyleOption>

namespace Norvo::Style {

// One drawing call of the look (drawPrimitive, drawControl or
// drawComplexControl): the option is never null.
template <typename Option>
struct DrawCall {
    const NorvoStyle& style;
    const Option* option;
    QPainter* painter;
    const QWidget* widget;

    const QPalette& palette() const { return option->palette; }
    const QRect& rect() const { return option->rect; }
    bool enabled() const { return option->state & QStyle::State_Enabled; }
};
using Primitive = DrawCall<QStyleOption>;
using Control = DrawCall<QStyleOption>;
using Complex = DrawCall<QStyleOptionComplex>;

} // namespace Norvo::Style

namespace Norvo::Style::Look {

// The style's own extended colour, or the fallback.
inline QColor ext(const NorvoStyle& style, ExtendedRole role, const QColor& fallback)
{
    return lookupExtendedColor(*style.extendedPalette(), role, fallback);
}

// The rectangle with these four edges.
inline QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

inline void drawOutline(QPainter* painter, const QRect& rect) { painter->drawRect(rect.adjusted(0, 0, -1, -1)); }

// Window darkened by 178.
QColor windowShadow(const QPalette& palette);
// Halfway between the widget's background colour (Window without a widget)
// and windowShadow.
QColor backgroundShadow(const QPalette& palette, const QWidget* widget);

// The widget's parent, null without a widget.
const QWidget* parentOf(const QWidget* widget);
// The widget's shape, or its parent's when its own is empty.
Shape shapeOrParentShape(const QWidget* widget);

// One of the indexed handle tiles ("skin/toolbar-handle.png",
// "skin/toolbar-handle-simple.png") from the application style's folder,
// else from NorvoStyle's, with colour-table entries 1 to 3 recoloured from
// the background shadow to Light. Null when neither folder has it.
QImage handleTile(const char* name, const QColor& backgroundShadow, const QColor& light);

// The box behind the icon of a checked menu item, outlined `inset` pixels
// inside `box`: the window colour with 15 % of `highlight` (at half opacity
// for a selected item), its outline with 60 %. Pen and brush are restored.
void drawCheckedIconBox(QPainter* painter, const QRect& box, const QColor& window, const QColor& highlight,
                        bool selected, int inset);

} // namespace Norvo::Style::Look
