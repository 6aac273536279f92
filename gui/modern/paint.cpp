/*
 * Painting helpers shared by the Modern looks. qDrawStylePanel draws a rounded shaded panel, using
 * Qt's square helpers at radius 0, and otherwise hands the edges to drawShadedRoundedFrame, after
 * rescaling to device pixels where needed. drawLightenedPixmap loads a picture once into
 * QPixmapCache under its path, then draws a lightened copy from lightenedImage centred on a point.
 * The arrow helpers derive their resource path and lightening from the application style's object
 * name, so both follow whichever style is current.
 */
#include "paint.h"

#include "gui/log.h"
#include "gui/palette.h"
#include "gui/resources.h"

#include <QApplication>
#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>
#include <qdrawutil.h>

#include <cmath>

namespace Norvo::Style {
namespace {

// The four edges and corners of a rounded shaded panel, the top-left half in
// `light`, the bottom-right half in `dark`, the two mixed corners in a
// gradient between them.
void drawShadedRoundedFrame(QPainter* painter, const QRectF& r, double radius, double width, const QColor& light,
                            const QColor& dark)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double d = 2 * radius;
    // b is the radius cut to whole pixels, and the straight edges stop b short of each corner;
    // radius 4.6 gives b = 4, so each edge runs 0.6 px into its arc instead of leaving a gap.
    const int b = static_cast<int>(radius);
    // The arcs have flat ends: the straight edges' square ends cover the
    // joins, and a square end on a curve would stick out of the panel.
    painter->setPen(QPen(light, width));
    painter->drawLine(QPointF(x + b, y), QPointF(x + w - b, y));
    painter->drawLine(QPointF(x, y + b), QPointF(x, y + h - b));
    painter->setPen(QPen(light, width, Qt::SolidLine, Qt::FlatCap));
    // Qt angles are in sixteenths of a degree: this quarter starts at 90° and sweeps 90°, the
    // top-left corner.
    painter->drawArc(QRectF(x, y, d, d), 90 * 16, 90 * 16);
    painter->setPen(QPen(dark, width));
    painter->drawLine(QPointF(x + b, y + h), QPointF(x + w - b, y + h));
    painter->drawLine(QPointF(x + w, y + b), QPointF(x + w, y + h - b));
    painter->setPen(QPen(dark, width, Qt::SolidLine, Qt::FlatCap));
    // From -90° sweeping 90°, the bottom-right quarter.
    painter->drawArc(QRectF(x + w - d, y + h - d, d, d), -90 * 16, 90 * 16);

    // The top-right corner blends from the top edge's light colour to the right edge's dark one,
    // diagonally across its b-by-b corner square.
    QLinearGradient topRight(QPointF(x + w - b, y), QPointF(x + w, y + b));
    topRight.setColorAt(0, light);
    topRight.setColorAt(1, dark);
    painter->setPen(QPen(QBrush(topRight), width, Qt::SolidLine, Qt::FlatCap));
    painter->drawArc(QRectF(x + w - d, y, d, d), 0, 90 * 16);
    // The bottom-left corner blends from the left edge's light colour at its top to the bottom
    // edge's dark colour.
    QLinearGradient bottomLeft(QPointF(x, y + h - b), QPointF(x + b, y + h));
    bottomLeft.setColorAt(0, light);
    bottomLeft.setColorAt(1, dark);
    painter->setPen(QPen(QBrush(bottomLeft), width, Qt::SolidLine, Qt::FlatCap));
    painter->drawArc(QRectF(x, y + h - d, d, d), 180 * 16, 90 * 16);
}

} // namespace

