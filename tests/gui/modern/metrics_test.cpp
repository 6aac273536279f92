// The Modern look's measurements: metric, hint and size tables with the
// examples of their rules, the rounded window mask, sub-element rectangles
// and the tab layout.

#include "gui/modern/modern_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/metric_case.h"
#include "tests/gui/modern/modern_fixture.h"

#include <QPixmapCache>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QWidget>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using PM = QStyle::PixelMetric;

// Pins down the Modern style's measurements. It covers pixel metrics from a table at scales 1 and
// 1.5, metrics that depend on a widget's Shape property, font or option, style hints checked
// against a table and against QCommonStyle, the rounded window mask, sizeFromContents results,
// custom sub-element rectangles and the tab text and icon layout. shaped tags a widget with a
// Shape string that the style reads to pick a variant. Tests install the style through
// installModern at some scale, change it with setScale, and compare against fixed numbers or
// against what QCommonStyle or NorvoStyle return for the same input.
QWidget* shaped(QWidget* widget, const char* shape)
{
    widget->setProperty(Property::Shape, shape);
    return widget;
}

// Each row holds a metric's value at scale 1 and at 1.5. Rows with equal values do not scale, and
// for others the half is dropped, as SliderThickness 15 becomes 22 rather than 22.5.
const MetricCase plainMetrics[] = {
    {"SpinBoxFrameWidth", QStyle::PM_SpinBoxFrameWidth, 2, 2},
    {"TabBarBaseOverlap", QStyle::PM_TabBarBaseOverlap, 2, 2},
    {"ScrollBarExtent", QStyle::PM_ScrollBarExtent, 12, 16},  // T(8) + 4
    {"ScrollBarSliderMinIsOdd", QStyle::PM_ScrollBarSliderMin, 25, 37},
    {"SliderThickness", QStyle::PM_SliderThickness, 15, 22},
    {"SliderControlThickness", QStyle::PM_SliderControlThickness, 13, 19},
    {"SliderLength", QStyle::PM_SliderLength, 13, 19},
    {"SliderTickmarkOffset", QStyle::PM_SliderTickmarkOffset, 0, 0},
    {"TabShiftVertical", QStyle::PM_TabBarTabShiftVertical, 0, 0},
    {"ToolBarItemMargin", QStyle::PM_ToolBarItemMargin, 0, 0},
    {"SliderSpaceWithoutSlider", QStyle::PM_SliderSpaceAvailable, 0, 0},
    {"DockSeparatorExtent", QStyle::PM_DockWidgetSeparatorExtent, 6, 6},
    {"ToolBarHandleExtent", QStyle::PM_ToolBarHandleExtent, 6, 6},
    {"DockHandleExtent", QStyle::PM_DockWidgetHandleExtent, 20, 20},
    {"DockFrameWidth", QStyle::PM_DockWidgetFrameWidth, 1, 1},
    {"SplitterWidth", QStyle::PM_SplitterWidth, 1, 1},
    {"ToolBarItemSpacing", QStyle::PM_ToolBarItemSpacing, 1, 1},
    {"TabOverlapWithoutTab", QStyle::PM_TabBarTabOverlap, 3, 3},
    {"HeaderMargin", QStyle::PM_HeaderMargin, 3, 3},
    {"ToolBarSeparatorExtent", QStyle::PM_ToolBarSeparatorExtent, 3, 3},
    {"TabHSpace", QStyle::PM_TabBarTabHSpace, 24, 24},
    {"TabVSpaceWithoutTab", QStyle::PM_TabBarTabVSpace, -1, -1},
    {"TitleBarHeightWithoutFont", QStyle::PM_TitleBarHeight, 30, 30},
    {"TabShiftHorizontal", QStyle::PM_TabBarTabShiftHorizontal, 12, 12},
    {"TabBarIconSize", QStyle::PM_TabBarIconSize, 12, 12},
    {"ToolBarFrameWidth", QStyle::PM_ToolBarFrameWidth, 1, 1},
    {"ToolBarExtensionExtent", QStyle::PM_ToolBarExtensionExtent, 11, 11},
    {"ToolBarIconSize", QStyle::PM_ToolBarIconSize, 29, 29},
    {"CheckBoxLabelSpacing", QStyle::PM_CheckBoxLabelSpacing, 8, 8},
    // The size grip picture (18 rows, 5 of them transparent) at the scale.
    {"SizeGripSize", QStyle::PM_SizeGripSize, 13, 22},
    {"Custom1", customMetric(1), 20, 20},
    {"Custom3", customMetric(3), 2, 2},
    {"Custom5", customMetric(5), 0, 0},
    {"Custom9", customMetric(9), 1, 1},
    {"Custom13", customMetric(13), 65, 65},
    {"Custom14", customMetric(14), 35, 35},
    {"Custom15", customMetric(15), 36, 36},
    {"Custom16", customMetric(16), 233, 233},
    {"Custom17", customMetric(17), 14, 14},
    {"Custom18", customMetric(18), 22, 22},
    {"Custom19", customMetric(19), 40, 60},
    {"Custom21", customMetric(21), 64, 64},
    {"Custom23", customMetric(23), 70, 70},
    {"Custom24", customMetric(24), 62, 62},
    {"Custom25", customMetric(25), 23, 23},
    {"Custom26", customMetric(26), 20, 20},
    {"BusyBlockWithoutProgressBar", customMetric(27), 82, 82},
    {"Custom28", customMetric(28), 5, 5},
};

