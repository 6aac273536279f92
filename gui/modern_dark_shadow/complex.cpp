// The shadowed look's complex controls: spin boxes with an inner shadow,
// state-coloured combo boxes, button-less scroll bars with the family's
// edge rules, rounded slider grooves and tool buttons. The library's own
// complex controls are in custom_complex.cpp; everything else is the Modern
// look's.

#include "gui/fake_disabled.h"
#include "gui/modern/controls.h"
#include "gui/modern/paint.h"
#include "gui/modern_dark_shadow/complex.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/paint_helpers.h"
#include "gui/scale.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QApplication>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Norvo::Style {
namespace {

using Modern::Call;
using Modern::optionOf;
using R = ExtendedRole;

// This is an unchecked cast, so the caller must already know the option is a complex one, as
// drawSpinBox does after its optionOf check.
const QStyleOptionComplex* complexOf(const Call& c) { return static_cast<const QStyleOptionComplex*>(c.option); }

// The name is empty when the application has no style, so every name comparison below then fails.
QString applicationStyleName() { return QApplication::style() ? QApplication::style()->objectName() : QString(); }

// A disabled control is never hot, whatever its other state bits.
bool isHot(const Call& c)
{
    return c.has(QStyle::State_Enabled)
           && (c.has(QStyle::State_MouseOver) || c.has(QStyle::State_On) || c.has(QStyle::State_Sunken));
}

// For r at 10,10 of 40x20 and p = 2, the result is 11,11 of 38x18, so a 2-wide stroke stays within
// r.
QRectF penInside(const QRect& r, double p) { return QRectF(r.x() + p / 2, r.y() + p / 2, r.width() - p, r.height() - p); }

// Short parameter rows frame their spin boxes like combo boxes.
bool inShortRow(const QWidget* widget)
{
    // The walk starts at the widget itself and climbs through every ancestor. A null widget counts
    // as not being in a short row.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("shortUI") || isPropertyTrue(w, Property::TopShortParams))
            return true;
    return false;
}

// The opacity of a resting spin box's inner shadow, by the application
// style: lighter looks cast lighter shadows.
double spinShadowOpacity()
{
    const QString name = applicationStyleName();
    // The opacity is 0.05 for ModernLightShadow, 0.1 for ModernMidShadow and 0.2 for any other
    // name, the empty one included.
    return name == QLatin1String("ModernLightShadow") ? 0.05 : name == QLatin1String("ModernMidShadow") ? 0.1 : 0.2;
}

// A shadow falling from the top right into the box, over which the inner
// field is drawn. A box without width casts none.
void drawInnerShadow(const Call& c, const QRectF& box, double p, double alpha)
{
    const double w = box.width();
    const double h = box.height();
    // The negated test also turns away a NaN width.
    if (!(w > 0))
        return;
    // q is half the shorter side as a fraction of the width. For w = 100 and h = 20, q = 0.1: the
    // shadow is full to 0.1, 0.9 alpha at 0.28, 0.1 alpha at 0.82 and clear at 1.
    const double q = (std::max(0.0, std::min(w, h)) / 2) / w;
    // The gradient is centred one pixel right of and below the top-right corner, with the box
    // width as its radius.
    QRadialGradient gradient(QPointF(box.x() + w + 1, box.y() + 1), w);
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, alpha));
    gradient.setColorAt(q, QColor::fromRgbF(0, 0, 0, alpha));
    gradient.setColorAt(q + 0.2 * (1 - q), QColor::fromRgbF(0, 0, 0, 0.9 * alpha));
    gradient.setColorAt(q + 0.8 * (1 - q), QColor::fromRgbF(0, 0, 0, 0.1 * alpha));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    const double radius = 4 * c.scale();
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(gradient);
    c.painter->drawRoundedRect(box, radius, radius);
    c.painter->setBrush(c.ext(R::SpinBoxBackgroundColor));
    // The inner field starts p/2 in from the left and p/2 + 2 down from the top, and is p + 2
    // smaller. This leaves the gradient showing along the top and right.
    c.painter->drawRoundedRect(QRectF(box.x() + p / 2, box.y() + p / 2 + 2, w - p - 2, h - p - 2), radius, radius);
}

