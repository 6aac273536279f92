// The Modern look's primitive elements: thin frames in palette and extended
// colours, rounded button panels, pictured check and radio indicators with a
// focus ring, and the custom primitives of the library's widgets. Every other
// element is NorvoStyle's.

#include "gui/fake_disabled.h"
#include "gui/modern/look.h"
#include "gui/modern/paint.h"
#include "gui/modern/primitives.h"
#include "gui/norvo/look.h"
#include "gui/paint_helpers.h"
#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPainterPath>
#include <qdrawutil.h>

namespace Norvo::Style {
namespace {

using Modern::Call;
using Modern::optionOf;
using Modern::ElementPainter;
using Modern::drawNothing;
using R = ExtendedRole;

// A rectangle inset by half a pen width p, so that a pen of that width
// stays inside it.
QRectF penInside(const QRect& r, double p) { return QRectF(r.x() + p / 2, r.y() + p / 2, r.width() - p, r.height() - p); }

// Frames of widgets whose shape is not one of the three rounded shapes get a plain Midlight
// rectangle. The rounded shapes get a style panel whose shadow is Sunken, then Raised, else Plain,
// in that order of precedence. The fill brush is Midlight for RoundedFill, Window for
// RoundedFillBack and null for RoundedBox.
void drawFrame(const Call& c)
{
    const auto* frame = optionOf<QStyleOptionFrame>(c.option, 3);
    // A non-frame option and a frame with no line width both draw nothing.
    if (!frame || frame->lineWidth <= 0)
        return;
    const int lineWidth = c.S(frame->lineWidth);
    const Shape shape = widgetShape(c.widget);
    if (shape != Shape::RoundedBox && shape != Shape::RoundedFill && shape != Shape::RoundedFillBack) {
        qDrawPlainRect(c.painter, c.rect(), c.color(QPalette::Midlight), lineWidth, nullptr);
        return;
    }
    const int shadow = c.has(QStyle::State_Sunken)  ? QFrame::Sunken
                       : c.has(QStyle::State_Raised) ? QFrame::Raised
                                                     : QFrame::Plain;
    const QBrush midlight = c.option->palette.brush(QPalette::Midlight);
    const QBrush window = c.option->palette.brush(QPalette::Window);
    const QBrush* fill = shape == Shape::RoundedFill ? &midlight : shape == Shape::RoundedFillBack ? &window : nullptr;
    qDrawStylePanel(c.painter, c.rect(), c.option->palette, shadow, lineWidth, fill, c.S(6));
}

// The rectangle is shrunk by 1 on the top and left and by 2 on the bottom and right. The Active
// Midlight is used whatever the widget's state.
void drawDockWidgetFrame(const Call& c)
{
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(c.rect().adjusted(1, 1, -2, -2));
}

// Only frame options are drawn. Base is the brush in both branches. Keyboard focus switches the
// pen to the focus colour and a width of 2 instead of 1.
void drawLineEditFrame(const Call& c)
{
    const auto* frame = optionOf<QStyleOptionFrame>(c.option, 3);
    if (!frame)
        return;
    c.painter->setBrush(c.color(QPalette::Base));
    const QRect& r = c.rect();
    const bool focus = c.has(QStyle::State_HasFocus);
    if (isPropertyTrue(c.widget, Property::LineEditModernStyle)) {
        c.painter->setRenderHint(QPainter::Antialiasing, true);
        c.painter->setPen(QPen(focus ? c.ext(R::OnKeyBoardFocusColor) : c.ext(R::ComboBoxFrameColor), focus ? 2.0 : 1.0));
        // Each box is inset so the stroke stays inside r: by 0.5 for the 1-pixel pen and by 1.5
        // for the 2-pixel focus pen. The 4-pixel radii do not follow the scale.
        const QRectF box = focus ? QRectF(r.x() + 1.5, r.y() + 1.5, r.width() - 3, r.height() - 3)
                                 : QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1);
        c.painter->drawRoundedRect(box, 4, 4);
        return;
    }
    // For a 100x20 rectangle at 0,0 with focus, p = 2 gives a box at 1,1 of 98x18, whose stroke
    // spans 0 to 2 and 98 to 100. The miter join keeps the corners square.
    const double p = focus ? 2.0 : 1.0;
    QPen pen(focus ? c.ext(R::OnKeyBoardFocusColor) : c.color(QPalette::Active, QPalette::Midlight), p);
    pen.setJoinStyle(Qt::MiterJoin);
    c.painter->setPen(pen);
    c.painter->drawRect(penInside(r, p));
}

void drawMenuFrame(const Call& c)
{
    c.painter->setPen(QPen(c.color(QPalette::Midlight), 1));
    c.painter->setBrush(Qt::NoBrush);
    // Trimming a pixel from the right and bottom puts the 1-pixel outline on the rectangle's last
    // column and row.
    c.painter->drawRect(c.rect().adjusted(0, 0, -1, -1));
}

// One edge of a rectangle, by tab shape: North shapes the top edge, South the
// bottom, West the left, East the right; `opposite` takes the other side.
void drawTabPaneEdge(QPainter* painter, const QRect& r, int tabShape, bool opposite)
{
    // QTabBar's four rounded shapes are 0 to 3 and the four triangular ones are 4 to 7, so both
    // sets map to the same side. For TriangularWest (6), side is 2, the left edge; with opposite
    // set, 2 ^ 1 gives 3, the right edge.
    int side = tabShape % 4;  // 0 north, 1 south, 2 west, 3 east
    if (opposite)
        side ^= 1;
    switch (side) {
    case 0: painter->drawLine(r.topLeft(), r.topRight()); break;
    case 1: painter->drawLine(r.bottomLeft(), r.bottomRight()); break;
    case 2: painter->drawLine(r.topLeft(), r.bottomLeft()); break;
    default: painter->drawLine(r.topRight(), r.bottomRight()); break;
    }
}

void drawTabWidgetFrame(const Call& c)
{
    const auto* frame = optionOf<QStyleOptionTabWidgetFrame>(c.option, 2);
    if (!frame)
        return;
    PainterStateSaver saver(c.painter, true);
    QRect r = c.rect();
    // The widget's contents margins are taken off first, so the margin area is neither filled nor
    // outlined.
    if (c.widget) {
        const QMargins m = c.widget->contentsMargins();
        r.adjust(m.left(), m.top(), -m.right(), -m.bottom());
    }
    c.painter->fillRect(r, c.color(QPalette::Window));
    c.painter->setPen(c.color(QPalette::Midlight));
    c.painter->setBackground(c.option->palette.brush(QPalette::Window));
    c.painter->setBrush(Qt::NoBrush);
    const Shape shape = widgetShape(c.widget);
    // Borderless and overlapping shapes draw only the tab-side edge, and BorderOver also draws the
    // opposite edge. Other widgets are chosen by property in the order shown, so the first true
    // property wins.
    if (shape == Shape::BorderNone || shape == Shape::BorderOver || shape == Shape::ScrollOver) {
        // Only the eight tab shapes draw an edge; any larger shape value leaves just the Window
        // fill.
        if (frame->shape > QTabBar::TriangularEast)
            return;
        drawTabPaneEdge(c.painter, r, frame->shape, false);
        if (shape == Shape::BorderOver)
            drawTabPaneEdge(c.painter, r, frame->shape, true);
    } else if (c.widget && isPropertyTrue(c.widget, Property::RawDialogTabs)) {
        c.painter->drawLine(r.topLeft(), r.topRight());
        c.painter->drawLine(r.bottomLeft(), r.bottomRight());
    } else if (c.widget && isPropertyTrue(c.widget, Property::RawDialogTabsIns)) {
        c.painter->drawLine(r.topLeft(), r.topRight());
    } else if (c.widget && isPropertyTrue(c.widget, Property::OffsetLeftTabBorder)) {
        // The rectangle moves one pixel left: its left edge falls outside r and its right edge
        // stops a pixel short of r's.
        c.painter->drawRect(QRect(QPoint(r.left() - 1, r.top()), QPoint(r.right() - 1, r.bottom() - 1)));
    } else {
        c.painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// Only button options are drawn. State sets frame and fill together, hover first, then checked,
// then pressed, each only when enabled. A disabled button always takes the normal frame and fill.
void drawCommandPanel(const Call& c)
{
    if (!optionOf<QStyleOptionButton>(c.option, 1))
        return;
    const bool enabled = c.has(QStyle::State_Enabled);
    QColor frame, fill;
    if (enabled && c.has(QStyle::State_MouseOver))
        frame = fill = c.ext(R::ButtonHoveredColor);
    else if (enabled && c.has(QStyle::State_On))
        frame = fill = c.ext(R::ButtonCheckedColor);
    else if (enabled && c.has(QStyle::State_Sunken))
        frame = fill = c.ext(R::ButtonClickedColor);
    else {
        frame = c.ext(R::ComboBoxFrameColor);
        fill = c.ext(R::ButtonNormalColor);
    }
    double p = c.S(1);
    // Focus overrides only the frame, with the focus colour and a fixed 2-pixel pen that ignores
    // the scale. The fill stays the one chosen by state.
    if (c.has(QStyle::State_HasFocus)) {
        frame = c.ext(R::OnKeyBoardFocusColor);
        p = 2.0;
    }
    c.painter->setPen(QPen(frame, p));
    c.painter->setBrush(fill);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = penInside(c.rect(), p);
    // The 4-pixel corner radius grows with the scale. RectangularPushButton gives square corners
    // instead.
    if (isPropertyTrue(c.widget, Property::RectangularPushButton))
        c.painter->drawRect(box);
    else
        c.painter->drawRoundedRect(box, 4 * c.scale(), 4 * c.scale());
}

// The highlighted panel of a checked or hovered tool button.
void drawToolHighlight(const Call& c)
{
    const QColor highlight = c.ext(R::ToolButtonHighlight);
    const QColor border = c.ext(R::TooLButtonBorder, c.color(QPalette::Dark));
    // The cast truncates, so a scale of 1.5 gives an inset of 1 and any scale below 1 gives 0.
    const int k = static_cast<int>(c.scale());
    const QRect& r = c.rect();
    const bool rectangular = isPropertyTrue(c.widget, Property::RectangularPushButton);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // A checked button first gets a border-coloured panel and a border outline at inset k. The
    // highlight drawn below then covers all but a ring k wide, which keeps the border colour.
    if (c.has(QStyle::State_On)) {
        c.painter->setPen(border);
        c.painter->setBrush(highlight);
        if (rectangular) {
            c.painter->fillRect(r, border);
            c.painter->drawRect(r);
            c.painter->drawRect(r.adjusted(k, k, -k, -k));
        } else {
            QPainterPath path;
            path.addRoundedRect(QRectF(r.x(), r.y(), r.width(), r.height()), 4, 4);
            c.painter->fillPath(path, border);
            c.painter->drawPath(path);
            c.painter->drawRoundedRect(QRectF(QPointF(r.left() + k, r.top() + k),
                                              QPointF(r.right() - k - 1, r.bottom() - k - 1)),
                                       4, 4);
        }
    }
    c.painter->setPen(highlight);
    c.painter->setBrush(highlight);
    // The highlight is drawn for every state and fills the rectangle inset by k. The rounded path
    // is a further pixel narrower and shorter, and its 4-pixel radius does not follow the scale.
    if (rectangular) {
        const QRect inner = r.adjusted(k, k, -k, -k);
        c.painter->fillRect(inner, highlight);
        c.painter->drawRect(inner);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(r.x() + k, r.y() + k, r.width() - 1 - 2 * k, r.height() - 1 - 2 * k), 4, 4);
        c.painter->fillPath(path, highlight);
        c.painter->drawPath(path);
    }
    // Antialiasing is left off here, whatever it was on entry.
    c.painter->setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

QColor Modern::toolButtonFill(const Call& c)
{
    const bool on = c.has(QStyle::State_On);
    const bool hovered = c.has(QStyle::State_MouseOver);
    // The percentages are 70 when checked and hovered, 80 when checked, 90 when hovered and 100
    // otherwise. Pressing takes 15 more off, so a checked, hovered, pressed button passes 55.
    int percent = on && hovered ? 70 : on ? 80 : hovered ? 90 : 100;
    if (c.has(QStyle::State_Sunken))
        percent -= 15;
    return blendColors(c.ext(R::ButtonNormalColor), c.ext(R::ToolButtonHighlight, c.color(QPalette::Dark)), percent);
}

void Modern::drawToolFrame(const Call& c)
{
    // The Disabled group is used whenever the option lacks State_Enabled.
    const QPalette::ColorGroup group = c.has(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    QPen pen(c.color(group, QPalette::Midlight));
    const int m = c.style.pixelMetric(QStyle::PM_DefaultFrameWidth, c.option, c.widget);
    // Only frame widths above 1 set the pen width, to half the frame width rounded down. A width
    // of 0 or 1 keeps the pen's default width.
    if (m > 1) {
        pen.setWidth(m / 2);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    // k is the bottom-right inset and m/4 the top-left one. For m = 4 the pen is 2 wide and both
    // insets are 1. For m = 6 the pen is 3, the top-left inset is 1 and k is (3 + 1) / 2 = 2.
    const int k = (m / 2 + 1) / 2;
    const QRect& r = c.rect();
    c.painter->setPen(pen);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(QRect(QPoint(r.left() + m / 4, r.top() + m / 4), QPoint(r.right() - k, r.bottom() - k)));
}

namespace {

void drawToolPanel(const Call& c)
{
    const Shape shape = Look::shapeOrParentShape(c.widget);
    const bool on = c.has(QStyle::State_On);
    const bool hovered = c.has(QStyle::State_MouseOver);
    // ToolButton and None shapes get a Midlight-outlined box with the blended fill. Other shapes
    // get the highlight when checked or when enabled and hovered, and otherwise a plain
    // normal-colour fill.
    if (shape == Shape::ToolButton || shape == Shape::None) {
        const QColor fill = Modern::toolButtonFill(c);
        const int k = static_cast<int>(c.scale());
        c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
        c.painter->setBrush(fill);
        // The box is inset by k on every side, plus one more pixel on the bottom and right, so the
        // 1-pixel outline lands inside.
        c.painter->drawRect(c.rect().adjusted(k, k, -k - 1, -k - 1));
    } else if (on || (hovered && c.has(QStyle::State_Enabled))) {
        drawToolHighlight(c);
    } else {
        c.painter->fillRect(c.rect(), c.ext(R::ButtonNormalColor));
    }
    // The thin frame goes on last, over the panel. It is skipped for ToolType and ToolBar shapes,
    // checked buttons and auto-raise buttons.
    if (shape != Shape::ToolType && shape != Shape::ToolBar && !on && !c.has(QStyle::State_AutoRaise))
        Modern::drawToolFrame(c);
}

// Check box and radio button pictures by state; rows are tried in order.
struct IndicatorPicture {
    // Every bit of this must be set in the state for the row to match.
    QStyle::State required;
    // No bit of this may be set in the state for the row to match.
    QStyle::State absent;
    const char* checkBox;
    const char* radio;  // null: the radio button ignores the row
};

constexpr QStyle::State None = QStyle::State_None;
constexpr auto Enabled = QStyle::State_Enabled;
constexpr auto Sunken = QStyle::State_Sunken;
constexpr auto On = QStyle::State_On;
constexpr auto Hover = QStyle::State_MouseOver;
constexpr auto NoChange = QStyle::State_NoChange;

// Specific rows come first: NoChange before checked, and pressed before hovered before plain. For
// Enabled|On|MouseOver, a check box skips the NoChange and Sunken rows and stops at
// checkbox-checked-hovered. The last two rows match every enabled and every disabled state, so
// both kinds always find a picture. A NoChange radio button skips the first four rows and is
// pictured by its other bits.
const IndicatorPicture indicatorPictures[] = {
    {NoChange | Enabled | Sunken, None, "skin/checkbox-partial-clicked.svg", nullptr},
    {NoChange | Enabled | Hover, None, "skin/checkbox-partial-hovered.svg", nullptr},
    {NoChange | Enabled, None, "skin/checkbox-partial.svg", nullptr},
    {NoChange, Enabled, "skin/checkbox-partial-disabled.svg", nullptr},
    {Enabled | Sunken | On, None, "skin/checkbox-checked-clicked.svg", "skin/radiobutton-checked-clicked.svg"},
    {Enabled | Sunken, None, "skin/checkbox-normal-clicked.svg", "skin/radiobutton-normal-clicked.svg"},
    {Enabled | On | Hover, None, "skin/checkbox-checked-hovered.svg", "skin/radiobutton-checked-hovered.svg"},
    {Enabled | On, None, "skin/checkbox-checked.svg", "skin/radiobutton-checked.svg"},
    {Enabled | Hover, None, "skin/checkbox-normal-hovered.svg", "skin/radiobutton-normal-hovered.svg"},
    {Enabled, None, "skin/checkbox-normal.svg", "skin/radiobutton-normal.svg"},
    {On, Enabled, "skin/checkbox-checked-disabled.svg", "skin/radiobutton-checked-disabled.svg"},
    {None, Enabled, "skin/checkbox-normal-disabled.svg", "skin/radiobutton-normal-disabled.svg"},
};

const char* indicatorPicture(QStyle::State state, bool radio)
{
    // The first matching row wins, so the table's order decides between rows that overlap.
    for (const IndicatorPicture& row : indicatorPictures) {
        const char* name = radio ? row.radio : row.checkBox;
        if (name && (state & row.required) == row.required && !(state & row.absent))
            return name;
    }
    return nullptr;
}

QPixmap indicatorPixmap(const Call& c, bool radio)
{
    QPixmap pixmap;
    // When no name is found, the pixmap stays default-constructed.
    if (const char* name = indicatorPicture(c.option->state, radio))
        c.style.loadPixmap(name, pixmap);
    return pixmap;
}

void drawCheckBox(const Call& c)
{
    const QRect& r = c.rect();
    // The picture is drawn at its own size from the rectangle's top left. The focus ring after it
    // is drawn on top, inset one pixel on every side.
    c.painter->drawPixmap(r.topLeft(), indicatorPixmap(c, false));
    if (!c.has(QStyle::State_HasFocus))
        return;
    c.painter->setPen(QPen(c.ext(R::OnKeyBoardFocusColor), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)));
}

void drawRadioButton(const Call& c)
{
    const QRect& r = c.rect();
    const bool focus = c.has(QStyle::State_HasFocus);
    // A focused radio picture is moved one pixel to the right.
    c.painter->drawPixmap(QPoint(r.left() + (focus ? 1 : 0), r.top()), indicatorPixmap(c, true));
    if (!focus)
        return;
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setBrush(Qt::NoBrush);
    // A 3-pixel Window-coloured ring goes down first, then the 1.75-pixel focus ring over it. The
    // second ellipse starts one pixel higher and is one pixel wider and taller.
    c.painter->setPen(QPen(c.color(QPalette::Window), 3.0));
    c.painter->drawEllipse(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2));
    c.painter->setPen(QPen(c.ext(R::OnKeyBoardFocusColor), 1.75));
    c.painter->drawEllipse(QRectF(r.x() + 1, r.y(), r.width() - 1, r.height() - 1));
}

void drawToolBarHandle(const Call& c)
{
    // Options of version 0 draw nothing.
    if (c.option->version < 1)
        return;
    // The colour comes from the static Call::appExt, not from this call's option.
    c.painter->setPen(Call::appExt(R::ActiveTabHeaderColor));
    const QRect& r = c.rect();
    // A horizontal handle is a line down the right edge; any other is a line along the bottom.
    if (c.has(QStyle::State_Horizontal))
        c.painter->drawLine(r.topRight(), r.bottomRight());
    else
        c.painter->drawLine(r.bottomLeft(), r.bottomRight());
}

void drawToolBarSeparator(const Call& c)
{
    const QRect& r = c.rect();
    const QColor line = c.ext(R::MenuAndComboboxSplittersColor);
    const QColor base = c.color(QPalette::Base);
    // Each separator pairs a splitter-coloured line with a Base-coloured line on the opposite
    // edge. Both lines are shortened by one pixel at the start and two at the end.
    if (c.has(QStyle::State_Horizontal)) {
        c.painter->setPen(line);
        c.painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 2);
        c.painter->setPen(base);
        c.painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 2);
    } else {
        c.painter->setPen(line);
        c.painter->drawLine(r.left() + 1, r.top(), r.right() - 2, r.top());
        c.painter->setPen(base);
        c.painter->drawLine(r.left() + 1, r.bottom(), r.right() - 2, r.bottom());
    }
}

void drawStatusBar(const Call& c)
{
    const QRect& r = c.rect();
    // The fill reads the application palette, so a widget's own palette does not change it.
    c.painter->fillRect(r, QGuiApplication::palette().color(QPalette::Window));
    c.painter->setPen(c.color(QPalette::Active, QPalette::Midlight));
    c.painter->drawLine(r.topLeft(), r.topRight());
}

void drawPresetBackground(const Call& c)
{
    // Only view item options are filled; any other option draws nothing.
    if (optionOf<QStyleOptionViewItem>(c.option, 4))
        c.painter->fillRect(c.rect(), Call::appExt(R::BrushPresetUncheckedColor));
}

void drawNewsItemBackground(const Call& c)
{
    if (!optionOf<QStyleOptionFrame>(c.option, 3))
        return;
    const QRect& r = c.rect();
    const QColor colour = c.ext(R::NotificationsNewsItemBackgroundColor);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    c.painter->setPen(colour);
    c.painter->setBrush(colour);
    // Pen and brush share the colour, and the 12-pixel radius does not follow the scale.
    c.painter->drawRoundedRect(QRectF(r.x(), r.y(), r.width(), r.height()), 12, 12);
}

void drawRoundedToolFrame(const Call& c)
{
    if (!optionOf<QStyleOptionToolButton>(c.option, 1))
        return;
    const QRect& r = c.rect();
    const double m = c.S(1);
    c.painter->setBrush(Qt::NoBrush);
    c.painter->setPen(Call::appExt(R::ComboBoxFrameColor));
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    // The box is inset by half of m on every side, and the radius grows with the scale.
    c.painter->drawRoundedRect(penInside(r, m), 4 * c.scale(), 4 * c.scale());
}

void drawRoundedToolHighlight(const Call& c)
{
    if (!optionOf<QStyleOptionToolButton>(c.option, 1))
        return;
    const QRect& r = c.rect();
    QColor colour = Call::appExt(R::MenuItemHighlight);
    // Alpha 128 leaves the highlight half transparent, so what lies under it shows through.
    colour.setAlpha(128);
    QPainterPath path;
    // The path is inset one pixel on every side, with radii that grow with the scale.
    path.addRoundedRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2), 4 * c.scale(), 4 * c.scale());
    c.painter->fillPath(path, colour);
}

