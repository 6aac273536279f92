// The widget property vocabulary: shape names, property tests and the
// button set-up that names a button's shape and icon.

#include "gui/norvo_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/style_fixture.h"

#include <QPushButton>
#include <QSpinBox>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

TEST(Shapes, NamesCompareExactly)
{
    // Names match exactly and by case. The empty string gives Empty, while any other unknown text
    // gives Other, including a different case, a trailing space or a prefix such as "Round".
    const std::pair<const char*, Shape> names[] = {
        {"None", Shape::None},
        {"ToolType", Shape::ToolType},
        {"ToolButton", Shape::ToolButton},
        {"AboutButton", Shape::AboutButton},
        {"RoundedToolButton", Shape::RoundedToolButton},
        {"PushLeft", Shape::PushLeft},
        {"PushRight", Shape::PushRight},
        {"PushWrapText", Shape::PushWrapText},
        {"TopBar", Shape::TopBar},
        {"ToolBar", Shape::ToolBar},
        {"RoundedBox", Shape::RoundedBox},
        {"RoundedFill", Shape::RoundedFill},
        {"RoundedFillBack", Shape::RoundedFillBack},
        {"ScrollMini", Shape::ScrollMini},
        {"ScrollMidi", Shape::ScrollMidi},
        {"ScrollOver", Shape::ScrollOver},
        {"ScrollBig", Shape::ScrollBig},
        {"BorderOver", Shape::BorderOver},
        {"BorderNone", Shape::BorderNone},
        {"IconMenu", Shape::IconMenu},
        {"", Shape::Empty},
        {"toolbutton", Shape::Other},
        {"TOOLBUTTON", Shape::Other},
        {"ToolButton ", Shape::Other},
        {"Round", Shape::Other},
    };
    // The name is streamed into the failure message, so a failing row shows which entry broke.
    for (const auto& [name, shape] : names)
        EXPECT_EQ(shapeFromName(QLatin1String(name)), shape) << name;
}

TEST(Shapes, OfAWidget)
{
    QPushButton button;
    // A widget with no Shape property gives Empty, and so does a null widget; shapeName of null is
    // a null QString.
    EXPECT_EQ(widgetShape(&button), Shape::Empty);
    EXPECT_EQ(widgetShape(nullptr), Shape::Empty);
    EXPECT_EQ(shapeName(nullptr), QString());
    button.setProperty(Property::Shape, QStringLiteral("RoundedBox"));
    EXPECT_EQ(widgetShape(&button), Shape::RoundedBox);
    EXPECT_EQ(shapeName(&button), QStringLiteral("RoundedBox"));
    // The property value goes through the same exact match, so a lower-case name falls to Other.
    button.setProperty(Property::Shape, QStringLiteral("roundedbox"));
    EXPECT_EQ(widgetShape(&button), Shape::Other);
}

TEST(Properties, PresenceAndTruth)
{
    QSpinBox spin;
    EXPECT_FALSE(hasProperty(&spin, Property::GlobalSliderModeDisable));
    EXPECT_FALSE(isPropertyTrue(&spin, Property::GlobalSliderModeDisable));
    // hasProperty tells a property set to false from one never set. isPropertyTrue is false in
    // both cases and true only once the value is true.
    spin.setProperty(Property::GlobalSliderModeDisable, false);
    EXPECT_TRUE(hasProperty(&spin, Property::GlobalSliderModeDisable));
    EXPECT_FALSE(isPropertyTrue(&spin, Property::GlobalSliderModeDisable));
    spin.setProperty(Property::GlobalSliderModeDisable, true);
    EXPECT_TRUE(isPropertyTrue(&spin, Property::GlobalSliderModeDisable));
    // A null widget reports no property.
    EXPECT_FALSE(hasProperty(nullptr, Property::IgnoreScale));
}

class ButtonShapeTest : public StyleTest {};

TEST_F(ButtonShapeTest, NamesShapeAndIconAndLoadsTheIcon)
{
    // The style is installed first because the icon is looked up through it; the colour check
    // below shows that the icon came from the DarkStyle folder.
    install(QStringLiteral("DarkStyle"));
    QPushButton button;
    // A zero size means no size is given, so the button gets no IconSize property.
    setButtonShape(&button, "fixture/everywhere", "ToolButton", QSize(0, 0));
    EXPECT_EQ(button.property(Property::Shape).toString(), QStringLiteral("ToolButton"));
    EXPECT_EQ(button.property(Property::Icon).toString(), QStringLiteral("fixture/everywhere"));
    EXPECT_FALSE(hasProperty(&button, Property::IconSize));
    ASSERT_FALSE(button.icon().isNull());
    // Samples the centre pixel of an 8x8 pixmap and compares it with the fixture colour of the
    // DarkStyle icon folder.
    EXPECT_EQ(centreColour(button.icon().pixmap(QSize(8, 8))), folderColour(QStringLiteral("DarkStyle")));
}

TEST_F(ButtonShapeTest, SizeIsKeptOnlyWhenBothComponentsArePositive)
{
    install(QStringLiteral("NorvoStyle"));
    // Each size has a zero or negative width or height (16x0, -1x16 and 0x0), and none of them may
    // store IconSize.
    for (const QSize& size : {QSize(16, 0), QSize(-1, 16), QSize(0, 0)}) {
        QPushButton button;
        setButtonShape(&button, "fixture/everywhere", "RoundedBox", size);
        EXPECT_FALSE(hasProperty(&button, Property::IconSize)) << size.width() << "x" << size.height();
    }
    QPushButton button;
    setButtonShape(&button, "fixture/everywhere", "RoundedBox", QSize(16, 12));
    EXPECT_EQ(button.property(Property::IconSize).toSize(), QSize(16, 12));
    // Asked for a 100x100 pixmap, the icon is expected to give 16x12, the stored size.
    EXPECT_EQ(button.icon().pixmap(QSize(100, 100)).size(), QSize(16, 12));
}

TEST_F(ButtonShapeTest, IconThatNoFolderHasLeavesANullIcon)
{
    install(QStringLiteral("NorvoStyle"));
    QPushButton button;
    // The log is opened before the call so that it catches the warning setButtonShape emits when
    // no folder has the icon.
    MessageLog log;
    setButtonShape(&button, "fixture/nowhere", "ToolButton", QSize(0, 0));
    EXPECT_TRUE(button.icon().isNull());
    // The shape is still stored even though the icon failed to load.
    EXPECT_EQ(button.property(Property::Shape).toString(), QStringLiteral("ToolButton"));
    EXPECT_TRUE(log.contains(QStringLiteral("Style::loadIconForEngine('fixture/nowhere') is failed")));
}

} // namespace
} // namespace Norvo::GuiTest