// Parameterised over plainMetrics; each instance is named after its row.
class ModernMetric : public ModernTest, public ::testing::WithParamInterface<MetricCase> {};

TEST_P(ModernMetric, AtScalesOneAndOneAndHalf)
{
    auto* style = installModern(1.0);
    EXPECT_EQ(style->pixelMetric(GetParam().metric), GetParam().atOne);
    // The pixmap cache is cleared after rescaling, so a metric measured from a cached picture is
    // taken anew at 1.5.
    style->setScale(1.5);
    QPixmapCache::clear();
    EXPECT_EQ(style->pixelMetric(GetParam().metric), GetParam().atOneAndHalf);
}

INSTANTIATE_TEST_SUITE_P(Table, ModernMetric, ::testing::ValuesIn(plainMetrics),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModernTest, ScrollBarExtentByShape)
{
    auto* style = installModern();
    const struct {
        const char* shape;
        int extent;
    } cases[] = {{"ScrollMini", 10}, {"ScrollMidi", 10}, {"ScrollBig", 14}, {"ScrollOver", 12}, {"", 12}};
    for (const auto& c : cases) {
        QWidget widget;
        EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, shaped(&widget, c.shape)), c.extent)
            << c.shape;
    }
    QWidget big;
    style->setScale(2.0);
    // At scale 2, ScrollBig gives 24.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, shaped(&big, "ScrollBig")), 24);
    QWidget topBar;
    // A TopBar-shaped widget has a toolbar frame width of 0, against 1 in the table.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, shaped(&topBar, "TopBar")), 0);
}

TEST_F(ModernTest, TabMetricsByShape)
{
    auto* style = installModern(1.5);
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 80, 30));
    const struct {
        QTabBar::Shape shape;
        int overlap, vspace;
    } cases[] = {{QTabBar::RoundedNorth, 2, 18}, {QTabBar::RoundedEast, 2, 18}, {QTabBar::TriangularSouth, 1, 9},
                 {QTabBar::TriangularWest, 1, 9}};
    for (const auto& c : cases) {
        tab.shape = c.shape;
        EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarTabOverlap, &tab), c.overlap) << c.shape;
        EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarTabVSpace, &tab), c.vspace) << c.shape;
    }
}

TEST_F(ModernTest, SliderSpaceAndTitleBar)
{
    auto* style = installModern();
    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 100, 20));
    slider.orientation = Qt::Horizontal;
    // The available space is the option's length along its orientation less the slider length 13:
    // 87 across and 7 upright.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderSpaceAvailable, &slider), 100 - 13);
    slider.orientation = Qt::Vertical;
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SliderSpaceAvailable, &slider), 20 - 13);

    QWidget small, large;
    QFont font = small.font();
    font.setPixelSize(6);
    small.setFont(font);
    font.setPixelSize(60);
    large.setFont(font);
    // The title bar is 30 high for a small font and follows the font's line spacing once that is
    // larger. The last check confirms the 60-pixel font really exceeds 30.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &small), 30);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &large), large.fontMetrics().lineSpacing());
    EXPECT_GT(large.fontMetrics().lineSpacing(), 30);
}

