#pragma once
// The flat Modern styles: ModernStyle and its grey variant ModernGray, which
// differs only by its name and so by its resource folder. The shadowed
// family (gui/modern_dark_shadow/) builds on ModernStyle.
//
// Where the Modern look lives:
//   modern/primitives.cpp   drawPrimitive
//   modern/controls.cpp     drawControl (custom_controls.cpp: the library's
//                           own control elements)
//   modern/complex.cpp      drawComplexControl, subControlRect,
//                           hitTestComplexControl (custom_complex.cpp: the
//                           library's own complex controls)
//   modern/metrics.cpp      pixelMetric, styleHint, sizeFromContents,
//                           subElementRect, tabLayout
//   modern/polish.cpp       polish and unpolish of widgets and the application
//   modern/paint.*          the rounded style panel and lightened pictures
// Everything the Modern look does not draw or measure itself is NorvoStyle's.

#include "gui/norvo_style.h"

#include <QRect>
#include <QRegion>

class QStyleOptionTab;

namespace Norvo::Style {

class ModernStyle : public NorvoStyle {
    Q_OBJECT
public:
    ModernStyle();

    using NorvoStyle::polish;
    using NorvoStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    int styleKind() const override;

    // The text and icon rectangles of a tab (either may be null). Vertical
    // tabs are laid out in the rotated frame their label is drawn in.
    virtual void tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                           QRect* iconRect) const;
};

class ModernGray : public ModernStyle {
    Q_OBJECT
public:
    ModernGray();
};

// The widget or one of its ancestors is a floating dock; false for none.
bool isInFloatingDock(const QWidget* widget);

// The mask of a rounded window frame covering `rect`: its corners cut by a
// radius of 8 at the application style's scale (the given radius in pixels
// in the second form). Empty for an invalid rectangle.
QRegion roundedMaskRegion(const QRect& rect);
QRegion roundedMaskRegion(const QRect& rect, int radius);

} // namespace Norvo::Style