void drawArrowIndicator(const Call& c)
{
    // Any option that is not an ArrowButtonOption draws nothing.
    const auto* arrow = qstyleoption_cast<const ArrowButtonOption*>(c.option);
    if (!arrow)
        return;
    const QRect b = arrow->arrow.boundingRect();
    const bool enabled = c.has(QStyle::State_Enabled);
    const QColor colour = enabled ? Call::appExt(R::IndicatorArrowBase, c.color(QPalette::Dark))
                                  : Call::appExt(R::IndicatorArrowDisabled, c.color(QPalette::HighlightedText));
    c.painter->setPen(colour);
    c.painter->setBrush(colour);
    c.painter->setRenderHint(QPainter::Antialiasing, true);
    const double s = c.scale();
    // The picture is offset from the centre of the arrow's bounding rectangle, 5 scaled pixels to
    // the left and 3 above.
    drawLightenedPixmap(c.painter, arrowPicturePath(enabled ? "normal" : "disabled"), arrowLightening(),
                        b.x() + b.width() / 2.0 - 5 * s, b.y() + b.height() / 2.0 - 3 * s);
}

// These primitive numbers follow PE_CustomBase and are mapped by painterOf. NoPrimitive maps to
// drawNothing, so it draws nothing instead of falling through to NorvoStyle.
enum CustomPrimitive {
    PresetBackground = QStyle::PE_CustomBase + 1,
    NewsItemBackground = QStyle::PE_CustomBase + 2,
    RoundedToolFrame = QStyle::PE_CustomBase + 3,
    RoundedToolHighlight = QStyle::PE_CustomBase + 4,
    ArrowIndicator = QStyle::PE_CustomBase + 5,
    NoPrimitive = QStyle::PE_CustomBase + 6,
};

