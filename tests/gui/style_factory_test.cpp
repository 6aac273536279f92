// The style classes: the factory's names, the family casts, the kind test,
// the folder and name each constructor leaves, the dock types the styles
// recognise, the layout spacings and the scaled sizes.

#include "gui/dock/docks.h"
#include "gui/dock/main_window_item.h"
#include "gui/dock/tab_widget.h"
#include "gui/modern/modern_style.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/norvo_style.h"
#include "gui/old_style.h"
#include "gui/resources.h"
#include "gui/scale.h"
#include "gui/style_factory.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/style_fixture.h"

#include <QFile>
#include <QProxyStyle>
#include <QStyleFactory>

#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// One name given to createStyle, with the meta-object class name, objectName, ResourcePath
// property and kind it must produce. Kind 1 rows are also the ones isModernStyle must accept.
struct FactoryCase {
    const char* name;
    const char* className;  // of the Qt meta-object
    const char* objectName;
    const char* resourcePath;
    int kind;  // -1: not a BaseStyle
};

// The quotes keep the empty name and "ModernStyle " with its trailing space visible in failure
// output.
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

// Names match exactly and case-sensitively. NorvoOldStyle is the one row whose meta-object is a
// plain QProxyStyle, and the only one with kind −1.
const FactoryCase factoryCases[] = {
    {"NorvoStyle", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"MidStyle", "Norvo::Style::MidStyle", "MidStyle", ":/Styles/MidStyle/", 0},
    {"DarkStyle", "Norvo::Style::DarkStyle", "DarkStyle", ":/Styles/DarkStyle/", 0},
    {"NorvoOldStyle", "QProxyStyle", "NorvoOldStyle", ":/OldStyle/", -1},
    {"ModernStyle", "Norvo::Style::ModernStyle", "ModernStyle", ":/Styles/ModernStyle/", 1},
    {"ModernGray", "Norvo::Style::ModernGray", "ModernGray", ":/Styles/ModernGray/", 1},
    {"ModernDarkShadow", "Norvo::Style::ModernDarkShadow", "ModernDarkShadow", ":/Styles/ModernDarkShadow/", 1},
    {"ModernLightShadow", "Norvo::Style::ModernLightShadow", "ModernLightShadow", ":/Styles/ModernLightShadow/", 1},
    {"ModernMidShadow", "Norvo::Style::ModernMidShadow", "ModernMidShadow", ":/Styles/ModernMidShadow/", 1},
    // Anything else is a NorvoStyle: other letter cases, near names, nothing.
    {"", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"norvostyle", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"NORVOSTYLE", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"darkstyle", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"ModernStyle ", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
    {"Fusion", "Norvo::Style::NorvoStyle", "NorvoStyle", ":/Styles/NorvoStyle/", 0},
};

class FactoryTest : public StyleTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryTest, BuildsTheNamedClassWithItsNameAndFolder)
{
    const FactoryCase& c = GetParam();
    // The unique_ptr owns the style, and the style must have no parent that could delete it as
    // well.
    std::unique_ptr<QStyle> style(createStyle(QString::fromLatin1(c.name)));
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->metaObject()->className(), c.className);
    EXPECT_EQ(style->objectName(), QLatin1String(c.objectName));
    EXPECT_EQ(style->property(Property::ResourcePath).toString(), QLatin1String(c.resourcePath));
    EXPECT_EQ(style->parent(), nullptr);

    // BaseStyle is checked with dynamic_cast and NorvoStyle with qobject_cast. The old style must
    // fail both, yet still be a NorvoOldStyle by dynamic_cast.
    const auto* base = dynamic_cast<const BaseStyle*>(style.get());
    const auto* norvo = qobject_cast<const NorvoStyle*>(style.get());
    if (c.kind < 0) {
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(norvo, nullptr);
        EXPECT_NE(dynamic_cast<const NorvoOldStyle*>(style.get()), nullptr);
    } else {
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->styleKind(), c.kind);
        ASSERT_NE(norvo, nullptr);
        EXPECT_EQ(norvo->resourcePath(), QLatin1String(c.resourcePath));
        // Every newly built family style starts at scale 1.0.
        EXPECT_EQ(norvo->scale(), 1.0);
    }
}

TEST_P(FactoryTest, KindTestFollowsTheInstalledStyle)
{
    const FactoryCase& c = GetParam();
    install(QString::fromLatin1(c.name));
    // Exactly the kind 1 rows must make isModernStyle true once installed.
    EXPECT_EQ(isModernStyle(), c.kind == 1);
}

// Without a name generator the instances are numbered 0 to 14 in table order.
INSTANTIATE_TEST_SUITE_P(Names, FactoryTest, ::testing::ValuesIn(factoryCases));