TEST_F(ModernTest, BusyBlockIsAQuarterOfTheBarAndNeverEmpty)
{
    auto* style = installModern();
    const struct {
        int width, block;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {6, 2}, {10, 3}, {100, 25}, {0, 1}};
    for (const auto& c : cases) {
        const auto bar = optionOn<QStyleOptionProgressBar>(QRect(0, 0, c.width, 10));
        EXPECT_EQ(style->pixelMetric(customMetric(27), &bar), c.block) << c.width;
    }
}

TEST_F(ModernTest, UnlistedMetricsAreNorvoStyles)
{
    auto* style = installModern(1.5);
    // A separate NorvoStyle at the same scale is the reference for metrics outside the Modern
    // table, including custom metrics 0 and 29.
    NorvoStyle norvo;
    norvo.setScale(1.5);
    for (PM metric : {QStyle::PM_ButtonMargin, QStyle::PM_DefaultFrameWidth, QStyle::PM_MenuButtonIndicator,
                      QStyle::PM_SmallIconSize, QStyle::PM_LayoutLeftMargin, customMetric(29), customMetric(0)})
        EXPECT_EQ(style->pixelMetric(metric), norvo.pixelMetric(metric)) << metric;
}

// ---------------------------------------------------------------------------
// Hints: the table's values; every other hint is the common style's, not
// NorvoStyle's.

TEST_F(ModernTest, HintTable)
{
    // SH_ComboBox_Popup is 0 when no option is passed.
    auto* style = installModern();
    using SH = QStyle::StyleHint;
    const struct {
        SH hint;
        int value;
    } cases[] = {
        {QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, 1}, {QStyle::SH_Slider_SnapToValue, 1},
        {QStyle::SH_Menu_AllowActiveAndDisabled, 1},           {QStyle::SH_TitleBar_NoBorder, 1},
        {QStyle::SH_Slider_StopMouseOverSlider, 1},            {QStyle::SH_ScrollBar_LeftClickAbsolutePosition, 1},
        {QStyle::SH_ItemView_ShowDecorationSelected, 1},       {QStyle::SH_Slider_PageSetButtons, 1},
        {QStyle::SH_FormLayoutFieldGrowthPolicy, 1},           {QStyle::SH_MainWindow_SpaceBelowMenuBar, 0},
        {QStyle::SH_DialogButtonBox_ButtonsHaveIcons, 0},      {QStyle::SH_FormLayoutWrapPolicy, 0},
        {QStyle::SH_DialogButtonLayout, 2},                    {QStyle::SH_FormLayoutLabelAlignment, 2},
        {QStyle::SH_ToolButton_PopupDelay, 400},               {QStyle::SH_MessageBox_TextInteractionFlags, 5},
        {QStyle::SH_FormLayoutFormAlignment, 33},              {QStyle::SH_ComboBox_Popup, 0},
        {QStyle::SH_WindowFrame_Mask, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(style->styleHint(c.hint), c.value) << c.hint;

    // With a combo option, the popup hint follows editability: 1 for a non-editable box and 0 for
    // an editable one.
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 80, 20));
    combo.editable = false;
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &combo), 1);
    combo.editable = true;
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &combo), 0);
}

