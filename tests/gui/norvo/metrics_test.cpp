// The classic family's pixel metrics, style hints and window mask, worked
// out by hand at several scales.

#include "gui/style_options.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/metric_case.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QCommonStyle>
#include <QMenu>
#include <QStyleHintReturnMask>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using S = QStyle;

// Adds nothing to NorvoTest, so each test sets its own scale with look() before asking spy, or
// installs a style of its own.
class Metrics : public NorvoTest {};

// Creates a child that owner deletes along with itself, tagged with the Shape property under the
// given name; the pointer stays valid only while owner lives.
QWidget* shaped(QWidget& owner, const char* shape)
{
    auto* widget = new QWidget(&owner);
    widget->setProperty(Property::Shape, QString::fromLatin1(shape));
    return widget;
}

TEST_F(Metrics, MetricByShapeAndScale)
{
    QWidget owner;
    QWidget* plain = new QWidget(&owner);
    QWidget* mini = shaped(owner, "ScrollMini");
    QWidget* midi = shaped(owner, "ScrollMidi");
    QWidget* toolButton = shaped(owner, "ToolButton");
    QWidget* toolType = shaped(owner, "ToolType");
    QWidget* pushLeft = shaped(owner, "PushLeft");
    // An unrecognised Shape value gets the same small icon size as PushLeft (21, 26, 31), not the
    // plain widget's 16.
    QWidget* unknown = shaped(owner, "NoSuchShape");
    QWidget* topBar = shaped(owner, "TopBar");
    // Same shape as toolButton, but the IconSize property of 20 × 24 overrides the tool-button
    // size: 24 at scale 1, scaled to int(24 × 1.25) = 30 and 36 instead of 29, 36 and 43.
    QWidget* iconSized = shaped(owner, "ToolButton");
    iconSized->setProperty(Property::IconSize, QSize(20, 24));
    // A menu passed as the widget makes the default frame width 1 at every scale, against 2, 2, 3
    // for a plain widget or none.
    QMenu menu;

    struct Case {
        S::PixelMetric metric;
        const QWidget* widget;
        int at1, at125, at15;
    } cases[] = {
        {S::PM_ButtonMargin, nullptr, 6, 7, 9},
        {S::PM_SliderControlThickness, nullptr, 6, 7, 9},
        {S::PM_ButtonDefaultIndicator, nullptr, 0, 0, 0},
        {S::PM_TabBarTabShiftVertical, nullptr, 0, 0, 0},
        {S::PM_MenuButtonIndicator, nullptr, 12, 15, 18},
        {S::PM_DefaultFrameWidth, plain, 2, 2, 3},
        {S::PM_DefaultFrameWidth, &menu, 1, 1, 1},
        {S::PM_DefaultFrameWidth, nullptr, 2, 2, 3},
        {S::PM_SpinBoxFrameWidth, nullptr, 1, 1, 1},
        {S::PM_LayoutHorizontalSpacing, nullptr, -1, -1, -1},
        {S::PM_MaximumDragDistance, nullptr, -1, -1, -1},
        // Scroll-bar extents are always odd.
        {S::PM_ScrollBarExtent, plain, 15, 17, 21},
        {S::PM_ScrollBarExtent, mini, 7, 7, 9},
        {S::PM_ScrollBarExtent, midi, 11, 13, 15},
        {S::PM_ScrollBarExtent, nullptr, 15, 17, 21},
        {S::PM_ScrollBarSliderMin, nullptr, 19, 23, 27},
        {S::PM_SliderThickness, nullptr, 8, 9, 11},
        {S::PM_SliderLength, nullptr, 26, 32, 39},
        {S::PM_DockWidgetHandleExtent, nullptr, 20, 25, 30},
        {S::PM_DockWidgetFrameWidth, nullptr, 1, 1, 1},
        {S::PM_TabBarTabOverlap, nullptr, 3, 3, 4},
        {S::PM_MenuBarItemSpacing, nullptr, 3, 3, 4},
        {S::PM_TabBarTabHSpace, nullptr, 24, 30, 36},
        {S::PM_TabBarTabVSpace, nullptr, 2, 2, 3},
        {S::PM_ProgressBarChunkWidth, nullptr, 2, 2, 3},
        {S::PM_TabBarBaseOverlap, nullptr, 2, 2, 2},
        {S::PM_DockWidgetTitleMargin, nullptr, 2, 2, 2},
        {S::PM_TitleBarHeight, nullptr, 30, 37, 45},
        {S::PM_MdiSubWindowFrameWidth, nullptr, 4, 5, 6},
        {S::PM_ToolBarFrameWidth, plain, 2, 2, 3},
        {S::PM_ToolBarFrameWidth, topBar, 0, 0, 0},
        {S::PM_ToolBarHandleExtent, nullptr, 9, 11, 13},
        {S::PM_ToolBarExtensionExtent, nullptr, 11, 13, 16},
        {S::PM_ToolBarIconSize, nullptr, 29, 36, 43},
        {S::PM_SmallIconSize, nullptr, 16, 20, 24},
        {S::PM_SmallIconSize, plain, 16, 20, 24},
        {S::PM_SmallIconSize, toolButton, 29, 36, 43},
        {S::PM_SmallIconSize, toolType, 29, 36, 43},
        {S::PM_SmallIconSize, pushLeft, 21, 26, 31},
        {S::PM_SmallIconSize, unknown, 21, 26, 31},
        {S::PM_SmallIconSize, iconSized, 24, 30, 36},
        {S::PM_TabBarScrollButtonWidth, nullptr, 16, 20, 24},
        {S::PM_MessageBoxIconSize, nullptr, 32, 40, 48},
        {S::PM_ToolBarSeparatorExtent, nullptr, 3, 3, 4},
    };
    // Column i of each case belongs to scales[i]; look() is re-run for each scale before every
    // case is checked against it.
    const double scales[] = {1.0, 1.25, 1.5};
    for (int i = 0; i < 3; ++i) {
        look(scales[i]);
        for (const Case& c : cases) {
            const int expected = i == 0 ? c.at1 : i == 1 ? c.at125 : c.at15;
            // Only the widget is passed, never an option, so these cases test the widget-driven
            // answers alone.
            EXPECT_EQ(spy->pixelMetric(c.metric, nullptr, c.widget), expected)
                << "metric " << c.metric << " at " << scales[i] << " widget "
                << (c.widget ? c.widget->property(Property::Shape).toString().toStdString() : "none");
        }
    }
}

