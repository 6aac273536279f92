// The shadowed look's measurements: its metric table over the Modern one,
// the hints (the Modern table, every other hint the common style's), the
// push-button and spin-box sizes, the tab layout and the item text.

#include "gui/widget_properties.h"
#include "tests/gui/harness/metric_case.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QPushButton>

#include <cmath>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

const MetricCase metrics[] = {
    {"SliderThickness", QStyle::PM_SliderThickness, 15, 22},
    {"SplitterWidth", QStyle::PM_SplitterWidth, 0, 0},
    {"TabShiftVertical", QStyle::PM_TabBarTabShiftVertical, 0, 0},
    {"ToolBarSeparatorExtent", QStyle::PM_ToolBarSeparatorExtent, 0, 0},
    {"ToolBarItemSpacing", QStyle::PM_ToolBarItemSpacing, 1, 1},
    {"CheckBoxLabelSpacing", QStyle::PM_CheckBoxLabelSpacing, 7, 7},
    {"MenuBarItemSpacing", QStyle::PM_MenuBarItemSpacing, 8, 8},
    {"TabShiftHorizontal", QStyle::PM_TabBarTabShiftHorizontal, 11, 11},
    {"Custom1", customMetric(1), 22, 22},
    {"Custom2", customMetric(2), 0, 0},
    {"Custom3", customMetric(3), 0, 0},
    {"Custom7", customMetric(7), 0, 0},
    {"Custom11", customMetric(11), 0, 0},
    {"Custom8", customMetric(8), 1, 1},
    {"Custom9", customMetric(9), 1, 1},
    {"Custom10", customMetric(10), 1, 1},
    {"Custom24", customMetric(24), 80, 80},
    {"Custom26", customMetric(26), 20, 20},
    // Not the family's own: the Modern values.
    {"ScrollBarExtent", QStyle::PM_ScrollBarExtent, 12, 16},
    {"SliderLength", QStyle::PM_SliderLength, 13, 19},
    {"TabHSpace", QStyle::PM_TabBarTabHSpace, 24, 24},
    {"Custom12", customMetric(12), 65, 65},
    {"Custom19", customMetric(19), 40, 60},
    {"Custom28", customMetric(28), 5, 5},
};

class ShadowMetric : public ShadowTest, public ::testing::WithParamInterface<MetricCase> {};

TEST_P(ShadowMetric, AtScalesOneAndOneAndHalf)
{
    auto* style = look(1.0);
    EXPECT_EQ(style->pixelMetric(GetParam().metric), GetParam().atOne);
    style->setScale(1.5);
    EXPECT_EQ(style->pixelMetric(GetParam().metric), GetParam().atOneAndHalf);
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowMetric, ::testing::ValuesIn(metrics),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShadowTest, TheLighterVariantsMeasureAlike)
{
    auto* light = look<ModernLightShadow>(1.5);
    ModernDarkShadow dark;
    dark.setScale(1.5);
    for (const MetricCase& c : metrics)
        EXPECT_EQ(light->pixelMetric(c.metric), dark.pixelMetric(c.metric)) << c.name;
    EXPECT_EQ(light->objectName(), "ModernLightShadow");
    EXPECT_EQ(light->property(Property::ResourcePath).toString(), ":/Styles/ModernLightShadow/");
}

// The family answers the Modern hint table (its values are the Modern
// tests'), and so every other hint with the common style's value: for every
// hint, with and without the options some hints read, the same answer as a
// plain Modern style.
TEST_F(ShadowTest, HintsAreTheModernOnes)
{
    auto* style = look();
    ModernStyle modern;
    auto combo = optionOn<QStyleOptionComboBox>(QRect(0, 0, 80, 20));
    auto editable = combo;
    editable.editable = true;
    QStyleOptionTitleBar bar;
    bar.rect = QRect(0, 0, 100, 60);
    for (int hint = 0; hint <= int(QStyle::SH_SpinBox_StepModifier); ++hint)
        for (const QStyleOption* option : std::initializer_list<const QStyleOption*>{nullptr, &combo, &editable, &bar})
            EXPECT_EQ(style->styleHint(QStyle::StyleHint(hint), option), modern.styleHint(QStyle::StyleHint(hint), option))
                << hint;
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &combo), 1);
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, &editable), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolButton_PopupDelay), 400);
    // Answered by the classic look, not by the family.
    EXPECT_EQ(style->styleHint(QStyle::SH_EtchDisabledText), style->QCommonStyle::styleHint(QStyle::SH_EtchDisabledText));
}

