// Icons: one prefix turned into the pictures of every mode and state (SVG
// and both raster sets), the borrowing between style folders, the engine
// that follows the application style and its scale, and the standard icons.

#include "gui/icon_engine.h"
#include "gui/norvo_style.h"
#include "gui/resources.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/support/temp_dir.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QSvgRenderer>

#include <map>
#include <vector>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// The colour of each picture file of an icon set, by its ending.
const std::map<std::string, QRgb> endingColours = {
    {"-normal.svg", qRgb(10, 0, 0)},           {"-normal-hovered.svg", qRgb(20, 0, 0)},
    {"-normal-clicked.svg", qRgb(30, 0, 0)},   {"-normal-disabled.svg", qRgb(40, 0, 0)},
    {"-checked.svg", qRgb(50, 0, 0)},          {"-checked-hovered.svg", qRgb(60, 0, 0)},
    {"-checked-clicked.svg", qRgb(70, 0, 0)},  {"-checked-disabled.svg", qRgb(80, 0, 0)},
    {".png", qRgb(0, 10, 0)},                  {"-hover.png", qRgb(0, 20, 0)},
    {"-clicked.png", qRgb(0, 30, 0)},          {"-disabled.png", qRgb(0, 40, 0)},
    {"-normal.png", qRgb(0, 0, 10)},           {"-normal-hovered.png", qRgb(0, 0, 20)},
    {"-normal-clicked.png", qRgb(0, 0, 30)},   {"-normal-disabled.png", qRgb(0, 0, 40)},
    {"-checked.png", qRgb(0, 0, 50)},          {"-checked-hovered.png", qRgb(0, 0, 60)},
    {"-checked-clicked.png", qRgb(0, 0, 70)},  {"-checked-disabled.png", qRgb(0, 0, 80)},
};

// A picture of an icon: the colour of a file ending, at full or a quarter
// opacity; "" for no picture of that mode and state in the icon.
struct Shown {
    // Looked up in endingColours with at(), so any ending given here other than the empty one must
    // be one of that table's keys.
    const char* ending;
    // When set, each colour channel may differ by 4 and the alpha must be 64 ± 1, a quarter of 255
    // (63.75) rounded; otherwise the channels must match exactly and the alpha must be 255.
    bool quarter = false;
};

// One mode and state pair, passed by value to ownPicture and printed as numbers in failure
// messages.
struct ModeState {
    QIcon::Mode mode;
    QIcon::State state;
};

// The eight pairs, the Off ones first, each group in the order Normal, Active, Selected, Disabled;
// index i here matches shown[i] of every SetCase, and each case lists exactly eight entries, so
// the loop never reads past shown.
const ModeState modeStates[] = {
    {QIcon::Normal, QIcon::Off}, {QIcon::Active, QIcon::Off}, {QIcon::Selected, QIcon::Off},
    {QIcon::Disabled, QIcon::Off}, {QIcon::Normal, QIcon::On}, {QIcon::Active, QIcon::On},
    {QIcon::Selected, QIcon::On}, {QIcon::Disabled, QIcon::On},
};

// One parameter of IconSetTest: the file endings written under the prefix before loading, and what
// each mode and state must then hold.
struct SetCase {
    const char* title;
    std::vector<const char*> files;
    // In the order of modeStates.
    std::vector<Shown> shown;
};

// Lets gtest print a failing parameter by its title instead of as raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.title; }

