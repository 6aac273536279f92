#pragma once
// Small painting utilities shared by the looks and the message box. They
// take a painter, rectangles and colours, never a style option or a widget.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;
class QWindow;

namespace Norvo::Style {

// A soft black shadow right of and below `rect`, `width` pixels wide, with
// outer corners of `radius`, fading from `opacity` to transparent. Nothing is
// drawn when width + radius is not positive.
void drawDropShadow(QPainter* painter, const QRect& rect, int width, int radius, double opacity);

// `a` with each of red, green and blue mixed as (a * percent + b * (100 -
// percent)) / 100; a's alpha and colour spec are kept.
QColor blendColors(const QColor& a, const QColor& b, int percent);

// Arrow directions of drawArrowLines.
enum ArrowDirection { ArrowLeft = 0, ArrowUp = 1, ArrowRight = 2, ArrowDown = 3 };

// A filled triangle of `count` one-pixel lines in the current pen, line i
// being 2i + 1 long; the tip lies `offset` pixels from `origin` in the
// arrow's direction.
void drawArrowLines(QPainter* painter, QPoint origin, int count, int offset, int direction);

// Puts a painter's pen, brush and clipping back on destruction; with a full
// save, the painter's own save() and restore().
class PainterStateSaver {
public:
    PainterStateSaver(QPainter* painter, bool fullSave);
    ~PainterStateSaver();
    PainterStateSaver(const PainterStateSaver&) = delete;
    PainterStateSaver& operator=(const PainterStateSaver&) = delete;

private:
    QPainter* painter_;
    QPen pen_;
    QBrush brush_;
    QRegion clip_;
    bool hadClipping_ = false;
    bool fullSave_;
};

// Calls the painter's restore() once for every save() made through it.
class PainterRestoreGuard {
public:
    explicit PainterRestoreGuard(QPainter* painter) : painter_(painter) {}
    ~PainterRestoreGuard();
    PainterRestoreGuard(const PainterRestoreGuard&) = delete;
    PainterRestoreGuard& operator=(const PainterRestoreGuard&) = delete;

    void save();

private:
    QPainter* painter_;
    int count_ = 0;
};

// The native window of the widget's top-level window; null for no widget.
QWindow* topWindowHandle(const QWidget* widget);

// The library's sans-serif font: the embedded Roboto, registered on first
// use from ":/fonts/Roboto-Regular.ttf"; when that fails, the family the font
// database gives for "Verdana".
QFont getRobotoFont();

} // namespace Norvo::Style
