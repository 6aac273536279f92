#pragma once
// The classic family of widget styles: NorvoStyle and its two colour
// variants, which draw exactly like it from the palettes and pictures of
// their own resource folders.
//
// A style's folder is its "ResourcePath" property (":/Styles/<name>/"); its
// palettes are read from there on first use and kept for the style's life.
// Where the drawing operations live:
//   palette.cpp              standardPalette, extendedPalette
//   resources.cpp            resourcePath, loadPixmap, emptyPattern
//   icon_engine.cpp          standardIcon, standardPixmap
//   polish.cpp               polish, unpolish, eventFilter, timerEvent,
//                            generatedIconPixmap
//   norvo/primitives.cpp     drawPrimitive
//   norvo/controls.cpp       drawControl
//   norvo/complex.cpp        drawComplexControl, hitTestComplexControl,
//                            subControlRect
//   norvo/metrics.cpp        pixelMetric, styleHint, sizeFromContents,
//                            subElementRect, drawItemText

#include "gui/base_style.h"
#include "gui/palette.h"
#include "gui/scale.h"

#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QElapsedTimer>

#include <memory>

class QProgressBar;

namespace Norvo::Style {

class NorvoStyle : public BaseStyle {
    Q_OBJECT
public:
    NorvoStyle();
    ~NorvoStyle() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QPalette& palette) override;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    QPalette standardPalette() const override;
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
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                      Qt::Orientation orientation, const QStyleOption* option = nullptr,
                      const QWidget* widget = nullptr) const override;

    int styleKind() const override;
    // The extended colours of this style's folder; the style keeps them.
    virtual const ExtendedColorTable* extendedPalette() const;
    // This style's resource folder, ending in '/'.
    virtual QString resourcePath() const;
    // A picture of this style's folder by relative name, at the current
    // scale, from the pixmap cache when it was loaded before; falls back to
    // the folders the style borrows from.
    virtual bool loadPixmap(const char* name, QPixmap& pixmap) const;
    // A checkerboard of 2 x 2 cells of `cell` pixels (below 1: three scaled
    // pixels), white at the top left and bottom right.
    virtual QPixmap emptyPattern(int cell) const;

    // The UI scale and the two roundings of a scaled size.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    double scaled(double value) const { return value * scale_; }
    int T(double n) const { return truncScaled(n, scale_); }
    int S(double n) const { return roundScaled(n, scale_); }

    // Elapsed animation time of busy progress bars, in 40 ms steps.
    int animationStep() const { return animationStep_; }

protected:
    void timerEvent(QTimerEvent* event) override;

    // Sets the object name and the resource folder ":/Styles/<name>/"; the
    // constructors of the subclasses call it after the base's.
    void setStyleName(const char* name);
    // What every style of the family does to a progress bar at polish and
    // unpolish: the style watches it and animates it while it is shown.
    void polishProgressBar(QProgressBar* bar);
    void unpolishProgressBar(QProgressBar* bar);

private:
    // Puts a shown progress bar on the animated list; the timer starts with
    // the first one.
    void animateBar(QProgressBar* bar);
    // Takes a progress bar (shown, hidden, unpolished or deleted) off the
    // animated list; the timer stops with the last one.
    void forgetAnimatedBar(const QObject* bar);

    mutable std::unique_ptr<QPalette> standardPalette_;
    mutable std::unique_ptr<ExtendedColorTable> extendedPalette_;
    double scale_ = 1.0;
    QList<QProgressBar*> animatedBars_;
    int timerId_ = 0;
    QElapsedTimer animationClock_;
    int animationStep_ = 0;
};

class DarkStyle : public NorvoStyle {
    Q_OBJECT
public:
    DarkStyle();
};

class MidStyle : public NorvoStyle {
    Q_OBJECT
public:
    MidStyle();
};

} // namespace Norvo::Style