TEST(StyleFamily, MetaObjectCastsFollowTheClassTree)
{
    // ModernMidShadow must cast to ModernDarkShadow, ModernStyle and NorvoStyle, but not to its
    // siblings ModernLightShadow or ModernGray.
    std::unique_ptr<QStyle> midShadow(createStyle(QStringLiteral("ModernMidShadow")));
    EXPECT_NE(qobject_cast<ModernMidShadow*>(midShadow.get()), nullptr);
    EXPECT_NE(qobject_cast<ModernDarkShadow*>(midShadow.get()), nullptr);
    EXPECT_NE(qobject_cast<ModernStyle*>(midShadow.get()), nullptr);
    EXPECT_NE(qobject_cast<NorvoStyle*>(midShadow.get()), nullptr);
    EXPECT_EQ(qobject_cast<ModernLightShadow*>(midShadow.get()), nullptr);
    EXPECT_EQ(qobject_cast<ModernGray*>(midShadow.get()), nullptr);

    std::unique_ptr<QStyle> dark(createStyle(QStringLiteral("DarkStyle")));
    EXPECT_NE(qobject_cast<NorvoStyle*>(dark.get()), nullptr);
    EXPECT_EQ(qobject_cast<MidStyle*>(dark.get()), nullptr);
    EXPECT_EQ(qobject_cast<ModernStyle*>(dark.get()), nullptr);

    std::unique_ptr<QStyle> gray(createStyle(QStringLiteral("ModernGray")));
    EXPECT_NE(qobject_cast<ModernStyle*>(gray.get()), nullptr);
    EXPECT_EQ(qobject_cast<ModernDarkShadow*>(gray.get()), nullptr);
}

TEST(StyleFamily, QtStylesAreNotOfTheFamily)
{
    // Every key Qt's factory offers must build a style, and none may cast into the family.
    for (const QString& key : QStyleFactory::keys()) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(key));
        ASSERT_NE(style, nullptr) << qPrintable(key);
        EXPECT_EQ(qobject_cast<NorvoStyle*>(style.get()), nullptr) << qPrintable(key);
        EXPECT_EQ(dynamic_cast<BaseStyle*>(style.get()), nullptr) << qPrintable(key);
    }
    QCommonStyle common;
    EXPECT_EQ(qobject_cast<NorvoStyle*>(&common), nullptr);
}

class KindTest : public StyleTest {};

TEST_F(KindTest, QtStylesAndTheOldStyleAreNotModern)
{
    // install accepts either a style object or a factory name.
    install(new QCommonStyle);
    EXPECT_FALSE(isModernStyle());
    install(QStringLiteral("NorvoOldStyle"));
    EXPECT_FALSE(isModernStyle());
    install(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_FALSE(isModernStyle());
}

TEST(StyleConstruction, SubclassesOverwriteTheNameAndFolderOfTheirBase)
{
    const DarkStyle dark;
    EXPECT_EQ(dark.objectName(), QStringLiteral("DarkStyle"));
    EXPECT_EQ(dark.resourcePath(), QStringLiteral(":/Styles/DarkStyle/"));
    const ModernLightShadow light;
    EXPECT_EQ(light.objectName(), QStringLiteral("ModernLightShadow"));
    EXPECT_EQ(light.resourcePath(), QStringLiteral(":/Styles/ModernLightShadow/"));
    EXPECT_EQ(light.styleKind(), 1);
}

TEST(StyleConstruction, ResourceTreeIsRegisteredOnce)
{
    const NorvoStyle first;
    const NorvoStyle second;
    // After two constructions, registering again returns false, and a file from the tree can be
    // opened.
    EXPECT_FALSE(registerStyleResources());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/Styles/NorvoStyle/Standard.palette")));
}

struct SpacingCase {
    QSizePolicy::ControlType first;
    QSizePolicy::ControlType second;
    int horizontal;
    int vertical;
};

// The two control types print as numbers, since QSizePolicy::ControlType is a flag enum.
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.first << "," << c.second; }

using P = QSizePolicy;
// Each row must match the first rule that applies, so pair order matters. Label then ButtonBox
// gives 11/11, but ButtonBox then Label gives 10/9. CheckBox pairs give 8/2, while two radio
// buttons give 8/1. Pairs with nothing special fall back to 6/6.
const SpacingCase spacingCases[] = {
    {P::Label, P::LineEdit, 6, 6},
    {P::CheckBox, P::CheckBox, 8, 2},
    {P::CheckBox, P::RadioButton, 8, 2},
    {P::RadioButton, P::CheckBox, 8, 2},
    {P::RadioButton, P::RadioButton, 8, 1},
    {P::GroupBox, P::Label, 11, 11},
    {P::Label, P::GroupBox, 11, 11},
    {P::TabWidget, P::Slider, 11, 11},
    {P::Label, P::ButtonBox, 11, 11},
    {P::PushButton, P::ButtonBox, 11, 11},
    {P::ButtonBox, P::Label, 10, 9},
    {P::LineEdit, P::PushButton, 10, 9},
    {P::PushButton, P::PushButton, 10, 9},
    {P::Label, P::DefaultType, 6, 6},
    {P::Label, P::ToolButton, 6, 6},
    {P::Label, P::Frame, 11, 11},
    {P::Label, P::CheckBox, 6, 6},
    {P::LineEdit, P::CheckBox, 8, 6},
    {P::Slider, P::RadioButton, 8, 6},
    {P::Frame, P::CheckBox, 8, 11},
    {P::LineEdit, P::ComboBox, 6, 6},
    {P::DefaultType, P::DefaultType, 6, 6},
};

