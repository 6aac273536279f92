// The Modern look's complex controls: rounded spin boxes and combo boxes
// with pictured arrows, button-less scroll bars with a pill, flat sliders
// with a round handle, and tool buttons with their shaped variants and a
// glow behind hovered text; their sub-control rectangles and hit tests.
// The library's own complex controls are in custom_complex.cpp; every
// other control is NorvoStyle's.

#include "gui/fake_disabled.h"
#include "gui/modern/controls.h"
#include "gui/modern/paint.h"
#include "gui/norvo/complex_parts.h"
#include "gui/paint_helpers.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QPainterPath>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace Norvo::Style {
namespace {

using Modern::Call;
using Modern::ElementPainter;
using Modern::optionOf;
using R = ExtendedRole;
using S = QStyle;

const QStyleOptionComplex* complexOf(const Call& c) { return static_cast<const QStyleOptionComplex*>(c.option); }

// Goes through the virtual subControlRect, so when the style is a ModernStyle the rectangles these
// painters use are the same ones ModernStyle::subControlRect below gives to layouts and hit tests.
QRect subControl(const Call& c, S::ComplexControl control, S::SubControl sub)
{
    return c.style.subControlRect(control, complexOf(c), sub, c.widget);
}

// The centre of a rectangle, halves kept.
QPointF centreOf(const QRect& r) { return QPointF(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0); }

void drawSpinBox(const Call& c)
{
    // Any option that is not a spin-box option paints nothing.
    if (!optionOf<QStyleOptionSpinBox>(c.option, 1))
        return;
    const QRect& r = c.rect();
    const bool focus = c.has(S::State_HasFocus);
    const bool box = isPropertyTrue(c.widget, Property::BoxBorder);
    // Pen width: 2 with keyboard focus, 1 for a BoxBorder box, otherwise one scaled unit from
    // c.S(1).
    const double p = focus ? 2 : box ? 1 : c.S(1);
    QPen pen(focus ? c.ext(R::OnKeyBoardFocusColor) : c.ext(R::SpinBoxFrameColor), p);
    // Miter joins keep the corners of the square BoxBorder frame sharp instead of bevelled.
    pen.setJoinStyle(Qt::MiterJoin);
    c.painter->setPen(pen);
    c.painter->setBrush(c.ext(R::SpinBoxBackgroundColor));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The stroke is centred on the path, so the frame is inset by half the pen width to keep it
    // inside r; with the focus pen of 2 the rectangle moves in by 1 on each side and loses 2 in
    // width and height.
    const QRectF frame(r.x() + p / 2, r.y() + p / 2, r.width() - p, r.height() - p);
    if (box)
        c.painter->drawRect(frame);
    else
        c.painter->drawRoundedRect(frame, 4 * c.scale(), 4 * c.scale());
    // Only spin boxes with SpinBoxDownArrow get an arrow; spinBoxRect gives a down rectangle, and
    // no up rectangle, only for them.
    if (isPropertyTrue(c.widget, Property::SpinBoxDownArrow)) {
        const QRect down = subControl(c, S::CC_SpinBox, S::SC_SpinBoxDown);
        // The arrow picture is placed from the midpoint of the down rectangle, moved 3 scaled
        // units left and one down; a disabled box gets the disabled picture.
        drawLightenedPixmap(c.painter, arrowPicturePath(c.has(S::State_Enabled) ? "normal" : "disabled"),
                            arrowLightening(), (down.left() + down.right()) / 2.0 - 3 * c.scale(),
                            (down.top() + down.bottom()) / 2.0 + c.scale());
    }
    // Antialiasing is switched off before returning, not restored to whatever it was before.
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

void drawComboBox(const Call& c)
{
    const auto* combo = optionOf<QStyleOptionComboBox>(c.option, 1);
    if (!combo)
        return;
    const bool enabled = c.has(S::State_Enabled);
    // Hovered, on or pressed counts as hot, but only while the box is enabled.
    const bool hot = enabled && (combo->state & (S::State_MouseOver | S::State_On | S::State_Sunken));
    const bool editable = enabled && combo->editable;
    // An editable box gets the spin-box background; a hot, non-editable one gets the active tab
    // header colour; any other gets the window colour.
    c.painter->setBrush(editable ? c.ext(R::SpinBoxBackgroundColor)
                        : hot    ? c.ext(R::ActiveTabHeaderColor)
                                 : c.color(QPalette::Window));
    const bool focus = c.has(S::State_HasFocus);
    const double p = focus ? 2 : c.S(1);
    c.painter->setPen(QPen(focus ? c.ext(R::OnKeyBoardFocusColor) : c.ext(R::ComboBoxFrameColor), p));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The frame rectangle comes from comboBoxRect, which returns the whole option rect for
    // SC_ComboBoxFrame.
    const QRect f = subControl(c, S::CC_ComboBox, S::SC_ComboBoxFrame);
    c.painter->drawRoundedRect(QRectF(f.x() + p / 2, f.y() + p / 2, f.width() - p, f.height() - p), 4 * c.scale(),
                               4 * c.scale());
    const QRect a = subControl(c, S::CC_ComboBox, S::SC_ComboBoxArrow);
    // The picture is disabled for a disabled box, checked for a hot non-editable one, otherwise
    // normal, so an editable box's arrow never shows hover.
    const char* state = !enabled ? "disabled" : hot && !editable ? "checked" : "normal";
    // centreOf keeps the half pixel, so an arrow rectangle of odd size is still centred exactly.
    const QPointF centre = centreOf(a);
    drawLightenedPixmap(c.painter, arrowPicturePath(state), arrowLightening(), centre.x() - 3 * c.scale(),
                        centre.y() + c.scale());
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

// The Modern edge lines: a horizontal bar's top always, its bottom unless
// it has none, its ends when asked; a vertical bar's sides unless they are
// left out, its ends when asked.
void drawScrollBarEdges(const Call& c, const QStyleOptionSlider* bar)
{
    const QRect& r = c.rect();
    const bool ends = isPropertyTrue(c.widget, Property::DrawScrollEndLines);
    // Draws with the pen the caller set; Modern::drawScrollBar sets Midlight before calling this.
    if (bar->orientation == Qt::Horizontal) {
        c.painter->drawLine(r.topLeft(), r.topRight());
        if (!isPropertyTrue(c.widget, Property::NoDownBorder))
            c.painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (ends) {
            c.painter->drawLine(r.topLeft(), r.bottomLeft());
            c.painter->drawLine(r.topRight(), r.bottomRight());
        }
    } else {
        if (!isPropertyTrue(c.widget, Property::NoScrollLeftBorder))
            c.painter->drawLine(r.topLeft(), r.bottomLeft());
        if (!isPropertyTrue(c.widget, Property::NoScrollRightBorder))
            c.painter->drawLine(r.topRight(), r.bottomRight());
        if (ends) {
            c.painter->drawLine(r.topLeft(), r.topRight());
            c.painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
}

// The shared scroll-bar painter takes the edge lines as a parameter; here it gets the Modern ones.
void drawScrollBar(const Call& c) { Modern::drawScrollBar(c, drawScrollBarEdges); }

void drawSlider(const Call& c)
{
    const auto* slider = optionOf<QStyleOptionSlider>(c.option, 1);
    if (!slider)
        return;
    const QRect groove = subControl(c, S::CC_Slider, S::SC_SliderGroove);
    QBrush left = c.ext(R::SliderLeftColor);
    // darker(120) divides the window-base colour's value by 1.2.
    QBrush right = c.ext(R::WindowBase).darker(120);
    if (const auto* gradient = qstyleoption_cast<const GradientSliderOption*>(slider)) {
        const QBrush& own = gradient->groove;
        // A gradient option's groove brush replaces both sides, except a solid brush with alpha 0,
        // which leaves the default colours.
        if (!(own.style() == Qt::SolidPattern && own.color().alpha() == 0))
            left = right = own;
    }
    const int t = static_cast<int>(c.style.pixelMetric(S::PixelMetric(S::PM_CustomBase + 28), slider, c.widget) *
                                   c.scale());
    // Centres the t-thick bar across the slider's thickness; a thickness of 20 and t of 4 give an
    // offset of 8.
    const int offset = (c.style.pixelMetric(S::PM_SliderThickness, slider, c.widget) - t) / 2;
    const QRect handle = subControl(c, S::CC_Slider, S::SC_SliderHandle);
    // The groove splits at the handle's centre: with centre.x 50 the left brush covers up to x 49
    // and the right brush starts at 50, so the two parts never overlap.
    const QPoint centre = handle.center();
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    if (slider->orientation == Qt::Horizontal) {
        const int top = groove.top() + offset;
        c.painter->fillRect(QRect(QPoint(groove.left(), top), QPoint(centre.x() - 1, top + t - 1)), left);
        c.painter->fillRect(QRect(QPoint(centre.x(), top), QPoint(groove.right(), top + t - 1)), right);
    } else {
        const int x = groove.left() + offset;
        // In a vertical slider the part above the handle's centre gets the left brush and the part
        // below gets the right one.
        c.painter->fillRect(QRect(QPoint(x, groove.top()), QPoint(x + t - 1, centre.y() - 1)), left);
        c.painter->fillRect(QRect(QPoint(x, centre.y()), QPoint(x + t - 1, groove.bottom())), right);
    }
    const bool enabled = c.has(S::State_Enabled);
    c.painter->setBrush(c.ext(enabled ? R::SliderHandleColor : R::SliderDisableHandleColor));
    c.painter->setPen(c.ext(enabled ? R::SliderHandleFrameColor : R::SliderDisableHandleFrameColor));
    // The ellipse is inset half a pixel and made one pixel smaller, so the antialiased outline
    // falls on the handle's own pixels.
    c.painter->drawEllipse(QRectF(handle.x() + 0.5, handle.y() + 0.5, handle.width() - 1, handle.height() - 1));
}

bool isPreferredHeight(const QWidget* widget)
{
    // A null widget counts as false; only a vertical size policy of exactly Preferred switches
    // text-only buttons to left-aligned, wrapped text.
    return widget && widget->sizePolicy().verticalPolicy() == QSizePolicy::Preferred;
}

// Tool buttons ----------------------------------------------------------------

// The scroll arrows of a tab bar: small framed boxes with a line arrow.
void drawScrollArrowBox(const Call& c, const QToolButton* button)
{
    const QRect& r = c.rect();
    // A box taller than it is wide loses 1 pixel on the right and 2 at the bottom; any other box
    // loses 2 on the right and 1 at the bottom.
    const QRect box = r.width() < r.height() ? r.adjusted(0, 0, -1, -2) : r.adjusted(0, 0, -2, -1);
    QColor arrow = c.ext(R::SliderArrow, c.color(QPalette::BrightText));
    QColor fill = c.ext(R::ButtonNormalColor);
    if (c.has(S::State_Enabled) && c.has(S::State_MouseOver)) {
        // On hover the arrow and fill are lightened by 10%, or by 20% when the button is also on
        // or pressed.
        const int factor = c.option->state & (S::State_On | S::State_Sunken) ? 120 : 110;
        arrow = arrow.lighter(factor);
        fill = fill.lighter(factor);
    } else if (!c.has(S::State_Enabled)) {
        // A disabled button's arrow colour is mixed with the fill colour.
        arrow = blendColors(arrow, fill, 50);
    }
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(fill);
    c.painter->drawRect(box);
    c.painter->setPen(arrow);
    // Every arrow type other than down, left or right is drawn as an up arrow; NoArrow never gets
    // here, because drawTabScrollArrow turns it away.
    const int direction = button->arrowType() == Qt::DownArrow    ? ArrowDown
                          : button->arrowType() == Qt::LeftArrow  ? ArrowLeft
                          : button->arrowType() == Qt::RightArrow ? ArrowRight
                                                                  : ArrowUp;
    drawArrowLines(c.painter, box.center(), c.T(4), c.T(2), direction);
}

// The glow behind the text of a hovered text-only button.
void drawGlow(const Call& c, const QStyleOptionToolButton* tool)
{
    const QRect& r = c.rect();
    // g is the glow's size in scaled units; the text area below is derived from it.
    const int g = c.S(5);
    // The text is first painted alone into a transparent image of the button's size, so glowImage
    // can build the glow from the text's shape.
    QImage text(r.size(), QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    {
        // The inner painter lives only inside this block, so it has finished with the image before
        // glowImage reads it.
        QPainter painter(&text);
        painter.setFont(tool->font);
        // The area leaves (g + 1) / 2 pixels at the bottom, 3 for g = 5. drawToolButtonText uses
        // the same area, so the text drawn later lies on its glow.
        QRect area(QPoint(0, 0), QPoint(r.width() - 1, r.height() - 1 - (g + 1) / 2));
        int flags = Qt::AlignCenter;
        // Preferred-height buttons indent by g and align left with word wrap, again as in
        // drawToolButtonText.
        if (isPreferredHeight(c.widget)) {
            area.setLeft(g);
            flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        }
        c.style.drawItemText(&painter, area, flags, tool->palette, true, tool->text, QPalette::ButtonText);
    }
    // The glow goes at the button's top-left; drawShapedToolButton paints the real text over it
    // afterwards.
    c.painter->drawImage(r.topLeft(), glowImage(text, g, c.ext(R::ProductModeHoveredColor)));
}

// The icon of a shaped button over the frames its widget asks for, the
// extra frame last.
void drawToolButtonIcon(const Call& c, const QStyleOptionToolButton* tool, ElementPainter frame)
{
    const QRect& r = c.rect();
    if (isPropertyTrue(c.widget, Property::LearnPanelScrollButtons)) {
        // LearnPanelScrollButtons buttons get a flat grey fill and a darker grey outline under the
        // icon.
        c.painter->fillRect(r, QColor(155, 155, 155));
        c.painter->setPen(QColor(130, 130, 130));
        c.painter->setBrush(Qt::NoBrush);
        c.painter->drawRect(r);
    }
    if (isPropertyTrue(c.widget, Property::LayoutScrollButtons)) {
        const double p = c.S(1);
        c.painter->setBrush(c.color(QPalette::Window));
        c.painter->setPen(QPen(c.ext(R::ComboBoxFrameColor), p));
        c.painter->setRenderHint(QPainter::Antialiasing, true);
        // Besides the half-pen inset, the body is one pixel narrower and shorter than r.
        const QRectF body(r.x() + p / 2, r.y() + p / 2, r.width() - 1 - p, r.height() - 1 - p);
        QPainterPath path;
        // A rounded rectangle united with a square half rounds only one side: Left squares the
        // right half, otherwise the left half is squared. Winding fill and simplified() merge the
        // two shapes into a single outline without a seam.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(body, c.S(4), c.S(4));
        const bool left = isPropertyTrue(c.widget, Property::Left);
        path.addRect(left ? QRectF(body.center().x(), body.top(), body.width() / 2, body.height())
                          : QRectF(body.left(), body.top(), body.width() / 2, body.height()));
        c.painter->drawPath(path.simplified());
        c.painter->setRenderHint(QPainter::Antialiasing, false);
    }
    // The caller's extra frame is drawn after the property frames and before the icon, so the icon
    // lies above it.
    if (frame)
        frame(c);
    Modern::drawCentredIcon(c, tool);
}

void drawToolButtonText(const Call& c, const QStyleOptionToolButton* tool, Shape shape)
{
    const QRect& r = c.rect();
    // An AboutButton gets white text, centred horizontally and set on the bottom edge raised by
    // c.T(10); returning early keeps the other alignment rules from applying.
    if (shape == Shape::AboutButton) {
        QPalette palette = tool->palette;
        palette.setColor(QPalette::ButtonText, Qt::white);
        c.style.proxy()->drawItemText(c.painter, QRect(r.topLeft(), QPoint(r.right(), r.bottom() - c.T(10))),
                                      Qt::AlignHCenter | Qt::AlignBottom, palette, tool->state & S::State_Enabled,
                                      tool->text, QPalette::ButtonText);
        return;
    }
    QRect area = r;
    // Text under an icon sits at the bottom centre; in every other style it is centred.
    int flags = tool->toolButtonStyle == Qt::ToolButtonTextUnderIcon ? Qt::AlignHCenter | Qt::AlignBottom
                                                                      : Qt::AlignCenter;
    // Plain text-only buttons use the same area and flags as drawGlow, so the text and its glow
    // line up.
    if (shape == Shape::None && tool->toolButtonStyle == Qt::ToolButtonTextOnly) {
        const int g = c.S(5);
        area.setBottom(area.bottom() - (g + 1) / 2);
        if (isPreferredHeight(c.widget)) {
            area.setLeft(area.left() + g);
            flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        }
    }
    c.painter->setFont(tool->font);
    c.style.proxy()->drawItemText(c.painter, area, flags, tool->palette, tool->state & S::State_Enabled, tool->text,
                                  QPalette::ButtonText);
}

} // namespace

namespace Modern {

void drawScrollBar(const Call& c, ScrollBarEdges edges)
{
    const auto* bar = optionOf<QStyleOptionSlider>(c.option, 1);
    if (!bar)
        return;
    c.painter->setBrush(c.color(QPalette::Window));
    // The background is filled first, and the Midlight pen set here is what the edges callback
    // draws with.
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->fillRect(c.rect(), c.color(QPalette::Window));
    edges(c, bar);
    // Without the slider sub-control, only the background and edges are painted.
    if (!(bar->subControls & S::SC_ScrollBarSlider))
        return;
    // Works on a copy, so changing the state and rect never touches the caller's option.
    QStyleOptionSlider slider = *bar;
    // An empty range draws the slider disabled. With ModernStyle's scrollBarRect a disabled slider
    // has no rectangle, so the invalid result leaves the copy with the whole bar's rect.
    if (bar->minimum == bar->maximum)
        slider.state &= ~S::State_Enabled;
    const QRect rect = c.style.subControlRect(S::CC_ScrollBar, &slider, S::SC_ScrollBarSlider, c.widget);
    if (rect.isValid())
        slider.rect = rect;
    // Hover and pressed are cleared unless the slider itself is the active sub-control, so
    // hovering a page area does not light up the pill.
    if (!(bar->activeSubControls & S::SC_ScrollBarSlider))
        slider.state &= ~(S::State_MouseOver | S::State_Sunken);
    c.style.drawControl(S::CE_ScrollBarSlider, &slider, c.painter, c.widget);
}

bool drawTabScrollArrow(const Call& c)
{
    const auto* button = qobject_cast<const QToolButton*>(c.widget);
    // Only a tool button whose direct parent is a QTabBar and which has an arrow counts; the true
    // result tells drawToolButton to stop.
    if (!button || !qobject_cast<const QTabBar*>(button->parentWidget()) || button->arrowType() == Qt::NoArrow)
        return false;
    drawScrollArrowBox(c, button);
    return true;
}

// An ordinary tool button, drawn the common way with hover colours.
void drawPlainToolButton(const Call& c, const QStyleOptionToolButton* tool)
{
    QStyleOptionToolButton copy = *tool;
    const bool hovered = tool->state & S::State_MouseOver;
    // Each of the three colour groups is changed alike, so the hover colours hold whatever group
    // the button is painted in.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush highlighted = copy.palette.brush(group, QPalette::HighlightedText);
        // An enabled, hovered button draws its text in the HighlightedText brush.
        if ((tool->state & S::State_Enabled) && hovered)
            copy.palette.setBrush(group, QPalette::ButtonText, highlighted);
        // For menu buttons the Dark role also takes HighlightedText: under a ToolBar parent only
        // while hovered, under a TopBar parent always.
        if (tool->features & QStyleOptionToolButton::HasMenu) {
            const Shape parent = widgetShape(c.widget ? c.widget->parentWidget() : nullptr);
            if ((parent == Shape::ToolBar && hovered) || parent == Shape::TopBar)
                copy.palette.setBrush(group, QPalette::Dark, highlighted);
        }
    }
    // Calls QCommonStyle's version directly rather than the virtual drawComplexControl, which for
    // CC_ToolButton would come back through painterOf to drawToolButton and here again.
    static_cast<const QCommonStyle&>(c.style).QCommonStyle::drawComplexControl(S::CC_ToolButton, &copy, c.painter,
                                                                              c.widget);
    if (!(tool->state & S::State_HasFocus))
        return;
    // A 2-pixel focus pen on a rectangle inset by 1 keeps the whole stroke inside the button.
    QPen pen(c.ext(R::OnKeyBoardFocusColor), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    c.painter->setPen(pen);
    c.painter->setBrush(Qt::NoBrush);
    const QRect& r = c.rect();
    c.painter->drawRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2));
}

void drawCentredIcon(const Call& c, const QStyleOptionToolButton* tool)
{
    const bool hovered = tool->state & S::State_MouseOver;
    // Mode: Disabled when disabled, Selected when hovered and pressed, Active when only hovered,
    // otherwise Normal; State_On chooses the icon's On state.
    const QIcon::Mode mode = !(tool->state & S::State_Enabled)            ? QIcon::Disabled
                             : hovered && (tool->state & S::State_Sunken) ? QIcon::Selected
                             : hovered                                    ? QIcon::Active
                                                                          : QIcon::Normal;
    tool->icon.paint(c.painter, c.rect(), Qt::AlignCenter, mode, tool->state & S::State_On ? QIcon::On : QIcon::Off);
}

void drawToolButtonPanel(const Call& c, const QStyleOptionToolButton* tool, bool bare)
{
    // The panel is drawn for every button that is not bare, and for a bare button that has neither
    // text nor an icon with a valid size up to 512×512. A bare button with an icon or text gets no
    // panel.
    if (!bare || !(tool->icon.actualSize(QSize(512, 512)).isValid() || !tool->text.isEmpty())) {
        c.style.proxy()->drawPrimitive(S::PE_PanelButtonTool, tool, c.painter, c.widget);
        return;
    }
    // Without a panel, only a widget that fills its background gets the window colour behind it.
    if (c.widget && c.widget->autoFillBackground())
        c.painter->fillRect(c.rect(), c.widget->palette().color(QPalette::Window));
}

void drawShapedToolButton(const Call& c, const QStyleOptionToolButton* tool, Shape shape, ElementPainter iconFrame)
{
    // Buttons of Shape::None and AboutButton count as bare; every other shape gets the normal
    // panel.
    drawToolButtonPanel(c, tool, shape == Shape::None || shape == Shape::AboutButton);
    // Text-only buttons never draw an icon; only an enabled, hovered one of Shape::None gets the
    // glow, before its text.
    if (tool->toolButtonStyle == Qt::ToolButtonTextOnly) {
        if (shape == Shape::None && (tool->state & S::State_Enabled) && (tool->state & S::State_MouseOver))
            drawGlow(c, tool);
    } else if (!tool->icon.isNull()) {
        drawToolButtonIcon(c, tool, iconFrame);
    }
    if (!tool->text.isEmpty() && tool->toolButtonStyle != Qt::ToolButtonIconOnly)
        drawToolButtonText(c, tool, shape);
    // The menu indicator comes last, over the panel, icon and text.
    if (tool->features & QStyleOptionToolButton::HasMenu)
        toolButtonMenuIndicator(Complex{c.style, tool, c.painter, c.widget}, tool, shape);
}

} // namespace Modern

namespace {

void drawToolButton(const Call& c)
{
    // Tab-bar scroll arrows are checked before anything else and drawn in their own way.
    if (Modern::drawTabScrollArrow(c))
        return;
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(c.option);
    if (!tool)
        return;
    const Shape shape = widgetShape(c.widget);
    // Plain buttons draw their own focus frame in drawPlainToolButton; shaped buttons get theirs
    // here, after everything else is painted.
    if (!isShapedToolButton(shape)) {
        Modern::drawPlainToolButton(c, tool);
        return;
    }
    Modern::drawShapedToolButton(c, tool, shape);
    if (tool->state & S::State_HasFocus)
        drawKeyboardFocusFrame(c.painter, c.rect(), c.ext(R::OnKeyBoardFocusColor), c.scale());
}

ElementPainter painterOf(int control)
{
    switch (control) {
    case S::CC_SpinBox: return drawSpinBox;
    case S::CC_ComboBox: return drawComboBox;
    case S::CC_ScrollBar: return drawScrollBar;
    case S::CC_Slider: return drawSlider;
    case S::CC_ToolButton: return drawToolButton;
    // Any other control is left to customComplexPainter; when that gives no painter,
    // drawComplexControl falls back to NorvoStyle.
    default: return Modern::customComplexPainter(control);
    }
}

// Sub-control rectangles ----------------------------------------------------

QRect spinBoxRect(const ModernStyle& style, const QStyleOptionSpinBox* spin, S::SubControl sub, const QWidget* widget)
{
    const QRect& r = spin->rect;
    // A spin box without a frame is treated as having a frame width of 1.
    const int fw = spin->frame ? style.pixelMetric(S::PM_SpinBoxFrameWidth, spin, widget) : 1;
    QRect result = r;
    if (isPropertyTrue(widget, Property::SpinBoxDownArrow)) {
        // button is the x where the arrow's area begins. For r spanning x 0 to 99, fw 2 and
        // style.T(16) taken as 16, it is 81: the down rectangle starts at x 83 with y 0 and is
        // r.height() square, and the edit field runs from (8, fw - 2) to x 81.
        const int button = r.right() - style.T(16) - fw;
        // With a down arrow the spin box has no up button, so hitTestComplexControl never reports
        // one.
        if (sub == S::SC_SpinBoxUp)
            return QRect();
        if (sub == S::SC_SpinBoxDown)
            result = QRect(button - r.left() + 2, fw - 2, r.height(), r.height());
        else if (sub == S::SC_SpinBoxEditField)
            result = QRect(QPoint(r.left() + fw + 6, r.top() + fw - 2), QPoint(button, r.bottom() - fw));
    } else if (sub == S::SC_SpinBoxEditField) {
        // Without the down arrow, only the edit field changes: it is inset by fw at the sides and
        // bottom and by fw - 2 at the top. Every other sub-control gets the whole rect.
        result = QRect(QPoint(r.left() + fw, r.top() + fw - 2), QPoint(r.right() - fw, r.bottom() - fw));
    }
    // The rectangle is mirrored for right-to-left boxes.
    return S::visualRect(spin->direction, r, result);
}

QRect comboBoxRect(const ModernStyle& style, const QStyleOptionComboBox* combo, S::SubControl sub,
                   const QWidget* widget)
{
    const QRect& r = combo->rect;
    QRect result;
    switch (sub) {
    case S::SC_ComboBoxArrow:
        // For a right edge at 99 and style.S(16) and S(1) taken as 16 and 1, the arrow spans x 83
        // to 98, and the edit field below ends at x 83.
        result = QRect(QPoint(r.right() - style.S(16), r.top() + style.S(1)), QPoint(r.right() - 1, r.bottom() - style.S(1)));
        break;
    case S::SC_ComboBoxEditField: {
        const int f = style.pixelMetric(S::PM_DefaultFrameWidth, combo, widget);
        result = QRect(QPoint(r.left() + f, r.top() + f), QPoint(r.right() - style.S(16), r.bottom() - f));
        break;
    }
    case S::SC_ComboBoxFrame: result = r; break;
    // Other sub-controls skip NorvoStyle and go straight to QCommonStyle.
    default: result = style.QCommonStyle::subControlRect(S::CC_ComboBox, combo, sub, widget); break;
    }
    return S::visualRect(combo->direction, r, result);
}

// Where a slider starts within `span` pixels for a value: the value's share
// of the range, rounded as Qt rounds it, but reckoned in 64 bits so that a
// range as wide as all of int does not overflow.
int sliderPosition(qint64 minimum, qint64 maximum, qint64 value, int span, bool upsideDown)
{
    // An empty span or range puts the slider at 0.
    if (span <= 0 || maximum <= minimum)
        return 0;
    value = std::clamp(value, minimum, maximum);
    const qint64 range = maximum - minimum;
    // Upside down, the position is measured from the maximum instead of the minimum.
    const qint64 p = upsideDown ? maximum - value : value - minimum;
    // Up to this range, p ≤ range and span < 2^31 keep 2·p·span below about 2^51, well within
    // qint64. Wider ranges use double division, which truncates.
    if (range > INT_MAX / 4096)
        return static_cast<int>(double(p) / (double(range) / span));
    // This is p·span/range rounded half up. Range 10, p 3 and span 100 give (600 + 10) / 20 = 30;
    // p 1 and span 15 give (30 + 10) / 20 = 2, so 1.5 rounds up.
    return static_cast<int>((2 * p * span + range) / (2 * range));
}

// The slider of a scroll bar along its length: where it starts and how
// long it is.
struct ScrollSlider {
    int start;
    int length;
};

ScrollSlider scrollSlider(const ModernStyle& style, const QStyleOptionSlider* bar, const QWidget* widget)
{
    const int total = bar->orientation == Qt::Horizontal ? bar->rect.width() : bar->rect.height();
    // Taking the range in 64 bits keeps maximum - minimum from overflowing int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    const int least = style.pixelMetric(S::PM_ScrollBarSliderMin, bar, widget);
    int length = total;
    // With an empty range the slider fills the whole bar.
    if (range > 0) {
        // Past 2^30 the page step says nothing about the slider's length.
        length = range >= (qint64(1) << 30)
                     ? least
                     : std::max<qint64>(least, qint64(total) * bar->pageStep / (range + bar->pageStep));
        length = std::min(length, total);
    }
    // The slider moves within what is left of the bar after its own length.
    const int start = sliderPosition(bar->minimum, bar->maximum, bar->sliderPosition, total - length, bar->upsideDown);
    return {start, length};
}

QRect scrollBarRect(const ModernStyle& style, const QStyleOptionSlider* bar, S::SubControl sub, const QWidget* widget)
{
    const QRect& r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // A stretch of the bar along its length, across its whole width.
    const auto along = [&](int from, int to) {
        return horizontal ? QRect(QPoint(r.left() + from, r.top()), QPoint(r.left() + to, r.bottom()))
                          : QRect(QPoint(r.left(), r.top() + from), QPoint(r.right(), r.top() + to));
    };
    const ScrollSlider slider = scrollSlider(style, bar, widget);
    const int total = horizontal ? r.width() : r.height();
    QRect result;
    switch (sub) {
    case S::SC_ScrollBarAddLine:
    // These scroll bars have no line buttons, so both give an empty rectangle.
    case S::SC_ScrollBarSubLine: return QRect();
    case S::SC_ScrollBarGroove: result = r; break;
    case S::SC_ScrollBarSlider:
        // A disabled bar has no slider rectangle; Modern::drawScrollBar relies on this to keep the
        // whole bar's rect.
        if (!(bar->state & S::State_Enabled))
            return QRect();
        // The slider is inset by 1 pixel across the bar's width but not along its length.
        result = horizontal ? QRect(QPoint(r.left() + slider.start, r.top() + 1),
                                    QPoint(r.left() + slider.start + slider.length - 1, r.bottom() - 1))
                            : QRect(QPoint(r.left() + 1, r.top() + slider.start),
                                    QPoint(r.right() - 1, r.top() + slider.start + slider.length - 1));
        break;
    // The page areas reach from the ends of the bar to the slider, so that
    // every point of the bar belongs to a part.
    case S::SC_ScrollBarSubPage: result = along(0, slider.start - 1); break;
    case S::SC_ScrollBarAddPage: result = along(slider.start + slider.length, total - 1); break;
    default: result = style.QCommonStyle::subControlRect(S::CC_ScrollBar, bar, sub, widget); break;
    }
    // Only valid rectangles are mirrored for right-to-left; invalid ones are returned as they are.
    return result.isValid() ? S::visualRect(bar->direction, r, result) : result;
}

QRect sliderRect(const ModernStyle& style, const QStyleOptionSlider* slider, S::SubControl sub, const QWidget* widget)
{
    const QRect& r = slider->rect;
    const int control = style.pixelMetric(S::PM_SliderControlThickness, slider, widget);
    const int thickness = style.pixelMetric(S::PM_SliderThickness, slider, widget);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    switch (sub) {
    case S::SC_SliderGroove:
        // The groove is a band as thick as the slider thickness metric, at the top or left of the
        // rect.
        return horizontal ? QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.top() + thickness - 1))
                          : QRect(QPoint(r.left(), r.top()), QPoint(r.left() + thickness - 1, r.bottom()));
    case S::SC_SliderHandle: {
        // The handle's offset along the slider comes from the space the style reports as
        // available, not from the rect's length.
        const int p = sliderPosition(slider->minimum, slider->maximum, slider->sliderPosition,
                                     style.pixelMetric(S::PM_SliderSpaceAvailable, slider, widget), slider->upsideDown);
        // o centres the square handle, control pixels on a side, across the groove's thickness.
        const int o = (thickness - control) / 2;
        return horizontal ? QRect(r.left() + p, r.top() + o, control, control)
                          : QRect(r.left() + o, r.top() + p, control, control);
    }
    default: return style.QCommonStyle::subControlRect(S::CC_Slider, slider, sub, widget);
    }
}

} // namespace

QRect ModernStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                  const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox:
        // Each control is handled here only when its option has the matching type; any other
        // option falls through to NorvoStyle.
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option))
            return spinBoxRect(*this, spin, subControl, widget);
        break;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            return comboBoxRect(*this, combo, subControl, widget);
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return scrollBarRect(*this, bar, subControl, widget);
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return sliderRect(*this, slider, subControl, widget);
        break;
    default: break;
    }
    return NorvoStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl ModernStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                      const QPoint& pos, const QWidget* widget) const
{
    // A spin box's only button is the down arrow it may draw; the rest of
    // it belongs to its text field, so a click beside the text never steps.
    if (control == CC_SpinBox && qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
        // A point outside the spin box hits nothing.
        if (!option->rect.contains(pos))
            return SC_None;
        // The down button counts only for boxes that draw it; every other point inside belongs to
        // the edit field.
        if (isPropertyTrue(widget, Property::SpinBoxDownArrow)
            && subControlRect(control, option, SC_SpinBoxDown, widget).contains(pos))
            return SC_SpinBoxDown;
        return SC_SpinBoxEditField;
    }
    return NorvoStyle::hitTestComplexControl(control, option, pos, widget);
}

void ModernStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // IconButton is drawn by NorvoStyle; this style adds only the focus frame, and only when both
    // option and painter are present.
    if (control == ComplexControl(IconButton)) {
        NorvoStyle::drawComplexControl(control, option, painter, widget);
        if (option && painter && (option->state & State_HasFocus))
            drawKeyboardFocusFrame(painter, option->rect,
                                   lookupExtendedColor(*extendedPalette(), R::OnKeyBoardFocusColor, QColor()), scale());
        return;
    }
    // A null painter from painterOf means the control is NorvoStyle's.
    const ElementPainter paint = painterOf(control);
    if (!paint) {
        NorvoStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    Modern::drawElement(paint, *this, option, painter, widget);
}

} // namespace Norvo::Style
