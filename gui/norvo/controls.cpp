// The classic family's control elements. drawControl picks one painter per
// element (the larger ones live in tabs.cpp, progress.cpp, menus.cpp,
// bars.cpp and custom_controls.cpp); what it does not list is the common
// style's, which calls back into this style for the parts it needs.

#include "gui/fake_disabled.h"
#include "gui/norvo/control_parts.h"
#include "gui/norvo/look.h"

#include <QMainWindow>
#include <QPainterPath>
#include <qdrawutil.h>

namespace Norvo::Style {
namespace {

using namespace Look;

// A flat button that is enabled and hovered, but neither pressed nor on, gets a 40% translucent
// Button fill, one pixel short of the right and bottom edges. The common bevel is drawn afterwards
// in every case, over that fill.
void pushButtonBevel(const Control& c)
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(c.option);
    if (!button)
        return;
    // Only these four flags are compared, so focus and other state bits do not prevent the hover
    // fill.
    const QStyle::State shown =
        button->state & (QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    if ((button->features & QStyleOptionButton::Flat) && shown == (QStyle::State_Enabled | QStyle::State_MouseOver)) {
        QColor fill = c.palette().color(QPalette::Button);
        fill.setAlphaF(0.4);
        const QRect& r = c.rect();
        c.painter->fillRect(edges(r.left(), r.top(), r.right() - 1, r.bottom() - 1), fill);
    }
    c.style.QCommonStyle::drawControl(QStyle::CE_PushButtonBevel, button, c.painter, c.widget);
}

// The common label with word wrapping: the icon and the text as one block,
// centred.
void wrappingPushButtonLabel(const Control& c, const QStyleOptionButton* button)
{
    const QStyle* proxy = c.style.proxy();
    // The text wraps at words, and mnemonics are hidden unless the style hint asks for shortcuts
    // to be underlined.
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextWordWrap;
    if (!proxy->styleHint(QStyle::SH_UnderlineShortcut, button, c.widget))
        flags |= Qt::TextHideMnemonic;
    const QRect& r = button->rect;
    QRect textRect = r;
    // With no icon, the text is centred across the whole rect.
    if (button->icon.isNull()) {
        flags |= Qt::AlignHCenter;
    } else {
        // The icon mode follows the state: disabled is checked first, then focus, which gives
        // Active.
        QIcon::Mode mode = QIcon::Normal;
        if (!(button->state & QStyle::State_Enabled))
            mode = QIcon::Disabled;
        else if (button->state & QStyle::State_HasFocus)
            mode = QIcon::Active;
        const QIcon::State state = button->state & QStyle::State_On ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button->icon.pixmap(topWindowHandle(c.widget), button->iconSize, mode, state);
        // Dividing by the device pixel ratio gives the icon's size in logical pixels.
        const QSize size = pixmap.size() / pixmap.devicePixelRatio();
        int labelWidth = size.width();
        // The block is the icon, a 4-pixel gap and the text as measured with wrapping in the full
        // rect. For a rect 100 wide, an icon of 16 and text of 40, the block is 60 wide, the icon
        // starts at x 20 and the text at x 40.
        if (!button->text.isEmpty())
            labelWidth += button->fontMetrics.boundingRect(r, flags, button->text).width() + 4;
        QRect iconRect(r.x() + (r.width() - labelWidth) / 2, r.y() + (r.height() - size.height()) / 2, size.width(),
                       size.height());
        // For right-to-left the icon is mirrored, and the text then ends 4 pixels before the icon
        // instead of starting 4 pixels after it.
        iconRect = QStyle::visualRect(button->direction, r, iconRect);
        if (button->direction == Qt::RightToLeft)
            textRect.setRight(iconRect.left() - 4);
        else
            textRect.setLeft(iconRect.left() + iconRect.width() + 4);
        // The text is left-aligned from its start so that it stays beside the icon.
        flags |= Qt::AlignLeft;
        // When the button is pressed or on, the icon here and the text below move by the
        // button-shift metrics.
        if (button->state & (QStyle::State_On | QStyle::State_Sunken))
            iconRect.translate(proxy->pixelMetric(QStyle::PM_ButtonShiftHorizontal, button, c.widget),
                               proxy->pixelMetric(QStyle::PM_ButtonShiftVertical, button, c.widget));
        c.painter->drawPixmap(iconRect, pixmap);
    }
    if (button->state & (QStyle::State_On | QStyle::State_Sunken))
        textRect.translate(proxy->pixelMetric(QStyle::PM_ButtonShiftHorizontal, button, c.widget),
                           proxy->pixelMetric(QStyle::PM_ButtonShiftVertical, button, c.widget));
    // A button with a menu leaves the indicator's width free at the text's trailing end.
    if (button->features & QStyleOptionButton::HasMenu) {
        const int indicator = proxy->pixelMetric(QStyle::PM_MenuButtonIndicator, button, c.widget);
        if (button->direction == Qt::RightToLeft)
            textRect.setLeft(textRect.left() + indicator);
        else
            textRect.setRight(textRect.right() - indicator);
    }
    proxy->drawItemText(c.painter, textRect, flags, button->palette, button->state & QStyle::State_Enabled,
                        button->text, QPalette::ButtonText);
}

// Buttons with the PushWrapText shape get the wrapping label; all others get the common one.
void pushButtonLabel(const Control& c)
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(c.option);
    if (!button)
        return;
    if (widgetShape(c.widget) == Shape::PushWrapText)
        wrappingPushButtonLabel(c, button);
    else
        c.style.QCommonStyle::drawControl(QStyle::CE_PushButtonLabel, button, c.painter, c.widget);
}

// Only a menu bar whose parent is a QMainWindow gets the Window fill and a Dark line along its
// bottom. For any other menu bar the element still counts as drawn, so nothing is painted.
void menuBarEmptyArea(const Control& c)
{
    if (!qobject_cast<const QMainWindow*>(parentOf(c.widget)))
        return;
    const PainterStateSaver saver(c.painter, false);
    const QRect& r = c.rect();
    c.painter->fillRect(r, c.palette().brush(QPalette::Window));
    c.painter->setPen(c.palette().color(QPalette::Dark));
    c.painter->drawLine(r.bottomLeft(), r.bottomRight());
}

// The first matching state picks the picture: disabled, then pressed, then hovered, else the
// normal one. If the picture fails to load, nothing is drawn.
void sizeGrip(const Control& c)
{
    const QStyle::State state = c.option->state;
    const char* name = "skin/statusbar-resizeico.png";
    if (!(state & QStyle::State_Enabled))
        name = "skin/statusbar-resizeico-disabled.png";
    else if (state & QStyle::State_Sunken)
        name = "skin/statusbar-resizeico-clicked.png";
    else if (state & QStyle::State_MouseOver)
        name = "skin/statusbar-resizeico-hover.png";
    QPixmap pixmap;
    // The picture's top rows are empty; they lie above the grip's rect.
    if (c.style.loadPixmap(name, pixmap))
        c.painter->drawPixmap(c.rect().left(), c.rect().top() - 5, pixmap);
}

void comboBoxLabel(const Control& c)
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(c.option);
    if (!combo)
        return;
    const QStyle* proxy = c.style.proxy();
    const PainterStateSaver saver(c.painter, false);
    QRect edit = proxy->subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxEditField, c.widget);
    // Everything is clipped to the edit field, so neither the icon nor the text reaches the arrow.
    c.painter->setClipRect(edit);
    if (!combo->currentIcon.isNull()) {
        const QPixmap pixmap = combo->currentIcon.pixmap(
            combo->iconSize, combo->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // The icon gets a box 4 pixels wider than its size at the leading side, filled with the
        // Base brush when the combo is editable. The text area is then shifted past that box
        // toward the trailing side.
        const QRect box = QStyle::alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                              QSize(combo->iconSize.width() + 4, edit.height()), edit);
        if (combo->editable)
            c.painter->fillRect(box, combo->palette.brush(QPalette::Base));
        proxy->drawItemPixmap(c.painter, box, Qt::AlignCenter, pixmap);
        const int shift = combo->iconSize.width() + 4;
        edit.translate(combo->direction == Qt::RightToLeft ? -shift : shift, 0);
    }
    // Text is drawn only for a non-editable combo with non-empty text, inset one pixel at each
    // end.
    if (!combo->currentText.isEmpty() && !combo->editable)
        proxy->drawItemText(c.painter, edit.adjusted(1, 0, -1, 0),
                            QStyle::visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter),
                            combo->palette, combo->state & QStyle::State_Enabled, combo->currentText);
}