TEST_F(ModernTest, OtherHintsAreTheCommonStyles)
{
    auto* style = installModern();
    // These hints are skipped in the sweep below. The set is wider than the table above, so the
    // hints outside that table are checked by neither test.
    const QSet<int> listed = {
        QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, QStyle::SH_Slider_SnapToValue,
        QStyle::SH_PrintDialog_RightAlignButtons, QStyle::SH_FontDialog_SelectAssociatedText,
        QStyle::SH_Menu_AllowActiveAndDisabled, QStyle::SH_MenuBar_AltKeyNavigation,
        QStyle::SH_ComboBox_ListMouseTracking, QStyle::SH_Menu_MouseTracking, QStyle::SH_MenuBar_MouseTracking,
        QStyle::SH_ItemView_ChangeHighlightOnFocus, QStyle::SH_TitleBar_NoBorder, QStyle::SH_Slider_StopMouseOverSlider,
        QStyle::SH_ToolBox_SelectedPageTitleBold, QStyle::SH_ScrollBar_LeftClickAbsolutePosition,
        QStyle::SH_TitleBar_AutoRaise, QStyle::SH_ItemView_ShowDecorationSelected, QStyle::SH_Slider_AbsoluteSetButtons,
        QStyle::SH_Slider_PageSetButtons, QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren,
        QStyle::SH_FormLayoutFieldGrowthPolicy, QStyle::SH_MainWindow_SpaceBelowMenuBar,
        QStyle::SH_DialogButtonBox_ButtonsHaveIcons, QStyle::SH_FormLayoutWrapPolicy, QStyle::SH_DialogButtonLayout,
        QStyle::SH_FormLayoutLabelAlignment, QStyle::SH_ComboBox_Popup, QStyle::SH_ToolButton_PopupDelay,
        QStyle::SH_MessageBox_TextInteractionFlags, QStyle::SH_FormLayoutFormAlignment, QStyle::SH_WindowFrame_Mask,
    };
    int compared = 0;
    // Walks every hint value up to SH_SpinBox_StepModifier and compares the answer with
    // QCommonStyle's implementation, called directly on the same object.
    for (int hint = 0; hint <= int(QStyle::SH_SpinBox_StepModifier); ++hint) {
        if (listed.contains(hint))
            continue;
        EXPECT_EQ(style->styleHint(QStyle::StyleHint(hint)), style->QCommonStyle::styleHint(QStyle::StyleHint(hint)))
            << hint;
        ++compared;
    }
    // Guards against the sweep quietly comparing too few hints.
    EXPECT_GT(compared, 80);
}

// ---------------------------------------------------------------------------
// The rounded window mask.

TEST_F(ModernTest, WindowMaskRoundsTheCorners)
{
    auto* style = installModern();
    QStyleOptionTitleBar bar;
    bar.rect = QRect(0, 0, 100, 60);
    QStyleHintReturnMask mask;
    // The hint returns 1 and fills mask.region. The corner pixels and (1, 1) fall outside, x 100
    // is past the right edge, and the middles of the edges and (3, 3) are inside.
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &bar, nullptr, &mask), 1);
    for (QPoint out : {QPoint(0, 0), QPoint(1, 1), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59), QPoint(100, 30)})
        EXPECT_FALSE(mask.region.contains(out)) << out.x() << "," << out.y();
    for (QPoint in : {QPoint(50, 0), QPoint(0, 30), QPoint(99, 30), QPoint(50, 59), QPoint(50, 30), QPoint(3, 3)})
        EXPECT_TRUE(mask.region.contains(in)) << in.x() << "," << in.y();

    // The radius follows the application style's scale: 16 at 2.
    style->setScale(2.0);
    // At scale 2 the corner cut reaches past (3, 3), while (16, 0) on the top edge and (8, 8)
    // remain inside.
    EXPECT_FALSE(roundedMaskRegion(bar.rect).contains(QPoint(3, 3)));
    EXPECT_TRUE(roundedMaskRegion(bar.rect).contains(QPoint(16, 0)));
    EXPECT_TRUE(roundedMaskRegion(bar.rect).contains(QPoint(8, 8)));

    // A rectangle away from the origin is covered where it lies.
    style->setScale(1.0);
    // For a rectangle at (10, 20), the cut corners move with it and the region's bounds equal the
    // rectangle.
    const QRegion moved = roundedMaskRegion(QRect(10, 20, 100, 60));
    EXPECT_TRUE(moved.contains(QPoint(60, 50)));
    EXPECT_TRUE(moved.contains(QPoint(109, 50)));
    EXPECT_FALSE(moved.contains(QPoint(10, 20)));
    EXPECT_FALSE(moved.contains(QPoint(5, 50)));
    EXPECT_EQ(moved.boundingRect(), QRect(10, 20, 100, 60));

    // An empty rectangle gives an empty region, and through the hint that empty region replaces
    // whatever mask.region held before.
    EXPECT_TRUE(roundedMaskRegion(QRect()).isEmpty());
    bar.rect = QRect();
    mask.region = QRegion(0, 0, 5, 5);
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &bar, nullptr, &mask), 1);
    EXPECT_TRUE(mask.region.isEmpty());
    // Without a complex option the mask is left alone.
    QStyleOption plain;
    plain.rect = QRect(0, 0, 100, 60);
    mask.region = QRegion(0, 0, 5, 5);
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &plain, nullptr, &mask), 1);
    EXPECT_EQ(mask.region, QRegion(0, 0, 5, 5));
}

