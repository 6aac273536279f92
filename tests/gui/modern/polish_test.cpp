// How the Modern look prepares widgets, and that taking it away leaves no
// trace: a round trip back to NorvoStyle gives every widget back as it was.

#include "gui/modern/modern_style.h"
#include "gui/norvo_style.h"
#include "gui/palette.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/style_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPixmapCache>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// A Modern style that counts the events it filters.
class FilterCounter : public ModernStyle {
public:
    // Counts only QEvent::User events and then hands every event on to the Modern filter, so the
    // count shows whether the style is still installed as a filter on a widget without changing
    // how that widget behaves.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends no QEvent::User events by itself, so only the events the test sends directly
        // are counted.
        if (event->type() == QEvent::User)
            ++filtered;
        // The return value decides whether the event is swallowed, so the Modern filter's answer
        // is passed through unchanged.
        return ModernStyle::eventFilter(watched, event);
    }
    // Starts at zero for each new style and is read by the test after each sendEvent.
    int filtered = 0;
};

// One of every kind of widget the Modern polish treats, in one window.
struct Widgets {
    // Declared first because members are initialised in declaration order and every widget below
    // needs &window as its parent; the window then deletes all of them when the struct is
    // destroyed.
    QWidget window;
    QPushButton* push = new QPushButton(QStringLiteral("OK"), &window);
    QComboBox* combo = new QComboBox(&window);
    QSpinBox* spin = new QSpinBox(&window);
    QGroupBox* group = new QGroupBox(QStringLiteral("Group"), &window);
    QTabBar* tabs = new QTabBar(&window);
    QTreeView* tree = new QTreeView(&window);
    QListView* list = new QListView(&window);
    QScrollBar* scroll = new QScrollBar(&window);
    QSlider* slider = new QSlider(&window);
    QSizeGrip* grip = new QSizeGrip(&window);
    QCheckBox* check = new QCheckBox(&window);
    QRadioButton* radio = new QRadioButton(&window);
    QToolButton* tool = new QToolButton(&window);
    QLabel* unbold = new QLabel(QStringLiteral("plain"), &window);
    QPushButton* unboldPush = new QPushButton(QStringLiteral("plain"), &window);
    QMenuBar* menuBar = new QMenuBar(&window);
    QToolBar* toolBar = new QToolBar(&window);
    // Parented to the tool bar rather than the window; findChildren searches recursively, so it is
    // still found and polished.
    QLabel* onToolBar = new QLabel(toolBar);
    QProgressBar* progress = new QProgressBar(&window);
    QFrame* topBar = new QFrame(&window);
    QFrame* plainFrame = new QFrame(&window);
    QSplitter* splitter = new QSplitter(&window);

    // Properties, fonts and frame styles are set before any widget is polished, so the polish of
    // the installed style sees them on its first pass.
    Widgets()
    {
        unbold->setProperty(Property::UnBoldFont, true);
        unboldPush->setProperty(Property::UnBoldFont, true);
        // The "TopBar" shape is what makes the Modern polish clear the margins and frame, turn on
        // auto fill and recolour the window role.
        topBar->setProperty(Property::Shape, "TopBar");
        topBar->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // Four different margins, so the round trip would notice if any single side were lost or
        // swapped.
        topBar->setContentsMargins(3, 4, 5, 6);
        // A raised panel with no shape, which the Modern polish is expected to leave as it is.
        plainFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // An explicit font on one of them must come back as it was.
        QFont font = combo->font();
        // Setting the font marks it as explicit (WA_SetFont and its resolve mask), which the
        // polish must keep, together with the italic, while it makes the combo box bold.
        font.setItalic(true);
        combo->setFont(font);
        // A splitter has no handle between widgets until it holds two, so handle(1) exists only
        // after both additions; the splitter takes ownership of both.
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        // Children are polished first and then the window, so every widget has been polished once
        // under the installed style before any test reads it.
        for (QWidget* w : window.findChildren<QWidget*>())
            w->ensurePolished();
        window.ensurePolished();
    }
    // The window is appended after its children, and the tests match states by index, so each call
    // must return the widgets in the same order; no widget is added or removed between calls.
    QList<QWidget*> all() { return window.findChildren<QWidget*>() << &window; }
};