// Read each row against modeStates. In svg-normal-only the one file serves Normal, Active and
// Selected Off, Disabled Off as a quarter-opacity copy, and Active On; Normal, Selected and
// Disabled On have nothing of their own. svg-before-png expects the same row although two PNG
// files are present, so the SVG files win over both raster sets. In older-png-set-complete the
// -normal.png file is written but never shown, and Active On takes -clicked.png.
const SetCase setCases[] = {
    {"svg-normal-only",
     {"-normal.svg"},
     {{"-normal.svg"}, {"-normal.svg"}, {"-normal.svg"}, {"-normal.svg", true}, {""}, {"-normal.svg"}, {""}, {""}}},
    {"svg-normal-and-hovered",
     {"-normal.svg", "-normal-hovered.svg"},
     {{"-normal.svg"}, {"-normal-hovered.svg"}, {"-normal-hovered.svg"}, {"-normal.svg", true}, {""},
      {"-normal-hovered.svg"}, {""}, {""}}},
    {"svg-every-state",
     {"-normal.svg", "-normal-hovered.svg", "-normal-clicked.svg", "-normal-disabled.svg", "-checked.svg",
      "-checked-hovered.svg", "-checked-clicked.svg", "-checked-disabled.svg"},
     {{"-normal.svg"}, {"-normal-hovered.svg"}, {"-normal-clicked.svg"}, {"-normal-disabled.svg"},
      {"-checked.svg"}, {"-checked-hovered.svg"}, {"-checked-clicked.svg"}, {"-checked-disabled.svg"}}},
    {"svg-normal-and-checked",
     {"-normal.svg", "-checked.svg"},
     {{"-normal.svg"}, {"-normal.svg"}, {"-normal.svg"}, {"-normal.svg", true}, {"-checked.svg"}, {"-checked.svg"},
      {"-checked.svg"}, {"-checked.svg", true}}},
    {"svg-before-png", {"-normal.svg", "-normal.png", ".png"},
     {{"-normal.svg"}, {"-normal.svg"}, {"-normal.svg"}, {"-normal.svg", true}, {""}, {"-normal.svg"}, {""}, {""}}},
    {"older-png-set",
     {".png", "-hover.png"},
     {{".png"}, {"-hover.png"}, {""}, {""}, {""}, {"-hover.png"}, {""}, {""}}},
    {"older-png-set-complete",
     {".png", "-hover.png", "-clicked.png", "-disabled.png", "-normal.png"},
     {{".png"}, {"-hover.png"}, {""}, {"-disabled.png"}, {""}, {"-clicked.png"}, {""}, {""}}},
    {"older-png-set-alone",
     {".png"},
     {{".png"}, {".png"}, {""}, {""}, {""}, {".png"}, {""}, {""}}},
    {"newer-png-set",
     {"-normal.png", "-normal-clicked.png"},
     {{"-normal.png"}, {"-normal.png"}, {"-normal-clicked.png"}, {""}, {""}, {"-normal-clicked.png"}, {""}, {""}}},
    {"newer-png-set-checked",
     {"-normal.png", "-checked.png", "-checked-hovered.png", "-checked-disabled.png"},
     {{"-normal.png"}, {"-normal.png"}, {"-normal.png"}, {""}, {"-checked.png"}, {"-checked-hovered.png"},
      {"-checked-hovered.png"}, {"-checked-disabled.png"}}},
};

// The icon's own picture of a mode and state: a pixmap of the icon when the
// icon holds one for exactly that mode and state (Qt would otherwise make
// one up from another).
QPixmap ownPicture(const QIcon& icon, ModeState ms)
{
    if (icon.availableSizes(ms.mode, ms.state).isEmpty())
        return QPixmap();
    // The tests read only the centre pixel of this pixmap, so the requested size need not match
    // the size of the written file.
    return icon.pixmap(QSize(64, 64), ms.mode, ms.state);
}

// gtest builds a new fixture object for every test, so each parameter gets its own TempDir and
// never sees the files of another case.
class IconSetTest : public StyleTest, public ::testing::WithParamInterface<SetCase> {
protected:
    // The absolute path of a file named icon in that directory. The endings of setCases are
    // appended to it, and the same string is passed to the loader as the prefix.
    QString prefix() const { return QString::fromStdString(dir_.file("icon")); }
    Norvo::Test::TempDir dir_;
};

