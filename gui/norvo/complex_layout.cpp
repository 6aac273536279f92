// Where the parts of the classic family's complex controls lie, and which
// part a point hits.

#include "gui/norvo/look.h"
#include "gui/norvo/metrics.h"

#include <QGroupBox>

namespace Norvo::Style {
namespace {

using namespace Look;
using Metrics::odd;

// Lays out the edit field and a column of two stacked buttons at the trailing edge. The column is
// b pixels wide, with b taken from Metrics::ControlHeight through T and odd. The up button takes
// the top half and the down button the rest: for a rect 21 high at top 0, up covers rows 0 to 9
// and down covers rows 10 to 20. Every result is built for left-to-right and mirrored at the end.
QRect spinBoxRect(const NorvoStyle& style, const QStyleOptionSpinBox* spin, QStyle::SubControl part,
                  const QWidget* widget)
{
    const QRect& r = spin->rect;
    const int b = odd(style.T(Metrics::ControlHeight));
    // Without a frame the edit field is still inset by one pixel on each side.
    const int f = spin->frame ? style.proxy()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, spin, widget) : 1;
    const bool noButtons = spin->buttonSymbols == QAbstractSpinBox::NoButtons;
    QRect result;
    switch (part) {
    case QStyle::SC_SpinBoxEditField:
        // The edit field ends at r.right() - b, one pixel before the button column starts at
        // r.right() - b + 1, so the two touch without overlapping. With no buttons, the right side
        // gets the same frame inset as the others.
        result = edges(r.left() + f, r.top() + f, r.right() - (noButtons ? f : b), r.bottom() - f);
        break;
    case QStyle::SC_SpinBoxUp:
        // With NoButtons both button parts are empty rects, returned before mirroring.
        if (noButtons)
            return QRect();
        result = edges(r.right() - b + 1, r.top(), r.right(), r.top() + r.height() / 2 - 1);
        break;
    case QStyle::SC_SpinBoxDown:
        if (noButtons)
            return QRect();
        result = edges(r.right() - b + 1, r.top() + r.height() / 2, r.right(), r.bottom());
        break;
    // Any other part gets the whole rect, which mirroring leaves unchanged.
    default: result = r; break;
    }
    // visualRect flips the result inside r for right-to-left, which puts the buttons on the left.
    return QStyle::visualRect(spin->direction, r, result);
}

// Only the edit field and the arrow are laid out; false for any other part makes subControlRect
// ask the common style. The arrow is a full-height strip a pixels wide at the trailing edge. The
// edit field is inset by the default frame width and also leaves the arrow's width free on that
// side.
bool comboBoxRect(const NorvoStyle& style, const QStyleOptionComboBox* combo, QStyle::SubControl part,
                  const QWidget* widget, QRect& result)
{
    const QRect& r = combo->rect;
    const int a = odd(style.T(Metrics::ComboBoxHeight));
    if (part == QStyle::SC_ComboBoxEditField) {
        const int f = style.proxy()->pixelMetric(QStyle::PM_DefaultFrameWidth, combo, widget);
        result = edges(r.left() + f, r.top() + f, r.right() - a - f, r.bottom() - f);
    } else if (part == QStyle::SC_ComboBoxArrow) {
        result = edges(r.right() - a + 1, r.top(), r.right(), r.bottom());
    } else {
        return false;
    }
    result = QStyle::visualRect(combo->direction, r, result);
    return true;
}

// The parts along the bar's axis: the buttons at both ends, the slider in
// between, and the pages from the buttons to the slider's middle.
bool scrollBarRect(const NorvoStyle& style, const QStyleOptionSlider* bar, QStyle::SubControl part,
                   const QWidget* widget, QRect& result)
{
    const QStyle* proxy = style.proxy();
    const QRect& r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int e = proxy->pixelMetric(QStyle::PM_ScrollBarExtent, bar, widget);
    // On a ScrollOver widget the add-line button reaches one pixel further toward the start and
    // the add page ends one pixel sooner; the groove does not take off this pixel.
    const int over = widgetShape(widget) == Shape::ScrollOver ? 1 : 0;
    const int length = horizontal ? r.width() : r.height();
    const int start = horizontal ? r.left() : r.top();
    const int end = horizontal ? r.right() : r.bottom();
    // The length left along the axis between the two line buttons, each e long.
    const int space = length - 2 * e;
    // qint64 keeps maximum - minimum, and later pageStep + range, from overflowing int when the
    // bounds span most of its range.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    const bool enabled = bar->state & QStyle::State_Enabled;

    // The slider's length is its page's share of space: for space 168, range 100 and pageStep 20
    // it is 20 * 168 / 120 = 28. With an empty range, or a pageStep + range that is not positive,
    // it fills the whole space.
    qint64 slider = space;
    if (bar->minimum != bar->maximum && qint64(bar->pageStep) + range > 0)
        slider = qint64(bar->pageStep) * space / (qint64(bar->pageStep) + range);
    const int sliderMin = proxy->pixelMetric(QStyle::PM_ScrollBarSliderMin, bar, widget);
    // The length is raised to PM_ScrollBarSliderMin, and set to it outright for a range above
    // 0x3FFFFFFF. It is then capped at space, so on a very short bar the slider can end up shorter
    // than that minimum.
    if (slider < sliderMin || range > 0x3FFFFFFF)
        slider = sliderMin;
    if (slider > space)
        slider = space;
    const int s = int(slider);
    // q is the slider's offset from the bar's start, including the first button; the value is
    // mapped onto the space - s pixels the slider can travel. With the numbers above, value 50 of
    // 0 to 100 maps to 70, so q = 86.
    const int q = e + QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, space - s,
                                                       bar->upsideDown);
    // The two pages meet under the slider's middle (86 + 14 = 100 above). A disabled bar has no
    // slider, so its pages meet at the bar's middle.
    const int split = enabled ? q + s / 2 : length / 2;