// ---------------------------------------------------------------------------
// Contents sizes.

TEST_F(ModernTest, PushButtonSizes)
{
    auto* style = installModern();
    QStyleOptionButton button;
    const QSize contents(10, 10);
    // At scale 1, contents 10 wide give the minimum 76 by 25, and 70 wide give 90, so 20 is added
    // to the width.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, contents), QSize(76, 25));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(70, 10)), QSize(90, 25));
    QWidget left, right;
    // PushLeft and PushRight shapes add 11 instead of 20 to 70-wide contents, giving 81.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(70, 10), shaped(&left, "PushLeft")),
              QSize(81, 25));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(70, 10), shaped(&right, "PushRight")),
              QSize(81, 25));
    QPushButton withText(QStringLiteral("OK"));
    // A real button with text adds 10 more than the plain 90.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(70, 10), &withText), QSize(100, 25));

    // 1.5: T(24) = 36 made odd, at least T(76) = 114; text adds trunc(61 + 15).
    style->setScale(1.5);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, contents), QSize(114, 37));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(91, 10), &withText), QSize(136, 37));
    style->setScale(2.0);
    // At scale 2 the height base of 24 becomes 48, made odd to 49.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, contents).height(), 49);
}

TEST_F(ModernTest, BoxAndBarSizes)
{
    auto* style = installModern();
    const QSize contents(50, 12);

    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 80, 20));
    const QSize commonCombo = style->QCommonStyle::sizeFromContents(QStyle::CT_ComboBox, &combo, contents);
    // The combo box keeps QCommonStyle's width and takes a height of 23 at scale 1.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ComboBox, &combo, contents), QSize(commonCombo.width(), 23));
    QWidget twin;
    twin.setProperty(Property::FixedWidthTwinCombo, true);
    style->setScale(1.5);
    const int commonWidth = style->QCommonStyle::sizeFromContents(QStyle::CT_ComboBox, &combo, contents).width();
    // At 1.5, a FixedWidthTwinCombo widget adds 30 to the common width and the height is 35.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ComboBox, &combo, contents, &twin), QSize(commonWidth + 30, 35));

    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 80, 20));
    // Narrow spin box contents are raised to 62 wide at 1 and round(62 × 1.5) = 93 at 1.5.
    // Contents 90 wide already exceed that and keep the common width.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(20, 12)), QSize(93, 35));  // round(62 x 1.5)
    style->setScale(1.0);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(20, 12)), QSize(62, 23));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(90, 12)).width(),
              style->QCommonStyle::sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(90, 12)).width());

    auto slider = optionOn<QStyleOptionSlider>(QRect(0, 0, 80, 20));
    slider.orientation = Qt::Horizontal;
    slider.tickPosition = QSlider::TicksBothSides;
    // A slider with ticks on both sides is 15 thick across its orientation and keeps the contents
    // length: 50 by 15 across, 15 by 12 upright.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &slider, contents), QSize(50, 15));
    slider.orientation = Qt::Vertical;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &slider, contents), QSize(15, 12));

    auto bar = optionOn<QStyleOptionSlider>(QRect(0, 0, 80, 20));
    bar.orientation = Qt::Horizontal;
    QWidget plain, noDown, narrow;
    noDown.setProperty(Property::NoDownBorder, true);
    narrow.setProperty(Property::NoScrollLeftBorder, true);
    narrow.setProperty(Property::NoScrollRightBorder, true);
    // For 50 by 12 contents a horizontal scroll bar is 25 by 12, and NoDownBorder takes one row
    // off. With neither a left nor a right border, a vertical bar is 10 wide.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ScrollBar, &bar, contents, &plain), QSize(25, 12));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ScrollBar, &bar, contents, &noDown), QSize(25, 11));
    bar.orientation = Qt::Vertical;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ScrollBar, &bar, contents, &narrow), QSize(10, 25));

    const QStyleOptionMenuItem menuBar = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 40, 20));
    const QSize commonItem = style->QCommonStyle::sizeFromContents(QStyle::CT_MenuBarItem, &menuBar, contents);
    // Menu bar items grow by 12 by 6 over QCommonStyle's size, except empty contents, which keep
    // the common size.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuBarItem, &menuBar, contents), commonItem + QSize(12, 6));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuBarItem, &menuBar, QSize(0, 0)),
              style->QCommonStyle::sizeFromContents(QStyle::CT_MenuBarItem, &menuBar, QSize(0, 0)));
}