// Selected items keep their icon untinted: the Normal pictures serve as the
// Selected ones too.
void itemViewItem(const Control& c, bool fakeEnabled)
{
    // When the option is faked as enabled, the common style is given no widget and works from the
    // option alone.
    const QWidget* widget = fakeEnabled ? nullptr : c.widget;
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(c.option);
    if (!item || item->icon.isNull()) {
        c.style.QCommonStyle::drawControl(QStyle::CE_ItemViewItem, c.option, c.painter, widget);
        return;
    }
    // The copy gets each Normal/Off size added as its Selected/Off pixmap, so the common drawing
    // finds a Selected picture identical to the Normal one.
    QStyleOptionViewItem copy = *item;
    for (const QSize& size : item->icon.availableSizes(QIcon::Normal, QIcon::Off))
        copy.icon.addPixmap(item->icon.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Selected, QIcon::Off);
    c.style.QCommonStyle::drawControl(QStyle::CE_ItemViewItem, &copy, c.painter, widget);
}

void shapedFrame(const Control& c)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(c.option);
    if (!frame)
        return;
    // The line and mid-line widths go through S unless the widget sets IgnoreScale.
    const bool scaled = !isPropertyTrue(c.widget, Property::IgnoreScale);
    const int l = scaled ? c.style.S(frame->lineWidth) : frame->lineWidth;
    const int m = scaled ? c.style.S(frame->midLineWidth) : frame->midLineWidth;
    // Unshaded frames use the Active group's Midlight colour, whatever the widget's own colour
    // group.
    const QColor plain = frame->palette.color(QPalette::Active, QPalette::Midlight);
    const bool shaded = frame->state & (QStyle::State_Sunken | QStyle::State_Raised);
    const bool sunken = frame->state & QStyle::State_Sunken;
    const QRect& r = frame->rect;
    QPainter* p = c.painter;
    switch (frame->frameShape) {
    case QFrame::Box:
        if (shaded)
            qDrawShadeRect(p, r, frame->palette, sunken, l, m);
        else
            qDrawPlainRect(p, r, plain, l);
        break;
    case QFrame::Panel:
        if (shaded)
            qDrawShadePanel(p, r, frame->palette, sunken, l);
        else
            qDrawPlainRect(p, r, plain, l);
        break;
    case QFrame::WinPanel:
        if (shaded)
            qDrawWinPanel(p, r, frame->palette, sunken);
        else
            qDrawPlainRect(p, r, plain, l);
        break;
    case QFrame::HLine:
    case QFrame::VLine: {
        const bool horizontal = frame->frameShape == QFrame::HLine;
        // HLine and VLine run through the rect's middle and end one pixel past its far edge.
        const QPoint from = horizontal ? QPoint(r.left(), r.top() + r.height() / 2)
                                       : QPoint(r.left() + r.width() / 2, r.top());
        const QPoint to = horizontal ? QPoint(r.right() + 1, from.y()) : QPoint(from.x(), r.bottom() + 1);
        if (shaded) {
            qDrawShadeLine(p, from, to, frame->palette, sunken, l, m);
        } else {
            const QPen saved = p->pen();
            p->setPen(QPen(plain, l));
            p->drawLine(from, to);
            p->setPen(saved);
        }
        break;
    }
    case QFrame::StyledPanel: {
        // StyledPanel asks the widget's own style, when there is a widget, to draw PE_Frame, so a
        // widget that uses another style gets that style's frame.
        const QStyle* style = c.widget ? c.widget->style() : &c.style;
        style->drawPrimitive(QStyle::PE_Frame, frame, p, c.widget);
        break;
    }
    // Other shapes, such as NoFrame, draw nothing.
    default: break;
    }
}