// The Modern painter of an element; null for the elements NorvoStyle draws.
ElementPainter painterOf(int element)
{
    switch (element) {
    case QStyle::PE_Frame: return drawFrame;
    case QStyle::PE_FrameDockWidget: return drawDockWidgetFrame;
    case QStyle::PE_FrameLineEdit: return drawLineEditFrame;
    case QStyle::PE_FrameMenu: return drawMenuFrame;
    case QStyle::PE_FrameTabWidget: return drawTabWidgetFrame;
    case QStyle::PE_PanelButtonCommand: return drawCommandPanel;
    case QStyle::PE_PanelButtonTool: return drawToolPanel;
    case QStyle::PE_IndicatorCheckBox: return drawCheckBox;
    case QStyle::PE_IndicatorRadioButton: return drawRadioButton;
    case QStyle::PE_IndicatorToolBarHandle: return drawToolBarHandle;
    case QStyle::PE_IndicatorToolBarSeparator: return drawToolBarSeparator;
    case QStyle::PE_PanelStatusBar: return drawStatusBar;
    case PresetBackground: return drawPresetBackground;
    case NewsItemBackground: return drawNewsItemBackground;
    case RoundedToolFrame: return drawRoundedToolFrame;
    case RoundedToolHighlight: return drawRoundedToolHighlight;
    case ArrowIndicator: return drawArrowIndicator;
    case NoPrimitive: return drawNothing;
    default: return nullptr;
    }
}

} // namespace

// When painterOf returns null, the element goes to NorvoStyle unchanged. Every other element goes
// through Modern::drawElement with this style.
void ModernStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const ElementPainter paint = painterOf(element);
    if (!paint) {
        NorvoStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    Modern::drawElement(paint, *this, option, painter, widget);
}

} // namespace Norvo::Style