    // from and to are inclusive offsets along the axis; across the axis every part spans the whole
    // rect.
    int from, to;
    switch (part) {
    case QStyle::SC_ScrollBarSubLine: from = start, to = start + e - 1; break;
    case QStyle::SC_ScrollBarAddLine: from = end - e + 1 - over, to = end; break;
    case QStyle::SC_ScrollBarSubPage: from = start + e, to = start + split - 1; break;
    case QStyle::SC_ScrollBarAddPage: from = start + split, to = end - e - over; break;
    case QStyle::SC_ScrollBarSlider:
        if (!enabled) {
            result = QRect();
            // A disabled bar's slider is an empty rect, but true is still returned, so
            // subControlRect hands back the empty rect instead of asking the common style.
            return true;
        }
        from = start + q, to = start + q + s - 1;
        break;
    case QStyle::SC_ScrollBarGroove: from = start + e, to = end - e; break;
    default: return false;
    }
    result = horizontal ? edges(from, r.top(), to, r.bottom()) : edges(r.left(), from, r.right(), to);
    // An invalid result, such as a page whose end falls before its start on a very short bar, is
    // returned unmirrored.
    if (result.isValid())
        result = QStyle::visualRect(bar->direction, r, result);
    return true;
}

// Only the groove and the handle are laid out here; other parts return false and go to the common
// style.
bool sliderRect(const NorvoStyle& style, const QStyleOptionSlider* slider, QStyle::SubControl part,
                const QWidget* widget, QRect& result)
{
    if (part != QStyle::SC_SliderGroove && part != QStyle::SC_SliderHandle)
        return false;
    const QStyle* proxy = style.proxy();
    const QRect& r = slider->rect;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int t = proxy->pixelMetric(QStyle::PM_SliderTickmarkOffset, slider, widget);
    const int c = proxy->pixelMetric(QStyle::PM_SliderControlThickness, slider, widget);
    const int k = proxy->pixelMetric(QStyle::PM_SliderThickness, slider, widget);
    // e is the margin that centres a groove of thickness c inside a handle of thickness k: k = 20
    // and c = 6 give e = 7.
    const int e = (k - c) / 2;
    const QSize hint = proxy->sizeFromContents(QStyle::CT_Slider, slider, r.size(), widget);
    int left = r.left(), top = r.top();
    // Both parts are first centred across the axis: when the rect is more than one pixel thicker
    // than the style's size hint for the slider, the start moves by half the difference.
    if (horizontal) {
        const int d = r.height() - hint.height();
        if (d > 1)
            top += d / 2;
    } else {
        const int d = r.width() - hint.width();
        if (d > 1)
            left += d / 2;
    }
    if (part == QStyle::SC_SliderGroove) {
        // The groove lies at the tick offset when there is one, else at e. With k = 20, c = 6 and
        // no ticks it covers rows 7 to 12 below top.
        const int o = t != 0 ? t : e;
        result = horizontal ? edges(left, top + o, r.right(), top + o + c - 1)
                            : edges(left + o, top, left + o + c - 1, r.bottom());
        return true;
    }
    // Along the axis the handle is l long. It starts at the value's position within
    // PM_SliderSpaceAvailable pixels, counted from the centred start, while the groove runs from
    // that start to the rect's end.
    const int l = proxy->pixelMetric(QStyle::PM_SliderLength, slider, widget);
    const int available = proxy->pixelMetric(QStyle::PM_SliderSpaceAvailable, slider, widget);
    const int p = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition, available,
                                                  slider->upsideDown);
    // Across the axis the handle starts e above the groove, so the groove stays centred in it:
    // with t = 10, the groove covers rows 10 to 15 and the handle rows 3 to 22, both centred on
    // 12.5.
    const int o = t - (t > 0 ? e : 0);
    result = horizontal ? edges(left + p, top + o, left + p + l - 1, top + o + k - 1)
                        : edges(left + o, top + p, left + o + k - 1, top + p + l - 1);
    return true;
}

