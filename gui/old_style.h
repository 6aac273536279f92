#pragma once
// The library's earlier style: the platform's own style with horizontal
// sliders drawn from skin pictures of ":/OldStyle/". Not one of the
// NorvoStyle family: no palettes, no scale, no extended colours; everything
// but the slider is the platform style's.
//
// The skin, relative to the resource folder: "skin/slider_blue_brush.png"
// (groove left of the handle), "skin/slider_grey_brush.png" (groove right of
// it), "skin/slider_left_brush.png" and "skin/slider_right_brush.png" (the
// groove's end caps) and "skin/slider_brush.png" (the handle).

#include <QProxyStyle>

namespace Norvo::Style {

class NorvoOldStyle : public QProxyStyle {
public:
    NorvoOldStyle();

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

    // A skin picture by folder-relative name, unscaled, from the pixmap
    // cache when it was loaded before.
    virtual bool loadPixmap(const char* name, QPixmap& pixmap) const;
    virtual QString resourcePath() const;
};

} // namespace Norvo::Style