TEST_F(ShadowTest, AWindowMaskOfAnInvalidRectangleIsEmptyAndStillAnswered)
{
    auto* style = look();
    QStyleOptionTitleBar bar;
    bar.rect = QRect();
    QStyleHintReturnMask mask;
    mask.region = QRegion(0, 0, 5, 5);
    EXPECT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &bar, nullptr, &mask), 1);
    EXPECT_TRUE(mask.region.isEmpty());
    bar.rect = QRect(0, 0, 100, 60);
    style->styleHint(QStyle::SH_WindowFrame_Mask, &bar, nullptr, &mask);
    EXPECT_FALSE(mask.region.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.region.contains(QPoint(50, 30)));
}

// The part of the pixel (x, y) of a corner square that lies inside the
// quarter circle of the radius centred at (radius, radius), by 32 × 32
// samples.
double coverage(int x, int y, int radius)
{
    int inside = 0;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            const double dx = x + (i + 0.5) / 32 - radius, dy = y + (j + 0.5) / 32 - radius;
            inside += dx * dx + dy * dy <= double(radius) * radius;
        }
    return inside / 1024.0;
}

// The family's frames have corners of radius round(8 k) + 1: in every
// corner square of the mask a pixel that arc covers mostly is kept and one
// it covers little is left out (the few near one half may go either way), at
// the rectangle's own place. A mask of the Modern look's radius keeps pixels
// the arc covers less than a third.
TEST_F(ShadowTest, WindowMaskCornersFollowTheFramesArc)
{
    for (double k : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(k);
        auto* style = look(k);
        const int radius = static_cast<int>(std::lround(8 * k)) + 1;
        for (const QRect& rect : {QRect(0, 0, 100, 60), QRect(10, 20, 100, 60)}) {
            QStyleOptionTitleBar bar;
            bar.rect = rect;
            QStyleHintReturnMask mask;
            ASSERT_EQ(style->styleHint(QStyle::SH_WindowFrame_Mask, &bar, nullptr, &mask), 1);
            EXPECT_EQ(mask.region.boundingRect(), rect);
            for (int y = 0; y < radius; ++y)
                for (int x = 0; x < radius; ++x) {
                    const double covered = coverage(x, y, radius);
                    if (covered > 0.4 && covered < 0.6)
                        continue;
                    // The same pixel of all four corners.
                    for (const QPoint& p : {QPoint(rect.left() + x, rect.top() + y),
                                            QPoint(rect.right() - x, rect.top() + y),
                                            QPoint(rect.left() + x, rect.bottom() - y),
                                            QPoint(rect.right() - x, rect.bottom() - y)})
                        EXPECT_EQ(mask.region.contains(p), covered >= 0.5)
                            << p.x() << "," << p.y() << " covered " << covered;
                }
        }
    }
}