// Everything of a widget that a style's polish may change.
struct WidgetState {
    QString name;
    // Only flat has a default, because the constructor's list sets the other four for every widget
    // while flat is set only for group boxes.
    bool hover, fontSet, paletteSet, autoFill, flat = false;
    QFont font;
    // The resolve mask records which font attributes were set explicitly, so a font that compares
    // equal but has lost or gained explicit bits still counts as a change.
    uint fontResolve;
    QMargins margins;
    // -1 stands for "not a frame" and "no alignment", so widgets of any type can be compared field
    // by field.
    int frameStyle = -1, alignment = -1;
    // Only the Window colour of the palette is compared, taken from the current colour group.
    QRgb window;
    QPalette::ColorRole background;
    // True while the Modern undo property is on the widget; after a round trip it must be gone
    // again.
    bool hasUndoRecord;

    explicit WidgetState(const QWidget* w)
        : name(QString::fromLatin1(w->metaObject()->className())), hover(w->testAttribute(Qt::WA_Hover)),
          fontSet(w->testAttribute(Qt::WA_SetFont)), paletteSet(w->testAttribute(Qt::WA_SetPalette)),
          autoFill(w->autoFillBackground()), font(w->font()), fontResolve(w->font().resolve()),
          margins(w->contentsMargins()), window(w->palette().color(QPalette::Window).rgba()),
          background(w->backgroundRole()), hasUndoRecord(hasProperty(w, Property::ModernPolishUndo))
    {
        // qobject_cast returns null for other types, so each block fills only the fields that
        // apply to this widget.
        if (auto* frame = qobject_cast<const QFrame*>(w))
            frameStyle = frame->frameStyle();
        // Spin boxes and group boxes share the alignment field; a widget can be only one of them.
        if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            alignment = int(spin->alignment());
        if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            alignment = int(group->alignment());
            flat = group->isFlat();
        }
    }
    // Compares every field; std::vector equality in the round-trip test uses this element by
    // element.
    bool operator==(const WidgetState& o) const
    {
        return name == o.name && hover == o.hover && fontSet == o.fontSet && paletteSet == o.paletteSet
               && autoFill == o.autoFill && flat == o.flat && font == o.font && fontResolve == o.fontResolve
               && margins == o.margins && frameStyle == o.frameStyle && alignment == o.alignment
               && window == o.window && background == o.background && hasUndoRecord == o.hasUndoRecord;
    }
};

// Google Test calls this to print a WidgetState when an expectation fails; the colour is printed
// in hex and the stream is set back to decimal for the fields that follow.
void PrintTo(const WidgetState& s, std::ostream* os)
{
    *os << qPrintable(s.name) << " hover " << s.hover << " fontSet " << s.fontSet << " weight " << s.font.weight()
        << " italic " << s.font.italic() << " resolve " << s.fontResolve << " paletteSet " << s.paletteSet
        << " autoFill " << s.autoFill << " flat " << s.flat << " frame " << s.frameStyle << " align "
        << s.alignment << " window " << std::hex << s.window << std::dec << " bg " << s.background << " undo "
        << s.hasUndoRecord << " margins " << s.margins.left() << "," << s.margins.top() << ","
        << s.margins.right() << "," << s.margins.bottom();
}

class ModernPolish : public StyleTest {};

