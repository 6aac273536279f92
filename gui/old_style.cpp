/*
 * Draws horizontal sliders from skin pictures and leaves every other control to the platform style
 * it proxies. drawComplexControl takes the groove and handle rectangles from the base style's
 * geometry, fills the groove with two pictures split at the handle, lets the base draw the tick
 * marks alone, and puts the handle picture on top. pixelMetric and sizeFromContents take the
 * slider's thickness and travel from the same pictures, so the widget's size follows the skin.
 * Every picture goes through loadPixmap and the shared pixmap cache.
 */
#include "old_style.h"

#include "gui/resources.h"
#include "gui/widget_properties.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionSlider>
#include <QVariant>

namespace Norvo::Style {
namespace {

constexpr char kBlueBrush[] = "skin/slider_blue_brush.png";
constexpr char kGreyBrush[] = "skin/slider_grey_brush.png";
constexpr char kLeftBrush[] = "skin/slider_left_brush.png";
constexpr char kRightBrush[] = "skin/slider_right_brush.png";
constexpr char kHandle[] = "skin/slider_brush.png";

} // namespace

NorvoOldStyle::NorvoOldStyle()
{
    registerStyleResources();
    setObjectName(QStringLiteral("NorvoOldStyle"));
    setProperty(Property::ResourcePath, QStringLiteral(":/OldStyle/"));
}

QString NorvoOldStyle::resourcePath() const { return property(Property::ResourcePath).toString(); }

bool NorvoOldStyle::loadPixmap(const char* name, QPixmap& pixmap) const
{
    // The cache key is the bare relative name without the folder, so once a name is cached it is
    // returned from the cache whatever the folder is.
    const QString key = QLatin1String(name);
    if (QPixmapCache::find(key, &pixmap))
        return true;
    QPixmap loaded(resourcePath() + key);
    if (loaded.isNull())
        loaded = QPixmap(property(Property::ResourcePath).toString() + key);
    // On failure `pixmap` is left untouched; callers then skip drawing the picture or use a size
    // of 0.
    if (loaded.isNull())
        return false;
    QPixmapCache::insert(key, loaded);
    pixmap = loaded;
    return true;
}

void NorvoOldStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (control != CC_Slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A slider with an option of another type draws nothing.
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return;
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    QPixmap picture;

    // The groove splits at the handle's left edge. For a groove from x 10 to 209 and a handle at x
    // 60, blue is stretched over 50 pixels and grey over 150. The unscaled end caps are drawn over
    // both ends afterwards.
    if ((slider->subControls & SC_SliderGroove) && groove.isValid() && horizontal) {
        if (loadPixmap(kBlueBrush, picture))
            painter->drawPixmap(QRect(groove.left(), groove.top(), handle.left() - groove.left(), groove.height()),
                                picture);
        if (loadPixmap(kGreyBrush, picture))
            painter->drawPixmap(
                QRect(handle.left(), groove.top(), groove.right() - handle.left() + 1, groove.height()), picture);
        if (loadPixmap(kLeftBrush, picture))
            painter->drawPixmap(groove.left(), groove.top(), picture);
        if (loadPixmap(kRightBrush, picture))
            painter->drawPixmap(groove.right() - 1, groove.top(), picture);
    }
    // The copy asks the base style for the tick marks only, so the base paints no groove or handle
    // under the pictures.
    if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks) {
        QStyleOptionSlider ticks = *slider;
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(CC_Slider, &ticks, painter, widget);
    }
    // The handle is drawn last, so it lies over the groove and the ticks.
    if ((slider->subControls & SC_SliderHandle) && handle.isValid() && horizontal && loadPixmap(kHandle, picture))
        painter->drawPixmap(handle.left(), handle.top(), picture);
}

QStyle::SubControl NorvoOldStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                        const QPoint& pos, const QWidget* widget) const
{
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

QRect NorvoOldStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                    const QWidget* widget) const
{
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

int NorvoOldStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    QPixmap picture;
    int value;
    switch (metric) {
    // A picture that fails to load gives 0.
    case PM_SliderThickness:
        value = loadPixmap(kHandle, picture) ? picture.height() : 0;
        break;
    case PM_SliderControlThickness:
        value = loadPixmap(kGreyBrush, picture) ? picture.height() : 0;
        break;
    case PM_SliderLength:
        value = loadPixmap(kHandle, picture) ? picture.width() : 0;
        break;
    case PM_SliderTickmarkOffset:
        value = slider ? QProxyStyle::pixelMetric(metric, option, widget) : 0;
        break;
    // The travel is the slider's length along its orientation minus the handle's width. For
    // example, a 200-pixel-wide horizontal slider with a 16-pixel handle gives 184. With no handle
    // picture, the null pixmap's width is 0.
    case PM_SliderSpaceAvailable:
        if (!slider) {
            value = 0;
            break;
        }
        loadPixmap(kHandle, picture);
        value = (slider->orientation == Qt::Horizontal ? slider->rect.width() : slider->rect.height())
            - picture.width();
        break;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // A computed -1 defers to the base style.
    return value == -1 ? QProxyStyle::pixelMetric(metric, option, widget) : value;
}

QSize NorvoOldStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    if (type != CT_Slider)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return size;
    // For a horizontal slider, the height is the handle's height plus one tick offset for each
    // side that has ticks, and the width passes through. A 20-pixel handle with an offset of 3 and
    // ticks on both sides gives a height of 26.
    int thickness = pixelMetric(PM_SliderThickness, option, widget);
    const int offset = pixelMetric(PM_SliderTickmarkOffset, option, widget);
    if (slider->tickPosition & QSlider::TicksBelow)
        thickness += offset;
    if (slider->tickPosition & QSlider::TicksAbove)
        thickness += offset;
    return slider->orientation == Qt::Horizontal ? QSize(size.width(), thickness) : QSize(thickness, size.height());
}

int NorvoOldStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // A left click moves the handle straight to the clicked position.
    if (hint == SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace Norvo::Style
