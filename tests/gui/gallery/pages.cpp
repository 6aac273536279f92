// The gallery's pages: the widgets the filter application's dialogs and
// message boxes are made of, in their states, and the element sheets.

#include "gallery.h"

#include "gui/dock/line_dock_layout.h"
#include "gui/dock/panel_group.h"
#include "gui/dock/tab_widget.h"
#include "gui/widget_properties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace Norvo::GuiTest {
namespace {

// A page of rows: each row a label and its widgets side by side.
class Page {
public:
    // The grid is installed on widget_ by its constructor argument; the Page object is a
    // temporary, and the widget it builds goes to whoever calls done().
    Page() : widget_(new QWidget), grid_(new QGridLayout(widget_)) {}
    Page& row(const char* label, std::initializer_list<QWidget*> widgets)
    {
        // Each row is appended below the rows already in the grid. Its label goes in column 0 and
        // its widgets from column 1 on, so rows of different lengths line up by position.
        // addWidget reparents every widget to widget_.
        const int r = grid_->rowCount();
        grid_->addWidget(new QLabel(QString::fromLatin1(label)), r, 0);
        int column = 1;
        for (QWidget* w : widgets)
            grid_->addWidget(w, r, column++);
        // Returning the page lets rows be chained and ended with done().
        return *this;
    }
    QWidget* done() { return widget_; }

private:
    QWidget* widget_;
    QGridLayout* grid_;
};

// Shows the widget as under the mouse.
template <typename W>
W* hovered(W* widget)
{
    // WA_UnderMouse makes underMouse() true without a real cursor, so options built from the
    // widget carry the mouse-over state and the picture shows the hovered look.
    widget->setAttribute(Qt::WA_Hover);
    widget->setAttribute(Qt::WA_UnderMouse);
    return widget;
}

// Like hovered, returns the widget so it can be wrapped in place inside a row's list.
template <typename W>
W* disabled(W* widget)
{
    widget->setEnabled(false);
    return widget;
}

QWidget* buttons()
{
    auto button = [](const char* text) { return new QPushButton(QString::fromLatin1(text)); };
    auto* pressed = button("Pressed");
    // setDown shows the pressed look without a click; the Checked button needs setCheckable before
    // setChecked has any effect.
    pressed->setDown(true);
    auto* checked = button("Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    auto* def = button("Default");
    def->setDefault(true);
    auto* flat = hovered(button("Flat"));
    flat->setFlat(true);
    auto* menu = button("Menu");
    // The menu is parented to its button, so it is freed with the page; its only job is to make
    // the button draw its menu indicator.
    menu->setMenu(new QMenu(menu));
    return Page()
        .row("push", {button("Normal"), hovered(button("Hovered")), pressed, checked, disabled(button("Disabled"))})
        .row("kinds", {def, flat, menu})
        .done();
}

QWidget* checks()
{
    auto box = [](const char* text, Qt::CheckState state) {
        auto* b = new QCheckBox(QString::fromLatin1(text));
        // The tristate flag is set only for the Partial box, so the other boxes stay two-state.
        b->setTristate(state == Qt::PartiallyChecked);
        b->setCheckState(state);
        return b;
    };
    auto radio = [](const char* text, bool on) {
        auto* r = new QRadioButton(QString::fromLatin1(text));
        // The radio buttons share one parent; auto-exclusive ones would uncheck each other,
        // leaving only one of "On" and the checked "Disabled" drawn as on.
        r->setAutoExclusive(false);
        r->setChecked(on);
        return r;
    };
    return Page()
        .row("check boxes", {box("Off", Qt::Unchecked), box("On", Qt::Checked), box("Partial", Qt::PartiallyChecked),
                             hovered(box("Hovered", Qt::Checked)), disabled(box("Disabled", Qt::Checked)),
                             disabled(box("Disabled", Qt::Unchecked))})
        .row("radio buttons", {radio("Off", false), radio("On", true), hovered(radio("Hovered", false)),
                               disabled(radio("Disabled", true)), disabled(radio("Disabled", false))})
        .done();
}

QWidget* editors()
{
    auto edit = [](const char* text) { return new QLineEdit(QString::fromLatin1(text)); };
    auto spin = [](int value) {
        auto* s = new QSpinBox;
        s->setRange(0, 100);
        s->setValue(value);
        return s;
    };
    // Values 50, 0 and 100 show the middle and both ends of the 0..100 range. The other two boxes
    // show the look without step buttons and mirrored for right-to-left layout.
    auto* noButtons = spin(5);
    noButtons->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* rtl = spin(7);
    rtl->setLayoutDirection(Qt::RightToLeft);
    // Each combo box has two items; the editable one draws a line edit in place of the plain
    // label.
    auto combo = [](bool editable) {
        auto* c = new QComboBox;
        c->addItems({QStringLiteral("Pencil"), QStringLiteral("Charcoal")});
        c->setEditable(editable);
        return c;
    };
    return Page()
        .row("line edits", {edit("Text"), disabled(edit("Disabled"))})
        .row("spin boxes", {spin(50), spin(0), spin(100), noButtons, rtl, disabled(spin(3))})
        .row("combo boxes", {combo(false), combo(true), hovered(combo(false)), disabled(combo(false))})
        .done();
}

QWidget* ranges()
{
    // Every slider has range 0..10 at value 4, so the four show the same handle position with
    // different tick placements and orientations.
    auto slider = [](Qt::Orientation orientation, QSlider::TickPosition ticks) {
        auto* s = new QSlider(orientation);
        s->setRange(0, 10);
        s->setValue(4);
        s->setTickPosition(ticks);
        return s;
    };
    auto scroll = [](Qt::Orientation orientation, const char* shape) {
        auto* s = new QScrollBar(orientation);
        s->setRange(0, 100);
        s->setPageStep(20);
        s->setValue(30);
        // A null shape leaves the property unset, giving the default scroll bar look.
        if (shape)
            s->setProperty("norvoShape", QString::fromLatin1(shape));
        (orientation == Qt::Horizontal ? s->setMinimumWidth(160) : s->setMinimumHeight(120));
        return s;
    };
    auto bar = [](int minimum, int maximum, int value, Qt::Orientation orientation) {
        auto* p = new QProgressBar;
        p->setRange(minimum, maximum);
        p->setValue(value);
        p->setOrientation(orientation);
        return p;
    };
    return Page()
        .row("sliders", {slider(Qt::Horizontal, QSlider::NoTicks), slider(Qt::Horizontal, QSlider::TicksBothSides),
                         slider(Qt::Vertical, QSlider::TicksAbove), disabled(slider(Qt::Horizontal, QSlider::TicksBelow))})
        .row("scroll bars", {scroll(Qt::Horizontal, nullptr), scroll(Qt::Horizontal, "ScrollMini"),
                             scroll(Qt::Horizontal, "ScrollMidi"), scroll(Qt::Vertical, "ScrollOver"),
                             disabled(scroll(Qt::Vertical, nullptr))})
        .row("progress bars", {bar(0, 100, 50, Qt::Horizontal), bar(0, 100, 100, Qt::Horizontal),
                               bar(0, 0, 0, Qt::Horizontal), bar(0, 100, 30, Qt::Vertical)})
        .done();
}

QWidget* tabs()
{
    auto tabWidget = [](QTabWidget::TabShape shape, QTabWidget::TabPosition position) {
        auto* t = new QTabWidget;
        t->setTabShape(shape);
        t->setTabPosition(position);
        for (const char* name : {"First", "Second", "Third"})
            t->addTab(new QLabel(QString::fromLatin1(name)), QString::fromLatin1(name));
        // Three tabs per widget; the minimum size keeps both the tab bar and the page visible in
        // every shape and position.
        t->setMinimumSize(220, 90);
        return t;
    };
    return Page()
        .row("rounded", {tabWidget(QTabWidget::Rounded, QTabWidget::North),
                         tabWidget(QTabWidget::Rounded, QTabWidget::West)})
        .row("triangular", {tabWidget(QTabWidget::Triangular, QTabWidget::North),
                            tabWidget(QTabWidget::Triangular, QTabWidget::South),
                            tabWidget(QTabWidget::Triangular, QTabWidget::East)})
        .done();
}

QWidget* groups()
{
    auto group = [](const char* title, bool checkable, bool flat) {
        auto* g = new QGroupBox(QString::fromLatin1(title));
        g->setCheckable(checkable);
        g->setFlat(flat);
        auto* layout = new QVBoxLayout(g);
        layout->addWidget(new QLabel(QStringLiteral("Contents")));
        // Each group box holds one label, so its frame and title are drawn around real contents.
        return g;
    };
    auto tool = [](const char* text, Qt::ToolButtonStyle buttonStyle, bool raised) {
        auto* t = new QToolButton;
        t->setText(QString::fromLatin1(text));
        t->setToolButtonStyle(buttonStyle);
        t->setAutoRaise(raised);
        return t;
    };
    auto* withMenu = tool("Menu", Qt::ToolButtonTextOnly, false);
    // MenuButtonPopup draws a separate arrow part beside the text; the menu, parented to the
    // button, is what makes that part appear.
    withMenu->setPopupMode(QToolButton::MenuButtonPopup);
    withMenu->setMenu(new QMenu(withMenu));
    // With no text and icon-only style, the button shows nothing but its right arrow.
    auto* arrow = tool("", Qt::ToolButtonIconOnly, false);
    arrow->setArrowType(Qt::RightArrow);
    auto* shaped = hovered(tool("Shaped", Qt::ToolButtonTextOnly, false));
    shaped->setProperty("norvoShape", QStringLiteral("None"));
    auto* checked = tool("Checked", Qt::ToolButtonTextOnly, false);
    checked->setCheckable(true);
    checked->setChecked(true);
    return Page()
        .row("group boxes", {group("Group", false, false), group("Checkable", true, false), group("Flat", false, true),
                             disabled(group("Disabled", true, false))})
        .row("tool buttons", {tool("Tool", Qt::ToolButtonTextOnly, false), hovered(tool("Hovered", Qt::ToolButtonTextOnly, true)),
                              checked, withMenu, arrow, shaped, disabled(tool("Disabled", Qt::ToolButtonTextOnly, false))})
        .done();
}

QWidget* headers()
{
    // Four rows of three cells, each reading "row.column", for example "2.1" at row 2, column 1.
    auto* model = new QStandardItemModel(4, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Unit")});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    auto* table = new QTableView;
    table->setModel(model);
    // The view does not take ownership of the model, so the model is parented to the table and
    // freed with it.
    model->setParent(table);
    table->setAlternatingRowColors(true);
    // Row 1 is selected and column 0 shows an ascending sort indicator, so the picture shows
    // selection, alternating rows and the indicator together.
    table->selectRow(1);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setMinimumSize(320, 160);
    return Page().row("headers", {table}).done();
}

QWidget* menu()
{
    auto* m = new QMenu;
    // Text after the tab character is drawn in QMenu's shortcut column.
    m->addAction(QStringLiteral("Open\tCtrl+O"));
    auto* checkable = m->addAction(QStringLiteral("Checked"));
    checkable->setCheckable(true);
    checkable->setChecked(true);
    m->addSeparator();
    m->addAction(QStringLiteral("Disabled"))->setEnabled(false);
    // The submenu is owned by the menu and makes it draw a submenu arrow.
    m->addMenu(QStringLiteral("More"))->addAction(QStringLiteral("Inside"));
    // The first action is made active so one item is drawn highlighted; the menu itself is
    // returned as the page's top-level widget.
    m->setActiveAction(m->actions().first());
    return m;
}

QWidget* messageBox()
{
    // A warning icon, two standard buttons and informative text give each part of the box's layout
    // something to draw.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Linecast"),
                                QStringLiteral("The picture could not be drawn."), QMessageBox::Ok | QMessageBox::Cancel);
    box->setInformativeText(QStringLiteral("Try a smaller frame."));
    return box;
}

// A window with a dock line of two panel groups (one with three tabs) and
// the framework's tab widget.
QWidget* docks()
{
    auto* window = new QWidget;
    auto* layout = new QHBoxLayout(window);
    auto* line = new GUI::LineDock;
    line->setMinimumWidth(220);
    layout->addWidget(line);
    // Each call adds a panel group to the line's layout, with one panel per name; each panel's
    // contents is a label with a minimum height so that it has room to show.
    const auto group = [line](std::initializer_list<const char*> names) {
        auto* g = new GUI::DockPanelGroup(line);
        line->lineLayout()->addWidget(g);
        for (const char* name : names) {
            auto* contents = new QLabel(QString::fromLatin1(name));
            contents->setMinimumHeight(60);
            (new GUI::DockPanel(g, contents, QString::fromLatin1(name)))->show();
        }
    };
    // The first group has three panels and the second has one, so the picture has a group of
    // several panels beside a group of one.
    group({"Layers", "Colours", "History"});
    group({"Navigator"});
    auto* tabs = new GUI::TabWidget;
    tabs->setDragableTabs(true);
    for (const char* name : {"Picture", "Settings", "Notes"})
        tabs->addTab(new QLabel(QString::fromLatin1(name)), QString::fromLatin1(name));
    layout->addWidget(tabs);
    window->setMinimumSize(420, 240);
    return window;
}

// A small picture for buttons and items: a coloured disc.
QIcon discIcon(const QColor& colour)
{
    // A 32 by 32 transparent pixmap with a disc 24 pixels across, inset by 4 on every side (4 + 24
    // + 4 = 32), antialiased and drawn without an outline.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

template <typename W>
W* withProperty(W* widget, const char* name, const QVariant& value)
{
    // Returns the widget so a property can be set in place inside a row's list.
    widget->setProperty(name, value);
    return widget;
}

template <typename W>
W* shaped(W* widget, const char* shape)
{
    // The shape goes in as a string, the same form the shaped tool buttons and frames below use.
    return withProperty(widget, Style::Property::Shape, QString::fromLatin1(shape));
}

// The drawing variants the application chooses with widget properties.
QWidget* variants()
{
    namespace P = Style::Property;
    auto spin = [](int value) {
        auto* s = new QSpinBox;
        s->setRange(0, 100);
        s->setValue(value);
        return s;
    };
    auto combo = [](const char* text) {
        auto* c = new QComboBox;
        // With a null text the box gets no item, which leaves room for the placeholder text set on
        // the third combo box.
        if (text)
            c->addItem(discIcon(QColor(200, 60, 40)), QString::fromLatin1(text));
        c->setMinimumWidth(140);
        return c;
    };
    auto scroll = [](Qt::Orientation orientation, const char* property, int maximum) {
        auto* s = new QScrollBar(orientation);
        s->setRange(0, maximum);
        s->setPageStep(20);
        s->setValue(maximum / 3);
        // The named property is set as a bool flag. The value is a third of the range (100 / 3 =
        // 33), and maximum 0 gives a bar with nothing to scroll.
        if (property)
            s->setProperty(property, true);
        (orientation == Qt::Horizontal ? s->setMinimumWidth(140) : s->setMinimumHeight(90));
        return s;
    };
    auto tool = [](const char* text, Qt::ToolButtonStyle buttonStyle, const char* shape) {
        auto* t = new QToolButton;
        t->setText(QString::fromLatin1(text));
        t->setIcon(discIcon(QColor(40, 120, 200)));
        t->setToolButtonStyle(buttonStyle);
        if (shape)
            t->setProperty(P::Shape, QString::fromLatin1(shape));
        // Shaped buttons are given their size by the dialogs that use them.
        t->setMinimumSize(72, 52);
        return t;
    };
    auto* menuTool = tool("Menu", Qt::ToolButtonTextUnderIcon, "ToolButton");
    // InstantPopup with a menu shows the button's menu indicator; the menu is parented to the
    // button and freed with it.
    menuTool->setPopupMode(QToolButton::InstantPopup);
    menuTool->setMenu(new QMenu(menuTool));
    auto frame = [](QFrame::Shape shape, QFrame::Shadow shadow, const char* norvoShape) {
        auto* f = new QFrame;
        f->setFrameShape(shape);
        f->setFrameShadow(shadow);
        f->setLineWidth(1);
        // A null shape leaves the frame with only Qt's own shape and shadow.
        if (norvoShape)
            f->setProperty(P::Shape, QString::fromLatin1(norvoShape));
        f->setMinimumSize(60, 40);
        return f;
    };
    auto* bar = new QTabBar;
    for (const char* name : {"Pencil", "Charcoal", "Ink", "Pastel", "Chalk"})
        bar->addTab(QString::fromLatin1(name));
    // Five tabs in at most 200 pixels, with scroll buttons switched on, so the bar can need them.
    bar->setUsesScrollButtons(true);
    bar->setMaximumWidth(200);
    auto* items = new QListWidget;
    for (const char* name : {"Red", "Green", "Blue"})
        items->addItem(new QListWidgetItem(discIcon(QColor(name)), QString::fromLatin1(name)));
    items->setCurrentRow(1);
    items->setMaximumSize(120, 90);
    auto* iconButton = new QPushButton(discIcon(QColor(40, 160, 80)), QStringLiteral("Icon"));
    auto* wrapped = shaped(new QPushButton(QStringLiteral("A label that wraps")), "PushWrapText");
    // The narrow maximum width makes the long label need more than one line under the PushWrapText
    // shape.
    wrapped->setMaximumWidth(90);
    wrapped->setMinimumHeight(44);
    return Page()
        .row("spin boxes", {withProperty(spin(40), P::SpinBoxDownArrow, true), withProperty(spin(40), P::BoxBorder, true),
                            disabled(withProperty(spin(40), P::SpinBoxDownArrow, true))})
        .row("combo boxes", {combo("Pencil"), withProperty(combo("Left"), P::LeftTextAlign, true),
                             withProperty(combo(nullptr), P::PlaceholderText, QStringLiteral("Choose")),
                             hovered(combo("Hovered"))})
        .row("scroll bars", {scroll(Qt::Horizontal, P::DrawScrollEndLines, 100), scroll(Qt::Horizontal, P::NoDownBorder, 100),
                             scroll(Qt::Horizontal, nullptr, 0), scroll(Qt::Vertical, P::NoScrollLeftBorder, 100)})
        .row("tool buttons", {tool("Type", Qt::ToolButtonIconOnly, "ToolType"), tool("Under", Qt::ToolButtonTextUnderIcon, "ToolButton"),
                              hovered(tool("Hovered", Qt::ToolButtonTextBesideIcon, "ToolButton")), menuTool,
                              withProperty(tool("", Qt::ToolButtonIconOnly, "ToolButton"), P::LayoutScrollButtons, true),
                              withProperty(tool("", Qt::ToolButtonIconOnly, "ToolButton"), P::LearnPanelScrollButtons, true),
                              hovered(tool("Glow", Qt::ToolButtonTextOnly, "None"))})
        .row("frames", {frame(QFrame::Panel, QFrame::Sunken, "RoundedBox"), frame(QFrame::Panel, QFrame::Raised, "RoundedFill"),
                        frame(QFrame::Panel, QFrame::Plain, "RoundedFillBack"), frame(QFrame::Box, QFrame::Sunken, nullptr),
                        frame(QFrame::HLine, QFrame::Plain, nullptr), frame(QFrame::VLine, QFrame::Sunken, nullptr)})
        .row("buttons and items", {iconButton, wrapped, bar, items})
        .done();
}

} // namespace

// Every page's name is its picture's file name and its function builds the widget, which the
// caller owns. The order of the list is the order in which the gallery draws the pages for each
// look.
std::vector<GalleryPage> galleryPages()
{
    return {
        {"buttons", buttons},   {"checks", checks}, {"editors", editors},       {"ranges", ranges},
        {"tabs", tabs},         {"groups", groups}, {"headers", headers},       {"menu", menu},
        {"variants", variants},
        {"message-box", messageBox}, {"primitives", primitiveSheet}, {"controls", controlSheet},
        {"complex-controls", complexSheet}, {"docks", docks},
    };
}

} // namespace Norvo::GuiTest
