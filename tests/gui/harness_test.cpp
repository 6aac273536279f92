// The harness itself: the spy sees nested calls and text without drawing it,
// the fixture palettes decode, the canvas probes what was painted.

#include "gui/norvo_style.h"
#include "gui/palette.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/style_spy.h"
#include "tests/gui/harness/watchdog.h"

#include <QSet>
#include <QStyleOptionButton>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// Styles go in through StyleTest, so the pixmap cache starts empty.
class HarnessTest : public StyleTest {};

TEST_F(HarnessTest, SpyRecordsNestedCallsAndText)
{
    // installNew hands the spy to QApplication::setStyle, so drawing that asks the application
    // style reaches the spy too.
    auto* spy = installNew<StyleSpy<NorvoStyle>>();
    EXPECT_EQ(QApplication::style(), spy);
    Canvas canvas(80, 30);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 80, 30);
    option.text = QStringLiteral("OK");
    option.state = QStyle::State_Enabled;
    option.palette = fixturePalette();
    // With drawText false the label is recorded, not painted, so the checks do not depend on
    // fonts; the button is expected to draw its label through a nested CE_PushButtonLabel call.
    spy->drawControl(QStyle::CE_PushButton, &option, canvas.painter());

    EXPECT_EQ(spy->texts(), QStringList{QStringLiteral("OK")});
    ASSERT_FALSE(spy->calls().empty());
    EXPECT_EQ(spy->calls().front().kind, StyleCall::Control);
    EXPECT_EQ(spy->calls().front().depth, 0);
    EXPECT_TRUE(spy->called(StyleCall::Control, QStyle::CE_PushButtonLabel));
    for (const StyleCall& call : spy->callsOf(StyleCall::ItemText))
        EXPECT_GT(call.depth, 0);
    // Measures are left out unless asked for.
    EXPECT_TRUE(spy->callsOf(StyleCall::PixelMetric).empty());
    // clear empties the record; with recordMeasures set, one direct pixelMetric call makes exactly
    // one record.
    spy->clear();
    spy->recordMeasures = true;
    spy->pixelMetric(QStyle::PM_ButtonMargin);
    EXPECT_EQ(spy->callsOf(StyleCall::PixelMetric).size(), 1u);
}

TEST_F(HarnessTest, FixturePalettesDecode)
{
    auto* spy = installNew<StyleSpy<DarkStyle>>();
    spy->fixturePalettes = true;
    // The spy is the application style, and with fixturePalettes set the TabBorder colour is
    // expected to come back as its own code.
    const QColor border = extendedColor(ExtendedRole::TabBorder, QColor());
    EXPECT_EQ(extendedRoleOfCode(border.rgba()), static_cast<int>(ExtendedRole::TabBorder));
    const QPalette palette = spy->standardPalette();
    EXPECT_EQ(standardRoleOfCode(palette.color(QPalette::Disabled, QPalette::Mid).rgba()), int(QPalette::Mid));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Mid).rgba(), standardCode(QPalette::Disabled, QPalette::Mid));
    // The sentinel fails both schemes: its green 0 is not 240, and its blue 255 is not 200.
    EXPECT_EQ(extendedRoleOfCode(sentinel), -1);
    EXPECT_EQ(standardRoleOfCode(sentinel), -1);
    // Every code is told apart from every other.
    QSet<QRgb> codes;
    for (int role = 1; role < extendedRoleCount; ++role)
        codes.insert(extendedCode(role));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            codes.insert(standardCode(group, QPalette::ColorRole(role)));
    // The standard loop includes NoRole, which fixturePalette skips; the count expects no two
    // codes of either scheme to coincide.
    EXPECT_EQ(codes.size(), extendedRoleCount - 1 + 3 * QPalette::NColorRoles);
    spy->fixturePalettes = false;
    // Without the fixture tables, DarkStyle's own TabBorder colour is expected to decode to
    // nothing.
    EXPECT_EQ(extendedRoleOfCode(extendedColor(ExtendedRole::TabBorder, QColor()).rgba()), -1);
}

TEST(Canvas, ProbesWhatWasPainted)
{
    Canvas canvas(20, 10);
    EXPECT_EQ(canvas.painted(), 0);
    canvas.painter()->fillRect(QRect(2, 3, 4, 2), QColor(1, 2, 3));
    // The 4 × 2 fill paints 8 pixels.
    EXPECT_EQ(canvas.painted(), 8);
    EXPECT_EQ(canvas.paintedBounds(), QRect(2, 3, 4, 2));
    EXPECT_TRUE(canvas.all(QRect(2, 3, 4, 2), qRgb(1, 2, 3)));
    EXPECT_FALSE(canvas.all(QRect(1, 3, 4, 2), qRgb(1, 2, 3)));
    EXPECT_TRUE(canvas.untouched(QRect(6, 0, 14, 10)));
    EXPECT_EQ(canvas.at(2, 3), qRgb(1, 2, 3));
    QImage square(2, 2, QImage::Format_ARGB32);
    square.fill(qRgb(1, 2, 3));
    EXPECT_TRUE(canvas.shows(QPixmap::fromImage(square), QPoint(4, 3)));
    // At (5, 3) the square covers column 6, which the fill never reached.
    EXPECT_FALSE(canvas.shows(QPixmap::fromImage(square), QPoint(5, 3)));
    // The probe covers (5, 3), painted, and (6, 3), still sentinel, so only (6, 3) is listed.
    EXPECT_EQ(canvas.describeOthers(QRect(5, 3, 2, 1), qRgb(1, 2, 3)), QStringLiteral("#ffff00ff at (6, 3)\n"));
}

TEST(Watchdog, EndsTheProgramPastItsDeadline)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style makes the death test re-run the program for the child, as gtest advises
    // when threads exist; the child sleeps far past its one-second limit, so the watchdog ends it
    // with code 3 and names the step.
    EXPECT_EXIT(
        {
            Watchdog watchdog(std::chrono::seconds(1));
            watchdog.step("a loop");
            std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        ::testing::ExitedWithCode(3), "still running after 1 s: a loop");
    // In time, it lets the program go on.
    {
        // Leaving the scope wakes the thread early, so the 30 s limit never fires.
        Watchdog watchdog(std::chrono::seconds(30));
        watchdog.step("quick");
    }
    SUCCEED();
}

} // namespace
} // namespace Norvo::GuiTest
