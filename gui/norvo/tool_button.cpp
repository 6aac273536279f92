// Tool buttons of the classic family: the scroll buttons of tab bars, the
// shaped buttons (icon, text and a soft glow behind hovered text) and the
// common button with the look's text colours.

#include "gui/norvo/complex_parts.h"
#include "gui/norvo/look.h"

#include <QSizePolicy>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace Norvo::Style {

using namespace Look;

// Builds a soft halo around text. Each pixel with alpha 20 or less looks in a square of the given
// radius for the nearest solid pixel. If that squared distance d2 is under (radius + 1) squared,
// the pixel gets the colour with alpha (1 - s) squared times 128, where s = |0.5 - sqrt(d2 /
// reach)| times 2. The glow peaks halfway out and fades toward the text and the outer edge: with
// radius 5 (reach 36), d2 9 gives alpha 128 and d2 1 gives 14. Solid pixels stay transparent, and
// the cost grows with width times height times (2 radius + 1) squared.
QImage glowImage(const QImage& text, int radius, const QColor& colour)
{
    const QImage source = text.convertToFormat(QImage::Format_ARGB32);
    QImage glow(source.size(), QImage::Format_ARGB32);
    glow.fill(Qt::transparent);
    const int width = source.width(), height = source.height();
    const auto solid = [&source](int x, int y) { return qAlpha(source.pixel(x, y)) > 20; };
    const double reach = double(radius + 1) * (radius + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (solid(x, y))
                continue;
            int nearest = -1;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height || !solid(sx, sy))
                        continue;
                    const int d2 = dx * dx + dy * dy;
                    if (nearest < 0 || d2 < nearest)
                        nearest = d2;
                }
            // Comparing against reach rounds the square search into a circle: with radius 5, a
            // corner d2 of 50 is skipped.
            if (nearest < 0 || nearest >= reach)
                continue;
            const double s = std::abs(0.5 - std::sqrt(nearest / reach)) * 2;
            const int alpha = static_cast<int>(std::lround((1 - s) * (1 - s) * 128));
            glow.setPixel(x, y, qRgba(colour.red(), colour.green(), colour.blue(), alpha));
        }
    return glow;
}

// A separate menu part gets its own tool panel when raised, sunken or on, and a down arrow inset
// by a pixel. Otherwise only buttons with a shape get a down arrow, sized from
// PM_MenuButtonIndicator.
void toolButtonMenuIndicator(const Complex& c, const QStyleOptionToolButton* button, Shape shape)
{
    const QStyle* proxy = c.style.proxy();
    const QStyle::State state = button->state;
    if (button->subControls & QStyle::SC_ToolButtonMenu) {
        QStyleOption tool(0);
        tool.palette = button->palette;
        tool.rect = proxy->subControlRect(QStyle::CC_ToolButton, button, QStyle::SC_ToolButtonMenu, c.widget);
        tool.state = state;
        // An auto-raise button that is not hovered loses Raised, so its menu panel shows only when
        // pressed or on.
        if ((state & QStyle::State_AutoRaise) && !(state & QStyle::State_MouseOver))
            tool.state &= ~QStyle::State_Raised;
        if (button->activeSubControls & QStyle::SC_ToolButtonMenu)
            tool.state |= QStyle::State_Sunken;
        if (tool.state & (QStyle::State_Raised | QStyle::State_Sunken | QStyle::State_On))
            proxy->drawPrimitive(QStyle::PE_PanelButtonTool, &tool, c.painter, c.widget);
        tool.rect.adjust(1, 1, 0, -1);
        proxy->drawPrimitive(QStyle::PE_IndicatorArrowDown, &tool, c.painter, c.widget);
    } else if (shape != Shape::None) {
        const int m = proxy->pixelMetric(QStyle::PM_MenuButtonIndicator, button, c.widget);
        const QRect& r = button->rect;
        const int height = r.bottom() - r.top();
        QStyleOptionToolButton arrow = *button;
        arrow.rect = edges(r.right() + c.style.T(6) - m + 1, height + c.style.T(6) - m + 1, r.right(), height);
        proxy->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, c.painter, c.widget);
    }
}