void qDrawStylePanel(QPainter* painter, const QRect& rect, const QPalette& palette, int shadow, int lineWidth,
                     const QBrush* fill, double radius)
{
    // An empty rectangle draws nothing; negative sizes get past this test.
    if (rect.width() == 0 || rect.height() == 0)
        return;
    // With no radius, Plain draws a Midlight rectangle, and every other shadow value draws a shade
    // panel, sunken only for Sunken.
    if (radius == 0) {
        if (shadow == QFrame::Plain)
            qDrawPlainRect(painter, rect, palette.color(QPalette::Midlight), lineWidth, fill);
        else
            qDrawShadePanel(painter, rect, palette, shadow == QFrame::Sunken, lineWidth, fill);
        return;
    }
    // Bad parameters are only logged; drawing goes on.
    if (rect.width() < 0 || rect.height() < 0 || lineWidth < 0)
        qCWarning(lcGui, "qDrawStylePanel: Invalid parameters");

    // On a high-density device the panel is drawn in device pixels, over
    // the same logical area, as Qt's own panel helpers do.
    QRect area = rect;
    // A painter without a device counts as ratio 1.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool rescaled = !qFuzzyCompare(ratio, 1.0);
    if (rescaled) {
        painter->save();
        painter->scale(1 / ratio, 1 / ratio);
        // The painter is scaled down by the ratio and the geometry up by it, keeping the logical
        // area: at ratio 2, a 10×10 rect at (3,3) becomes 20×20 at (6,6), line width 1 becomes 2,
        // and the radius doubles.
        area = QRect(qRound(ratio * rect.x()), qRound(ratio * rect.y()), qRound(ratio * rect.width()),
                     qRound(ratio * rect.height()));
        lineWidth = qRound(ratio * lineWidth);
        radius *= ratio;
    }

    // Pen, brush and hints are kept by hand, because the save above happens only when rescaled.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double t = lineWidth;
    // Inset by half the stroke so the stroke stays inside the area: a width of 20 with t = 2 gives
    // an 18-wide panel starting 1 px in.
    const QRectF panel(area.x() + t / 2, area.y() + t / 2, area.width() - t, area.height() - t);
    painter->setBrush(fill ? *fill : QBrush(Qt::NoBrush));
    if (shadow == QFrame::Plain) {
        painter->setPen(QPen(palette.color(QPalette::Midlight), t));
        painter->drawRoundedRect(panel, radius, radius);
    } else {
        const bool raised = shadow == QFrame::Raised;
        // Raised puts Light on the top-left and Dark on the bottom-right; any other non-Plain
        // shadow swaps them.
        const QColor light = palette.color(raised ? QPalette::Light : QPalette::Dark);
        const QColor dark = palette.color(raised ? QPalette::Dark : QPalette::Light);
        // The fill is painted first as a pen-less rounded rect, so the frame is drawn over it.
        if (fill) {
            painter->setPen(Qt::NoPen);
            painter->drawRoundedRect(panel, radius, radius);
            painter->setBrush(Qt::NoBrush);
        }
        drawShadedRoundedFrame(painter, panel, radius, t, light, dark);
    }
    // Only the antialiasing flag was changed, so only it is put back.
    painter->setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
    painter->setPen(pen);
    painter->setBrush(brush);
    if (rescaled)
        painter->restore();
}

QImage lightenedImage(const QImage& image, int factor)
{
    // Factor 100 returns the input itself, in its own format.
    if (factor == 100)
        return image;
    // The unpremultiplied ARGB32 format lets each 32-bit word be read as a QRgb; factor 150 makes
    // every pixel 1.5 times as bright through QColor::lighter.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = QColor::fromRgba(line[x]).lighter(factor).rgba();
    }
    return out;
}

void drawLightenedPixmap(QPainter* painter, const QString& path, int factor, double cx, double cy)
{
    QPixmap pixmap;
    // The unlightened pixmap is cached by path; a failed load is not cached, so it is tried again
    // on every call.
    if (!QPixmapCache::find(path, &pixmap)) {
        if (!loadScaledPixmap(pixmap, path))
            return;
        QPixmapCache::insert(path, pixmap);
    }
    // Centring: a 16-pixel-wide pixmap at cx = 10 puts its left edge at lround(10 − 8) = 2.
    const QPoint topLeft(static_cast<int>(std::lround(cx - pixmap.width() / 2.0)),
                         static_cast<int>(std::lround(cy - pixmap.height() / 2.0)));
    // The lightening is redone on every draw.
    painter->drawImage(topLeft, lightenedImage(pixmap.toImage(), factor));
}

void drawKeyboardFocusFrame(QPainter* painter, const QRect& rect, const QColor& colour, double scale)
{
    painter->save();
    painter->setOpacity(0.7);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 2.0));
    // The 2-pixel pen straddles the path, so with a one-pixel inset its outer edge meets rect; the
    // corners have radius 4 × scale, for example 6 at scale 1.5.
    painter->drawRoundedRect(QRectF(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2), 4 * scale,
                             4 * scale);
    painter->restore();
}

void drawSliderHalfHandle(QPainter* painter, const QRect& rect, bool left)
{
    const QRectF disc(rect);
    QPainterPath path(disc.center());
    // The path runs from the centre to the top, then sweeps 180° counter-clockwise for the left
    // half or clockwise for the right; closing it returns to the centre, so the flat side is the
    // vertical diameter.
    path.arcTo(disc, 90, left ? 180 : -180);
    path.closeSubpath();
    painter->setPen(extendedColor(ExtendedRole::SliderHandleFrameColor, QColor()));
    painter->setBrush(extendedColor(ExtendedRole::SliderHandleColor, QColor()));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(path);
    painter->setRenderHint(QPainter::Antialiasing, false);
}

QString arrowPicturePath(const char* state)
{
    const QString name = QApplication::style() ? QApplication::style()->objectName() : QString();
    // For example, state "normal" under a style whose object name is ModernGray gives
    // ":/Styles/ModernGray/components/arrow_down-normal.svg".
    return QStringLiteral(":/Styles/%1/components/arrow_down-%2.svg").arg(name, QLatin1String(state));
}

int arrowLightening()
{
    const QStyle* style = QApplication::style();
    // Only the exact object name "ModernGray" gets 150.
    return style && style->objectName() == QLatin1String("ModernGray") ? 150 : 100;
}

} // namespace Norvo::Style
