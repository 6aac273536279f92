// The classic family's indicators and tool-button panels: arrows (cached
// pictures), check boxes and radio buttons (style pictures), tree branches,
// menu check marks and tool-bar handles.

#include "gui/norvo/look.h"
#include "gui/norvo/primitive_parts.h"

#include <QComboBox>
#include <QPixmapCache>
#include <QPolygon>
#include <QVector>

namespace Norvo::Style {

using namespace Look;

// Tool-button panel: a blended fill for the plain tool-button shapes;
// otherwise a highlight while hot and a frame unless raised or on.
void toolButtonPanel(const Primitive& p)
{
    const QStyle::State state = p.option->state;
    const bool enabled = state & QStyle::State_Enabled;
    const bool hovered = state & QStyle::State_MouseOver;
    const bool on = state & QStyle::State_On;
    // hot holds while an enabled button is hovered, or whenever it is on, even when disabled.
    const bool hot = (hovered && enabled) || on;
    const Shape shape = shapeOrParentShape(p.widget);
    const QColor highlight = ext(p.style, ExtendedRole::ToolButtonHighlight, p.palette().color(QPalette::Dark));
    const QColor window = p.palette().color(QPalette::Window);
    const QRect& r = p.rect();
    const int t = p.style.T(1);
    const QRect inner = edges(r.left() + t, r.top() + t, r.right() - t - 1, r.bottom() - t - 1);

    // Plain tool-button and shapeless widgets get one blended rect. The percent is 100 at rest, 90
    // hovered, 80 on and 70 on and hovered, each 15 lower while sunken, so on, hovered and sunken
    // gives 55.
    if (shape == Shape::ToolButton || shape == Shape::None) {
        int percent = on ? (hovered ? 70 : 80) : (hovered ? 90 : 100);
        if (state & QStyle::State_Sunken)
            percent -= 15;
        const PainterStateSaver saver(p.painter, false);
        p.painter->setPen(p.palette().color(QPalette::Active, QPalette::Midlight));
        p.painter->setBrush(blendColors(window, highlight, percent));
        p.painter->drawRect(inner);
        return;
    }

    // Other shapes fill the whole rect with the highlight when hot. When on, they add a blended
    // inner rect, half transparent if enabled and opaque if disabled. Otherwise they fill with the
    // window colour.
    if (hot) {
        const PainterStateSaver saver(p.painter, false);
        p.painter->fillRect(r, highlight);
        if (on) {
            QColor fill = blendColors(window, highlight, 85);
            fill.setAlphaF(enabled ? 0.5 : 1.0);
            p.painter->setBrush(fill);
            p.painter->setPen(blendColors(window, highlight, 40));
            p.painter->drawRect(inner);
        }
    } else {
        p.painter->fillRect(r, window);
    }
    // The frame is skipped for tool-type and tool-bar shapes, for buttons that are on, and for
    // auto-raise buttons.
    if (shape == Shape::ToolType || shape == Shape::ToolBar || on || (state & QStyle::State_AutoRaise))
        return;
    const PainterStateSaver saver(p.painter, false);
    const int f = p.style.proxy()->pixelMetric(QStyle::PM_DefaultFrameWidth, p.option, p.widget);
    QPen pen(p.palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Midlight));
    // Frame widths above 1 give a pen half as wide with mitred corners. The rect is inset f/4 at
    // top-left and (f/2 + 1)/2 at bottom-right, so f 4 gives a pen of 2 and insets of 1 and 1.
    if (f > 1) {
        pen.setWidth(f / 2);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    p.painter->setPen(pen);
    p.painter->setBrush(Qt::NoBrush);
    const int e = (f / 2 + 1) / 2;
    p.painter->drawRect(edges(r.left() + f / 4, r.top() + f / 4, r.right() - e, r.bottom() - e));
}

namespace {

// The filled triangle of an arrow picture of side n (the picture's side is
// n rounded down to even).
QPolygon arrowTriangle(QStyle::PrimitiveElement element, int n, bool toolShape)
{
    // e clears the low bit so the picture is even-sided, a is the centre, and f and g are the near
    // and far margins. For example, n 11 gives e 10, a 5, f 2 and g 8, and a down arrow at (2,5),
    // (5,8), (8,5).
    const int e = n & ~1;
    const int a = n / 2, f = n / 5, g = e - f;
    switch (element) {
    case QStyle::PE_IndicatorArrowDown:
        // A tool-shaped down arrow is a right triangle with its square corner at the lower right,
        // instead of the centred downward triangle.
        if (toolShape)
            return QPolygon({QPoint(f, g), QPoint(g, f), QPoint(g, g)});
        return QPolygon({QPoint(f, a), QPoint(a, g), QPoint(g, a)});
    case QStyle::PE_IndicatorArrowLeft: return QPolygon({QPoint(f, a), QPoint(a, f), QPoint(a, g)});
    case QStyle::PE_IndicatorArrowRight: return QPolygon({QPoint(g, a), QPoint(a, f), QPoint(a, g)});
    // Any other element, including the up arrow, gets the upward triangle.
    default: return QPolygon({QPoint(f, a), QPoint(a, f), QPoint(g, a)});
    }
}

QPixmap arrowPixmap(QStyle::PrimitiveElement element, const Primitive& p, int n, bool toolShape)
{
    // The key covers the style class, full state, element, size, palette cache key and tool flag.
    // Identical requests reuse the cached picture, and a change in any of these renders a new one.
    const QString key = QString::asprintf("%s-%s-%d-%d-%d-%lld%d", "$norvo_ia", p.style.metaObject()->className(),
                                          int(p.option->state), int(element), n, p.palette().cacheKey(),
                                          toolShape ? 1 : 0);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    const int e = n & ~1;
    QImage image(e, e, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const QPolygon triangle = arrowTriangle(element, n, toolShape);
        const QRect bounds = triangle.boundingRect();
        const int a = n / 2;
        // This moves the triangle's bounding-box centre to a - 1 on both axes. A down arrow for n
        // 11 spans 2 to 8 with centre 5, so it shifts by -1.
        painter.translate(a - 1 - (bounds.left() + bounds.right()) / 2, a - 1 - (bounds.top() + bounds.bottom()) / 2);
        const QStyle::State state = p.option->state;
        const bool enabled = state & QStyle::State_Enabled;
        // Disabled takes priority over lit, and lit means hovered or selected.
        const bool lit = state & (QStyle::State_MouseOver | QStyle::State_Selected);
        QColor colour;
        if (!enabled)
            colour = ext(p.style, ExtendedRole::IndicatorArrowDisabled, p.palette().color(QPalette::HighlightedText));
        else if (lit)
            colour = ext(p.style, ExtendedRole::IndicatorArrowHidhlight, p.palette().color(QPalette::HighlightedText));
        else
            colour = ext(p.style, ExtendedRole::IndicatorArrowBase, p.palette().color(QPalette::Dark));
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(triangle);
        // Enabled, unlit tool-shaped arrows get a shadow line along the edge from the first point
        // to the second.
        if (toolShape && enabled && !lit) {
            painter.setPen(ext(p.style, ExtendedRole::IndicatorArrowShadow, p.palette().color(QPalette::Dark)));
            painter.drawLine(triangle.at(0), triangle.at(1));
        }
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void arrow(QStyle::PrimitiveElement element, const Primitive& p)
{
    const QRect& r = p.rect();
    const int w = r.width(), h = r.height();
    // Rects under 2 pixels in either direction draw nothing.
    if (w < 2 || h < 2)
        return;
    // The picture is the largest square that fits, centred along the longer side. A 20 by 12 rect
    // gives n 12, drawn 4 pixels in from the left.
    const int n = std::min(w, h);
    const Shape shape = widgetShape(p.widget);
    const bool toolShape = shape == Shape::ToolButton || shape == Shape::ToolType;
    p.painter->drawPixmap(r.left() + (w - n) / 2, r.top() + (h - n) / 2, arrowPixmap(element, p, n, toolShape));
}

void treeBranch(const Primitive& p)
{
    const QRect& r = p.rect();
    const QStyle::State state = p.option->state;
    // Every line uses a dotted brush in a half blend of the window and text colours.
    const QColor textMid = blendColors(p.palette().color(QPalette::Window), p.palette().color(QPalette::Text), 50);
    const QBrush dots(textMid, Qt::Dense4Pattern);
    const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;

    // Items draw a horizontal line from the centre toward the text side, leftward in right-to-left
    // layouts. Siblings continue down to the bottom. Any of the four flags draws the upper half
    // above the centre.
    if (state & QStyle::State_Item) {
        if (p.option->direction == Qt::RightToLeft)
            p.painter->fillRect(edges(r.left(), cy, cx - 1, cy), dots);
        else
            p.painter->fillRect(edges(cx, cy, r.right(), cy), dots);
    }
    if (state & QStyle::State_Sibling)
        p.painter->fillRect(edges(cx, cy, cx, r.bottom()), dots);
    if (state & (QStyle::State_Open | QStyle::State_Children | QStyle::State_Item | QStyle::State_Sibling))
        p.painter->fillRect(edges(cx, r.top(), cx, cy - 1), dots);
    if (!(state & QStyle::State_Children))
        return;

    // The box with a minus, or a plus while closed.
    const PainterStateSaver saver(p.painter, false);
    // The box runs from k before the centre to k + 1 after it, so k 3 spans mx - 3 to mx + 4. The
    // minus reaches d = (k + 1)/2 each side, one pixel below and right of centre. A vertical
    // stroke makes it a plus unless the branch is open.
    const int k = p.style.T(3);
    const int mx = (r.left() + r.right()) / 2, my = (r.top() + r.bottom()) / 2;
    p.painter->setPen(textMid);
    p.painter->setBrush(p.palette().brush(QPalette::Base));
    p.painter->drawRect(edges(mx - k, my - k, mx + k + 1, my + k + 1));
    const int d = (k + 1) / 2;
    p.painter->drawLine(mx - d + 1, my + 1, mx + d + 1, my + 1);
    if (!(state & QStyle::State_Open))
        p.painter->drawLine(mx + 1, my + 1 - d, mx + 1, my + 1 + d);
}

const char* checkIndicatorName(QStyle::State state, bool radio)
{
    const bool enabled = state & QStyle::State_Enabled;
    const bool sunken = state & QStyle::State_Sunken;
    const bool hovered = state & QStyle::State_MouseOver;
    const bool on = state & QStyle::State_On;
    // The partial state applies to check boxes only; radio buttons with NoChange fall through to
    // the normal names.
    if (!radio && (state & QStyle::State_NoChange)) {
        if (!enabled)
            return "skin/checkbox-partial-disabled.svg";
        if (sunken)
            return "skin/checkbox-partial-clicked.svg";
        return hovered ? "skin/checkbox-partial-hovered.svg" : "skin/checkbox-partial.svg";
    }
    // Eight picture names per indicator kind, one for each outcome the checks below can reach.
    struct Names {
        const char* checkedClicked;
        const char* normalClicked;
        const char* checkedHovered;
        const char* checked;
        const char* normalHovered;
        const char* normal;
        const char* checkedDisabled;
        const char* normalDisabled;
    };
    static constexpr Names box = {"skin/checkbox-checked-clicked.svg",  "skin/checkbox-normal-clicked.svg",
                                  "skin/checkbox-checked-hovered.svg",  "skin/checkbox-checked.svg",
                                  "skin/checkbox-normal-hovered.svg",   "skin/checkbox-normal.svg",
                                  "skin/checkbox-checked-disabled.svg", "skin/checkbox-normal-disabled.svg"};
    static constexpr Names round = {
        "skin/radiobutton-checked-clicked.svg", "skin/radiobutton-normal-clicked.svg",
        "skin/radiobutton-checked-hovered.svg", "skin/radiobutton-checked.svg",
        "skin/radiobutton-normal-hovered.svg",  "skin/radiobutton-normal.svg",
        "skin/radiobutton-checked-disabled.svg", "skin/radiobutton-normal-disabled.svg"};
    // The checks run in order: disabled, then pressed, then on, then hovered. An enabled, pressed,
    // hovered, unchecked box therefore returns the normal-clicked name.
    const Names& names = radio ? round : box;
    if (!enabled)
        return on ? names.checkedDisabled : names.normalDisabled;
    if (sunken)
        return on ? names.checkedClicked : names.normalClicked;
    if (on)
        return hovered ? names.checkedHovered : names.checked;
    return hovered ? names.normalHovered : names.normal;
}

void checkIndicator(const Primitive& p, bool radio)
{
    QPixmap pixmap;
    // The picture is drawn at its own size from the rect's top-left, and nothing is drawn when
    // loadPixmap reports failure.
    if (p.style.loadPixmap(checkIndicatorName(p.option->state, radio), pixmap))
        p.painter->drawPixmap(p.rect().topLeft(), pixmap);
}

// A dot for exclusive items and combo-box entries, else a tick of short
// vertical strokes.
bool menuCheckMark(const Primitive& p)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(p.option);
    if (!item)
        return false;
    // Unchecked items draw nothing but still count as handled; only options that are not menu
    // items return false.
    if (!item->checked)
        return true;
    const QRect& r = item->rect;
    // Any checked combo-box entry, or an exclusive item, gets an antialiased dot one pixel below
    // and right of the rect's middle. It uses the highlighted-text colour while hovered.
    if (qobject_cast<const QComboBox*>(p.widget) || item->checkType == QStyleOptionMenuItem::Exclusive) {
        const PainterStateSaver saver(p.painter, true);
        p.painter->setBrush(item->palette.brush(item->state & QStyle::State_MouseOver ? QPalette::HighlightedText
                                                                                     : QPalette::ButtonText));
        p.painter->setPen(Qt::NoPen);
        p.painter->setRenderHint(QPainter::Antialiasing);
        const int radius = p.style.T(2);
        p.painter->drawEllipse(QPoint((r.left() + r.right()) / 2 + 1, (r.top() + r.bottom()) / 2 + 1), radius, radius);
        return true;
    }
    const PainterStateSaver saver(p.painter, false);
    // The tick is m columns wide, m being the rect width capped at T(7), and each column is a
    // vertical stroke T(2) tall. The first half steps down one pixel per column, then after a jump
    // up of 2 the rest steps up, so m 7 gives 3 falling and 4 rising columns.
    const int m = std::min(r.width(), p.style.T(7));
    const int stroke = p.style.T(2);
    int x = r.left() + (r.width() - m) / 2 + 1;
    int y = static_cast<int>(r.top() + (r.height() - m) / 2 + 3 * p.style.scale());
    QVector<QLine> lines;
    for (int i = 0; i < m / 2; ++i, ++x, ++y)
        lines.append(QLine(x, y, x, y + stroke));
    y -= 2;
    for (int i = 0; i < m - m / 2; ++i, ++x, --y)
        lines.append(QLine(x, y, x, y + stroke));
    // The tick colour follows State_On, whereas the dot follows hover.
    p.painter->setPen(item->palette.color(item->state & QStyle::State_On ? QPalette::HighlightedText : QPalette::Text));
    p.painter->drawLines(lines);
    return true;
}

// Grip tiles centred along the handle, recoloured for the background.
void toolBarHandle(const Primitive& p)
{
    const QRect& r = p.rect();
    if (r.width() < 1 || r.height() < 1)
        return;
    QPixmap pixmap(r.size());
    pixmap.fill(Qt::transparent);
    const QColor background =
        p.widget ? p.widget->palette().color(p.widget->backgroundRole()) : p.palette().color(QPalette::Window);
    // The pixmap ends up filled with the widget's background colour, or the window colour when
    // there is no widget, so the drawn handle is opaque.
    pixmap.fill(background);
    const QImage tile = handleTile("skin/toolbar-handle.png", backgroundShadow(p.palette(), p.widget),
                                   p.palette().color(QPalette::Light));
    // Without a picture there is nothing to tile.
    if (!tile.isNull()) {
        QPainter painter(&pixmap);
        // Tiles sit 1 pixel from the edge on tool bars and 3 pixels from it elsewhere.
        const int o = widgetShape(p.widget) == Shape::ToolBar ? 1 : 3;
        if (p.option->state & QStyle::State_Horizontal) {
            // Only whole tiles are drawn, centred along the length. A height of 40 with 6-pixel
            // tiles gives 6 tiles starting at 2.
            const int k = r.height() / tile.height();
            const int start = (r.height() - k * tile.height()) / 2;
            for (int i = 0; i < k; ++i)
                painter.drawImage(o, start + i * tile.height(), tile);
        } else {
            const int k = r.width() / tile.width();
            const int start = (r.width() - k * tile.width()) / 2;
            for (int i = 0; i < k; ++i)
                painter.drawImage(start + i * tile.width(), o, tile);
        }
    }
    p.painter->drawPixmap(r.topLeft(), pixmap);
}

} // namespace Norvo::Style