TEST_F(Metrics, MetricsThatReadTheOption)
{
    for (double scale : {1.0, 1.5}) {
        look(scale);
        // T truncates the way the expected values do: T(26) is 26 at scale 1 and 39 at 1.5.
        const auto T = [scale](int n) { return int(n * scale); };
        QStyleOptionSlider slider;
        slider.orientation = Qt::Horizontal;
        slider.rect = QRect(0, 0, 200, 30);
        // A default slider option has no tick marks, so the offset is 0; ticks above or below both
        // give T(12).
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderTickmarkOffset, &slider), 0);
        slider.tickPosition = QSlider::TicksAbove;
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderTickmarkOffset, &slider), T(12));
        slider.tickPosition = QSlider::TicksBelow;
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderTickmarkOffset, &slider), T(12));
        // Space available is the rect's extent along the orientation minus the slider length
        // T(26): width 200 when horizontal, height 30 when vertical, so 200 − 39 = 161 at scale
        // 1.5.
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderSpaceAvailable, &slider), 200 - T(26));
        slider.orientation = Qt::Vertical;
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderSpaceAvailable, &slider), 30 - T(26));
        // A plain option, not a slider one, yields 0 for both slider metrics.
        const QStyleOption plain;
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderSpaceAvailable, &plain), 0);
        EXPECT_EQ(spy->pixelMetric(S::PM_SliderTickmarkOffset, &plain), 0);

        // With a tab option the tab metrics depend on its shape and text, unlike the option-less
        // table values (overlap 3, 3, 4): rounded tabs overlap T(2), triangular ones T(1), and an
        // empty text shrinks the horizontal space from T(24) to T(6).
        QStyleOptionTab tab;
        tab.text = QStringLiteral("Tab");
        tab.shape = QTabBar::RoundedNorth;
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabOverlap, &tab), T(2));
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabVSpace, &tab), T(6));
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabHSpace, &tab), T(24));
        tab.shape = QTabBar::TriangularWest;
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabOverlap, &tab), T(1));
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabVSpace, &tab), T(7));
        tab.text.clear();
        EXPECT_EQ(spy->pixelMetric(S::PM_TabBarTabHSpace, &tab), T(6));

        // Layout margins are not scaled.
        QStyleOption window;
        window.state = S::State_Window;
        const QStyleOption child;
        QWidget top;
        QWidget* inner = new QWidget(&top);
        // Windows get 11 and children 9, at both scales. A window is a State_Window option or,
        // with no option, a parentless widget; an option given alongside a widget decides, so the
        // child option with the top widget gives 9, and no option or widget at all gives 9.
        for (S::PixelMetric margin : {S::PM_LayoutLeftMargin, S::PM_LayoutTopMargin, S::PM_LayoutRightMargin,
                                      S::PM_LayoutBottomMargin}) {
            EXPECT_EQ(spy->pixelMetric(margin, &window), 11);
            EXPECT_EQ(spy->pixelMetric(margin, &child), 9);
            EXPECT_EQ(spy->pixelMetric(margin, nullptr, &top), 11);
            EXPECT_EQ(spy->pixelMetric(margin, nullptr, inner), 9);
            EXPECT_EQ(spy->pixelMetric(margin, &child, &top), 9);
            EXPECT_EQ(spy->pixelMetric(margin), 9);
        }
    }
}