// The title (and check box) in a bold band across the top; frame and
// contents below half the title.
QRect groupBoxRect(const NorvoStyle& style, const QStyleOptionGroupBox* box, QStyle::SubControl part,
                   const QWidget* widget)
{
    const QStyle* proxy = style.proxy();
    const QRect& r = box->rect;
    const bool hasCheck = box->subControls & QStyle::SC_GroupBoxCheckBox;
    // The label and check box are measured in a bold copy of the widget's font, so widget must be
    // non-null. The width is that of the text plus one space, with mnemonics shown. The block is
    // aligned by textAlignment within a band one line high, inset by T(8) on each side.
    if (part == QStyle::SC_GroupBoxCheckBox || part == QStyle::SC_GroupBoxLabel) {
        QFont bold = widget->font();
        bold.setWeight(QFont::Bold);
        const QFontMetrics metrics(bold);
        const int h = metrics.height();
        const int w = metrics.size(Qt::TextShowMnemonic, box->text + QLatin1Char(' ')).width();
        const QRect band = edges(r.left() + style.T(8), r.top(), r.right() - style.T(8), r.top() + h - 1);
        const int indicator = proxy->pixelMetric(QStyle::PM_IndicatorWidth, box, widget);
        // c is the check box's share of the width: the indicator plus the label spacing, less one
        // pixel.
        const int c = proxy->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, box, widget) + indicator - 1;
        const QSize total = hasCheck ? QSize(c + w, h) : QSize(w, h);
        const QRect t = QStyle::alignedRect(box->direction, box->textAlignment, total, band);
        // Without a check box, the label part and the check-box part get the same rect.
        if (!hasCheck)
            return t;
        const bool rightToLeft = box->direction == Qt::RightToLeft;
        if (part == QStyle::SC_GroupBoxCheckBox) {
            const int indicatorHeight = proxy->pixelMetric(QStyle::PM_IndicatorHeight, box, widget);
            // The indicator sits at the leading end of the aligned block and is centred on the
            // line: h = 16 and an indicator height of 13 put it one pixel below the top.
            return QRect(rightToLeft ? t.right() - indicator : t.left(), t.top() + (h - indicatorHeight) / 2,
                         indicator, indicatorHeight);
        }
        // In left-to-right the label starts c - 2 pixels past the block's left; in right-to-left
        // all of c comes off the right.
        return rightToLeft ? t.adjusted(0, 0, -c, 0) : t.adjusted(c - 2, 0, 0, 0);
    }
    // m is how far down the frame begins. It is half the option font's line height when the label
    // is centred vertically, a full line when it is top-aligned, and zero otherwise or when there
    // is neither text nor a check box.
    int m = 0;
    if (!box->text.isEmpty() || hasCheck) {
        const int alignment = proxy->styleHint(QStyle::SH_GroupBox_TextLabelVerticalAlignment, box, widget);
        const int height = box->fontMetrics.height();
        if (alignment & Qt::AlignVCenter)
            m = height / 2;
        else if (alignment & Qt::AlignTop)
            m = height;
    }
    if (part == QStyle::SC_GroupBoxFrame)
        return edges(r.left(), m, r.right(), r.bottom());
    const bool flat = box->features & QStyleOptionFrame::Flat;
    // The contents are inset by the default frame width on every side, except in a flat box or a
    // widget that inherits Q3GroupBox, where they start at the frame itself.
    const int f = widget->inherits("Q3GroupBox") || flat ? 0
                                                        : proxy->pixelMetric(QStyle::PM_DefaultFrameWidth, box, widget);
    return edges(r.left() + f, m + f, r.right() - f, r.bottom() - f);
}

} // namespace

