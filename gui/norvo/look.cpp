/*
 * Derives the look's shadow colours from a palette, resolves a widget's shape with a one-level
 * parent fallback, loads and recolours the indexed handle tiles, and paints the box behind a
 * checked menu icon. The drawing files call these free functions directly, and backgroundShadow
 * builds on windowShadow.
 */
#include "look.h"

#include "gui/resources.h"

#include <QWidget>

namespace Norvo::Style::Look {

QColor windowShadow(const QPalette& palette) { return palette.color(QPalette::Window).darker(178); }

QColor backgroundShadow(const QPalette& palette, const QWidget* widget)
{
    const QColor background =
        widget ? widget->palette().color(widget->backgroundRole()) : palette.color(QPalette::Window);
    return blendColors(background, windowShadow(palette), 50);
}

const QWidget* parentOf(const QWidget* widget) { return widget ? widget->parentWidget() : nullptr; }

Shape shapeOrParentShape(const QWidget* widget)
{
    const Shape own = widgetShape(widget);
    // The fallback goes up one level only. If the parent's shape is empty too, the result is
    // Empty. For a null widget, parentOf gives null as well.
    return own == Shape::Empty ? widgetShape(parentOf(widget)) : own;
}

QImage handleTile(const char* name, const QColor& backgroundShadow, const QColor& light)
{
    QImage tile(styleFilePath(QLatin1String(name)));
    // The application style's folder is tried first, and the resource path is used only when that
    // load yields a null image.
    if (tile.isNull())
        tile = QImage(QStringLiteral(":/Styles/NorvoStyle/") + QLatin1String(name));
    // Only a table of at least four entries is recoloured.
    if (tile.colorCount() >= 4) {
        QColor shadow = backgroundShadow;
        // At alpha 170 of 255, entry 1 stays translucent. Entry 2 blends that translucent shadow
        // with light, and entry 0 is left untouched.
        shadow.setAlpha(170);
        tile.setColor(1, shadow.rgba());
        tile.setColor(2, blendColors(shadow, light, 50).rgba());
        tile.setColor(3, light.rgba());
    }
    return tile;
}

void drawCheckedIconBox(QPainter* painter, const QRect& box, const QColor& window, const QColor& highlight,
                        bool selected, int inset)
{
    const PainterStateSaver saver(painter, false);
    QColor fill = blendColors(window, highlight, 85);
    fill.setAlphaF(selected ? 0.5 : 1.0);
    painter->setBrush(fill);
    painter->setPen(blendColors(window, highlight, 40));
    // Each side moves in by inset, so with inset 1 a 20×20 box is drawn as 18×18, one pixel in
    // from every edge.
    painter->drawRect(box.adjusted(inset, inset, -inset, -inset));
}

} // namespace Norvo::Style::Look