TEST_F(ModernTest, HeaderSectionIgnoresItsIcon)
{
    auto* style = installModern(1.5);
    auto header = optionOn<QStyleOptionHeader>(QRect(0, 0, 80, 20));
    header.text = QStringLiteral("Name");
    // At 1.5 a header section is 24 high. A 16x16 icon leaves the size unchanged, and the call
    // does not clear the option's icon.
    const QSize plain = style->sizeFromContents(QStyle::CT_HeaderSection, &header, QSize(30, 12));
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    header.icon = QIcon(picture);
    const QSize withIcon = style->sizeFromContents(QStyle::CT_HeaderSection, &header, QSize(30, 12));
    EXPECT_EQ(withIcon, plain);
    EXPECT_EQ(withIcon.height(), 24);
    EXPECT_FALSE(header.icon.isNull());
}

TEST_F(ModernTest, MenuItemSizes)
{
    auto* style = installModern();
    auto item = optionOn<QStyleOptionMenuItem>(QRect(0, 0, 100, 20));
    const QFontMetrics metrics(item.font);
    item.menuItemType = QStyleOptionMenuItem::Separator;
    // A separator without text is 14 wider than its contents and 3 high. With text it is 6 wider
    // again and one pixel taller than the line spacing.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(40, 10)), QSize(40 + 14, 3));
    item.text = QStringLiteral("Group");
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(40, 10)),
              QSize(40 + 14 + 6, metrics.lineSpacing() + 1));

    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Open\tCtrl+O");
    item.maxIconWidth = 20;
    // Width: contents + 12 for the tab + the icon column + 6 for the text.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(40, 10)),
              QSize(40 + 12 + 20 + 6, metrics.height() + 6));
    // A submenu adds an arrow width of (height − 4) / 2 plus 8, where height is the one a normal
    // item of this font gets.
    item.menuItemType = QStyleOptionMenuItem::SubMenu;
    const int height = metrics.height() + 6;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(40, 10)).width(),
              40 + 12 + (height - 4) / 2 + 8 + 20 + 6);

    QWidget iconMenu;
    // In an IconMenu-shaped menu, a text-less item adds the larger of maxIconWidth − 4 and the
    // small icon size to the contents width.
    iconMenu.setProperty(Property::Shape, "IconMenu");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text.clear();
    item.maxIconWidth = 10;
    const int small = style->pixelMetric(QStyle::PM_SmallIconSize, &item, &iconMenu);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(40, 10), &iconMenu).width(),
              40 + std::max(10 - 4, small));
}

// ---------------------------------------------------------------------------
// Sub-element rectangles.

TEST_F(ModernTest, CustomSubElementsAtTheApplicationScale)
{
    auto* style = installModern(1.5);
    QStyleOptionComplex complex;
    const struct {
        int n;
        QRect atOne, atOneAndHalf;
    } cases[] = {
        {1, QRect(2, 3, 39, 39), QRect(3, 4, 58, 58)},   {2, QRect(21, 23, 38, 38), QRect(31, 34, 57, 57)},
        {3, QRect(1, 48, 9, 9), QRect(1, 72, 13, 13)},   {4, QRect(7, 53, 8, 8), QRect(10, 79, 12, 12)},
        {5, QRect(42, 1, 25, 22), QRect(63, 1, 25, 22)}, {6, QRect(2, 2, 19, 19), QRect(3, 3, 28, 28)},
        {7, QRect(16, 16, 18, 18), QRect(24, 24, 27, 27)}, {8, QRect(1, 24, 7, 7), QRect(1, 36, 10, 10)},
        {9, QRect(5, 28, 6, 6), QRect(7, 42, 9, 9)},     {10, QRect(23, 0, 14, 14), QRect(34, 0, 14, 14)},
    };
    // Custom sub-elements 1 to 10 have fixed rectangles at 1 and 1.5 for a default complex option,
    // and an empty rectangle for a plain QStyleOption. The scale is reset on every pass because
    // each pass checks both scales.
    for (const auto& c : cases) {
        const auto element = QStyle::SubElement(QStyle::SE_CustomBase + c.n);
        style->setScale(1.0);
        EXPECT_EQ(style->subElementRect(element, &complex), c.atOne) << c.n;
        style->setScale(1.5);
        EXPECT_EQ(style->subElementRect(element, &complex), c.atOneAndHalf) << c.n;
        QStyleOption plain;
        EXPECT_EQ(style->subElementRect(element, &plain), QRect()) << c.n;
    }
}

