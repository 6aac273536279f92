/*
 * Free painting helpers: a drop shadow built from gradient-filled pieces, a per-channel colour
 * blend, pixel-line arrows, two guards that put a painter's state back at scope end, and lookups
 * of a top-level native window and the library font. The only state kept between calls is
 * getRobotoFont's font family.
 */
#include "paint_helpers.h"

#include "gui/log.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

namespace Norvo::Style {

void drawDropShadow(QPainter* painter, const QRect& rect, int width, int radius, double opacity)
{
    const int corner = width + radius;  // D: side of a corner piece
    if (corner <= 0)
        return;
    // The shadow starts k pixels in from the rect's top and left. Width 4 and radius 6 give a
    // corner of 10 and a k of 4.
    const int k = width / 2 + 2;
    const int L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();

    const auto black = [](double alpha) {
        QColor c(Qt::black);
        c.setAlphaF(alpha);
        return c;
    };
    const QColor c0 = black(opacity), c1 = black(0.9 * opacity), c2 = black(0.1 * opacity), c3 = black(0.0);

    // Each corner piece is a radial gradient centred on its inner corner. It stays solid up to the
    // fraction e of its radius and then fades like the strips. With width 4 and radius 6, e is
    // 0.6, so the shadow is solid for 6 of its 10 pixels.
    const double e = static_cast<double>(radius) / corner;
    const auto radial = [&](QPoint centre) {
        QRadialGradient gradient(centre, corner, centre);
        gradient.setColorAt(0, c0);
        gradient.setColorAt(e, c0);
        gradient.setColorAt(e + 0.2 * (1 - e), c1);
        gradient.setColorAt(e + 0.8 * (1 - e), c2);
        gradient.setColorAt(1, c3);
        return QBrush(gradient);
    };
    const auto linear = [&](QPoint from, QPoint to) {
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, c0);
        gradient.setColorAt(0.2, c1);
        gradient.setColorAt(0.8, c2);
        gradient.setColorAt(1, c3);
        return QBrush(gradient);
    };
    const auto edges = [](int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); };

    const QRect upperRight = edges(R + 1 - radius, T + k, R + 1 - radius + corner - 1, T + k + corner - 1);
    const QRect lowerRight = edges(R + 1 - radius, B + 1 - radius, R + 1 - radius + corner - 1, B + 1 - radius + corner - 1);
    const QRect lowerLeft = edges(L + k, B + 1 - radius, L + k + corner - 1, B + 1 - radius + corner - 1);
    // The strips run between the corner pieces and are width + 1 pixels thick.
    const QRect bottom = edges(L + k + corner, B + 1, R - radius, B + width + 1);
    const QRect right = edges(R + 1, T + k + corner, R + width + 1, B - radius);

    painter->fillRect(upperRight, radial(upperRight.bottomLeft()));
    painter->fillRect(lowerRight, radial(lowerRight.topLeft()));
    painter->fillRect(lowerLeft, radial(lowerLeft.topRight()));
    painter->fillRect(bottom, linear(bottom.topLeft(), bottom.bottomLeft()));
    painter->fillRect(right, linear(right.topLeft(), right.topRight()));
}

QColor blendColors(const QColor& a, const QColor& b, int percent)
{
    QColor result = a;
    // The arithmetic is integer and truncates. A channel of 200 against 100 at 30 percent gives
    // (6000 + 7000) / 100 = 130.
    const auto mix = [percent](int x, int y) { return (x * percent + y * (100 - percent)) / 100; };
    result.setRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), a.alpha());
    // setRgb switched the colour to RGB, so it is converted back to a's spec.
    return result.convertTo(a.spec());
}

void drawArrowLines(QPainter* painter, QPoint origin, int count, int offset, int direction)
{
    const int x = origin.x(), y = origin.y();
    // Line i lies offset - i pixels out. For example, count 3 and offset 5 pointing right draw 1,
    // 3 and 5 pixels at x + 5, x + 4 and x + 3. An unknown direction draws nothing.
    for (int i = 0; i < count; ++i) {
        switch (direction) {
        case ArrowLeft:
            painter->drawLine(x - offset + i, y - i, x - offset + i, y + i);
            break;
        case ArrowUp:
            painter->drawLine(x - i, y - offset + i, x + i, y - offset + i);
            break;
        case ArrowRight:
            painter->drawLine(x + offset - i, y - i, x + offset - i, y + i);
            break;
        case ArrowDown:
            painter->drawLine(x - i, y + offset - i, x + i, y + offset - i);
            break;
        default:
            return;
        }
    }
}

PainterStateSaver::PainterStateSaver(QPainter* painter, bool fullSave) : painter_(painter), fullSave_(fullSave)
{
    if (fullSave_) {
        painter_->save();
        return;
    }
    // The light save keeps only the pen, brush and clip; the transform, font and other painter
    // state changed in scope stay changed.
    pen_ = painter_->pen();
    brush_ = painter_->brush();
    hadClipping_ = painter_->hasClipping();
    if (hadClipping_)
        clip_ = painter_->clipRegion();
}

PainterStateSaver::~PainterStateSaver()
{
    if (fullSave_) {
        painter_->restore();
        return;
    }
    painter_->setPen(pen_);
    painter_->setBrush(brush_);
    // If the painter had no clipping, clipping is switched off again, which drops any clip set in
    // scope.
    if (hadClipping_)
        painter_->setClipRegion(clip_, Qt::ReplaceClip);
    else
        painter_->setClipping(false);
}

void PainterRestoreGuard::save()
{
    painter_->save();
    ++count_;
}

PainterRestoreGuard::~PainterRestoreGuard()
{
    // Only saves made through the guard are undone, and the painter must outlive the guard.
    for (; count_ > 0; --count_)
        painter_->restore();
}

QWindow* topWindowHandle(const QWidget* widget) { return widget ? widget->window()->windowHandle() : nullptr; }

QFont getRobotoFont()
{
    // The family is static: once it is registered or replaced by the fallback, later calls find
    // its styles and skip loading the font. If both fail, each call tries again.
    static QString family = QStringLiteral("Roboto");
    QFontDatabase database;
    if (database.styles(family).isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
        qCDebug(lcGui) << "getRobotoFont(): add font, id0" << id;
        if (id < 0) {
            const QString fallback = database.font(QStringLiteral("Verdana"), QString(), 10).family();
            if (!fallback.isEmpty()) {
                family = fallback;
                qCDebug(lcGui) << "getRobotoFont(): fallback, str_Robot set to" << family;
            }
        } else {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                family = families.first();
                qCDebug(lcGui) << "getRobotoFont(): family" << family;
                qCDebug(lcGui) << "getRobotoFont(): str_Robot set to" << family;
            }
        }
    }
    return QFont(family, -1, -1, false);
}

} // namespace Norvo::Style
