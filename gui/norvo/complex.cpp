// The classic family's complex controls: spin boxes, combo boxes, scroll
// bars, sliders with ticks, group boxes and the small custom controls;
// tool buttons live in tool_button.cpp, the larger custom controls in
// custom_complex.cpp, the layout of the parts in complex_layout.cpp.

#include "gui/fake_disabled.h"
#include "gui/norvo/complex_parts.h"
#include "gui/norvo/look.h"
#include "gui/style_options.h"

namespace Norvo::Style {
namespace {

using namespace Look;

// A filled triangle of n lines, its tip the single point at `tip`, each
// next line one row further (`step` +1 downward, -1 upward) and one pixel
// wider on both sides.
void triangle(QPainter* painter, QPoint tip, int n, int step)
{
    // For n = 3, tip (10,5) and step 1, the rows are 5: x 10..10, 6: 9..11 and 7: 8..12, giving a
    // triangle pointing up. A step of −1 mirrors it to point down.
    for (int i = 0; i < n; ++i)
        painter->drawLine(tip.x() - i, tip.y() + step * i, tip.x() + i, tip.y() + step * i);
}

// Draws one spin button, filled from the Shadow colour. It is 20% darker when the step is not
// possible, 30% lighter when pressed and 10% lighter when hovered. Pressed counts even without
// mouse-over, as long as this part is the active one.
void spinButton(const Complex& c, const QStyleOptionSpinBox* spin, bool up)
{
    const QStyle::SubControl part = up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    const QRect r = c.style.proxy()->subControlRect(QStyle::CC_SpinBox, spin, part, c.widget);
    const QStyle::State state = spin->state;
    // A button is usable only when the box is enabled and its own step direction is allowed. A
    // value at the maximum, for example, greys out only the up button.
    const bool usable = (state & QStyle::State_Enabled)
                        && (spin->stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled : QAbstractSpinBox::StepDownEnabled));
    const bool active = spin->activeSubControls & part;
    const bool hot = (state & QStyle::State_MouseOver) && active;
    const bool pressed = active && (state & (QStyle::State_Sunken | QStyle::State_On));
    const QColor back = spin->palette.color(QPalette::Shadow);
    QColor fill = back;
    if (!usable)
        fill = back.darker(120);
    else if (pressed)
        fill = back.lighter(130);
    else if (hot)
        fill = back.lighter(110);
    QColor arrow = spin->palette.color(usable ? QPalette::Active : QPalette::Disabled, QPalette::BrightText);
    if (usable && hot)
        arrow = arrow.lighter(pressed ? 130 : 110);