TEST_F(ModernTest, TabWidgetContentsByShapeAndProperty)
{
    auto* style = installModern();
    auto frame = optionOn<QStyleOptionTabWidgetFrame>(QRect(0, 0, 200, 100));
    frame.lineWidth = 1;
    frame.tabBarSize = QSize(60, 24);
    const QRect pane = style->QCommonStyle::subElementRect(QStyle::SE_TabWidgetTabPane, &frame);
    const struct {
        const char* shape;
        const char* property;
        QMargins inset;
    } cases[] = {{"ScrollOver", "rawDialogTabs", QMargins(0, 1, 0, 0)},
                 {"", "rawDialogTabs", QMargins(0, 2, 0, 2)},
                 {"", "PrefTab", QMargins(1, 0, 0, 0)},
                 {"", nullptr, QMargins(2, 2, 2, 2)}};
    // The contents are QCommonStyle's tab pane less margins picked from the widget. ScrollOver
    // with rawDialogTabs loses only the top pixel, rawDialogTabs alone loses 2 at top and bottom,
    // PrefTab loses 1 on the left, and anything else loses 2 all round.
    for (const auto& c : cases) {
        QWidget widget;
        widget.setProperty(Property::Shape, c.shape);
        if (c.property)
            widget.setProperty(c.property, true);
        EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, &widget), pane - c.inset)
            << c.shape << (c.property ? c.property : "");
    }
    // Without a widget the default inset of 2 applies, while lineWidth 0 leaves the common pane
    // unchanged.
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabContents, &frame), pane - QMargins(2, 2, 2, 2));
    frame.lineWidth = 0;
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabContents, &frame),
              style->QCommonStyle::subElementRect(QStyle::SE_TabWidgetTabPane, &frame));
    QStyleOption plain;
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabContents, &plain), QRect());
}

TEST_F(ModernTest, ToolBarHandleAndHeaderLabel)
{
    auto* style = installModern();
    auto handle = optionOn<QStyleOption>(QRect(10, 20, 100, 30), QStyle::State_Horizontal);
    // The option rect spans x 10 to 109 and y 20 to 49. A horizontal handle is the 5-wide strip x
    // 11 to 15, inset 1 from the top and bottom.
    EXPECT_EQ(style->subElementRect(QStyle::SE_ToolBarHandle, &handle), QRect(QPoint(11, 21), QPoint(15, 48)));
    handle.state = QStyle::State_None;
    // Without State_Horizontal the handle lies across the top instead, y 21 to 25 and inset 1 on
    // either side.
    EXPECT_EQ(style->subElementRect(QStyle::SE_ToolBarHandle, &handle), QRect(QPoint(11, 21), QPoint(108, 25)));
    handle.state = QStyle::State_Horizontal;
    handle.direction = Qt::RightToLeft;
    // Right to left mirrors the strip to x 104 to 108, 1 in from the right edge.
    EXPECT_EQ(style->subElementRect(QStyle::SE_ToolBarHandle, &handle), QRect(QPoint(104, 21), QPoint(108, 48)));

    auto header = optionOn<QStyleOptionHeader>(QRect(0, 0, 80, 20));
    header.text = QStringLiteral("Name");
    const QRect label = style->QCommonStyle::subElementRect(QStyle::SE_HeaderLabel, &header);
    // The header label is narrowed by 1 on each side. Under a parent with NoDownBorder it also
    // reaches 4 pixels higher.
    EXPECT_EQ(style->subElementRect(QStyle::SE_HeaderLabel, &header), label.adjusted(1, 0, -1, 0));
    QWidget parent;
    parent.setProperty(Property::NoDownBorder, true);
    QWidget view(&parent);
    EXPECT_EQ(style->subElementRect(QStyle::SE_HeaderLabel, &header, &view), label.adjusted(1, -4, -1, 0));
}