void drawSpinBox(const Call& c)
{
    if (!optionOf<QStyleOptionSpinBox>(c.option, 1))
        return;
    const bool hot = isHot(c);
    const bool focus = c.has(QStyle::State_HasFocus);
    const bool boxBorder = isPropertyTrue(c.widget, Property::BoxBorder);
    // A hot spin box casts no shadow.
    const double alpha = hot ? 0 : spinShadowOpacity();
    const QColor frame = inShortRow(c.widget) ? c.ext(R::ComboBoxFrameColor) : c.ext(R::SpinBoxFrameColor);
    // The pen is 2 wide with focus, 1 for BoxBorder, and otherwise c.S(1).
    const double p = focus ? 2 : boxBorder ? 1 : c.S(1);
    // Both focus and hot use the focus colour; only a resting box takes the frame colour.
    QPen pen(focus || hot ? c.ext(R::OnKeyBoardFocusColor) : frame, p);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    c.painter->setPen(pen);
    c.painter->setBrush(hot ? c.ext(R::ComboboxHoveredColor) : c.ext(R::ComboboxNormalColor));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = penInside(c.rect(), p);
    if (boxBorder) {
        c.painter->drawRect(box);
    } else {
        c.painter->drawRoundedRect(box, 4 * c.scale(), 4 * c.scale());
        // Only rounded boxes get the inner shadow; BoxBorder boxes stay square and plain.
        if (alpha != 0)
            drawInnerShadow(c, box, p, alpha);
    }
    if (isPropertyTrue(c.widget, Property::SpinBoxDownArrow)) {
        // With SpinBoxDownArrow set, the arrow picture is drawn about the down button's centre, 6
        // scaled pixels to the left and one scaled pixel below.
        const QRect d = c.style.subControlRect(QStyle::CC_SpinBox, complexOf(c), QStyle::SC_SpinBoxDown, c.widget);
        const char* state = c.has(QStyle::State_Enabled) ? "normal" : "disabled";
        drawLightenedPixmap(c.painter, arrowPicturePath(state), arrowLightening(),
                            (d.left() + d.right()) / 2 - 6 * c.scale(), (d.top() + d.bottom()) / 2 + c.scale());
    }
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

void drawComboBox(const Call& c)
{
    const auto* combo = optionOf<QStyleOptionComboBox>(c.option, 1);
    if (!combo)
        return;
    const bool hot = isHot(c);
    const bool enabled = c.has(QStyle::State_Enabled);
    const bool editable = enabled && combo->editable;
    // isHot already covers every enabled pressed state, so ComboboxClickedColor is reached only by
    // a pressed control that is not enabled.
    c.painter->setBrush(hot                                ? c.ext(R::ComboboxHoveredColor)
                        : c.has(QStyle::State_Sunken) ? c.ext(R::ComboboxClickedColor)
                                                           : c.ext(R::ComboboxNormalColor));
    const QRect f = c.style.subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxFrame, c.widget);
    // Focus sets only the width, 2 instead of c.S(1). The colour depends only on whether the
    // control is hot.
    const double p = c.has(QStyle::State_HasFocus) ? 2 : c.S(1);
    QPen pen(hot ? c.ext(R::OnKeyBoardFocusColor) : c.ext(R::ComboBoxFrameColor), p);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    c.painter->setPen(pen);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->drawRoundedRect(penInside(f, p), 4 * c.scale(), 4 * c.scale());
    c.painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect a = c.style.subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxArrow, c.widget);
    // The arrow is "disabled" when not enabled, "checked" when hot and not editable, and "normal"
    // otherwise.
    const char* state = !enabled ? "disabled" : hot && !editable ? "checked" : "normal";
    // The lightening is 150 only under the ModernDarkShadow application style, and 100 otherwise.
    const int factor = applicationStyleName() == QLatin1String("ModernDarkShadow") ? 150 : 100;
    drawLightenedPixmap(c.painter, arrowPicturePath(state), factor, a.left() + a.width() / 2 - 4 * c.scale(),
                        a.top() + a.height() / 2 + c.scale());
}

// The family's edge lines: the Modern ones, with the bottom of a
// horizontal bar also for a sample view's bar, a vertical bar's bottom
// again for an end-border bar, and the dock line's extra line.
void drawScrollBarEdges(const Call& c, const QStyleOptionSlider* bar)
{
    const QRect& r = c.rect();
    // These lines draw with whatever pen the painter already holds.
    const bool endLines = isPropertyTrue(c.widget, Property::DrawScrollEndLines);
    const auto top = [&] { c.painter->drawLine(r.topLeft(), r.topRight()); };
    const auto bottom = [&] { c.painter->drawLine(r.bottomLeft(), r.bottomRight()); };
    const auto left = [&] { c.painter->drawLine(r.topLeft(), r.bottomLeft()); };
    const auto right = [&] { c.painter->drawLine(r.topRight(), r.bottomRight()); };
    if (bar->orientation == Qt::Horizontal) {
        top();
        const QWidget* parent = Look::parentOf(c.widget);
        // A horizontal bar keeps its bottom line unless NoDownBorder is set, but a parent named
        // viewSample keeps it even then.
        if (!isPropertyTrue(c.widget, Property::NoDownBorder)
            || (parent && parent->objectName() == QLatin1String("viewSample")))
            bottom();
        if (endLines) {
            left();
            right();
        }
    } else {
        if (!isPropertyTrue(c.widget, Property::NoScrollLeftBorder))
            left();
        if (!isPropertyTrue(c.widget, Property::NoScrollRightBorder))
            right();
        if (endLines) {
            top();
            bottom();
        }
        // OnlyEndBorder adds the bottom line even when DrawScrollEndLines has already drawn it.
        if (isPropertyTrue(c.widget, Property::OnlyEndBorder))
            bottom();
    }
    // LineDockScrollBar adds a line one pixel above the bottom edge, for either orientation.
    if (isPropertyTrue(c.widget, Property::LineDockScrollBar))
        c.painter->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
}

// Modern::drawScrollBar receives this family's edge rules as its callback.
void drawScrollBar(const Call& c) { Modern::drawScrollBar(c, drawScrollBarEdges); }