TEST_F(ModernPolish, WidgetsTakeTheModernLook)
{
    // Installed before Widgets is built, so constructing the widgets polishes them under the
    // counting style.
    auto* style = installNew<FilterCounter>();
    Widgets w;
    // The splitter's handle(1) is the handle between its two widgets.
    for (QWidget* hovered : {static_cast<QWidget*>(w.push), static_cast<QWidget*>(w.combo),
                             static_cast<QWidget*>(w.spin), static_cast<QWidget*>(w.group),
                             static_cast<QWidget*>(w.tabs), static_cast<QWidget*>(w.tree),
                             static_cast<QWidget*>(w.list), static_cast<QWidget*>(w.scroll),
                             static_cast<QWidget*>(w.slider), static_cast<QWidget*>(w.grip),
                             static_cast<QWidget*>(w.check), static_cast<QWidget*>(w.radio),
                             static_cast<QWidget*>(w.tool), static_cast<QWidget*>(w.splitter->handle(1))})
        EXPECT_TRUE(hovered->testAttribute(Qt::WA_Hover)) << hovered->metaObject()->className();
    EXPECT_FALSE(w.unbold->testAttribute(Qt::WA_Hover));

    // 75 is QFont::Bold in Qt 5; each widget kind in this list is made bold.
    for (QWidget* bold : {static_cast<QWidget*>(w.push), static_cast<QWidget*>(w.combo),
                          static_cast<QWidget*>(w.spin), static_cast<QWidget*>(w.tabs),
                          static_cast<QWidget*>(w.tree), static_cast<QWidget*>(w.list)})
        EXPECT_EQ(bold->font().weight(), 75) << bold->metaObject()->className();
    // The explicit italic survives the bolding.
    EXPECT_TRUE(w.combo->font().italic());
    // A check box keeps the application font's weight.
    EXPECT_EQ(w.check->font().weight(), QApplication::font().weight());
    // UnBoldFont keeps the normal weight (50) even on a push button, which would otherwise be made
    // bold.
    EXPECT_EQ(w.unboldPush->font().weight(), 50);
    EXPECT_EQ(w.unbold->font().weight(), 50);

    EXPECT_EQ(w.spin->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(w.group->isFlat());
    EXPECT_EQ(w.group->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(w.menuBar->backgroundRole(), QPalette::Window);
    EXPECT_EQ(w.toolBar->backgroundRole(), QPalette::Window);
    EXPECT_EQ(w.onToolBar->backgroundRole(), QPalette::Window);

    EXPECT_EQ(w.topBar->contentsMargins(), QMargins());
    EXPECT_EQ(w.topBar->frameStyle(), QFrame::NoFrame | QFrame::Plain);
    EXPECT_TRUE(w.topBar->autoFillBackground());
    // An invalid default is passed, so the assertion below shows that the extended palette really
    // has a top-bar colour.
    const QColor top = lookupExtendedColor(*style->extendedPalette(), ExtendedRole::TopBarBackground, QColor());
    ASSERT_TRUE(top.isValid());
    // The top-bar colour must be set in every colour group, so the bar looks the same when the
    // window is inactive or disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(w.topBar->palette().color(group, QPalette::Window), top) << group;
    EXPECT_EQ(w.plainFrame->frameStyle(), QFrame::Panel | QFrame::Raised);

    // sendEvent delivers straight through the widget's event filters, so the first send counts
    // once; after unpolish the filter is gone and the count stays at one.
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(w.progress, &event);
    EXPECT_EQ(style->filtered, 1);
    style->unpolish(w.progress);
    QCoreApplication::sendEvent(w.progress, &event);
    EXPECT_EQ(style->filtered, 1);
}

TEST_F(ModernPolish, RoundTripBackToNorvoStyleLeavesNoTrace)
{
    // The widgets are built and polished under NorvoStyle first, so "before" is the plain
    // NorvoStyle state.
    install(QStringLiteral("NorvoStyle"));
    Widgets w;
    std::vector<WidgetState> before;
    for (QWidget* widget : w.all())
        before.emplace_back(widget);

    installNew<ModernStyle>();
    std::vector<WidgetState> modern;
    for (QWidget* widget : w.all())
        modern.emplace_back(widget);
    // Shows that the Modern polish really changed something; without this check the round trip
    // could pass without testing anything.
    EXPECT_NE(modern, before);

    install(QStringLiteral("NorvoStyle"));
    const QList<QWidget*> widgets = w.all();
    for (int i = 0; i < widgets.size(); ++i) {
        // The states are matched by index, which relies on all() returning the same order as when
        // "before" was taken.
        WidgetState after(widgets[i]);
        // Tool buttons keep their hover tracking in both families.
        if (qobject_cast<QToolButton*>(widgets[i]))
            after.hover = before[i].hover;
        EXPECT_EQ(after, before[i]);
    }
}

// A window with designed sizes and a layout, and one child with its own.
struct DesignedWindow {
    QWidget window;
    // Creating the layout with &window installs it on the window.
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QWidget* child = new QWidget(&window);

    DesignedWindow()
    {
        window.setMinimumSize(100, 50);
        // The odd maxima check rounding: at scale 1.5, 201 gives 301.5 and 81 gives 121.5, which
        // the test expects as 301 and 121.
        window.setMaximumSize(201, 81);
        // At scale 1.5 the margins 10, 6, 4, 2 become 15, 9, 6, 3 and the spacing 6 becomes 9.
        layout->setContentsMargins(10, 6, 4, 2);
        layout->setSpacing(6);
        child->setMinimumSize(20, 20);
        layout->addWidget(child);
    }
};

TEST_F(ModernPolish, WidgetsFollowTheApplicationStyleScale)
{
    // Every member of the family polishes through the Modern polish.
    for (const char* name :
         {"ModernStyle", "ModernGray", "ModernDarkShadow", "ModernLightShadow", "ModernMidShadow"}) {
        // qobject_cast fails for any name that does not give a NorvoStyle, and the assertion then
        // stops before the null style is used.
        auto* style = qobject_cast<NorvoStyle*>(install(QString::fromLatin1(name)));
        ASSERT_NE(style, nullptr) << name;
        style->setScale(1.5);
        DesignedWindow d;
        // Only the window is polished, so the child's own minimum size must stay at 20 x 20.
        style->polish(&d.window);
        EXPECT_EQ(d.window.minimumSize(), QSize(150, 75)) << name;
        EXPECT_EQ(d.window.maximumSize(), QSize(301, 121)) << name;
        EXPECT_EQ(d.layout->contentsMargins(), QMargins(15, 9, 6, 3)) << name;
        EXPECT_EQ(d.layout->spacing(), 9) << name;
        EXPECT_EQ(d.child->minimumSize(), QSize(20, 20)) << name << ": children are polished on their own";

        // Back at scale 1 the designed sizes return.
        style->setScale(1.0);
        // Polishing again at scale 1 must give back the designed sizes of the same window.
        style->polish(&d.window);
        EXPECT_EQ(d.window.minimumSize(), QSize(100, 50)) << name;
        EXPECT_EQ(d.window.maximumSize(), QSize(201, 81)) << name;
        EXPECT_EQ(d.layout->contentsMargins(), QMargins(10, 6, 4, 2)) << name;
        EXPECT_EQ(d.layout->spacing(), 6) << name;
    }
}

TEST_F(ModernPolish, AtScaleOneNothingIsRescaled)
{
    auto* style = installNew<ModernStyle>();
    style->setScale(1.0);
    DesignedWindow d;
    // At scale 1 the sizes stay as designed, and neither MinSizeScaled nor MaxSizeScaled is put on
    // the window.
    style->polish(&d.window);
    EXPECT_EQ(d.window.minimumSize(), QSize(100, 50));
    EXPECT_EQ(d.window.maximumSize(), QSize(201, 81));
    EXPECT_EQ(d.layout->contentsMargins(), QMargins(10, 6, 4, 2));
    EXPECT_EQ(d.layout->spacing(), 6);
    EXPECT_FALSE(hasProperty(&d.window, Property::MinSizeScaled));
    EXPECT_FALSE(hasProperty(&d.window, Property::MaxSizeScaled));
}

TEST_F(ModernPolish, TheScaleIsTheApplicationStyles)
{
    // A Modern style that is not installed polishes at the installed
    // style's scale.
    install(QStringLiteral("NorvoStyle"));
    // The application style runs at scale 2.0 while the uninstalled Modern style is given 1.5; the
    // minimum of 100 x 50 coming out as 200 x 100 shows that the application style's scale wins.
    qobject_cast<NorvoStyle*>(QApplication::style())->setScale(2.0);
    ModernStyle modern;
    modern.setScale(1.5);
    DesignedWindow d;
    modern.polish(&d.window);
    EXPECT_EQ(d.window.minimumSize(), QSize(200, 100));
    // Unpolishes before the window is destroyed, leaving no Modern state on it.
    modern.unpolish(&d.window);
}

TEST_F(ModernPolish, BusyBarsOfOneToThreePixels)
{
    auto* style = installNew<ModernStyle>();
    // Bars one to three pixels across, drawn first from an option and then as a real widget, must
    // draw without failing.
    for (int width : {1, 2, 3}) {
        // Drawn from an option and as a widget, across and upright.
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            QStyleOptionProgressBar bar;
            bar.rect = orientation == Qt::Horizontal ? QRect(0, 0, width, 12) : QRect(0, 0, 12, width);
            bar.state = QStyle::State_Enabled | (orientation == Qt::Horizontal ? QStyle::State_Horizontal
                                                                                : QStyle::State_None);
            bar.orientation = orientation;
            // Minimum, maximum and progress all at zero make the bar a busy bar.
            bar.minimum = bar.maximum = bar.progress = 0;
            // The image's contents are never read; only the drawing is exercised.
            QImage image(12, 12, QImage::Format_ARGB32);
            QPainter painter(&image);
            style->drawControl(QStyle::CE_ProgressBar, &bar, &painter);
        }
        QProgressBar widget;
        // A range of 0 to 0 makes the widget a busy bar.
        widget.setRange(0, 0);
        widget.setTextVisible(false);
        widget.setFixedSize(width, 12);
        widget.show();
        EXPECT_FALSE(widget.grab().isNull()) << width;
        // The sliding block has a length, so its position has a period.
        QStyleOptionProgressBar bar;
        bar.rect = QRect(0, 0, width, 12);
        // The custom metric is asked with the narrow rect and must be at least 1 even for a bar
        // one pixel wide.
        EXPECT_GE(style->pixelMetric(QStyle::PixelMetric(QStyle::PM_CustomBase + 27), &bar), 1);
    }
}

TEST_F(ModernPolish, PolishTwiceThenUnpolishOnce)
{
    auto* style = installNew<ModernStyle>();
    QWidget window;
    auto* spin = new QSpinBox(&window);
    auto* frame = new QFrame(&window);
    frame->setProperty(Property::Shape, "TopBar");
    frame->setContentsMargins(1, 2, 3, 4);
    // Snapshots are taken before either polish, so the single unpolish must undo two polishes
    // together.
    const WidgetState spinBefore(spin), frameBefore(frame);
    for (int i = 0; i < 2; ++i) {
        style->polish(spin);
        style->polish(frame);
    }
    // The centring is applied after the repeated polish, without stacking.
    EXPECT_EQ(spin->alignment(), Qt::AlignCenter);
    style->unpolish(spin);
    style->unpolish(frame);
    EXPECT_EQ(WidgetState(spin), spinBefore);
    EXPECT_EQ(WidgetState(frame), frameBefore);
}

TEST_F(ModernPolish, ButtonIconsFromTheStyleFolders)
{
    auto* style = installNew<ModernStyle>();
    QToolButton shaped, plain, sized;
    for (QToolButton* b : {&shaped, &plain, &sized})
        b->setProperty(Property::Icon, "std/new_folder");
    shaped.setProperty(Property::Shape, "ToolButton");
    sized.setProperty(Property::Shape, "ToolButton");
    sized.setProperty(Property::IconSize, QSize(20, 24));
    const QSize plainSize = plain.iconSize();
    for (QToolButton* b : {&shaped, &plain, &sized})
        style->polish(b);
    for (QToolButton* b : {&shaped, &plain, &sized})
        EXPECT_FALSE(b->icon().isNull());
    // A button without the "ToolButton" shape gets the icon but keeps its own icon size.
    EXPECT_EQ(plain.iconSize(), plainSize);
    // The shaped button takes the icon's natural size, capped at 512 x 512.
    EXPECT_EQ(shaped.iconSize(), shaped.icon().actualSize(QSize(512, 512)));
    EXPECT_EQ(sized.iconSize(), QSize(20, 24));
}

TEST_F(ModernPolish, ApplicationPolishLoadsTheArrows)
{
    installNew<ModernGray>();
    for (const char* state : {"normal", "checked", "disabled"}) {
        QPixmap pixmap;
        // The cache is keyed by the resource path, and before the application polish it has no
        // down-arrow picture for any state.
        EXPECT_FALSE(QPixmapCache::find(QStringLiteral(":/Styles/ModernGray/components/arrow_down-%1.svg")
                                            .arg(QLatin1String(state)),
                                        &pixmap));
    }
    // Polishing the application itself, not a widget, is what fills the cache.
    QApplication::style()->polish(qApp);
    for (const char* state : {"normal", "checked", "disabled"}) {
        QPixmap pixmap;
        EXPECT_TRUE(QPixmapCache::find(QStringLiteral(":/Styles/ModernGray/components/arrow_down-%1.svg")
                                           .arg(QLatin1String(state)),
                                       &pixmap))
            << state;
        // Each cached arrow is 9 x 5.
        EXPECT_EQ(pixmap.size(), QSize(9, 5));
    }
}

} // namespace
} // namespace Norvo::GuiTest