// The custom elements are numbered from CE_CustomBase; custom(1) to custom(6) are used below.
constexpr int custom(int n) { return QStyle::CE_CustomBase + n; }

// False for the elements the common style draws.
bool drawOwnControl(QStyle::ControlElement element, const Control& c, bool fakeEnabled)
{
    using S = QStyle;
    // Switching on int lets the custom values, which are not ControlElement enumerators, appear as
    // cases.
    switch (int(element)) {
    case S::CE_PushButtonBevel: pushButtonBevel(c); return true;
    case S::CE_PushButtonLabel: pushButtonLabel(c); return true;
    case S::CE_TabBarTab: tabBarTab(c); return true;
    case S::CE_TabBarTabShape: tabBarTabShape(c); return true;
    case S::CE_TabBarTabLabel: tabBarTabLabel(c); return true;
    case S::CE_ProgressBarGroove: progressBarGroove(c); return true;
    case S::CE_ProgressBarContents: progressBarContents(c); return true;
    case S::CE_ProgressBarLabel: progressBarLabel(c); return true;
    case S::CE_MenuItem: menuItem(c); return true;
    case S::CE_MenuBarItem: menuBarItem(c); return true;
    case S::CE_MenuBarEmptyArea: menuBarEmptyArea(c); return true;
    case S::CE_HeaderSection: headerSection(c); return true;
    case S::CE_SizeGrip: sizeGrip(c); return true;
    case S::CE_Splitter: splitter(c); return true;
    case S::CE_ScrollBarAddLine:
    // Both line buttons share one painter, which is given the element to tell which end it draws;
    // both pages share another painter that is not.
    case S::CE_ScrollBarSubLine: scrollBarLine(element, c); return true;
    case S::CE_ScrollBarAddPage:
    case S::CE_ScrollBarSubPage: scrollBarPage(c); return true;
    case S::CE_ScrollBarSlider: scrollBarSlider(c); return true;
    case S::CE_ComboBoxLabel: comboBoxLabel(c); return true;
    case S::CE_ToolBar: toolBar(c); return true;
    case S::CE_ToolBoxTabShape: toolBoxTabShape(c); return true;
    // Only the item-view painter takes the fake-enabled flag.
    case S::CE_ItemViewItem: itemViewItem(c, fakeEnabled); return true;
    case S::CE_ShapedFrame: shapedFrame(c); return true;
    case custom(1): handlePanel(c); return true;
    case custom(2): popupFrame(c); return true;
    case custom(3): colourSwatch(c); return true;
    case custom(4): pageTab(c); return true;
    case custom(5): colourBox(c); return true;
    case custom(6): roundedFrame(c); return true;
    default: return false;
    }
}

} // namespace

void NorvoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // A null option or painter draws nothing.
    if (!option || !painter)
        return;
    // The option from drawn.get(), not the original, is what every painter and the common-style
    // fallback receive; fakeEnabled() comes from the same object.
    const DrawnOption drawn(option, widget);
    if (!drawOwnControl(element, Control{*this, drawn.get(), painter, widget}, drawn.fakeEnabled()))
        QCommonStyle::drawControl(element, drawn.get(), painter, widget);
}

} // namespace Norvo::Style