    // The clip replaces any earlier one and is not restored here. The second button's call sets
    // its own clip, and spinBox's saver restores the painter afterwards.
    c.painter->setClipRect(r);
    c.painter->setPen(spin->palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(fill);
    // The down button's box is given a top one row above its rect; with the clip at r, that row is
    // not painted.
    if (up)
        c.painter->drawRect(edges(r.left(), r.top(), r.right() - 1, r.bottom()));
    else
        c.painter->drawRect(edges(r.left(), r.top() - 1, r.right() - 1, r.bottom() - 1));
    c.painter->setPen(arrow);
    // The up triangle's tip sits T(1) below the centre and widens downward, so it points up. The
    // down triangle's tip sits T(0.5) above the centre and widens upward, so it points down.
    const int x = (r.left() + r.right()) / 2, y = (r.top() + r.bottom()) / 2;
    if (up)
        triangle(c.painter, QPoint(x, y + c.style.T(1)), c.style.T(3), 1);
    else
        triangle(c.painter, QPoint(x, y - c.style.T(0.5)), c.style.T(3), -1);
}

// Draws the whole box outline with a Base fill first, then each button that the option lists in
// subControls.
void spinBox(const Complex& c)
{
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(c.option);
    if (!spin)
        return;
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(spin->palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(spin->palette.brush(QPalette::Base));
    drawOutline(c.painter, spin->rect);
    if (spin->subControls & QStyle::SC_SpinBoxUp)
        spinButton(c, spin, true);
    if (spin->subControls & QStyle::SC_SpinBoxDown)
        spinButton(c, spin, false);
}

// Unlike the spin buttons, the arrow part's hover and pressed looks follow the whole combo's
// state; activeSubControls is not checked.
void comboBox(const Complex& c)
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(c.option);
    if (!combo)
        return;
    const PainterStateSaver saver(c.painter, false);
    const QPalette& palette = combo->palette;
    c.painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(palette.brush(QPalette::Base));
    drawOutline(c.painter, combo->rect);

    // The arrow box and a downward triangle of T(4) rows are drawn in the rect the proxy gives for
    // SC_ComboBoxArrow. The triangle's tip is T(2) below the centre.
    const QRect r = c.style.proxy()->subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxArrow, c.widget);
    const QStyle::State state = combo->state;
    const bool enabled = state & QStyle::State_Enabled;
    const bool down = state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hovered = state & QStyle::State_MouseOver;
    const QColor back = palette.color(QPalette::Shadow);
    QColor fill = back;
    if (!enabled)
        fill = back.darker(120);
    else if (down)
        fill = back.lighter(130);
    else if (hovered)
        fill = back.lighter(110);
    QColor arrow = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::BrightText);
    if (enabled && hovered)
        arrow = arrow.lighter(down ? 130 : 110);
    c.painter->setBrush(fill);
    c.painter->drawRect(edges(r.left(), r.top(), r.right() - 1, r.bottom() - 1));
    c.painter->setPen(arrow);
    triangle(c.painter, QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2 + c.style.T(2)), c.style.T(4),
             -1);
}

// The parts of a scroll bar in the common order, each in its own rect and
// state.
void scrollBar(const Complex& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(c.option);
    if (!bar)
        return;
    // Each part is drawn from a copy of the option, with its own rect and state.
    QStyleOptionSlider part = *bar;
    // A range with minimum equal to maximum has nothing to scroll, so every part is drawn
    // disabled.
    if (bar->minimum == bar->maximum)
        part.state &= ~QStyle::State_Enabled;
    const QStyle::State saved = part.state;
    const struct {
        QStyle::SubControl control;
        QStyle::ControlElement element;
    } parts[] = {
        {QStyle::SC_ScrollBarSubLine, QStyle::CE_ScrollBarSubLine},
        {QStyle::SC_ScrollBarAddLine, QStyle::CE_ScrollBarAddLine},
        {QStyle::SC_ScrollBarSubPage, QStyle::CE_ScrollBarSubPage},
        {QStyle::SC_ScrollBarAddPage, QStyle::CE_ScrollBarAddPage},
        {QStyle::SC_ScrollBarFirst, QStyle::CE_ScrollBarFirst},
        {QStyle::SC_ScrollBarLast, QStyle::CE_ScrollBarLast},
        {QStyle::SC_ScrollBarSlider, QStyle::CE_ScrollBarSlider},
    };
    const QStyle* proxy = c.style.proxy();
    // The slider comes last in the table, so it is painted over the pages.
    for (const auto& p : parts) {
        if (!(bar->subControls & p.control))
            continue;
        part.rect = proxy->subControlRect(QStyle::CC_ScrollBar, bar, p.control, c.widget);
        // Parts whose rect is invalid are skipped.
        if (!part.rect.isValid())
            continue;
        // The state is reset for each part. Only the part in activeSubControls keeps Sunken and
        // MouseOver, so hovering one arrow does not light up the others.
        part.state = saved;
        if (!(bar->activeSubControls & p.control))
            part.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver);
        proxy->drawControl(p.element, &part, c.painter, c.widget);
    }
}