TEST_P(IconSetTest, EveryModeAndStateShowsItsFileOrItsNeighbour)
{
    const SetCase& c = GetParam();
    installNew<NorvoStyle>();
    // Files ending in .svg are written as SVG squares and all others as PNG squares, in the colour
    // listed for their ending; endingColours.at throws for an ending missing from the table, so a
    // mistyped case fails at once.
    for (const char* ending : c.files) {
        const QString path = prefix() + QLatin1String(ending);
        if (path.endsWith(QLatin1String(".svg")))
            writeSvgSquare(path, endingColours.at(ending));
        else
            writePngSquare(path, endingColours.at(ending));
    }
    // The load below must report nothing for any case, including sets that leave some pairs
    // without a picture.
    MessageLog log;
    // The last argument asks for warnings on failure (see
    // NoPictureSetIsNullWithAWarningWhenAsked), so an empty log here means the load itself did not
    // fail.
    const QIcon icon = iconByPrefixAbs(prefix(), QSize(-1, -1), true);
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
    ASSERT_FALSE(icon.isNull());
    for (size_t i = 0; i < std::size(modeStates); ++i) {
        const Shown& want = c.shown[i];
        const QPixmap picture = ownPicture(icon, modeStates[i]);
        // Names the case and the numeric mode and state in every failure message of this round.
        const std::string where = std::string(c.title) + ", mode " + std::to_string(modeStates[i].mode) + " state " +
                                  std::to_string(modeStates[i].state);
        // A pair that expects no picture must get the null pixmap of ownPicture, and nothing more
        // is compared for it.
        if (!*want.ending) {
            EXPECT_TRUE(picture.isNull()) << where;
            continue;
        }
        ASSERT_FALSE(picture.isNull()) << where;
        const QRgb centre = centreColour(picture);
        const QRgb expected = endingColours.at(want.ending);
        // A quarter-opacity picture loses some precision in its colour.
        const int tolerance = want.quarter ? 4 : 0;
        EXPECT_NEAR(qRed(centre), qRed(expected), tolerance) << where;
        EXPECT_NEAR(qGreen(centre), qGreen(expected), tolerance) << where;
        EXPECT_NEAR(qBlue(centre), qBlue(expected), tolerance) << where;
        EXPECT_NEAR(qAlpha(centre), want.quarter ? 64 : 255, want.quarter ? 1 : 0) << where;
    }
}

// Each entry of setCases becomes its own test in the suite Sets.
INSTANTIATE_TEST_SUITE_P(Sets, IconSetTest, ::testing::ValuesIn(setCases));

// Tests of scaling and of failing loads, each with its own temporary directory and the same icon
// prefix as IconSetTest.
class IconFailureTest : public StyleTest {
protected:
    QString prefix() const { return QString::fromStdString(dir_.file("icon")); }
    Norvo::Test::TempDir dir_;
};

// With the style scale at 1.5, an 8-pixel SVG loaded at its natural size (-1, -1) reports 12 by
// 12, and a requested 16 by 10 reports 24 by 15: the scale multiplies each side in both cases.
TEST_F(IconFailureTest, SizesAreScaledGivenOrNot)
{
    installNew<NorvoStyle>()->setScale(1.5);
    writeSvgSquare(prefix() + "-normal.svg", qRgb(1, 1, 1), 8);
    EXPECT_EQ(iconByPrefixAbs(prefix(), QSize(-1, -1), true).availableSizes(), QList<QSize>{QSize(12, 12)});
    EXPECT_EQ(iconByPrefixAbs(prefix(), QSize(16, 10), true).availableSizes(), QList<QSize>{QSize(24, 15)});
}

