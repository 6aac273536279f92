// The palettes shipped with every style: each file is read whole (no entry
// skipped), sets every standard role in all three groups, and names every
// extended role that the looks drawing that style read. A missing role would
// be an invalid colour, which draws black.

#include "gui/palette.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/style_fixture.h"

#include <QFile>
#include <QXmlStreamReader>

#include <set>
#include <vector>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using R = ExtendedRole;

// Roles read by the classic look (the NorvoStyle family's drawing, polish
// included); the Modern looks fall back to it for what they do not draw.
const std::vector<R> classicLookRoles = {
    R::ToolButtonHighlight, R::MenuItemHighlight, R::TabLineHighlight, R::IndicatorArrowBase,
    R::IndicatorArrowShadow, R::IndicatorArrowHidhlight, R::IndicatorArrowDisabled,
    R::NotificationsNewsItemBackgroundColor, R::Splitter1, R::ColorWidget2Pen, R::ColorPalette1, R::ColorPalette2,
    R::ColorPaletteDelimiter, R::ColorPaletteInnerFrame, R::ColorPaletteGradient0, R::ColorPaletteGradient1,
    R::ColorPaletteGradient2, R::TabLineShadow, R::TabShadow, R::SliderFrame, R::SliderArrow,
    R::ProgressBarBackground, R::ProgressBarItem, R::WindowBase, R::ComboBoxFrameColor, R::NavigatorTicks,
    R::DualSliderMiddleArea, R::RGBSliderHandleColor, R::TopBarBackground,
};

// Roles read by the Modern look.
const std::vector<R> modernLookRoles = {
    R::ToolButtonHighlight, R::MenuItemHighlight, R::IndicatorArrowBase, R::IndicatorArrowDisabled,
    R::ActiveTabHeaderColor, R::ButtonNormalColor, R::ButtonHoveredColor, R::ButtonClickedColor,
    R::ButtonCheckedColor, R::TooLButtonBorder, R::ComboBoxFrameColor, R::BrushPresetUncheckedColor,
    R::MenuAndComboboxSplittersColor, R::NotificationsNewsItemBackgroundColor, R::OnKeyBoardFocusColor,
    R::TabLineHighlight, R::TabLineShadow, R::TabShadow, R::WindowBorder, R::SliderFrame, R::WindowBase,
    R::ViewportBackground, R::TabSelectedTextColor, R::SpinBoxFrameColor, R::ScrollSliderColor, R::SliderArrow,
    R::DualSliderMiddleArea, R::SpinBoxBackgroundColor, R::SliderHandleColor, R::SliderLeftColor,
    R::RGBSliderHandleColor, R::SliderHandleFrameColor, R::FloatingDockFrameColor, R::SliderDisableHandleFrameColor,
    R::SliderDisableHandleColor, R::ProductModeHoveredColor, R::TopBarBackground,
};

// Roles read by the shadow look on top of the Modern look.
const std::vector<R> shadowLookRoles = {
    R::ButtonHoveredFrame,   R::ButtonClickedFrame,   R::ToolButtonBG,         R::TabRealBackgroundColor,
    R::ToolBarBackground,    R::TabBackgroundColor,   R::ComboboxNormalColor,  R::ComboboxHoveredColor,
    R::ComboboxClickedColor, R::SliderRightColor,
};

struct StylePalettes {
    const char* style;
    std::vector<const std::vector<R>*> looks;
};

void PrintTo(const StylePalettes& c, std::ostream* os) { *os << c.style; }

const StylePalettes stylePalettes[] = {
    {"NorvoStyle", {&classicLookRoles}},
    {"DarkStyle", {&classicLookRoles}},
    {"MidStyle", {&classicLookRoles}},
    {"ModernStyle", {&classicLookRoles, &modernLookRoles}},
    {"ModernGray", {&classicLookRoles, &modernLookRoles}},
    {"ModernDarkShadow", {&classicLookRoles, &modernLookRoles, &shadowLookRoles}},
    {"ModernLightShadow", {&classicLookRoles, &modernLookRoles, &shadowLookRoles}},
    {"ModernMidShadow", {&classicLookRoles, &modernLookRoles, &shadowLookRoles}},
};

QString folderOf(const char* style) { return QStringLiteral(":/Styles/%1/").arg(QLatin1String(style)); }

// The names of the "color" elements, in file order.
QStringList colorEntryNames(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QXmlStreamReader reader(&file);
    QStringList names;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("color"))
            names << reader.attributes().value(QLatin1String("name")).toString();
    }
    EXPECT_FALSE(reader.hasError()) << qPrintable(path) << ": " << qPrintable(reader.errorString());
    return names;
}

class ShippedPalettes : public ::testing::TestWithParam<StylePalettes> {};

TEST_P(ShippedPalettes, StandardFileSetsEveryRoleOfEveryGroup)
{
    const QString path = folderOf(GetParam().style) + "Standard.palette";
    QPalette start;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            start.setColor(group, QPalette::ColorRole(role), QColor::fromRgba(sentinel));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QXmlStreamReader reader(&file);
    const QPalette read = readStandardPalette(reader, start);
    const QStringList names = colorEntryNames(path);
    EXPECT_EQ(names.size(), 19) << qPrintable(path);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role <= QPalette::ToolTipText; ++role) {
            if (role == QPalette::NoRole)
                continue;
            EXPECT_NE(read.color(group, QPalette::ColorRole(role)).rgba(), sentinel)
                << qPrintable(path) << " group " << group << " role " << role;
        }
}

TEST_P(ShippedPalettes, ExtendedFileNamesEveryRoleItsLooksRead)
{
    const QString path = folderOf(GetParam().style) + "Extended.palette";
    const ExtendedColorTable table = loadExtendedPaletteFile(path);
    const QStringList names = colorEntryNames(path);
    // Every entry is taken: no misspelt name, no wrong number of parts, no
    // role twice.
    EXPECT_EQ(static_cast<int>(table.size()), names.size()) << qPrintable(path);
    for (const auto* look : GetParam().looks)
        for (R role : *look)
            EXPECT_EQ(table.count(static_cast<int>(role)), 1u)
                << qPrintable(path) << " lacks " << extendedRoleName(static_cast<int>(role));
}

INSTANTIATE_TEST_SUITE_P(Styles, ShippedPalettes, ::testing::ValuesIn(stylePalettes));

} // namespace
} // namespace Norvo::GuiTest