// ---------------------------------------------------------------------------
// Tab layout.

TEST_F(ModernTest, TabTextMarginsAtLeastTwo)
{
    auto* style = installModern();
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 80, 30));
    tab.shape = QTabBar::RoundedNorth;
    QRect text, icon;
    // Vertical: T(12) / 2 = 6 above and below; g = 4 at the sides.
    style->tabLayout(&tab, nullptr, &text, &icon);
    EXPECT_EQ(text, QRect(QPoint(4, -6), QPoint(75, 35)));
    EXPECT_TRUE(icon.isNull());
    // SE_TabBarTabText returns the same rectangle that tabLayout computed.
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabText, &tab), text);

    // Below an application scale of 0.5 the side margin stays 2.
    style->setScale(0.25);
    style->tabLayout(&tab, nullptr, &text, &icon);
    // Left 2 and right 77 put the text 2 pixels in from each side of the 80-wide tab.
    EXPECT_EQ(text.left(), 2);
    EXPECT_EQ(text.right(), 77);

    // A triangular tab at 1.5: T(6) / 2 = 4; side margins trunc(6) = 6.
    style->setScale(1.5);
    tab.shape = QTabBar::TriangularSouth;
    style->tabLayout(&tab, nullptr, &text, &icon);
    EXPECT_EQ(text, QRect(QPoint(6, -4), QPoint(73, 33)));
}

TEST_F(ModernTest, TabButtonsAndVerticalTabs)
{
    auto* style = installModern();
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 80, 30));
    tab.leftButtonSize = QSize(10, 8);
    tab.rightButtonSize = QSize(0, 0);
    QRect text, icon;
    style->tabLayout(&tab, nullptr, &text, &icon);
    // With these button sizes the text starts at 18 and ends at 71, against 4 and 75 without
    // buttons.
    EXPECT_EQ(text.left(), 10 + 8);
    EXPECT_EQ(text.right(), 79 - 8);

    // A west tab is laid out turned: (0, 0, height, width); buttons count
    // by their height.
    tab.shape = QTabBar::RoundedWest;
    tab.rect = QRect(5, 7, 30, 80);
    style->tabLayout(&tab, nullptr, &text, &icon);
    // The turned layout is 80 wide and 30 high, so the text runs from 16 to 71 over the same rows,
    // −6 to 35, as a north tab.
    EXPECT_EQ(text, QRect(QPoint(8 + 8, -6), QPoint(79 - 8, 35)));
}

TEST_F(ModernTest, TabIconCentredOrAtTheLeft)
{
    auto* style = installModern();
    auto tab = optionOn<QStyleOptionTab>(QRect(0, 0, 80, 30));
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    tab.icon = QIcon(picture);
    tab.iconSize = QSize(16, 16);
    QRect text, icon;
    style->tabLayout(&tab, nullptr, &text, &icon);
    // Centred across; vertically about the middle of (−6 .. 35), one lower.
    EXPECT_EQ(icon, QRect(32, 14 - 8 + 1, 16, 16));
    // The text starts after a margin of 4, the 16-pixel icon and another 4, at 24.
    EXPECT_EQ(text.left(), 4 + 4 + 16);

    QWidget parent;
    // LeftTabHeaderIcon is set on the tab bar's parent and moves the icon to (4, 7).
    parent.setProperty(Property::LeftTabHeaderIcon, true);
    QTabBar bar(&parent);
    style->tabLayout(&tab, &bar, &text, &icon);
    EXPECT_EQ(icon.topLeft(), QPoint(4, 7));

    // Mirrored for right to left.
    tab.direction = Qt::RightToLeft;
    style->tabLayout(&tab, &bar, &text, &icon);
    // Right to left puts the icon 4 from the right edge, at x 60, and the text then ends at 55, 24
    // short of 79.
    EXPECT_EQ(icon.topLeft(), QPoint(80 - 4 - 16, 7));
    EXPECT_EQ(text.right(), 79 - 24);
}

} // namespace
} // namespace Norvo::GuiTest