// Push buttons: at least T(76) wide, T(22) high made even; padding T(12)
// each side, T(1) on the short side of a half button; text adds 10 s.
TEST_F(ShadowTest, PushButtonSizes)
{
    auto* style = look();
    QStyleOptionButton button;
    QWidget left, right;
    left.setProperty(Property::Shape, "PushLeft");
    right.setProperty(Property::Shape, "PushRight");
    QPushButton withText(QStringLiteral("OK"));
    const struct {
        double scale;
        int contents;
        const QWidget* widget;
        QSize size;
    } cases[] = {
        {1.0, 10, nullptr, QSize(76, 22)},   {1.0, 70, nullptr, QSize(94, 22)}, {1.0, 70, &left, QSize(83, 22)},
        {1.0, 70, &right, QSize(83, 22)},    {1.0, 70, &withText, QSize(104, 22)},
        {1.5, 10, nullptr, QSize(114, 32)},  {1.5, 91, &withText, QSize(142, 32)},
        {2.0, 10, nullptr, QSize(152, 44)},
    };
    for (const auto& c : cases) {
        style->setScale(c.scale);
        EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, QSize(c.contents, 10), c.widget), c.size)
            << c.scale << " " << c.contents;
    }
}

// Spin boxes: round(80 s) wide whatever the contents, T(22) high made odd.
TEST_F(ShadowTest, SpinBoxSizesAreFixedAndOddHigh)
{
    auto* style = look();
    auto spin = optionOn<QStyleOptionSpinBox>(QRect(0, 0, 80, 20));
    const struct {
        double scale;
        QSize size;
    } cases[] = {{1.0, QSize(80, 23)}, {1.5, QSize(120, 33)}, {2.0, QSize(160, 45)}, {1.25, QSize(100, 27)}};
    for (const auto& c : cases) {
        style->setScale(c.scale);
        for (int width : {10, 300}) {
            const QSize size = style->sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(width, 12));
            EXPECT_EQ(size, c.size) << c.scale;
            EXPECT_EQ(size.height() % 2, 1);
        }
    }
    // Without a spin-box option: the common size.
    QStyleOption plain;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &plain, QSize(30, 12)),
              style->QCommonStyle::sizeFromContents(QStyle::CT_SpinBox, &plain, QSize(30, 12)));
}

// Tabs without icon: q = trunc(4 k) on each side when at least 3, else 2;
// a side button adds its width and 2q, one without area adds nothing.
TEST_F(ShadowTest, TabTextMargins)
{
    auto tab = optionOn<QStyleOptionTab>(QRect(10, 0, 100, 24));
    tab.shape = QTabBar::RoundedNorth;
    const struct {
        double scale;
        QSize leftButton;
        int left, right;
    } cases[] = {
        {1.0, QSize(), 4, 4},        {0.75, QSize(), 3, 3},      {0.5, QSize(), 2, 2},
        {1.0, QSize(16, 16), 24, 4}, {1.0, QSize(0, 16), 4, 4},  {1.0, QSize(16, 0), 4, 4},
    };
    for (const auto& c : cases) {
        auto* style = look(c.scale);
        tab.leftButtonSize = c.leftButton;
        QRect text, icon;
        style->tabLayout(&tab, nullptr, &text, &icon);
        EXPECT_EQ(text.left(), 10 + c.left) << c.scale;
        EXPECT_EQ(text.right(), 109 - c.right) << c.scale;
        // No shift: the vertical space only, T(12) / 2 above and below.
        const int space = style->pixelMetric(QStyle::PM_TabBarTabVSpace, &tab) / 2;
        EXPECT_EQ(text.top(), -space);
        EXPECT_EQ(text.bottom(), 23 + space);
        EXPECT_TRUE(icon.isNull());
    }
}

TEST_F(ShadowTest, AnEmptyItemTextIsNotDrawn)
{
    ModernDarkShadow style;
    look();
    Canvas canvas(40, 20);
    QPalette palette = fixturePalette();
    style.drawItemText(canvas.painter(), QRect(0, 0, 40, 20), Qt::AlignCenter, palette, true, QString());
    EXPECT_EQ(canvas.painted(), 0);
    style.drawItemText(canvas.painter(), QRect(0, 0, 40, 20), Qt::AlignCenter, palette, true, QStringLiteral("Wg"));
    EXPECT_GT(canvas.painted(), 0);
}

} // namespace
} // namespace Norvo::GuiTest
