// The Modern look's control elements: push-button labels, tabs, menu and
// menu-bar items, header sections, the scroll bar's pill, combo-box labels,
// item-view items and shaped frames. The library's own control elements
// are in custom_controls.cpp; every other element is NorvoStyle's.

#include "gui/fake_disabled.h"
#include "gui/modern/controls.h"
#include "gui/modern/look.h"
#include "gui/modern/paint.h"
#include "gui/norvo/tab_layout.h"
#include "gui/paint_helpers.h"
#include "gui/widget_properties.h"

#include <QFrame>
#include <QPainterPath>
#include <QTabBar>
#include <qdrawutil.h>

namespace Norvo::Style {
namespace {

using Look::parentOf;
using Modern::Call;
using Modern::mnemonicFlags;
using Modern::optionOf;
using Modern::ElementPainter;
using Modern::drawNothing;
using R = ExtendedRole;

// Lays out an optional icon and the text as one centred group, shifts both while the button is
// pressed or checked, and reserves room for a menu indicator on the trailing side. The text colour
// depends on whether the button shows its coloured panel.
void drawPushButtonLabel(const Call& c)
{
    const auto* button = optionOf<QStyleOptionButton>(c.option, 1);
    if (!button)
        return;
    const QStyle* proxy = c.style.proxy();
    const QRect& r = c.rect();
    // The text area starts one pixel above the element's top and keeps its bottom-right corner, so
    // the label sits one pixel higher than the rectangle's centre.
    QRect textRect(QPoint(r.left(), r.top() - 1), r.bottomRight());
    int flags = Qt::AlignVCenter | mnemonicFlags(c);
    if (widgetShape(c.widget) == Shape::PushWrapText)
        flags |= Qt::TextWordWrap;
    // Checked and pressed buttons both count as pushed; the style's button-shift metrics then move
    // the icon and the text by the same offset.
    const bool pushed = button->state & (QStyle::State_On | QStyle::State_Sunken);
    const QPoint shift = pushed ? QPoint(proxy->pixelMetric(QStyle::PM_ButtonShiftHorizontal, button, c.widget),
                                         proxy->pixelMetric(QStyle::PM_ButtonShiftVertical, button, c.widget))
                                : QPoint();
    // With no icon the text alone is centred horizontally; the icon branch instead aligns it to
    // the side after the icon.
    if (button->icon.isNull()) {
        flags |= Qt::AlignHCenter;
    } else {
        const bool enabled = button->state & QStyle::State_Enabled;
        // A disabled button takes precedence over focus: a focused but disabled button still gets
        // the Disabled icon mode.
        const QIcon::Mode mode = !enabled                                   ? QIcon::Disabled
                                 : button->state & QStyle::State_HasFocus ? QIcon::Active
                                                                          : QIcon::Normal;
        const QPixmap pixmap =
            button->icon.pixmap(button->iconSize, mode, button->state & QStyle::State_On ? QIcon::On : QIcon::Off);
        // Dividing by the device pixel ratio gives the icon's logical size, so a high-density
        // pixmap is laid out at the size it is shown at.
        const QSize size = pixmap.size() / pixmap.devicePixelRatio();
        constexpr int spacing = 4;
        // The group width is the icon plus spacing plus text; for example, a 16-pixel icon and
        // 40-pixel text give 60, so in a 100-pixel-wide area the icon starts 20 pixels in.
        int labelWidth = size.width();
        // The text is measured against the element rect with the alignment flags gathered so far,
        // which include word wrap for the PushWrapText shape.
        if (!button->text.isEmpty())
            labelWidth += button->fontMetrics.boundingRect(r, flags, button->text).width() + spacing;
        QRect iconRect(textRect.x() + (textRect.width() - labelWidth) / 2,
                       textRect.y() + (textRect.height() - size.height()) / 2, size.width(), size.height());
        // For right-to-left buttons the icon rectangle is mirrored inside the text area, so the
        // group keeps its centre but the icon moves to the right.
        iconRect = QStyle::visualRect(button->direction, textRect, iconRect);
        // The text then starts 4 pixels past the icon's far edge, or ends 4 pixels before it in
        // right-to-left, and aligns towards the icon.
        if (button->direction == Qt::RightToLeft) {
            flags |= Qt::AlignRight;
            textRect.setRight(iconRect.left() - spacing);
        } else {
            flags |= Qt::AlignLeft;
            textRect.setLeft(iconRect.right() + 1 + spacing);
        }
        c.painter->drawPixmap(iconRect.translated(shift), pixmap);
    }
    // The icon has already been drawn with its own shifted rectangle; only the text area is
    // shifted here.
    textRect.translate(shift);
    // The menu indicator's width is taken from the trailing side of the text area: the right in
    // left-to-right, the left otherwise.
    if (button->features & QStyleOptionButton::HasMenu) {
        const int indicator = proxy->pixelMetric(QStyle::PM_MenuButtonIndicator, button, c.widget);
        if (button->direction == Qt::LeftToRight)
            textRect.adjust(0, 0, -indicator, 0);
        else
            textRect.adjust(indicator, 0, 0, 0);
    }
    // The light text goes on the coloured panel. A flat button gets that
    // panel only while it is pressed or checked: hovered, its text stays on
    // the window behind it.
    QStyle::State lit = QStyle::State_On | QStyle::State_Sunken;
    if (!(button->features & QStyleOptionButton::Flat))
        lit |= QStyle::State_MouseOver;
    // A disabled button never uses the highlighted text colour, even when it is checked.
    const bool highlighted = (button->state & QStyle::State_Enabled) && (button->state & lit);
    proxy->drawItemText(c.painter, textRect, flags, button->palette, button->state & QStyle::State_Enabled,
                        button->text, highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
}

// Draws the tab shape and then its label through the style, in that order so the label lands on
// top. A selected tab is drawn in bold. It then gets a new elided text, because the bold font is
// wider than the font the tab bar elided with. The painter's font is restored afterwards, because
// it is changed directly and not saved.
void drawTab(const Call& c)
{
    const auto* tab = optionOf<QStyleOptionTab>(c.option, 3);
    if (!tab)
        return;
    QStyleOptionTab copy = *tab;
    const QFont font = c.painter->font();
    if (tab->state & QStyle::State_Selected) {
        QFont bold = font;
        bold.setWeight(75);
        c.painter->setFont(bold);
        // Only a QTabBar widget gets the re-elided text. It takes the bar's current tab text
        // rather than the option's, and fits it to the width of SE_TabBarTabText.
        if (const auto* bar = qobject_cast<const QTabBar*>(c.widget)) {
            const int width = c.style.subElementRect(QStyle::SE_TabBarTabText, tab, c.widget).width();
            copy.text = QFontMetrics(bold).elidedText(bar->tabText(bar->currentIndex()), bar->elideMode(), width,
                                                      Qt::TextShowMnemonic);
        }
    }
    // The copy, carrying the re-elided text, goes to both calls.
    c.style.drawControl(QStyle::CE_TabBarTabShape, &copy, c.painter, c.widget);
    c.style.drawControl(QStyle::CE_TabBarTabLabel, &copy, c.painter, c.widget);
    c.painter->setFont(font);
}

// Which side of a tab faces the pane: 0 bottom (north tabs), 1 top (south),
// 2 right (west), 3 left (east).
int paneSide(int shape) { return shape % 4; }

// The half of a rectangle on the pane side of a tab.
QRectF paneHalf(const QRectF& r, int side)
{
    // For example, side 0 (north tabs) gives the lower half: it starts at the vertical centre and
    // is half as tall.
    switch (side) {
    case 0: return QRectF(r.left(), r.center().y(), r.width(), r.height() / 2);
    case 1: return QRectF(r.left(), r.top(), r.width(), r.height() / 2);
    case 2: return QRectF(r.center().x(), r.top(), r.width() / 2, r.height());
    default: return QRectF(r.left(), r.top(), r.width() / 2, r.height());
    }
}

// The tab's edge along the pane, `inset` pixels shorter at both ends.
QLine paneEdge(const QRect& t, int side, int inset)
{
    // With side 0 and inset 1, a tab spanning x 10 to 50 gets a bottom line from 11 to 49.
    switch (side) {
    case 0: return QLine(t.left() + inset, t.bottom(), t.right() - inset, t.bottom());
    case 1: return QLine(t.left() + inset, t.top(), t.right() - inset, t.top());
    case 2: return QLine(t.right(), t.top() + inset, t.right(), t.bottom() - inset);
    default: return QLine(t.left(), t.top() + inset, t.left(), t.bottom() - inset);
    }
}

// Fills a rounded rectangle joined with the half facing the pane, so only the two outer corners
// are round. It then draws a line along the pane edge. A selected tab uses the active colour and
// hides its border towards the pane with that colour; other tabs keep a border line there.
void drawTabShape(const Call& c)
{
    const auto* tab = optionOf<QStyleOptionTab>(c.option, 3);
    if (!tab)
        return;
    const QColor line = c.ext(R::TabLineHighlight, c.color(QPalette::Dark));
    const QColor shadowLine = c.ext(R::TabLineShadow, c.color(QPalette::Light));
    const QColor fill = c.ext(R::TabShadow, c.color(QPalette::Mid));
    // The active fill comes from the extended role, with Dark as the fallback. A valid colour in
    // the widget's ActiveTabColor property overrides both.
    QColor active = c.ext(R::ActiveTabHeaderColor, c.color(QPalette::Dark));
    if (c.widget) {
        const QColor own = c.widget->property(Property::ActiveTabColor).value<QColor>();
        if (own.isValid())
            active = own;
    }
    PainterStateSaver saver(c.painter, false);
    const QRect& r = c.rect();
    // Clipping to the element keeps the one-pixel growth below from painting outside the tab's
    // rectangle.
    c.painter->setClipRect(r);
    const int side = paneSide(tab->shape);
    // Every tab except the one at the End position grows one pixel along the bar. The edge facing
    // the pane is pulled in by one pixel.
    const int along = tab->position == QStyleOptionTab::End ? 0 : 1;
    QRect t = r;
    switch (side) {
    case 0: t.adjust(0, 0, along, -1); break;
    case 1: t.adjust(0, 1, along, 0); break;
    case 2: t.adjust(0, 0, -1, along); break;
    default: t.adjust(1, 0, 0, along); break;
    }
    const bool selected = tab->state & QStyle::State_Selected;
    c.painter->setPen(selected ? line : shadowLine);
    c.painter->setBrush(selected ? active : fill);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel offset puts the one-pixel antialiased outline on pixel centres; width and
    // height are the right-minus-left and bottom-minus-top spans.
    const QRectF body(t.left() + 0.5, t.top() + 0.5, t.right() - t.left(), t.bottom() - t.top());
    QPainterPath path;
    // Winding fill and simplified() merge the rounded rectangle and the square half into one
    // outline, so no seam shows where they overlap.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(body, 4 * c.scale(), 4 * c.scale());
    path.addRect(paneHalf(body, side));
    c.painter->drawPath(path.simplified());
    c.painter->setRenderHint(QPainter::Antialiasing, false);
    // The selected tab overdraws its pane edge in the fill colour, one pixel short at each end so
    // the side borders stay; an unselected tab gets a full-length border line there.
    if (selected) {
        QPen pen(active);
        // A cosmetic pen stays one device pixel wide whatever the painter transform.
        pen.setCosmetic(true);
        c.painter->setPen(pen);
        c.painter->drawLine(paneEdge(t, side, 1));
    } else {
        c.painter->setPen(line);
        c.painter->drawLine(paneEdge(t, side, 0));
    }
}

// Turns the painter for vertical tabs, gets the icon and text rectangles from the style's
// tabLayout, and draws the icon and then the text.
void drawTabLabel(const Call& c)
{
    const auto* tab = optionOf<QStyleOptionTab>(c.option, 3);
    if (!tab)
        return;
    QStyleOptionTab copy = *tab;
    // When the tab bar's parent has RawDialogTabs set, the icon size is replaced by c.T(32) by
    // c.T(24) before layout.
    if (c.widget && isPropertyTrue(c.widget->parentWidget(), Property::RawDialogTabs))
        copy.iconSize = QSize(c.T(32), c.T(24));
    const QRect& r = c.rect();
    const bool vertical = isVerticalTab(tab->shape);
    PainterStateSaver saver(c.painter, true);
    if (vertical) {
        const bool east = tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::TriangularEast;
        // East tabs are moved to the top-right corner and turned 90 degrees; west tabs are moved
        // to the bottom-left corner and turned -90 degrees. The label is then laid out as if
        // horizontal.
        QTransform turn = QTransform::fromTranslate(east ? r.x() + r.width() : r.x(), east ? r.y() : r.y() + r.height());
        turn.rotate(east ? 90 : -90);
        c.painter->setTransform(turn, true);
    }
    QRect textRect, iconRect;
    // The cast requires that the calling style is a ModernStyle.
    static_cast<const ModernStyle&>(c.style).tabLayout(&copy, c.widget, &textRect, &iconRect);
    const bool selected = tab->state & QStyle::State_Selected;
    if (!tab->icon.isNull()) {
        const QPixmap icon = tab->icon.pixmap(copy.iconSize,
                                              tab->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled,
                                              selected ? QIcon::On : QIcon::Off);
        c.painter->drawPixmap(iconRect.topLeft(), icon);
    }
    // The text area is raised 3 pixels at the top only, moving the centred text up by about half
    // that.
    textRect.setTop(textRect.top() - 3);
    c.style.proxy()->drawItemText(c.painter, textRect, Qt::AlignCenter | mnemonicFlags(c), tab->palette,
                                  tab->state & QStyle::State_Enabled, tab->text,
                                  selected ? QPalette::HighlightedText : QPalette::WindowText);
}

// Fills the section with WindowBase and outlines it in WindowBorder. A horizontal section that is
// not the only one starts one pixel further left, and a vertical one one pixel higher, so
// neighbours share a border line.
void drawHeaderSection(const Call& c)
{
    const auto* header = optionOf<QStyleOptionHeader>(c.option, 1);
    if (!header)
        return;
    PainterStateSaver saver(c.painter, false);
    const QColor border = c.ext(R::WindowBorder), base = c.ext(R::WindowBase);
    c.painter->setBrush(base);
    const QRect& r = c.rect();
    const bool vertical = header->orientation == Qt::Vertical;
    const bool startsLeft = !vertical && header->position != QStyleOptionHeader::OnlyOneSection;
    const QRect section(QPoint(r.left() - (startsLeft ? 1 : 0), r.top() - (vertical ? 1 : 0)),
                        QPoint(r.right() - 1, r.bottom() - 1));
    // Under a parent with NoDownBorder, the outline is painted in the fill colour. Only the bottom
    // line and the right edge then show in the border colour.
    if (isPropertyTrue(parentOf(c.widget), Property::NoDownBorder)) {
        c.painter->setPen(base);
        c.painter->drawRect(section);
        c.painter->setPen(border);
        c.painter->drawLine(section.left(), r.bottom(), r.right() - 1, r.bottom());
        c.painter->drawLine(r.topRight(), r.bottomRight());
        return;
    }
    // The second rectangle is one pixel inside the first on every side, so the border is two
    // pixels thick.
    c.painter->setPen(border);
    c.painter->drawRect(section);
    c.painter->drawRect(QRect(QPoint(r.left() + (startsLeft ? 0 : 1), r.top() + (vertical ? 0 : 1)),
                              QPoint(r.right() - 2, r.bottom() - 2)));
}

void drawHeaderLabel(const Call& c)
{
    const auto* header = optionOf<QStyleOptionHeader>(c.option, 1);
    if (!header)
        return;
    PainterStateSaver saver(c.painter, false);
    const bool left = isPropertyTrue(parentOf(c.widget), Property::NoDownBorder);
    // Only the text is drawn, with the painter's current pen and font: left-aligned under a
    // NoDownBorder parent, centred otherwise.
    c.painter->drawText(QRectF(c.rect()), header->text, QTextOption(left ? Qt::AlignLeft : Qt::AlignCenter));
}

// Draws the slider as a pill: a rounded rectangle whose radius is half its shorter side, inset
// from the element rect. It is lightened while hovered, more so when also pressed.
void drawScrollBarSlider(const Call& c)
{
    const auto* bar = optionOf<QStyleOptionSlider>(c.option, 1);
    if (!bar)
        return;
    PainterStateSaver saver(c.painter, false);
    c.painter->setPen(c.ext(R::SliderFrame, c.color(QPalette::Active, QPalette::Mid)));
    QColor fill = c.ext(R::ScrollSliderColor);
    if (bar->state & QStyle::State_MouseOver)
        fill = fill.lighter(bar->state & (QStyle::State_On | QStyle::State_Sunken) ? 120 : 110);
    c.painter->setBrush(fill);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect& r = c.rect();
    QRect pill;
    if (bar->orientation == Qt::Horizontal) {
        // A horizontal pill is inset 2 pixels at each end and 1 at the top. It keeps 1 pixel at
        // the bottom unless the widget has NoDownBorder.
        const int bottom = isPropertyTrue(c.widget, Property::NoDownBorder) ? r.bottom() : r.bottom() - 1;
        pill = QRect(QPoint(r.left() + 2, r.top() + 1), QPoint(r.right() - 2, bottom));
    } else {
        // Vertical pills drop their side insets separately, through NoScrollLeftBorder and
        // NoScrollRightBorder.
        const int left = isPropertyTrue(c.widget, Property::NoScrollLeftBorder) ? r.left() : r.left() + 1;
        const int right = isPropertyTrue(c.widget, Property::NoScrollRightBorder) ? r.right() : r.right() - 1;
        pill = QRect(QPoint(left, r.top() + 2), QPoint(right, r.bottom() - 2));
    }
    const QRectF body(pill.left() + 0.5, pill.top() + 0.5, pill.right() - pill.left(), pill.bottom() - pill.top());
    // For example, a body 8 wide and 40 tall gets radius 4, so both ends are full semicircles.
    const double radius = std::min(body.width(), body.height()) / 2;
    c.painter->drawRoundedRect(body, radius, radius);
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

// Draws the current icon in a box at the edit field's leading edge, then the elided current text
// in the remaining space. With no text it draws the widget's placeholder property instead. All
// drawing is clipped to the edit field.
void drawComboBoxLabel(const Call& c)
{
    const auto* combo = optionOf<QStyleOptionComboBox>(c.option, 1);
    if (!combo)
        return;
    PainterStateSaver saver(c.painter, false);
    QRect edit = c.style.proxy()->subControlRect(QStyle::CC_ComboBox, combo, QStyle::SC_ComboBoxEditField, c.widget);
    const QRect clip = edit;
    c.painter->setClipRect(clip);
    if (!combo->currentIcon.isNull()) {
        const QIcon::Mode mode = combo->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = combo->currentIcon.pixmap(combo->iconSize, mode);
        const QRect box = QStyle::visualRect(
            combo->direction, edit, QRect(edit.left(), edit.top(), combo->iconSize.width() + 4, edit.height()));
        if (combo->editable)
            c.painter->fillRect(box, c.color(QPalette::Window));
        c.style.proxy()->drawItemPixmap(c.painter, box, Qt::AlignCenter, pixmap);
        const int skip = combo->iconSize.width() + 4;
        // The edit area moves past the icon box and is intersected with the original field, so it
        // shrinks. For example, 100 pixels with a 16-pixel icon leave 80.
        edit.translate(combo->direction == Qt::RightToLeft ? -skip : skip, 0);
        edit &= clip;
    }
    // Editable combo boxes get only the icon here, and an area narrower than 9 pixels gets no
    // text.
    if (combo->editable || edit.width() < 9)
        return;
    const bool enabled = combo->state & QStyle::State_Enabled;
    if (!combo->currentText.isEmpty()) {
        // Only an enabled box that is hovered, open or pressed changes the pen. NoRole makes
        // drawItemText keep the painter's current pen.
        if (enabled && (combo->state & (QStyle::State_MouseOver | QStyle::State_On | QStyle::State_Sunken)))
            c.painter->setPen(c.ext(R::TabSelectedTextColor));
        // The widget's own font metrics are preferred over the option's whenever a widget is
        // given.
        const QFontMetrics metrics = c.widget ? c.widget->fontMetrics() : combo->fontMetrics;
        const QString text = metrics.elidedText(combo->currentText, Qt::ElideRight, edit.width());
        const bool left = isPropertyTrue(c.widget, Property::LeftTextAlign);
        const Qt::Alignment align = left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        c.style.proxy()->drawItemText(c.painter, edit.translated(left ? 5 : 1, 0),
                                      QStyle::visualAlignment(combo->direction, align), combo->palette, enabled,
                                      text, QPalette::NoRole);
        return;
    }
    const QString placeholder = c.widget ? c.widget->property(Property::PlaceholderText).toString() : QString();
    if (placeholder.isEmpty())
        return;
    // The placeholder is drawn centred in the disabled WindowText colour, passed as enabled so
    // drawItemText does not restyle it.
    c.painter->setPen(combo->palette.color(QPalette::Disabled, QPalette::WindowText));
    c.style.proxy()->drawItemText(c.painter, edit.translated(1, 0), Qt::AlignCenter, combo->palette, true, placeholder,
                                  QPalette::NoRole);
}

// Shaped frames: a frame's outline by its shape and shadow.
void drawShapedLine(const Call& c, const QStyleOptionFrame* frame, const QColor& colour, int lineWidth,
                    int midLineWidth, int shadow)
{
    // Under Crutch the line runs one pixel in from the top or left edge, with the frame's own
    // unscaled line width, whatever the shadow.
    const QRect& r = c.rect();
    const bool horizontal = frame->frameShape == QFrame::HLine;
    if (isPropertyTrue(c.widget, Property::Crutch)) {
        c.painter->setPen(QPen(colour, frame->lineWidth));
        if (horizontal)
            c.painter->drawLine(r.left(), r.top() + 1, r.right() + 1, r.top() + 1);
        else
            c.painter->drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom() + 1);
        return;
    }
    // Otherwise the line runs through the middle of the rect and one pixel past its far end. For
    // example, an HLine rect with top 10 and height 3 is drawn at y 11.
    const QPoint from = horizontal ? QPoint(r.left(), r.top() + r.height() / 2) : QPoint(r.left() + r.width() / 2, r.top());
    const QPoint to = horizontal ? QPoint(r.right() + 1, r.top() + r.height() / 2)
                                 : QPoint(r.left() + r.width() / 2, r.bottom() + 1);
    if (shadow != QFrame::Plain) {
        qDrawShadeLine(c.painter, from, to, frame->palette, shadow == QFrame::Sunken, lineWidth, midLineWidth);
        return;
    }
    // NeedToHide suppresses only plain lines; shaded lines have already been drawn above.
    if (isPropertyTrue(c.widget, Property::NeedToHide))
        return;
    c.painter->setPen(QPen(colour, lineWidth));
    c.painter->drawLine(from, to);
}

// Maps the option's state to a shadow, with Sunken winning over Raised, then Plain. It scales the
// line widths through c.S unless the widget has IgnoreScale, and dispatches on the frame shape.
// Plain boxes, panels and window panels become a flat Midlight rectangle.
void drawShapedFrame(const Call& c)
{
    const auto* frame = optionOf<QStyleOptionFrame>(c.option, 3);
    if (!frame)
        return;
    PainterStateSaver saver(c.painter, false);
    const QColor colour = c.color(QPalette::Active, QPalette::Midlight);
    const int shadow = frame->state & QStyle::State_Sunken  ? QFrame::Sunken
                       : frame->state & QStyle::State_Raised ? QFrame::Raised
                                                             : QFrame::Plain;
    const bool plain = shadow == QFrame::Plain;
    const bool unscaled = isPropertyTrue(c.widget, Property::IgnoreScale);
    const int lw = unscaled ? frame->lineWidth : c.S(frame->lineWidth);
    const int mlw = unscaled ? frame->midLineWidth : c.S(frame->midLineWidth);
    const QRect& r = c.rect();
    switch (frame->frameShape) {
    case QFrame::Box:
        if (plain)
            qDrawPlainRect(c.painter, r, colour, lw);
        else
            qDrawShadeRect(c.painter, r, frame->palette, shadow == QFrame::Sunken, lw, mlw);
        break;
    case QFrame::Panel: {
        const Shape shape = widgetShape(c.widget);
        // The three rounded shapes are drawn as one panel: RoundedFill fills with Midlight,
        // RoundedFillBack with Window, and RoundedBox with no fill.
        if (shape == Shape::RoundedBox || shape == Shape::RoundedFill || shape == Shape::RoundedFillBack) {
            const QBrush midlight = frame->palette.brush(QPalette::Midlight);
            const QBrush window = frame->palette.brush(QPalette::Window);
            const QBrush* fill = shape == Shape::RoundedFill       ? &midlight
                                 : shape == Shape::RoundedFillBack ? &window
                                                                   : nullptr;
            qDrawStylePanel(c.painter, r, frame->palette, shadow, lw, fill, c.S(6));
        } else if (plain) {
            qDrawPlainRect(c.painter, r, colour, lw);
        } else {
            qDrawShadePanel(c.painter, r, frame->palette, shadow == QFrame::Sunken, lw);
        }
        break;
    }
    case QFrame::WinPanel:
        if (plain)
            qDrawPlainRect(c.painter, r, colour, lw);
        else
            qDrawWinPanel(c.painter, r, frame->palette, shadow == QFrame::Sunken);
        break;
    case QFrame::StyledPanel: {
        // Styled panels are handed to PE_Frame of the widget's own style, or of the proxy when
        // there is no widget.
        const QStyle* style = c.widget ? c.widget->style() : c.style.proxy();
        style->drawPrimitive(QStyle::PE_Frame, frame, c.painter, c.widget);
        break;
    }
    case QFrame::HLine:
    case QFrame::VLine: drawShapedLine(c, frame, colour, lw, mlw, shadow); break;
    // Any other shape, such as NoFrame, draws nothing.
    default: break;
    }
}

// Item views draw their items the common way, with icons that selection
// does not tint.
void drawItemViewItem(const ModernStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    // Without a usable view-item option, or with no icon, the option goes to the common drawing
    // unchanged.
    const auto* item = optionOf<QStyleOptionViewItem>(option, 4);
    if (!item || item->icon.isNull()) {
        style.QCommonStyle::drawControl(QStyle::CE_ItemViewItem, option, painter, widget);
        return;
    }
    QStyleOptionViewItem copy = *item;
    for (const QSize& size : item->icon.availableSizes(QIcon::Normal, QIcon::Off))
        copy.icon.addPixmap(item->icon.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Selected, QIcon::Off);
    style.QCommonStyle::drawControl(QStyle::CE_ItemViewItem, &copy, painter, widget);
}

// The Modern painter of an element; null for the elements drawn elsewhere.
ElementPainter painterOf(int element)
{
    // Scroll-bar add and sub lines map to drawNothing, so their arrow buttons are not drawn. Other
    // elements go to customControlPainter, and a null result falls through to NorvoStyle.
    switch (element) {
    case QStyle::CE_PushButtonLabel: return drawPushButtonLabel;
    case QStyle::CE_TabBarTab: return drawTab;
    case QStyle::CE_TabBarTabShape: return drawTabShape;
    case QStyle::CE_TabBarTabLabel: return drawTabLabel;
    case QStyle::CE_MenuItem: return Modern::drawMenuItem;
    case QStyle::CE_MenuBarItem: return Modern::drawMenuBarItem;
    case QStyle::CE_HeaderSection: return drawHeaderSection;
    case QStyle::CE_HeaderLabel: return drawHeaderLabel;
    case QStyle::CE_ScrollBarAddLine:
    case QStyle::CE_ScrollBarSubLine: return drawNothing;
    case QStyle::CE_ScrollBarSlider: return drawScrollBarSlider;
    case QStyle::CE_ComboBoxLabel: return drawComboBoxLabel;
    case QStyle::CE_ShapedFrame: return drawShapedFrame;
    default: return Modern::customControlPainter(element);
    }
}

} // namespace

void ModernStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == CE_ItemViewItem) {
        // Item-view items bypass the painter table. When the option wrapper reports fakeEnabled,
        // the common drawing gets no widget.
        const DrawnOption drawn(option, widget);
        drawItemViewItem(*this, drawn.get(), painter, drawn.fakeEnabled() ? nullptr : widget);
        return;
    }
    const auto paint = painterOf(element);
    if (!paint) {
        NorvoStyle::drawControl(element, option, painter, widget);
        return;
    }
    // drawElement runs the chosen painter with this style, the option, the painter and the widget.
    Modern::drawElement(paint, *this, option, painter, widget);
}

} // namespace Norvo::Style