class SpacingTest : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(SpacingTest, FirstMatchingRuleWins)
{
    const SpacingCase& c = GetParam();
    // The style is never installed; layoutSpacing is called on it directly.
    const NorvoStyle style;
    EXPECT_EQ(style.layoutSpacing(c.first, c.second, Qt::Horizontal), c.horizontal);
    EXPECT_EQ(style.layoutSpacing(c.first, c.second, Qt::Vertical), c.vertical);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SpacingTest, ::testing::ValuesIn(spacingCases));

TEST(Scale, TruncatesTowardZeroAndRoundsHalfAwayFromZero)
{
    struct Case {
        double n, scale;
        int truncated, rounded;
    };
    // Traces: 3 × 1.5 = 4.5 truncates to 4 and rounds to 5. −3 × 1.5 = −4.5 gives −4 and −5, half
    // away from zero. 6 × 1.25 = 7.5 gives 7 and 8. 27 × 1.75 = 47.25 gives 47 both ways. 1 × 0.25
    // = 0.25 gives 0 both ways.
    const Case cases[] = {
        {3, 1.5, 4, 5},     {5, 1.5, 7, 8},     {10, 1.25, 12, 13}, {7, 1.0, 7, 7},
        {-3, 1.5, -4, -5},  {-5, 0.5, -2, -3},  {2.5, 1.0, 2, 3},   {-2.5, 1.0, -2, -3},
        {27, 1.75, 47, 47}, {0, 2.0, 0, 0},     {1, 0.25, 0, 0},    {6, 1.25, 7, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncScaled(c.n, c.scale), c.truncated) << c.n << " x " << c.scale;
        EXPECT_EQ(roundScaled(c.n, c.scale), c.rounded) << c.n << " x " << c.scale;
    }
}

class ScaleTest : public StyleTest {};

TEST_F(ScaleTest, StyleMembersUseTheStyleScale)
{
    auto* style = installNew<NorvoStyle>();
    style->setScale(1.5);
    // scaled() returns the unrounded product, 4 × 1.5 = 6.0.
    EXPECT_EQ(style->scaled(4), 6.0);
    EXPECT_EQ(style->T(3), 4);
    EXPECT_EQ(style->S(3), 5);
    // currentStyleScale reads the installed style's 1.5.
    EXPECT_EQ(currentStyleScale(), 1.5);
}

TEST_F(ScaleTest, CurrentScaleIsOneWithoutAFamilyStyle)
{
    NorvoStyle notInstalled;
    // A family style at scale 2 that is never installed must not affect currentStyleScale. With
    // the old style or QCommonStyle installed, the result is 1.0.
    notInstalled.setScale(2.0);
    install(QStringLiteral("NorvoOldStyle"));
    EXPECT_EQ(currentStyleScale(), 1.0);
    install(new QCommonStyle);
    EXPECT_EQ(currentStyleScale(), 1.0);
}

TEST(DockTypes, AreFoundByTheirClassNames)
{
    GUI::FloatingDock floating;
    // A FloatingDock must cast to LineDock and BaseDock, while a LineDock must not cast to
    // FloatingDock.
    EXPECT_NE(qobject_cast<GUI::LineDock*>(&floating), nullptr);
    EXPECT_NE(qobject_cast<GUI::BaseDock*>(&floating), nullptr);
    EXPECT_STREQ(floating.metaObject()->className(), "Norvo::GUI::FloatingDock");
    GUI::LineDock line;
    EXPECT_EQ(qobject_cast<GUI::FloatingDock*>(&line), nullptr);

    GUI::TabWidget tabs;
    // The meta-object class name includes the namespace.
    EXPECT_STREQ(tabs.metaObject()->className(), "Norvo::GUI::TabWidget");
    EXPECT_NE(qobject_cast<QTabWidget*>(&tabs), nullptr);

    QWidget content;
    GUI::MainWindowItem item(&content);
    item.setStoredRect(QRect(1, 2, 30, 40));
    const QLayoutItem* asItem = &item;
    // The item is found from a plain QLayoutItem pointer by dynamic_cast. It must return the
    // stored rect unchanged and the widget it was built around.
    ASSERT_NE(dynamic_cast<const GUI::MainWindowItem*>(asItem), nullptr);
    EXPECT_EQ(dynamic_cast<const GUI::MainWindowItem*>(asItem)->storedRect(), QRect(1, 2, 30, 40));
    EXPECT_EQ(item.widget(), &content);
}

} // namespace
} // namespace Norvo::GuiTest