// A broken -normal.svg ends the load with a null icon even though a readable .png lies next to it,
// so the older raster set is not tried once the SVG file exists.
TEST_F(IconFailureTest, UnreadableNormalSvgGivesAnEmptyIconWithoutRasterFallback)
{
    installNew<NorvoStyle>();
    Norvo::Test::writeFile((prefix() + "-normal.svg").toStdString(), "<svg not svg");
    writePngSquare(prefix() + ".png", qRgb(1, 1, 1));
    MessageLog log;
    EXPECT_TRUE(iconByPrefixAbs(prefix(), QSize(-1, -1), false).isNull());
    // (The SVG module itself reports the broken file.)
    EXPECT_FALSE(log.contains(QStringLiteral("Style::"))) << qPrintable(log.text());
    // With the flag on, the failure message names the broken SVG file by its full path.
    EXPECT_TRUE(iconByPrefixAbs(prefix(), QSize(-1, -1), true).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Style::iconByPrefixAbsSvg('%1-normal.svg') is failed").arg(prefix())))
        << qPrintable(log.text());
}

// Only the checked file is broken, so the load still succeeds. Active On falls back to the
// -normal-clicked picture, Normal On stays without a picture, and the broken file is reported.
TEST_F(IconFailureTest, UnreadableCheckedSvgFallsBackToTheClickedPicture)
{
    installNew<NorvoStyle>();
    writeSvgSquare(prefix() + "-normal.svg", qRgb(10, 0, 0));
    writeSvgSquare(prefix() + "-normal-clicked.svg", qRgb(30, 0, 0));
    Norvo::Test::writeFile((prefix() + "-checked.svg").toStdString(), "<svg not svg");
    MessageLog log;
    const QIcon icon = iconByPrefixAbs(prefix(), QSize(-1, -1), true);
    EXPECT_EQ(centreColour(ownPicture(icon, {QIcon::Active, QIcon::On})), qRgb(30, 0, 0));
    EXPECT_TRUE(ownPicture(icon, {QIcon::Normal, QIcon::On}).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Style::iconByPrefixAbsSvg('%1-checked.svg') is failed").arg(prefix())))
        << qPrintable(log.text());
}

// With no file at all the load is null either way. Only with the flag on is a message naming the
// -normal.* pattern logged, and clear() empties the log so the next check sees only what styleIcon
// logs.
TEST_F(IconFailureTest, NoPictureSetIsNullWithAWarningWhenAsked)
{
    installNew<NorvoStyle>();
    MessageLog log;
    EXPECT_TRUE(iconByPrefixAbs(prefix(), QSize(-1, -1), false).isNull());
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
    EXPECT_TRUE(iconByPrefixAbs(prefix(), QSize(-1, -1), true).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Style::iconByPrefixAbs('%1-normal.*') is failed").arg(prefix())));
    log.clear();
    // An empty name gives a null icon and still leaves a message, although styleIcon is given no
    // warning flag.
    EXPECT_TRUE(styleIcon(QString(), QSize(-1, -1)).isNull());
    EXPECT_FALSE(log.empty());
}

// One parameter of IconChainTest: the style installed, the relative icon name asked for, and the
// folder whose colour the picture must carry.
struct ChainCase {
    const char* style;
    const char* icon;
    const char* from;  // the folder the icon comes from; null: none
};

// Prints a failing case as style:icon.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.style << ":" << c.icon; }

// Read down the table: ModernDarkShadow and ModernMidShadow borrow from ModernGray, and
// ModernLightShadow from ModernStyle. ModernGray and MidStyle go on to DarkStyle when that folder
// has the icon. Under NorvoStyle, ModernStyle and ModernLightShadow, an icon found only in
// DarkStyle's folder is not found at all. For example, ModernGray with fixture/dark_only ends in
// DarkStyle, but ModernGray with fixture/modern_only finds nothing.
const ChainCase chainCases[] = {
    {"NorvoStyle", "fixture/everywhere", "NorvoStyle"},
    {"DarkStyle", "fixture/everywhere", "DarkStyle"},
    {"MidStyle", "fixture/everywhere", "MidStyle"},
    {"ModernStyle", "fixture/everywhere", "ModernStyle"},
    {"ModernGray", "fixture/everywhere", "ModernGray"},
    {"ModernDarkShadow", "fixture/everywhere", "ModernGray"},
    {"ModernMidShadow", "fixture/everywhere", "ModernGray"},
    {"ModernLightShadow", "fixture/everywhere", "ModernStyle"},
    {"DarkStyle", "fixture/norvo_only", "NorvoStyle"},
    {"ModernDarkShadow", "fixture/norvo_only", "NorvoStyle"},
    {"ModernLightShadow", "fixture/norvo_only", "NorvoStyle"},
    {"ModernGray", "fixture/dark_and_mid", "DarkStyle"},
    {"ModernDarkShadow", "fixture/dark_and_mid", "DarkStyle"},
    {"ModernMidShadow", "fixture/mid_only", "MidStyle"},
    {"ModernGray", "fixture/mid_only", "MidStyle"},
    {"MidStyle", "fixture/dark_and_mid", "MidStyle"},
    {"MidStyle", "fixture/dark_only", "DarkStyle"},
    {"ModernGray", "fixture/dark_only", "DarkStyle"},
    {"NorvoStyle", "fixture/dark_only", nullptr},
    {"ModernStyle", "fixture/dark_only", nullptr},
    {"ModernLightShadow", "fixture/dark_only", nullptr},
    {"ModernLightShadow", "fixture/modern_only", "ModernStyle"},
    {"ModernGray", "fixture/modern_only", nullptr},
    {"ModernDarkShadow", "fixture/gray_only", "ModernGray"},
    // The shadow styles' own folders are passed over for the flat style's.
    {"ModernDarkShadow", "fixture/shadows_and_norvo", "NorvoStyle"},
    {"ModernLightShadow", "fixture/shadows_and_norvo", "NorvoStyle"},
    {"NorvoStyle", "fixture/nowhere", nullptr},
};

class IconChainTest : public StyleTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(IconChainTest, StylesBorrowMissingIcons)
{
    const ChainCase& c = GetParam();
    // The style is chosen here by its name, unlike the tests that build a style object with
    // installNew.
    install(QLatin1String(c.style));
    MessageLog log;
    const QIcon icon = styleIcon(QLatin1String(c.icon), QSize(-1, -1));
    // A null folder means the search must fail: the icon is null, and a message from
    // loadIconForEngine names the relative icon.
    if (!c.from) {
        EXPECT_TRUE(icon.isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("Style::loadIconForEngine('%1') is failed").arg(QLatin1String(c.icon))))
            << qPrintable(log.text());
        return;
    }
    ASSERT_FALSE(icon.isNull());
    // Each fixture folder paints its pictures in its own folderColour, so the centre pixel tells
    // which folder served the icon.
    EXPECT_EQ(centreColour(icon.pixmap(QSize(8, 8))), folderColour(QLatin1String(c.from)));
    // A found icon must load without any message, even when it was borrowed from another folder.
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
}

INSTANTIATE_TEST_SUITE_P(Folders, IconChainTest, ::testing::ValuesIn(chainCases));

class IconEngineTest : public StyleTest {};

// The same QIcon object, never loaded again by the test, changes size and picture as the scale and
// the installed style change: 8 by 8 at first, 12 by 12 after setScale(1.5), then DarkStyle's
// picture at 8 by 8.
TEST_F(IconEngineTest, ReloadsAfterAScaleOrStyleChange)
{
    auto* style = installNew<NorvoStyle>();
    const QIcon icon = styleIcon(QStringLiteral("fixture/everywhere"), QSize(-1, -1));
    // A request of 100 by 100 is not honoured: pixmap and actualSize both give the icon's own 8 by
    // 8.
    EXPECT_EQ(icon.pixmap(QSize(100, 100)).size(), QSize(8, 8));
    EXPECT_EQ(icon.actualSize(QSize(100, 100)), QSize(8, 8));
    style->setScale(1.5);
    EXPECT_EQ(icon.pixmap(QSize(100, 100)).size(), QSize(12, 12));
    EXPECT_EQ(icon.actualSize(QSize(100, 100)), QSize(12, 12));
    EXPECT_EQ(centreColour(icon.pixmap(QSize(100, 100))), folderColour(QStringLiteral("NorvoStyle")));

    // After the switch to DarkStyle the picture comes from that folder, and the size is 8 by 8
    // again; the earlier scale of 1.5 is not carried over.
    install(QStringLiteral("DarkStyle"));
    EXPECT_EQ(centreColour(icon.pixmap(QSize(100, 100))), folderColour(QStringLiteral("DarkStyle")));
    EXPECT_EQ(icon.pixmap(QSize(100, 100)).size(), QSize(8, 8));

    // A copy of the icon follows the style as well.
    QIcon copy = icon;
    // detach gives the copy data of its own, and the copy still follows the next style change;
    // ModernLightShadow yields ModernStyle's picture, as in chainCases.
    copy.detach();
    install(QStringLiteral("ModernLightShadow"));
    EXPECT_EQ(centreColour(copy.pixmap(QSize(100, 100))), folderColour(QStringLiteral("ModernStyle")));
}

// The 8 by 8 icon painted into a 20 by 20 rectangle starts at (20 − 8) / 2 = 6 and covers 6 to 13
// on both axes. So (6, 6) and (13, 13) take the folder colour, while (5, 10) and (14, 10), just
// outside, keep the transparent fill 0.
TEST_F(IconEngineTest, PaintsCentredInTheRectangle)
{
    installNew<NorvoStyle>();
    const QIcon icon = styleIcon(QStringLiteral("fixture/everywhere"), QSize(-1, -1));
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(0);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(0, 0, 20, 20));
    }
    const QRgb colour = folderColour(QStringLiteral("NorvoStyle"));
    EXPECT_EQ(image.pixel(6, 6), colour);
    EXPECT_EQ(image.pixel(13, 13), colour);
    EXPECT_EQ(image.pixel(5, 10), 0u);
    EXPECT_EQ(image.pixel(14, 10), 0u);
}