// At 1.5 the base height is T(30) = 45; a 60-pixel font's line spacing above 30, scaled by 1.5,
// exceeds it, so the metric follows the font, read from the option's fontMetrics or from the
// widget's font.
TEST_F(Metrics, TitleBarIsAtLeastTheFontsLineSpacing)
{
    look(1.5);
    QStyleOption option;
    QFont big;
    big.setPixelSize(60);
    option.fontMetrics = QFontMetrics(big);
    ASSERT_GT(option.fontMetrics.lineSpacing(), 30);
    EXPECT_EQ(spy->pixelMetric(S::PM_TitleBarHeight, &option), int(option.fontMetrics.lineSpacing() * 1.5));
    QWidget widget;
    widget.setFont(big);
    EXPECT_EQ(spy->pixelMetric(S::PM_TitleBarHeight, nullptr, &widget), int(widget.fontMetrics().lineSpacing() * 1.5));
}

TEST_F(Metrics, IndicatorsAndSizeGripFromTheirPictures)
{
    look(1.0);
    // The pictures: check box and radio button 13 x 13, size grip 13 x 18
    // with five empty rows at the top.
    EXPECT_EQ(spy->pixelMetric(S::PM_IndicatorWidth), 13);
    EXPECT_EQ(spy->pixelMetric(S::PM_IndicatorHeight), 13);
    EXPECT_EQ(spy->pixelMetric(S::PM_ExclusiveIndicatorWidth), 13);
    EXPECT_EQ(spy->pixelMetric(S::PM_ExclusiveIndicatorHeight), 13);
    // The size grip is 13, the picture's 18 rows less the five empty ones.
    EXPECT_EQ(spy->pixelMetric(S::PM_SizeGripSize), 13);

    // Scaled once, by the picture.
    look(1.5);
    QPixmap grip;
    ASSERT_TRUE(spy->loadPixmap("skin/statusbar-resizeico.png", grip));
    EXPECT_EQ(grip.height(), 27);
    // The scaled picture is 27 high, and 27 − 5 = 22 rather than int(13 × 1.5) = 19, so the scale
    // enters only through the loaded picture.
    EXPECT_EQ(spy->pixelMetric(S::PM_SizeGripSize), 22);
    QPixmap box;
    ASSERT_TRUE(spy->loadPixmap("skin/checkbox-normal.svg", box));
    // The indicator width equals the loaded check-box picture's width at this scale, whatever that
    // width is.
    EXPECT_EQ(spy->pixelMetric(S::PM_IndicatorWidth), box.width());
}

// A style whose folders have no pictures at all.
class PicturelessStyle : public NorvoStyle {
public:
    // Every picture lookup fails, so metrics taken from pictures lose their source.
    bool loadPixmap(const char*, QPixmap&) const override { return false; }
};

TEST_F(Metrics, MissingPicturesNeverGiveNegativeSizes)
{
    auto* style = installNew<PicturelessStyle>();
    QCommonStyle common;
    // Without its picture the size grip falls back to QCommonStyle's value and must not go below
    // zero; the indicator width and the grip's content size become 0 even with 5 × 5 contents.
    EXPECT_EQ(style->pixelMetric(S::PM_SizeGripSize), common.pixelMetric(S::PM_SizeGripSize));
    EXPECT_GE(style->pixelMetric(S::PM_SizeGripSize), 0);
    EXPECT_EQ(style->pixelMetric(S::PM_IndicatorWidth), 0);
    QStyleOption option;
    EXPECT_EQ(style->sizeFromContents(S::CT_SizeGrip, &option, QSize(5, 5)), QSize(0, 0));
}