// A null option gives an empty rect. A helper runs only when the option casts to its type. A
// failed cast, a helper that returns false, or a group box without a widget falls through to the
// common style. The spin-box helper returns for every part, so a spin box whose option casts never
// reaches that fallback.
QRect NorvoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    if (!option)
        return QRect();
    QRect result;
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option))
            return spinBoxRect(*this, spin, subControl, widget);
        break;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            if (comboBoxRect(*this, combo, subControl, widget, result))
                return result;
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            if (scrollBarRect(*this, bar, subControl, widget, result))
                return result;
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
            if (sliderRect(*this, slider, subControl, widget, result))
                return result;
        break;
    case CC_GroupBox:
        // The widget is required because groupBoxRect reads its font and its class.
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option); box && widget)
            switch (subControl) {
            case SC_GroupBoxCheckBox:
            case SC_GroupBoxLabel:
            case SC_GroupBoxFrame:
            case SC_GroupBoxContents: return groupBoxRect(*this, box, subControl, widget);
            default: break;
            }
        break;
    default: break;
    }
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

// The slider is tested before the page rects that reach under it.
QStyle::SubControl NorvoStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                     const QPoint& pos, const QWidget* widget) const
{
    if (!option)
        return SC_None;
    // Only the slider is tested here; on a miss, the buttons, pages and groove are left to the
    // common style.
    if (control == CC_ScrollBar && qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        // Asking through proxy() lets a proxy style's layout decide the hit.
        if (proxy()->subControlRect(control, option, SC_ScrollBarSlider, widget).contains(pos))
            return SC_ScrollBarSlider;
    } else if (control == CC_Slider && qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        // For a slider the handle wins over the groove it overlaps, and invalid rects are skipped.
        const QRect handle = proxy()->subControlRect(control, option, SC_SliderHandle, widget);
        if (handle.isValid() && handle.contains(pos))
            return SC_SliderHandle;
        const QRect groove = proxy()->subControlRect(control, option, SC_SliderGroove, widget);
        if (groove.isValid() && groove.contains(pos))
            return SC_SliderGroove;
    }
    return QCommonStyle::hitTestComplexControl(control, option, pos, widget);
}

} // namespace Norvo::Style