// One part of the groove: outlined in Midlight, filled with its brush.
void drawGroovePart(const Call& c, const QRectF& part, const QBrush& brush, double radius)
{
    QPainterPath path;
    path.addRoundedRect(part, radius, radius);
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->drawPath(path);
    // The fill goes on after the outline and paints over its inner side.
    c.painter->fillPath(path, brush);
}

void drawSlider(const Call& c)
{
    const auto* slider = optionOf<QStyleOptionSlider>(c.option, 1);
    if (!slider)
        return;
    const QRect g = c.style.subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderGroove, c.widget);
    const QRect hd = c.style.subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle, c.widget);
    QBrush right(c.ext(R::SliderRightColor));
    QBrush left(c.ext(R::SliderLeftColor));
    // A gradient slider's groove brush replaces both halves, unless it is a solid transparent
    // brush.
    if (const auto* gradient = optionOf<GradientSliderOption>(c.option, 2)) {
        const bool transparent =
            gradient->groove.style() == Qt::SolidPattern && gradient->groove.color() == QColor(Qt::transparent);
        if (!transparent)
            right = left = gradient->groove;
    }
    // The groove width t is a custom style metric multiplied by the scale.
    const int t = static_cast<int>(c.style.pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 28)) * c.scale());
    const int thickness = c.style.pixelMetric(QStyle::PM_SliderThickness, slider, c.widget);
    const double radius = roundScaled(3, currentStyleScale());
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    if (slider->orientation == Qt::Horizontal) {
        // The groove is centred across the slider thickness: thickness 20 and t = 4 give a groove
        // 8 pixels below the groove's top.
        const int y = g.top() + (thickness - t) / 2;
        // The groove splits at the handle's centre. For a handle from 40 to 59, the centre is 40 +
        // 20 / 2 = 50, so the left part ends at 49 and the right part starts at 50.
        const int centre = hd.left() + (hd.right() - hd.left() + 1) / 2;
        drawGroovePart(c, QRectF(QPointF(g.left(), y), QPointF(centre - 1, y + t - 1)), left, radius);
        drawGroovePart(c, QRectF(QPointF(centre, y), QPointF(g.right(), y + t - 1)), right, radius);
    } else {
        const int x = g.left() + (thickness - t) / 2;
        const int centre = hd.top() + (hd.bottom() - hd.top() + 1) / 2;
        drawGroovePart(c, QRectF(QPointF(x, g.top()), QPointF(x + t - 1, centre - 1)), left, radius);
        drawGroovePart(c, QRectF(QPointF(x, centre), QPointF(x + t - 1, g.bottom())), right, radius);
    }
    const bool enabled = c.has(QStyle::State_Enabled);
    c.painter->setBrush(enabled ? c.ext(R::SliderHandleColor) : c.ext(R::SliderDisableHandleColor));
    c.painter->setPen(enabled ? c.ext(R::SliderHandleFrameColor) : c.ext(R::SliderDisableHandleFrameColor));
    // The handle ellipse is inset by half a pixel so its 1-pixel outline lands on whole pixels.
    c.painter->drawEllipse(QRectF(hd.x() + 0.5, hd.y() + 0.5, hd.width() - 1, hd.height() - 1));
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

void Shadow::drawFocusFrame(const Call& c)
{
    const QRect& r = c.rect();
    // Opacity and antialiasing are saved and restored around the drawing. The pen and brush set
    // here stay on the painter afterwards.
    const double opacity = c.painter->opacity();
    const bool antialiased = c.painter->testRenderHint(QPainter::Antialiasing);
    // The focus ring is drawn at 60 percent opacity, with scaled 4-pixel radii and an inset of one
    // pixel.
    c.painter->setOpacity(0.6);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(c.ext(R::OnKeyBoardFocusColor), 2.0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    c.painter->setPen(pen);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRoundedRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2), 4 * c.scale(),
                               4 * c.scale());
    c.painter->setOpacity(opacity);
    c.painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void ModernDarkShadow::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    // The five listed controls use this family's painters. Any other control asks
    // customComplexPainter, and a null result hands the control to ModernStyle.
    Shadow::ComplexPainter paint = nullptr;
    switch (control) {
    case CC_SpinBox: paint = drawSpinBox; break;
    case CC_ComboBox: paint = drawComboBox; break;
    case CC_ScrollBar: paint = drawScrollBar; break;
    case CC_Slider: paint = drawSlider; break;
    case CC_ToolButton: paint = Shadow::drawToolButton; break;
    default: paint = Shadow::customComplexPainter(control); break;
    }
    if (!paint) {
        ModernStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A missing option or painter draws nothing, but only for the controls this family paints.
    if (!option || !painter)
        return;
    // A fake-disabled widget is drawn as enabled: the parts drawn here (a
    // slider's handle, a combo box's frame) read the state themselves.
    const DrawnOption drawn(option, widget);
    PainterStateSaver saver(painter, false);
    // Antialiasing is saved by hand and restored after painting, whatever the painter did.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    paint(Call{*this, drawn.get(), painter, widget});
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace Norvo::Style