TEST_F(Metrics, CustomMetricsTable)
{
    struct Case {
        // n is the index handed to customMetric; at1 and at15 are the values at scales 1 and 1.5.
        int n, at1, at15;
    } cases[] = {
        {1, 20, 30},   {26, 20, 30},  {2, 0, 0},     {3, 0, 0},     {28, 0, 0},    {8, 2, 3},     {10, 2, 3},
        {9, 1, 1},     {11, 1, 1},    {12, 65, 97},  {13, 65, 97},  {14, 35, 52},  {15, 36, 54},  {16, 133, 199},
        {17, 12, 18},  {18, 16, 24},  {19, 50, 75},  {20, 71, 106}, {21, 64, 96},  {22, 71, 159}, {23, 64, 144},
        {24, 54, 81},  {25, 22, 33},  {27, 82, 123},
    };
    // Most rows follow int(at1 × 1.5), e.g. 65 gives 97 and 133 gives 199; rows 9 and 11 stay 1,
    // and rows 22 and 23 (71 → 159, 64 → 144) are not that product, so the second column cannot be
    // derived from the first.
    for (double scale : {1.0, 1.5}) {
        look(scale);
        for (const Case& c : cases)
            EXPECT_EQ(spy->pixelMetric(customMetric(c.n)), scale == 1.0 ? c.at1 : c.at15) << c.n << " at " << scale;
    }
}

TEST_F(Metrics, DockLineMetricsReadOnlyADockAreaOption)
{
    // At scale 1.5 the answers are still 0 or 1, so these four metrics are not scaled.
    look(1.5);
    DockAreaFrameOption dock;
    dock.lineFlag = 1;
    // lineFlag 1 switches on metrics 4 and 6 and off 5 and 7; lineFlag 2 reverses both pairs.
    EXPECT_EQ(spy->pixelMetric(customMetric(4), &dock), 1);
    EXPECT_EQ(spy->pixelMetric(customMetric(6), &dock), 1);
    EXPECT_EQ(spy->pixelMetric(customMetric(5), &dock), 0);
    EXPECT_EQ(spy->pixelMetric(customMetric(7), &dock), 0);
    dock.lineFlag = 2;
    EXPECT_EQ(spy->pixelMetric(customMetric(4), &dock), 0);
    EXPECT_EQ(spy->pixelMetric(customMetric(6), &dock), 0);
    EXPECT_EQ(spy->pixelMetric(customMetric(5), &dock), 1);
    EXPECT_EQ(spy->pixelMetric(customMetric(7), &dock), 1);
    // Any other option, complex ones included, is never read past its end:
    // the common style answers.
    QCommonStyle common;
    const QStyleOptionComplex complex;
    const QStyleOptionSlider slider;
    for (int n : {4, 5, 6, 7}) {
        EXPECT_EQ(spy->pixelMetric(customMetric(n), &complex), common.pixelMetric(customMetric(n), &complex)) << n;
        EXPECT_EQ(spy->pixelMetric(customMetric(n), &slider), common.pixelMetric(customMetric(n), &slider)) << n;
        EXPECT_EQ(spy->pixelMetric(customMetric(n)), common.pixelMetric(customMetric(n))) << n;
    }
}