// Tick marks whose length grows from nothing at the minimum to the whole
// offset less 3 scaled pixels at the maximum; the far end blends into the
// window by the fraction cut off.
void sliderTicks(const Complex& c, const QStyleOptionSlider* slider, const QRect& groove, int offset)
{
    const QStyle* proxy = c.style.proxy();
    const int length = proxy->pixelMetric(QStyle::PM_SliderLength, slider, c.widget);
    const int available = proxy->pixelMetric(QStyle::PM_SliderSpaceAvailable, slider, c.widget);
    const int minimum = slider->minimum, maximum = slider->maximum;
    // When no tick interval is set, the single step is used if it spans more than 2 pixels on the
    // slider; otherwise the page step is used.
    int interval = slider->tickInterval;
    if (interval < 1) {
        const int single = QStyle::sliderPositionFromValue(minimum, maximum, slider->singleStep, available);
        const int zero = QStyle::sliderPositionFromValue(minimum, maximum, 0, available);
        interval = single - zero > 2 ? slider->singleStep : slider->pageStep;
    }
    // An interval below 2 (including 0 or a negative page step) becomes 1, and the loop then stops
    // before max + 1.
    const bool raised = interval < 2;
    if (raised)
        interval = 1;
    const double scale = c.style.scale();
    // `reach` is the tick length that is cut off at the minimum.
    const double reach = offset - 3 * scale;
    const QColor colour = extendedColor(ExtendedRole::NavigatorTicks, QColor(179, 179, 179));
    const QColor window = slider->palette.color(QPalette::Window);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int base = horizontal ? groove.left() : groove.top();
    // The loop variable is 64-bit so that `maximum + 1` cannot overflow at INT_MAX. Going one step
    // past the maximum lets a step that lands on max + 1 be clamped onto the maximum. With minimum
    // 0, maximum 9 and interval 5, the values are 0, 5 and 10 → 9. With interval 3 and maximum 10,
    // they are 0, 3, 6 and 9, and no tick falls at 10.
    for (qint64 v = minimum; v <= qint64(maximum) + 1; v += interval) {
        // With interval 1 the maximum has already been drawn, so max + 1 would draw it a second
        // time.
        if (raised && v == qint64(maximum) + 1)
            break;
        const int value = int(std::min<qint64>(v, maximum));
        // The tick lands at the handle's centre for that value: its position, plus half the handle
        // length, plus the groove's start.
        const int p = QStyle::sliderPositionFromValue(minimum, maximum, value, available) + length / 2 + base;
        // An empty range has all its ticks at the minimum.
        const double q = maximum == minimum ? 0.0 : double(qint64(maximum) - value) * reach / (double(maximum) - minimum);
        // `k` is the whole part of the cut-off; its fraction, as a percentage, blends the end
        // pixel between the window colour and the tick colour. With offset 10 and scale 1, reach
        // is 7. For value 5 of 0..10, q = 3.5, k = 3 and the blend weight is 50, so a tick above
        // runs from groove.top − 3 to groove.top − 7.
        const int k = static_cast<int>(q);
        const QColor end = blendColors(window, colour, static_cast<int>((q - k) * 100));
        const auto tick = [&](QPoint from, QPoint to) {
            c.painter->setPen(colour);
            c.painter->drawLine(from, to);
            c.painter->setPen(end);
            c.painter->drawPoint(to);
        };
        if (horizontal) {
            if (slider->tickPosition & QSlider::TicksAbove)
                tick(QPoint(p, int(groove.top() - 3 * scale)), QPoint(p, groove.top() - offset + k));
            if (slider->tickPosition & QSlider::TicksBelow)
                tick(QPoint(p, int(groove.bottom() + 3 * scale)), QPoint(p, groove.bottom() + offset - k));
        } else {
            if (slider->tickPosition & QSlider::TicksAbove)
                tick(QPoint(int(groove.left() - 3 * scale), p), QPoint(groove.left() - offset + k, p));
            if (slider->tickPosition & QSlider::TicksBelow)
                tick(QPoint(int(groove.right() + 3 * scale), p), QPoint(groove.right() + offset - k, p));
        }
    }
}

