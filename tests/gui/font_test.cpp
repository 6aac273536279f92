// The library's font on a machine whose fonts hold no Roboto. The program
// runs with a font configuration of its own (FONTCONFIG_FILE, given by its
// registration), so a Roboto installed on the machine stays out of sight.
// It is built twice: with the application's resources the embedded Roboto
// is registered and used; without them the family that the font database
// gives for "Verdana" stands in (the configuration's one font goes by that
// name).

#include "gui/paint_helpers.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace Norvo::GuiTest {
namespace {

using Style::getRobotoFont;

TEST(LibraryFont, WithoutRobotoOnTheMachine)
{
    const QString roboto = QStringLiteral("Roboto"), verdana = QStringLiteral("Verdana");
    QFontDatabase database;
    ASSERT_TRUE(database.styles(roboto).isEmpty()) << "the machine's fonts are out of sight";
    const QFont font = getRobotoFont();
#ifdef LINECAST_EMBEDDED_FONT
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/fonts/Roboto-Regular.ttf")));
    EXPECT_EQ(font.family(), roboto);
    EXPECT_FALSE(database.styles(roboto).isEmpty()) << "registered from the resource";
#else
    ASSERT_FALSE(QFile::exists(QStringLiteral(":/fonts/Roboto-Regular.ttf")));
    ASSERT_FALSE(database.styles(verdana).isEmpty());
    EXPECT_EQ(font.family(), verdana);
#endif
    // The font is drawn with that family, not with a substitute.
    EXPECT_EQ(QFontInfo(font).family(), font.family());
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(getRobotoFont().family(), font.family()) << "a second call keeps the family";
}

} // namespace
} // namespace Norvo::GuiTest
