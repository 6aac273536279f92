// Progress bars of the classic family: a framed groove, a run of square
// blocks (a sliding block while busy) and the text, drawn twice so that it
// reads on both the filled and the empty part.

#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"
#include "gui/norvo/metrics.h"

#include <QApplication>
#include <QTextOption>

namespace Norvo::Style {

using namespace Look;

namespace {

bool isVertical(const QStyleOptionProgressBar* bar) { return bar->orientation == Qt::Vertical; }

bool isBusy(const QStyleOptionProgressBar* bar) { return bar->minimum == 0 && bar->maximum == 0; }

} // namespace

ProgressRun progressRun(const QStyleOptionProgressBar& bar, int inner, int block, int step)
{
    if (isBusy(&bar))
        return {qint64(step) % (qint64(inner) + block) - block, block};
    // A bar whose range is empty counts its range as one step; the run never
    // leaves the bar.
    const qint64 range = std::max<qint64>(qint64(bar.maximum) - bar.minimum, 1);
    return {0, std::clamp<qint64>(inner * (qint64(bar.progress) - bar.minimum) / range, 0, inner)};
}

void progressBarGroove(const Control& c)
{
    if (!qstyleoption_cast<const QStyleOptionProgressBar*>(c.option))
        return;
    const QPalette& palette = c.palette();
    const PainterStateSaver saver(c.painter, false);
    c.painter->setPen(blendColors(palette.color(QPalette::Active, QPalette::Midlight),
                                  palette.color(QPalette::Active, QPalette::Window), 75));
    c.painter->setBrush(
        extendedColor(ExtendedRole::ProgressBarBackground, palette.color(QPalette::Active, QPalette::Button)));
    drawOutline(c.painter, c.rect());
}

// The filled run, drawn along x in a frame where the run grows from the
// left: vertical and backward bars are rotated into it.
void progressBarContents(const Control& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(c.option);
    if (!bar)
        return;
    const bool busy = isBusy(bar);
    if (!busy && bar->progress == -1)
        return;
    const PainterStateSaver saver(c.painter, true);
    const bool vertical = isVertical(bar);
    const bool forward = ((bar->direction == Qt::RightToLeft) || vertical) == bar->invertedAppearance;
    const QRect& o = bar->rect;
    QRect r = o;
    if (vertical) {
        if (forward) {
            c.painter->translate(o.left() + o.width(), o.top());
            c.painter->rotate(90);
        } else {
            c.painter->translate(o.left(), o.top() + o.height());
            c.painter->rotate(-90);
        }
        r = QRect(0, 0, o.height(), o.width());
    } else if (!forward) {
        c.painter->translate(o.left() + o.width(), o.top() + o.height());
        c.painter->rotate(180);
        r = QRect(0, 0, o.width(), o.height());
    }

    const int k = c.style.T(1);
    const int x = r.left() + k + 1;
    const int inner = std::max(0, r.width() - 2 * k - 2);
    const int top = r.top() + k + 1, bottom = r.bottom() - k - 1;
    const int block = c.style.proxy()->pixelMetric(
        QStyle::PixelMetric(QStyle::PM_CustomBase + Metrics::BusyBlockMetric), bar, c.widget);
    const ProgressRun run = progressRun(*bar, inner, block, c.style.animationStep());
    const int start = x + int(run.start);
    const qint64 length = run.length;
    // A bar too thin for a block has nothing to fill.
    const int side = bottom - top + 1;
    if (length < 1 || side < 1)
        return;
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(extendedColor(ExtendedRole::ProgressBarItem, Qt::gray));
    // A busy block entering or leaving is cut at the bar's inner edges.
    const QRect area = edges(x, top, x + inner - 1, bottom);
    c.painter->setClipRect(edges(start, top, start + int(length) - 1, bottom).intersected(area));
    for (qint64 offset = 0; offset < length; offset += side + k)
        c.painter->drawRect(edges(start + int(offset), top, start + int(offset) + side - 1, bottom));
}

// The text over the whole bar in one pen, then again clipped to the other
// part in the other pen.
void progressBarLabel(const Control& c)
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(c.option);
    if (!bar || isBusy(bar))
        return;
    const PainterStateSaver saver(c.painter, true);
    QFont font = QApplication::font();
    font.setBold(true);
    c.painter->setFont(font);
    const QPalette& palette = bar->palette;
    c.painter->setPen(palette.color(QPalette::Text));

    const bool vertical = isVertical(bar);
    const QRect& o = bar->rect;
    QRect r = o;
    if (vertical) {
        if (bar->bottomToTop) {
            c.painter->translate(o.left(), o.top() + o.height());
            c.painter->rotate(-90);
        } else {
            c.painter->translate(o.left() + o.width(), o.top());
            c.painter->rotate(90);
        }
        r = QRect(0, 0, o.height(), o.width());
    }
    const double range = std::max(double(bar->maximum) - bar->minimum, 1.0);
    const int p = static_cast<int>((double(bar->progress) - bar->minimum) / range * r.width());
    const bool rightToLeft = bar->direction == Qt::RightToLeft;
    const bool flip = vertical ? bar->invertedAppearance == bar->bottomToTop
                               : (!rightToLeft && bar->invertedAppearance) || (rightToLeft && !bar->invertedAppearance);

    // The part the text is drawn on a second time, in the other pen.
    QRect second;
    bool twice = false;
    if (flip) {
        const int i = r.width() - p;
        if (i >= 0 && p >= 0) {
            c.painter->setPen(palette.color(QPalette::BrightText));
            second = QRect(r.left(), r.top(), i, r.height());
            twice = true;
        } else {
            c.painter->setPen(palette.color(p < 0 ? QPalette::Text : QPalette::BrightText));
        }
    } else if (p >= 0 && p <= r.width()) {
        second = QRect(r.left(), r.top(), p, r.height());
        twice = true;
    } else {
        c.painter->setPen(palette.color(p <= r.width() ? QPalette::Text : QPalette::BrightText));
    }
    const QTextOption centred(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter);
    c.painter->drawText(QRectF(r), bar->text, centred);
    if (!twice)
        return;
    c.painter->setClipRect(second, Qt::IntersectClip);
    c.painter->setPen(palette.color(flip ? QPalette::Text : QPalette::BrightText));
    c.painter->drawText(QRectF(r), bar->text, centred);
}

} // namespace Norvo::Style