void sliderHandle(const Complex& c, const QStyleOptionSlider* slider)
{
    const QStyle* proxy = c.style.proxy();
    const QPalette& palette = slider->palette;
    const QStyle::State state = slider->state;
    const bool enabled = state & QStyle::State_Enabled;
    QColor frame = ext(c.style, ExtendedRole::SliderFrame, palette.color(QPalette::Active, QPalette::Mid));
    if (!enabled)
        frame = blendColors(frame, palette.color(QPalette::Active, QPalette::Window), 75);
    // The fill is lighter when enabled (120) than when disabled (105). Hover and press lighten it
    // further, but only when the handle itself is the active part.
    QColor fill = palette.color(QPalette::Button).lighter(enabled ? 120 : 105);
    if (enabled && (state & QStyle::State_MouseOver) && (slider->activeSubControls & QStyle::SC_SliderHandle))
        fill = fill.lighter(state & (QStyle::State_Sunken | QStyle::State_On) ? 120 : 110);
    // `e` is half the difference between the groove thickness and the handle's thickness, used to
    // inset the handle box at both of its long sides.
    const int e = (proxy->pixelMetric(QStyle::PM_SliderThickness, slider, c.widget)
                   - proxy->pixelMetric(QStyle::PM_SliderControlThickness, slider, c.widget))
                  / 2;
    const QRect h = proxy->subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle, c.widget);
    const QRect box = edges(h.left(), h.top() + e, h.right() - 1, h.bottom() - e - 1);
    c.painter->setPen(frame);
    c.painter->setBrush(fill);
    c.painter->drawRect(box);
    c.painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
    // The grip lines are spaced and placed as on the scroll-bar slider, with the gap to the sides
    // fixed at T(0.5).
    const int d = c.style.T(2), a = c.style.T(0.5);
    if (slider->orientation == Qt::Horizontal) {
        const int x = (box.left() + box.right()) / 2 + 1;
        for (int at : {x, x - d, x + d})
            c.painter->drawLine(at, box.top() + a + 1, at, box.bottom() - a);
    } else {
        const int y = (box.top() + box.bottom()) / 2 + 1;
        for (int at : {y, y - d, y + d})
            c.painter->drawLine(box.left() + a + 1, at, box.right() - a, at);
    }
}

void slider(const Complex& c)
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(c.option);
    if (!slider)
        return;
    // The order is ticks, then groove, then handle, so the handle is painted over the groove.
    const QStyle* proxy = c.style.proxy();
    const PainterStateSaver saver(c.painter, false);
    const int offset = proxy->pixelMetric(QStyle::PM_SliderTickmarkOffset, slider, c.widget);
    const QRect groove = proxy->subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderGroove, c.widget);
    // Ticks need a positive tickmark offset; with no room outside the groove, none are drawn.
    if (offset > 0 && (slider->subControls & QStyle::SC_SliderTickmarks))
        sliderTicks(c, slider, groove, offset);
    if (slider->subControls & QStyle::SC_SliderGroove) {
        QBrush brush = slider->palette.brush(QPalette::Button);
        if (const auto* gradient = qstyleoption_cast<const GradientSliderOption*>(slider)) {
            // A gradient option's groove brush replaces the Button brush, except when it is a
            // solid transparent colour, which counts as not set.
            const bool clear = gradient->groove.style() == Qt::SolidPattern && gradient->groove.color() == Qt::transparent;
            if (!clear)
                brush = gradient->groove;
        }
        c.painter->setPen(slider->palette.color(QPalette::Active, QPalette::Midlight));
        c.painter->setBrush(brush);
        drawOutline(c.painter, groove);
    }
    if (slider->subControls & QStyle::SC_SliderHandle)
        sliderHandle(c, slider);
}

// The common group box with its title in bold.
void groupBox(const Complex& c)
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(c.option);
    if (!box)
        return;
    const PainterStateSaver saver(c.painter, true);
    // The widget's font is used, or the painter's when there is no widget, and made bold.
    QFont bold = c.widget ? c.widget->font() : c.painter->font();
    bold.setWeight(QFont::Bold);
    c.painter->setFont(bold);
    // The call is qualified with QCommonStyle, so it skips virtual dispatch and does not come back
    // into this style's drawComplexControl.
    c.style.QCommonStyle::drawComplexControl(QStyle::CC_GroupBox, box, c.painter, c.widget);
}

