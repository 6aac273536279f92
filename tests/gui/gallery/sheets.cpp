// Sheets of elements drawn straight through the style, each element in four
// states (normal, hovered, pressed or on, disabled), with options filled as
// the widgets that use them would. Every cell is drawn in its own
// coordinates from (0, 0), with a cell-sized widget, since some custom
// elements draw in their widget's coordinates.

#include "gallery.h"

#include "gui/norvo_style.h"
#include "gui/style_options.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <functional>
#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using S = QStyle;

// The option builders index four-entry arrays by column (frame shapes, dock areas), so this count,
// stateColumns and those arrays must change together.
constexpr int columns = 4;
// Column 2 sets both Sunken and On so pressed buttons and checked indicators show in the same
// cell; column 3 adds no state bits of its own.
const S::State stateColumns[columns] = {S::State_Enabled, S::State_Enabled | S::State_MouseOver,
                                        S::State_Enabled | S::State_Sunken | S::State_On, S::State_None};

// Chooses which QStyle draw call a Sheet makes and which CustomBase marks its custom rows.
enum class Kind { Primitive, Control, Complex };

// The custom control numbers as the ints the sheets count in.
constexpr int customControl(int n) { return int(S::CE_CustomBase) + n; }
// Converting the base to int before adding gives the same value range() stores in elements_, so
// these serve as case labels matched against the int element; CE_CustomBase and CC_CustomBase lie
// above INT_MAX, so that int is negative.
constexpr int customComplex(int n) { return int(S::CC_CustomBase) + n; }

// An option for the element in the given column (0 to 3).
using OptionFor = std::function<std::unique_ptr<QStyleOption>(int element, int column)>;