TEST_F(Metrics, HintTable)
{
    // Default look; every listed hint is asked with no option or widget.
    look();
    struct Case {
        S::StyleHint hint;
        int value;
    } cases[] = {
        {S::SH_ScrollBar_MiddleClickAbsolutePosition, 1},
        {S::SH_Slider_SnapToValue, 1},
        {S::SH_PrintDialog_RightAlignButtons, 1},
        {S::SH_FontDialog_SelectAssociatedText, 1},
        {S::SH_Menu_AllowActiveAndDisabled, 1},
        {S::SH_MenuBar_AltKeyNavigation, 1},
        {S::SH_ComboBox_ListMouseTracking, 1},
        {S::SH_Menu_MouseTracking, 1},
        {S::SH_MenuBar_MouseTracking, 1},
        {S::SH_ItemView_ChangeHighlightOnFocus, 1},
        {S::SH_TitleBar_NoBorder, 1},
        {S::SH_Slider_StopMouseOverSlider, 1},
        {S::SH_ToolBox_SelectedPageTitleBold, 1},
        {S::SH_TitleBar_AutoRaise, 1},
        {S::SH_ItemView_ShowDecorationSelected, 1},
        {S::SH_ItemView_ArrowKeysNavigateIntoChildren, 1},
        {S::SH_Slider_AbsoluteSetButtons, 1},
        {S::SH_Slider_PageSetButtons, 1},
        {S::SH_FormLayoutFieldGrowthPolicy, 1},
        {S::SH_MainWindow_SpaceBelowMenuBar, 0},
        {S::SH_DialogButtonBox_ButtonsHaveIcons, 0},
        {S::SH_FormLayoutWrapPolicy, 0},
        {S::SH_DialogButtonLayout, 2},
        {S::SH_FormLayoutLabelAlignment, 2},
        {S::SH_FormLayoutFormAlignment, 33},
        {S::SH_MessageBox_TextInteractionFlags, 5},
        {S::SH_ToolButton_PopupDelay, 400},
        {S::SH_WindowFrame_Mask, 1},
        {S::SH_ComboBox_Popup, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spy->styleHint(c.hint), c.value) << c.hint;
    QStyleOptionComboBox combo;
    combo.editable = false;
    // The combo popup hint reads the option: 1 only for a non-editable combo box, 0 for an
    // editable one or with no option at all.
    EXPECT_EQ(spy->styleHint(S::SH_ComboBox_Popup, &combo), 1);
    combo.editable = true;
    EXPECT_EQ(spy->styleHint(S::SH_ComboBox_Popup, &combo), 0);
    // Not listed: the common style's.
    QCommonStyle common;
    // Hints outside the table must match QCommonStyle.
    EXPECT_EQ(spy->styleHint(S::SH_LineEdit_PasswordCharacter), common.styleHint(S::SH_LineEdit_PasswordCharacter));
}

QRegion maskOf(Spy* spy, const QStyleOption& option)
{
    QStyleHintReturnMask mask;
    // The seed lies outside every rectangle tested, so a region left unchanged would be neither
    // empty nor the expected mask.
    mask.region = QRegion(-5, -5, 1, 1);  // replaced
    // The hint answers 1 for every option passed here, the slider included, even when the mask it
    // fills is empty.
    EXPECT_EQ(spy->styleHint(S::SH_WindowFrame_Mask, &option, nullptr, &mask), 1);
    return mask.region;
}

int pixelCount(const QRegion& region)
{
    // QRegion's rectangles do not overlap, so the sum of their areas is the region's pixel count.
    int count = 0;
    for (const QRect& r : region)
        count += r.width() * r.height();
    return count;
}

TEST_F(Metrics, WindowMaskCutsTheCorners)
{
    look();
    // 30 × 15 makes 450 pixels before any corner is cut.
    const QRect rect(10, 20, 30, 15);  // x 10..39, y 20..34
    QStyleOption plain;
    plain.rect = rect;
    const QRegion mask = maskOf(spy, plain);
    EXPECT_TRUE(mask.contains(QPoint(25, 27)));
    // Top corners lose three pixels each, the corner and its two neighbours; bottom corners lose
    // only the corner pixel, 8 in all, so 442 remain.
    for (QPoint corner : {QPoint(10, 20), QPoint(11, 20), QPoint(10, 21), QPoint(38, 20), QPoint(39, 20),
                          QPoint(39, 21), QPoint(10, 34), QPoint(39, 34)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint kept : {QPoint(11, 34), QPoint(10, 33), QPoint(38, 34), QPoint(39, 33), QPoint(12, 20), QPoint(10, 22)})
        EXPECT_TRUE(mask.contains(kept)) << kept.x() << "," << kept.y();
    EXPECT_EQ(pixelCount(mask), 30 * 15 - 8);

    // A title bar takes the mask too; minimized, three pixels go at every
    // corner.
    QStyleOptionTitleBar title;
    title.rect = rect;
    // A title-bar option that is not minimized gets the same 8-pixel cut as a plain option.
    EXPECT_EQ(pixelCount(maskOf(spy, title)), 30 * 15 - 8);
    // Minimized, each bottom corner also loses the pixel beside it and the one above, four more,
    // leaving 450 − 12 = 438.
    title.titleBarState = Qt::WindowMinimized;
    const QRegion minimized = maskOf(spy, title);
    EXPECT_EQ(pixelCount(minimized), 30 * 15 - 12);
    for (QPoint corner : {QPoint(11, 34), QPoint(10, 33), QPoint(38, 34), QPoint(39, 33)})
        EXPECT_FALSE(minimized.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(minimized.contains(QPoint(25, 27)));

    // Any other complex option: an empty mask.
    QStyleOptionSlider slider;
    slider.rect = rect;
    // A slider is a complex option but not a title bar, so the mask comes back empty.
    EXPECT_TRUE(maskOf(spy, slider).isEmpty());
}

} // namespace
} // namespace Norvo::GuiTest