namespace {

// True only for a widget whose vertical policy is Preferred. Such text-only buttons get
// left-aligned, word-wrapped text in both the glow and the label, so the two line up.
bool preferredHeight(const QWidget* widget)
{
    return widget && widget->sizePolicy().verticalPolicy() == QSizePolicy::Preferred;
}

// The scroll buttons of a tab bar: a framed box with a line arrow.
void tabScrollButton(const Complex& c, const QStyleOptionToolButton* button)
{
    const PainterStateSaver saver(c.painter, false);
    const QRect& o = button->rect;
    // Inset by one pixel on one side and two on the other, depending on which side is longer, so
    // the outline stays within the button.
    const QRect r = o.width() < o.height() ? o.adjusted(0, 0, -1, -2) : o.adjusted(0, 0, -2, -1);
    const QStyle::State state = button->state;
    QColor arrow = ext(c.style, ExtendedRole::SliderArrow, button->palette.color(QPalette::BrightText));
    // Reading the widget's palette needs a widget; toolButton only calls this for a QToolButton.
    QColor fill = c.widget->palette().color(QPalette::Window);
    if (!(state & QStyle::State_Enabled)) {
        arrow = blendColors(arrow, button->palette.color(QPalette::Window), 50);
    } else if (state & QStyle::State_MouseOver) {
        // Hovering brightens the arrow and fill by 10%, or by 20% when pressed or checked; a
        // disabled arrow is blended toward the window colour instead.
        const int factor = state & (QStyle::State_Sunken | QStyle::State_On) ? 120 : 110;
        arrow = arrow.lighter(factor);
        fill = fill.lighter(factor);
    }
    c.painter->setPen(button->palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(fill);
    c.painter->drawRect(r);
    int direction = ArrowUp;
    if (button->arrowType == Qt::DownArrow)
        direction = ArrowDown;
    else if (button->arrowType == Qt::LeftArrow)
        direction = ArrowLeft;
    else if (button->arrowType == Qt::RightArrow)
        direction = ArrowRight;
    c.painter->setPen(arrow);
    drawArrowLines(c.painter, r.center(), c.style.T(4), c.style.T(2), direction);
}

// Text is drawn into a transparent image padded by b on every side and raised by k, the same lift
// shapedToolButton gives the label. The glow is then drawn back at r moved by -b, so it surrounds
// the painted text. Using b as both the padding and the glow radius keeps the halo from being cut
// at the image edges.
void glowBehindText(const Complex& c, const QStyleOptionToolButton* button, const QRect& r)
{
    const int b = c.style.S(5), k = c.style.S(1.4);
    QImage text(r.size() + QSize(2 * b, 2 * b), QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    {
        QPainter painter(&text);
        painter.setFont(button->font);
        const int flags = preferredHeight(c.widget) ? Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap
                                                    : int(Qt::AlignCenter);
        c.style.drawItemText(&painter, QRect(QPoint(b, b - k), r.size()), flags, button->palette, true, button->text,
                             QPalette::ButtonText);
    }
    c.painter->drawImage(r.left() - b, r.top() - b, glowImage(text, b, button->palette.color(QPalette::BrightText)));
}

// Panel, icon, text and menu arrow of a shaped button.
void shapedToolButton(const Complex& c, const QStyleOptionToolButton* button, Shape shape)
{
    const QStyle* proxy = c.style.proxy();
    const QRect& r = button->rect;
    const QStyle::State state = button->state;
    const bool enabled = state & QStyle::State_Enabled;
    const bool hovered = state & QStyle::State_MouseOver;
    // An icon counts only if it reports a valid size for a 512 square request.
    const bool hasIcon = button->icon.actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off).isValid();
    // Plain and about buttons with an icon or text get no panel, only a window fill when the
    // widget fills its background; everything else gets the tool panel.
    if ((shape == Shape::None || shape == Shape::AboutButton) && (hasIcon || !button->text.isEmpty())) {
        if (c.widget->autoFillBackground())
            c.painter->fillRect(r, c.widget->palette().brush(QPalette::Window));
    } else {
        proxy->drawPrimitive(QStyle::PE_PanelButtonTool, button, c.painter, c.widget);
    }

    const bool textOnly = button->toolButtonStyle == Qt::ToolButtonTextOnly;
    // The glow is painted before the text, so the text lies on top; only hovered, enabled,
    // text-only plain buttons get it.
    if (textOnly && shape == Shape::None && hovered && enabled)
        glowBehindText(c, button, r);
    bool drawText = true;
    if (!textOnly) {
        if (!button->icon.isNull()) {
            // Disabled takes precedence. An enabled button that is not hovered is Normal; a
            // hovered one is Selected when sunken and Active otherwise.
            QIcon::Mode mode = QIcon::Active;
            if (!enabled)
                mode = QIcon::Disabled;
            else if (!hovered)
                mode = QIcon::Normal;
            else if (state & QStyle::State_Sunken)
                mode = QIcon::Selected;
            button->icon.paint(c.painter, r, Qt::AlignCenter, mode,
                               state & QStyle::State_On ? QIcon::On : QIcon::Off);
        }
        drawText = button->toolButtonStyle != Qt::ToolButtonIconOnly;
    }
    if (drawText && !button->text.isEmpty()) {
        if (shape == Shape::AboutButton) {
            QPalette white = button->palette;
            white.setColor(QPalette::ButtonText, Qt::white);
            // About buttons put white text at the bottom, raised by T(10).
            c.style.drawItemText(c.painter, r.adjusted(0, 0, 0, -c.style.T(10)), Qt::AlignHCenter | Qt::AlignBottom,
                                 white, enabled, button->text, QPalette::ButtonText);
        } else {
            int flags = button->toolButtonStyle == Qt::ToolButtonTextUnderIcon ? int(Qt::AlignBottom)
                                                                                : int(Qt::AlignCenter);
            QRect textRect = r;
            if (textOnly && shape == Shape::None) {
                textRect.translate(0, -c.style.S(1.4));
                if (preferredHeight(c.widget))
                    flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
            }
            c.style.drawItemText(c.painter, textRect, flags, button->palette, enabled, button->text,
                                 QPalette::ButtonText);
        }
    }
    if (button->features & QStyleOptionToolButton::HasMenu)
        toolButtonMenuIndicator(c, button, shape);
}

// The common button, its text and menu arrow in the highlight text colour
// where the look wants it.
void commonToolButton(const Complex& c, const QStyleOptionToolButton* button)
{
    // When the button is enabled, hovering sets ButtonText to HighlightedText in all three colour
    // groups. A menu button under a top bar, or a hovered one under a tool bar, also gets Dark set
    // the same way. The qualified call then draws with QCommonStyle's own version, skipping any
    // override.
    QStyleOptionToolButton copy = *button;
    const QStyle::State state = button->state;
    if (state & QStyle::State_Enabled) {
        const bool hovered = state & QStyle::State_MouseOver;
        const Shape parentShape = widgetShape(parentOf(c.widget));
        const bool menuArrow = (button->features & QStyleOptionToolButton::HasMenu)
                               && (parentShape == Shape::TopBar || (parentShape == Shape::ToolBar && hovered));
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor highlighted = copy.palette.color(group, QPalette::HighlightedText);
            if (hovered)
                copy.palette.setColor(group, QPalette::ButtonText, highlighted);
            if (menuArrow)
                copy.palette.setColor(group, QPalette::Dark, highlighted);
        }
    }
    c.style.QCommonStyle::drawComplexControl(QStyle::CC_ToolButton, &copy, c.painter, c.widget);
}

} // namespace

void toolButton(const Complex& c)
{
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(c.option);
    if (!button)
        return;
    const auto* tool = qobject_cast<const QToolButton*>(c.widget);
    // Arrow buttons whose parent is a QTabBar are drawn as its scroll buttons. Shaped buttons also
    // need a widget, and the rest go to the common drawing.
    if (tool && qobject_cast<const QTabBar*>(parentOf(c.widget)) && tool->arrowType() != Qt::NoArrow) {
        tabScrollButton(c, button);
        return;
    }
    const Shape shape = widgetShape(c.widget);
    if (c.widget && isShapedToolButton(shape))
        shapedToolButton(c, button, shape);
    else
        commonToolButton(c, button);
}

} // namespace Norvo::Style