// Lays out one row per element and one cell per state column, with a 40-pixel label column on the
// left, and calls the style directly for every cell on each paint.
class Sheet : public QWidget {
public:
    // Elements are drawn in the order given; optionFor is called afresh for every cell on each
    // paint, so it must return a new option every time.
    Sheet(Kind kind, std::vector<int> elements, QSize cell, OptionFor optionFor)
        : kind_(kind), elements_(std::move(elements)), cell_(cell), optionFor_(std::move(optionFor))
    {
        // As a child of the sheet it is deleted with it; hidden so it never paints itself over the
        // cells, it only serves as the widget argument the style sees.
        cellWidget_ = new QWidget(this);
        cellWidget_->setGeometry(QRect(QPoint(0, 0), cell_));
        cellWidget_->hide();
        // Width is the label column plus four cells; the primitive sheet, for example, is 4 * 64 +
        // 40 = 296 wide and 40 high per row.
        setFixedSize(columns * cell_.width() + labelWidth, int(elements_.size()) * cell_.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Filled first so the label column and cells whose element draws nothing show the window
        // colour.
        painter.fillRect(rect(), palette().window());
        for (size_t row = 0; row < elements_.size(); ++row) {
            const int element = elements_[row];
            const int y = int(row) * cell_.height();
            painter.setPen(palette().color(QPalette::WindowText));
            // The Control and Complex bases are negative as ints, so comparing unsigned puts every
            // custom element above Qt's own; a row of CE_CustomBase + 3 is labelled C3.
            const bool custom = unsigned(element) >= unsigned(customBase());
            // Centred in 38 pixels, leaving a 2-pixel gap before the first cell.
            painter.drawText(QRect(0, y, labelWidth - 2, cell_.height()), Qt::AlignCenter,
                             custom ? QStringLiteral("C%1").arg(element - customBase()) : QString::number(element));
            for (int column = 0; column < columns; ++column) {
                // A new option per cell, so fields set for one column never carry into the next.
                std::unique_ptr<QStyleOption> option = optionFor_(element, column);
                // initFrom takes palette, direction and font metrics from the sheet and sets rect
                // to the whole sheet, so rect is replaced next.
                option->initFrom(this);
                // A 4-pixel margin on every side: a 64x40 cell gives a 56x32 rectangle at (4, 4).
                option->rect = QRect(QPoint(4, 4), cell_ - QSize(8, 8));
                option->state = stateColumns[column] | option->state;
                // save and restore bracket the translate and clip, so each cell starts from the
                // unshifted painter; without restore the offsets would add up across cells.
                painter.save();
                painter.translate(labelWidth + column * cell_.width(), y);
                // The clip, in cell coordinates, keeps elements that draw past their rect out of
                // neighbouring cells and the label column.
                painter.setClipRect(QRect(QPoint(0, 0), cell_));
                draw(element, option.get(), &painter);
                painter.restore();
            }
        }
    }

private:
    static constexpr int labelWidth = 40;

    // Used only for the row labels; complex controls take the default branch.
    int customBase() const
    {
        switch (kind_) {
        case Kind::Primitive: return S::PE_CustomBase;
        case Kind::Control: return S::CE_CustomBase;
        default: return S::CC_CustomBase;
        }
    }

    // Casts the int back to the enum for kind_; the complex branch static_casts without a check,
    // so complexOption must return options derived from QStyleOptionComplex.
    void draw(int element, QStyleOption* option, QPainter* painter)
    {
        switch (kind_) {
        case Kind::Primitive: style()->drawPrimitive(S::PrimitiveElement(element), option, painter, cellWidget_); break;
        case Kind::Control: style()->drawControl(S::ControlElement(element), option, painter, cellWidget_); break;
        case Kind::Complex:
            style()->drawComplexControl(S::ComplexControl(element), static_cast<QStyleOptionComplex*>(option), painter,
                                        cellWidget_);
            break;
        }
    }

    Kind kind_;
    std::vector<int> elements_;
    QSize cell_;
    OptionFor optionFor_;
    // Not owned here; the parent link set in the constructor deletes it.
    QWidget* cellWidget_;
};

// Qt's elements first to last, then the custom ones firstCustom to
// lastCustom, which only the library's own family draws.
std::vector<int> range(int first, int last, int customBase, int firstCustom, int lastCustom)
{
    std::vector<int> out;
    // Both ends are inclusive, so first == last gives one element.
    for (int e = first; e <= last; ++e)
        out.push_back(e);
    // Custom elements are appended only when the application style is a NorvoStyle; the primitive
    // sheet then adds PE_CustomBase + 1 to + 6 after Qt's primitives.
    if (qobject_cast<const NorvoStyle*>(QApplication::style()))
        for (int n = firstCustom; n <= lastCustom; ++n)
            out.push_back(customBase + n);
    return out;
}

// --- Primitives ---------------------------------------------------------------

std::unique_ptr<QStyleOption> primitiveOption(int element, int column)
{
    // Two passes: the first switch picks the option class and fills its fields, the second assigns
    // the starting state.
    std::unique_ptr<QStyleOption> option;
    switch (element) {
    case S::PE_FrameTabWidget: {
        auto frame = std::make_unique<QStyleOptionTabWidgetFrame>();
        frame->shape = QTabBar::TriangularNorth;
        frame->lineWidth = 1;
        option = std::move(frame);
        break;
    }
    case S::PE_FrameTabBarBase: option = std::make_unique<QStyleOptionTabBarBase>(); break;
    case S::PE_PanelButtonCommand:
    case S::PE_PanelButtonBevel:
    case S::PE_IndicatorCheckBox:
    case S::PE_IndicatorRadioButton: option = std::make_unique<QStyleOptionButton>(); break;
    case S::PE_PanelButtonTool:
    case S::PE_FrameButtonTool:
    case S::PE_IndicatorButtonDropDown:
    case S::PE_CustomBase + 3:
    case S::PE_CustomBase + 4: option = std::make_unique<QStyleOptionToolButton>(); break;
    case S::PE_IndicatorMenuCheckMark: {
        auto item = std::make_unique<QStyleOptionMenuItem>();
        item->checked = true;
        // Columns 1 and 3 get the exclusive check type, columns 0 and 2 the non-exclusive one.
        item->checkType = column % 2 ? QStyleOptionMenuItem::Exclusive : QStyleOptionMenuItem::NonExclusive;
        option = std::move(item);
        break;
    }
    case S::PE_IndicatorHeaderArrow: {
        auto header = std::make_unique<QStyleOptionHeader>();
        header->sortIndicator = QStyleOptionHeader::SortDown;
        option = std::move(header);
        break;
    }
    case S::PE_IndicatorItemViewItemCheck:
    case S::PE_PanelItemViewItem:
    case S::PE_PanelItemViewRow:
    case S::PE_CustomBase + 1: {
        auto item = std::make_unique<QStyleOptionViewItem>();
        // Every column gets the Alternate feature.
        item->features = QStyleOptionViewItem::Alternate;
        option = std::move(item);
        break;
    }
    case S::PE_IndicatorProgressChunk: option = std::make_unique<QStyleOptionProgressBar>(); break;
    case S::PE_CustomBase + 5: {
        auto arrow = std::make_unique<ArrowButtonOption>();
        // A downward triangle in cell coordinates: base from x 16 to 40 at y 8, tip at (28, 26),
        // inside the 64x40 cell.
        arrow->arrow = QPolygon({QPoint(16, 8), QPoint(40, 8), QPoint(28, 26)});
        option = std::move(arrow);
        break;
    }
    case S::PE_IndicatorTabClose:
    case S::PE_IndicatorArrowDown:
    case S::PE_IndicatorArrowLeft:
    case S::PE_IndicatorArrowRight:
    case S::PE_IndicatorArrowUp:
    case S::PE_IndicatorBranch:
    case S::PE_IndicatorToolBarHandle:
    case S::PE_IndicatorToolBarSeparator:
    case S::PE_IndicatorItemViewItemDrop:
    case S::PE_PanelStatusBar:
    case S::PE_Widget:
    case S::PE_PanelMenuBar:
    case S::PE_PanelToolBar:
        // Listed so these get a plain QStyleOption rather than the frame option of the default
        // branch.
        option = std::make_unique<QStyleOption>();
        break;
    // Any other primitive, including PE_CustomBase + 2 and + 6, gets a frame option with a
    // one-pixel line.
    default: {
        auto frame = std::make_unique<QStyleOptionFrame>();
        frame->lineWidth = 1;
        option = std::move(frame);
        break;
    }
    }
    // Every branch assigns state, so each option leaves here with a known state.
    switch (element) {
    case S::PE_IndicatorBranch:
        // Columns 1 and 3 add State_Open, so the branch appears both closed and open.
        option->state = S::State_Children | S::State_Item | S::State_Sibling | (column % 2 ? S::State_Open : S::State_None);
        break;
    case S::PE_IndicatorToolBarHandle:
    case S::PE_IndicatorToolBarSeparator: option->state = S::State_Horizontal; break;
    case S::PE_FrameWindow: option->state = S::State_Active; break;
    case S::PE_PanelItemViewRow:
    // Only column 2 is selected.
    case S::PE_PanelItemViewItem: option->state = column == 2 ? S::State_Selected : S::State_None; break;
    // Column 1 carries the partly checked state.
    case S::PE_IndicatorCheckBox: option->state = column == 1 ? S::State_NoChange : S::State_None; break;
    default: option->state = S::State_None; break;
    }
    return option;
}

// --- Controls -----------------------------------------------------------------

std::unique_ptr<QStyleOption> controlOption(int element, int column)
{
    // Each case returns at once; elements without a case, customControl(2) among them, get a plain
    // frame option.
    const QString text = QStringLiteral("Text");
    switch (element) {
    case S::CE_PushButton:
    case S::CE_PushButtonBevel:
    case S::CE_PushButtonLabel:
    case S::CE_CheckBox:
    case S::CE_CheckBoxLabel:
    case S::CE_RadioButton:
    case S::CE_RadioButtonLabel: {
        auto button = std::make_unique<QStyleOptionButton>();
        button->text = text;
        // Column 1 shows the flat variant.
        if (column == 1)
            button->features = QStyleOptionButton::Flat;
        return button;
    }
    case S::CE_TabBarTab:
    case S::CE_TabBarTabShape:
    case S::CE_TabBarTabLabel: {
        auto tab = std::make_unique<QStyleOptionTab>();
        tab->text = text;
        // Column 3 uses rounded tabs and the others triangular; only column 2 is selected.
        tab->shape = column == 3 ? QTabBar::RoundedNorth : QTabBar::TriangularNorth;
        tab->position = QStyleOptionTab::Middle;
        if (column == 2)
            tab->state = S::State_Selected;
        return tab;
    }
    case S::CE_ProgressBar:
    case S::CE_ProgressBarGroove:
    case S::CE_ProgressBarContents:
    case S::CE_ProgressBarLabel: {
        auto bar = std::make_unique<QStyleOptionProgressBar>();
        bar->minimum = 0;
        bar->maximum = 100;
        // Progress 25, 50, 75 and 100 for columns 0 to 3, with text 25% to 100%.
        bar->progress = 25 * (column + 1);
        bar->text = QStringLiteral("%1%").arg(bar->progress);
        bar->textVisible = true;
        bar->state = S::State_Horizontal;
        return bar;
    }
    case S::CE_MenuItem:
    case S::CE_MenuScroller:
    case S::CE_MenuVMargin:
    case S::CE_MenuHMargin:
    case S::CE_MenuTearoff:
    case S::CE_MenuEmptyArea:
    case S::CE_MenuBarItem:
    case S::CE_MenuBarEmptyArea: {
        auto item = std::make_unique<QStyleOptionMenuItem>();
        // Column 3 holds a tab-separated shortcut, column 1 is a submenu, column 2 is checked, and
        // columns 1 to 3 are selected.
        item->text = column == 3 ? QStringLiteral("Open\tCtrl+O") : text;
        item->menuItemType = column == 1 ? QStyleOptionMenuItem::SubMenu : QStyleOptionMenuItem::Normal;
        item->checkType = QStyleOptionMenuItem::NonExclusive;
        item->checked = column == 2;
        item->maxIconWidth = 16;
        if (column >= 1)
            item->state = S::State_Selected;
        return item;
    }
    case S::CE_ToolButtonLabel: {
        auto button = std::make_unique<QStyleOptionToolButton>();
        button->text = text;
        return button;
    }
    case S::CE_Header:
    case S::CE_HeaderSection:
    case S::CE_HeaderLabel:
    case S::CE_HeaderEmptyArea: {
        auto header = std::make_unique<QStyleOptionHeader>();
        header->text = text;
        header->position = QStyleOptionHeader::Middle;
        return header;
    }
    case S::CE_ToolBoxTab:
    case S::CE_ToolBoxTabShape:
    case S::CE_ToolBoxTabLabel: {
        auto box = std::make_unique<QStyleOptionToolBox>();
        box->text = text;
        return box;
    }
    case S::CE_SizeGrip: return std::make_unique<QStyleOptionSizeGrip>();
    case S::CE_RubberBand: return std::make_unique<QStyleOptionRubberBand>();
    case S::CE_DockWidgetTitle: {
        auto dock = std::make_unique<QStyleOptionDockWidget>();
        dock->title = text;
        return dock;
    }
    case S::CE_ScrollBarAddLine:
    case S::CE_ScrollBarSubLine:
    case S::CE_ScrollBarAddPage:
    case S::CE_ScrollBarSubPage:
    case S::CE_ScrollBarSlider:
    case S::CE_ScrollBarFirst:
    case S::CE_ScrollBarLast: {
        auto bar = std::make_unique<QStyleOptionSlider>();
        // Only column 3 is vertical.
        bar->orientation = column == 3 ? Qt::Vertical : Qt::Horizontal;
        return bar;
    }
    case S::CE_ComboBoxLabel: {
        auto combo = std::make_unique<QStyleOptionComboBox>();
        combo->currentText = text;
        return combo;
    }
    case S::CE_ToolBar: {
        auto bar = std::make_unique<QStyleOptionToolBar>();
        // Odd columns sit in the left area, even ones at the top; the cast maps columns 0 to 3
        // onto Beginning, Middle, End and OnlyOne.
        bar->toolBarArea = column % 2 ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
        bar->positionOfLine = QStyleOptionToolBar::ToolBarPosition(column);
        return bar;
    }
    case S::CE_ItemViewItem: {
        auto item = std::make_unique<QStyleOptionViewItem>();
        item->text = text;
        item->features = QStyleOptionViewItem::HasDisplay;
        item->state = column == 2 ? S::State_Selected : S::State_None;
        return item;
    }
    case S::CE_ShapedFrame: {
        auto frame = std::make_unique<QStyleOptionFrame>();
        // One shape per column; the array must keep four entries because column indexes it.
        const QFrame::Shape shapes[] = {QFrame::Box, QFrame::Panel, QFrame::HLine, QFrame::StyledPanel};
        frame->frameShape = shapes[column];
        frame->lineWidth = 1;
        return frame;
    }
    case customControl(1): {
        auto panel = std::make_unique<HandlePanelOption>();
        panel->movable = true;
        panel->state = S::State_Horizontal;
        return panel;
    }
    case customControl(3): {
        auto swatch = std::make_unique<ColourSwatchOption>();
        swatch->swatchRect = QRect(4, 4, 40, 30);
        // Square in columns 0 and 2, colourSet 1 in columns 0 and 1, focus only in column 1.
        swatch->square = column % 2 == 0;
        swatch->colour = QColor(60, 120, 200);
        swatch->colourSet = column < 2 ? 1 : 0;
        swatch->focus = column == 1;
        swatch->focusPen = QPen(Qt::black, 1, Qt::DashLine);
        return swatch;
    }
    case customControl(4): {
        auto page = std::make_unique<PageTabOption>();
        page->caption = text;
        page->current = column == 2;
        page->hover = column == 1;
        page->textEnabled = column != 3;
        return page;
    }
    case customControl(5): {
        auto box = std::make_unique<ColourBoxOption>();
        box->fillColour = QColor(200, 80, 40);
        box->colourful = column != 3;
        box->borderColour = Qt::darkGray;
        // Column 0 has no border, column 1 a 2-pixel border with innerFrame, column 2 radius 5 and
        // sunken, column 3 radius 5 with colourful off.
        box->borderWidth = column == 0 ? 0 : 2;
        box->radius = column >= 2 ? 5 : 0;
        box->sunken = column == 2;
        box->innerFrame = column == 1;
        return box;
    }
    case customControl(6): {
        auto frame = std::make_unique<RoundedFrameOption>();
        frame->borderWidth = 1;
        frame->radius = 4;
        return frame;
    }
    default: return std::make_unique<QStyleOptionFrame>();
    }
}

// --- Complex controls ---------------------------------------------------------

std::unique_ptr<QStyleOption> complexOption(int element, int column)
{
    // Each case returns at once; customComplex(5), CC_MdiControls and any other element without a
    // case get a bare QStyleOptionComplex.
    const QString text = QStringLiteral("Text");
    switch (element) {
    case S::CC_SpinBox: {
        auto spin = std::make_unique<QStyleOptionSpinBox>();
        spin->subControls = S::SC_All;
        // Column 3 has both steps disabled; columns 1 to 3 mark the up button active.
        spin->stepEnabled = column == 3 ? QAbstractSpinBox::StepNone
                                        : QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        spin->activeSubControls = column == 0 ? S::SC_None : S::SC_SpinBoxUp;
        spin->frame = true;
        return spin;
    }
    case S::CC_ComboBox: {
        auto combo = std::make_unique<QStyleOptionComboBox>();
        combo->subControls = S::SC_All;
        combo->currentText = text;
        return combo;
    }
    case S::CC_ScrollBar:
    case S::CC_Slider:
    case S::CC_Dial: {
        auto slider = std::make_unique<QStyleOptionSlider>();
        slider->subControls = S::SC_All;
        slider->minimum = 0;
        slider->maximum = 10;
        // Position and value run 0, 3, 6, 9 across the columns, all within 0 to 10; column 2 also
        // marks the handle active.
        slider->sliderPosition = slider->sliderValue = 3 * column;
        slider->pageStep = 2;
        slider->orientation = Qt::Horizontal;
        slider->tickPosition = QSlider::TicksBothSides;
        slider->activeSubControls = column == 2 ? S::SC_SliderHandle : S::SC_None;
        return slider;
    }
    case S::CC_ToolButton: {
        auto button = std::make_unique<QStyleOptionToolButton>();
        // Only column 2 has the menu sub-control, paired with the MenuButtonPopup feature.
        button->subControls = S::SC_ToolButton | (column == 2 ? S::SC_ToolButtonMenu : S::SC_None);
        button->features = column == 2 ? QStyleOptionToolButton::MenuButtonPopup : QStyleOptionToolButton::None;
        button->text = text;
        button->toolButtonStyle = Qt::ToolButtonTextOnly;
        return button;
    }
    case S::CC_TitleBar: {
        auto title = std::make_unique<QStyleOptionTitleBar>();
        title->text = text;
        title->subControls = S::SC_All;
        title->titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        return title;
    }
    case S::CC_GroupBox: {
        auto box = std::make_unique<QStyleOptionGroupBox>();
        box->text = text;
        // Odd columns add the checkbox sub-control.
        box->subControls = S::SC_GroupBoxFrame | S::SC_GroupBoxLabel | (column % 2 ? S::SC_GroupBoxCheckBox : S::SC_None);
        box->textAlignment = Qt::AlignLeft;
        box->lineWidth = 1;
        return box;
    }
    case customComplex(2): {
        auto button = std::make_unique<IconButtonOption>();
        button->icon = QIcon(QStringLiteral(":/Styles/NorvoStyle/std/new_folder-normal.svg"));
        // Column 2 is both checked and pressed.
        button->checked = column == 2;
        button->pressed = column == 2;
        return button;
    }
    case customComplex(3): return std::make_unique<DockSeparatorOption>();
    case customComplex(4): {
        auto dock = std::make_unique<DockAreaFrameOption>();
        // Left, top and right areas in columns 0 to 2; column 3 passes 0, no area flag.
        const int areas[] = {Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea, Qt::RightDockWidgetArea, 0};
        dock->area = areas[column];
        dock->leftEdge = dock->rightEdge = dock->topEdge = dock->bottomEdge = 1;
        return dock;
    }
    case customComplex(6): {
        auto header = std::make_unique<RollupHeaderOption>();
        header->headerHeight = 24;
        header->boldTitle = 1;
        header->title = text;
        // Only column 2 sets hasColour.
        header->hasColour = column == 2;
        header->colour = QColor(200, 220, 240);
        return header;
    }
    case customComplex(7):
    case customComplex(8): {
        auto pair = std::make_unique<ColourPairOption>();
        pair->foreground = QColor(220, 60, 40);
        pair->background = QColor(40, 90, 220);
        return pair;
    }
    case customComplex(9): {
        auto slider = std::make_unique<ColourComponentSliderOption>();
        slider->handleHalfSize = 5;
        // Handle at 0, 20, 40 and 60 along a black-to-red gradient spanning x 0 to 100.
        slider->handlePosition = 20 * column;
        QLinearGradient gradient(0, 0, 100, 0);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::red);
        slider->barBrush = QBrush(gradient);
        return slider;
    }
    case customComplex(10): {
        auto range = std::make_unique<RangeSliderOption>();
        range->rangeStart = 20;
        range->rangeEnd = 90;
        range->handleWidth = 10;
        range->grooveInset = 4;
        // Column 0 has nothing hovered, column 1 the slider and first handle hovered, column 2 the
        // first handle hovered and pressed, column 3 the first handle hovered alone.
        range->hovered = column == 1;
        range->firstHandleHovered = column >= 1;
        range->firstHandlePressed = column == 2;
        return range;
    }
    default: return std::make_unique<QStyleOptionComplex>();
    }
}

} // namespace

// Returns a new parentless widget the caller owns; cells are 64x40.
QWidget* primitiveSheet()
{
    return new Sheet(Kind::Primitive, range(S::PE_Frame, S::PE_PanelMenu, S::PE_CustomBase, 1, 6), QSize(64, 40),
                     primitiveOption);
}

// Cells are 140x44; customControl(2) in this range falls to controlOption's default.
QWidget* controlSheet()
{
    return new Sheet(Kind::Control, range(S::CE_PushButton, S::CE_ShapedFrame, S::CE_CustomBase, 1, 6), QSize(140, 44),
                     controlOption);
}

// The range ends at CC_MdiControls, so each Qt complex control from CC_SpinBox to it gets a row.
QWidget* complexSheet()
{
    // The look draws no custom control 1 (the common style only warns).
    return new Sheet(Kind::Complex, range(S::CC_SpinBox, S::CC_MdiControls, S::CC_CustomBase, 2, 10), QSize(160, 76),
                     complexOption);
}

} // namespace Norvo::GuiTest