void iconButton(const Complex& c)
{
    const auto* button = qstyleoption_cast<const IconButtonOption*>(c.option);
    if (!button)
        return;
    // Mode priority: disabled first, then pressed (Selected), then hovered (Active). The checked
    // flag picks the icon's On state on its own.
    QIcon::Mode mode = QIcon::Normal;
    if (!(button->state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (button->pressed)
        mode = QIcon::Selected;
    else if (button->state & QStyle::State_MouseOver)
        mode = QIcon::Active;
    button->icon.paint(c.painter, button->rect, Qt::AlignCenter, mode, button->checked ? QIcon::On : QIcon::Off);
}

// Lines on the sides of a dock area that face other areas, in coordinates
// from (0, 0).
void dockAreaFrame(const Complex& c)
{
    const auto* dock = qstyleoption_cast<const DockAreaFrameOption*>(c.option);
    if (!dock)
        return;
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(dock->palette.color(QPalette::Active, QPalette::Midlight));
    const int right = dock->rect.right(), bottom = dock->rect.bottom();
    const QLine top(0, 0, right, 0), low(0, bottom, right, bottom), left(0, 0, 0, bottom), side(right, 0, right, bottom);
    // Side areas always get top and bottom lines, with left or right lines only where that edge is
    // positive. Top and bottom areas do the reverse. Any other area gets only the left and right
    // lines.
    switch (dock->area) {
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea:
        c.painter->drawLine(top);
        c.painter->drawLine(low);
        if (dock->leftEdge > 0)
            c.painter->drawLine(left);
        if (dock->rightEdge > 0)
            c.painter->drawLine(side);
        break;
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea:
        c.painter->drawLine(left);
        c.painter->drawLine(side);
        if (dock->topEdge > 0)
            c.painter->drawLine(top);
        if (dock->bottomEdge > 0)
            c.painter->drawLine(low);
        break;
    default:
        c.painter->drawLine(left);
        c.painter->drawLine(side);
        break;
    }
}

// Outlines the rect one pixel in from each side, in Midlight.
void insetFrame(const Complex& c)
{
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(c.palette().color(QPalette::Active, QPalette::Midlight));
    drawOutline(c.painter, c.rect().adjusted(1, 1, -1, -1));
}

// False for the controls the common style draws.
bool drawOwnComplexControl(QStyle::ComplexControl control, const Complex& c)
{
    using S = QStyle;
    // The switch is on an unsigned value because the custom controls, from IconButton on, are not
    // QStyle enumerators. Returning false sends every other control to the common style.
    switch (unsigned(control)) {
    case S::CC_SpinBox: spinBox(c); return true;
    case S::CC_ComboBox: comboBox(c); return true;
    case S::CC_ScrollBar: scrollBar(c); return true;
    case S::CC_Slider: slider(c); return true;
    case S::CC_ToolButton: toolButton(c); return true;
    case S::CC_GroupBox: groupBox(c); return true;
    case IconButton: iconButton(c); return true;
    case DockSeparators: dockSeparators(c); return true;
    case DockAreaFrame: dockAreaFrame(c); return true;
    case FloatingDockFrame: insetFrame(c); return true;
    case RollupHeader: rollupHeader(c); return true;
    case ColourPairLarge: colourPair(c, ColourPairLarge); return true;
    case ColourPairSmall: colourPair(c, ColourPairSmall); return true;
    case ColourComponentSlider: colourComponentSlider(c); return true;
    case RangeSlider: rangeSlider(c); return true;
    default: return false;
    }
}

} // namespace

void NorvoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    // A call without an option or a painter draws nothing.
    if (!option || !painter)
        return;
    const DrawnOption drawn(option, widget);
    // The common style receives the same drawn.complex() option that the style's own controls
    // would have used.
    if (!drawOwnComplexControl(control, Complex{*this, drawn.complex(), painter, widget}))
        QCommonStyle::drawComplexControl(control, drawn.complex(), painter, widget);
}

} // namespace Norvo::Style