// A name that starts with the resource path names one folder outright: DarkStyle's picture is
// shown under NorvoStyle and is still shown after ModernStyle is installed.
TEST_F(IconEngineTest, AbsoluteNamesSkipTheEngine)
{
    installNew<NorvoStyle>();
    const QIcon icon = styleIcon(QStringLiteral(":/Styles/DarkStyle/fixture/everywhere"), QSize(-1, -1));
    EXPECT_EQ(centreColour(icon.pixmap(QSize(8, 8))), folderColour(QStringLiteral("DarkStyle")));
    install(QStringLiteral("ModernStyle"));
    EXPECT_EQ(centreColour(icon.pixmap(QSize(8, 8))), folderColour(QStringLiteral("DarkStyle")));
}

// Under a style from QStyleFactory a relative name still resolves, and it resolves in the
// NorvoStyle folder.
TEST_F(IconEngineTest, RelativeNamesUnderAQtStyleEndInTheNorvoFolder)
{
    install(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon icon = styleIcon(QStringLiteral("fixture/norvo_only"), QSize(-1, -1));
    EXPECT_EQ(centreColour(icon.pixmap(QSize(8, 8))), folderColour(QStringLiteral("NorvoStyle")));
}

class StandardIconTest : public StyleTest {};

TEST_F(StandardIconTest, ComeFromTheStdFolderAndNameTheButtonsIcon)
{
    // Under DarkStyle the warning icon names std/MessageBoxWarning on the button and matches the
    // NorvoStyle folder's SVG rendered at its natural size and scale 1.
    auto* style = installNew<DarkStyle>();
    QPushButton button;
    const QIcon icon = style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &button);
    EXPECT_EQ(button.property(Property::Icon).toString(), QStringLiteral("std/MessageBoxWarning"));
    QSvgRenderer renderer(QStringLiteral(":/Styles/NorvoStyle/std/MessageBoxWarning-normal.svg"));
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage(), renderSvgPixmap(renderer, QSize(-1, -1), 1.0).toImage());

    QLabel label;
    // A label still gets an icon, but no Property::Icon.
    EXPECT_FALSE(style->standardIcon(QStyle::SP_FileDialogNewFolder, nullptr, &label).isNull());
    EXPECT_FALSE(label.property(Property::Icon).isValid());

    // Icons outside the table are the common style's, and name nothing.
    QPushButton other;
    const QIcon common = style->standardIcon(QStyle::SP_DialogOkButton, nullptr, &other);
    // Compared as images at 16 by 16 with what QCommonStyle itself returns for the same standard
    // pixmap.
    EXPECT_EQ(common.pixmap(QSize(16, 16)).toImage(),
              style->QCommonStyle::standardIcon(QStyle::SP_DialogOkButton).pixmap(QSize(16, 16)).toImage());
    EXPECT_FALSE(other.property(Property::Icon).isValid());
}

} // namespace
} // namespace Norvo::GuiTest
