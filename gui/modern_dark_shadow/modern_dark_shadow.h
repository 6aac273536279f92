#pragma once
// The Modern styles with shadowed panels: ModernDarkShadow and its two
// lighter variants, which differ only by their names and resource folders.
//
// Where the shadowed look lives (everything else is the Modern look's):
//   modern_dark_shadow/primitives.cpp      drawPrimitive
//   modern_dark_shadow/controls.cpp        drawControl (tabs.cpp: the tab
//                                          shapes)
//   modern_dark_shadow/complex.cpp         drawComplexControl (custom_complex
//                                          .cpp: the library's own complex
//                                          controls)
//   modern_dark_shadow/metrics.cpp         pixelMetric, sizeFromContents,
//                                          tabLayout, drawItemText
//   modern_dark_shadow/polish.cpp          polish and unpolish of widgets
// The style hints are the Modern look's (the family answers the same table
// and leaves every other hint to the common style), but for the window
// mask, which follows the family's larger frame corners.

#include "gui/modern/modern_style.h"

namespace Norvo::Style {

class ModernDarkShadow : public ModernStyle {
    Q_OBJECT
public:
    ModernDarkShadow();

    using ModernStyle::polish;
    using ModernStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    void tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                   QRect* iconRect) const override;
};

class ModernLightShadow : public ModernDarkShadow {
    Q_OBJECT
public:
    ModernLightShadow();
};

class ModernMidShadow : public ModernDarkShadow {
    Q_OBJECT
public:
    ModernMidShadow();
};

} // namespace Norvo::Style
