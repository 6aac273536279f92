// Palette files: the two readers on small documents, the lookups, the files
// of a style's folder read once with their failure messages, and the
// NorvoStyle palettes holding the values they were designed with.

#include "gui/norvo_style.h"
#include "gui/palette.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/support/temp_dir.h"

#include <QStyleFactory>
#include <QXmlStreamReader>

#include <stdexcept>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// Wraps the XML text in a stream reader and returns the start palette with the entries read from
// it applied.
QPalette readStandard(const char* xml, const QPalette& start = QPalette())
{
    const QByteArray data(xml);
    QXmlStreamReader reader(data);
    return readStandardPalette(reader, start);
}

// The extended counterpart: it returns a copy of start with the read entries added.
ExtendedColorTable readExtended(const char* xml, const ExtendedColorTable& start = {})
{
    const QByteArray data(xml);
    QXmlStreamReader reader(data);
    return readExtendedPalette(reader, start);
}

// ExtendedColorTable is keyed by int role number, so the tests use these int forms of the roles
// for count and at.
constexpr int tabBorder = static_cast<int>(ExtendedRole::TabBorder);
constexpr int windowTitle = static_cast<int>(ExtendedRole::WindowTitle);

// A palette whose every colour is the sentinel, to see what a reader set.
QPalette sentinelPalette()
{
    // Every role in all three groups is set to the sentinel, so any colour that differs afterwards
    // was written by the reader.
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setColor(group, QPalette::ColorRole(role), QColor::fromRgba(sentinel));
    return palette;
}

QRgb rgb(const QPalette& p, QPalette::ColorGroup g, QPalette::ColorRole r) { return p.color(g, r).rgba(); }

TEST(StandardPaletteReader, SetsTheThreeGroupsOfANamedRole)
{
    // A standard entry carries one "r;g;b" attribute for each of the three groups.
    const QPalette p = readStandard(R"(<?xml version="1.0"?><!DOCTYPE palette><palette version="1.0">
        <color name="Window" active="1;2;3" inactive="4;5;6" disabled="7;8;9"/></palette>)",
                                    sentinelPalette());
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Window), qRgb(1, 2, 3));
    EXPECT_EQ(rgb(p, QPalette::Inactive, QPalette::Window), qRgb(4, 5, 6));
    EXPECT_EQ(rgb(p, QPalette::Disabled, QPalette::Window), qRgb(7, 8, 9));
    // Roles not named in the document keep the start palette's colour.
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Base), sentinel);
    // The reader writes a solid brush, not just a colour.
    EXPECT_EQ(p.brush(QPalette::Active, QPalette::Window).style(), Qt::SolidPattern);
}

TEST(StandardPaletteReader, AnyRootAnyDepthTrimmedNamesTrailingSemicolons)
{
    // The root element's name and the nesting depth do not matter. Names are trimmed of spaces,
    // and a trailing semicolon is ignored.
    const QPalette p = readStandard(R"(<colours><group><deeper>
        <color name="  Text " active="10;20;30;" inactive="1;1;1" disabled="2;2;2;"/>
        </deeper></group><color name="Link" active="0;140;17" inactive="0;140;17" disabled="0;0;238"/></colours>)",
                                    sentinelPalette());
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Text), qRgb(10, 20, 30));
    EXPECT_EQ(rgb(p, QPalette::Disabled, QPalette::Text), qRgb(2, 2, 2));
    EXPECT_EQ(rgb(p, QPalette::Disabled, QPalette::Link), qRgb(0, 0, 238));
}

TEST(StandardPaletteReader, SkipsUnknownNamesAndShortEntries)
{
    // NoRole is skipped, and "window" in lower case matches no role. Base has only two parts in
    // active, so all of its groups are skipped. Mid's "x" is still taken.
    const QPalette p = readStandard(R"(<palette>
        <color name="NoRole" active="1;1;1" inactive="1;1;1" disabled="1;1;1"/>
        <color name="window" active="1;1;1" inactive="1;1;1" disabled="1;1;1"/>
        <color name="Base" active="1;2" inactive="3;4;5" disabled="6;7;8"/>
        <color name="Mid" active="x;2;3" inactive="3;4;5" disabled="6;7;8"/>
        </palette>)",
                                    sentinelPalette());
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Window), sentinel);
    // Base's well-formed inactive group stays unset too, so one short group rejects the whole
    // entry.
    EXPECT_EQ(rgb(p, QPalette::Inactive, QPalette::Base), sentinel);
    // Text that is not a number reads as 0.
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Mid), qRgb(0, 2, 3));
}

TEST(StandardPaletteReader, OtherDocumentTypeThrows)
{
    try {
        // A DOCTYPE other than "palette" throws, while documents with no DOCTYPE at all, as above,
        // are read.
        readStandard(R"(<!DOCTYPE colours><palette><color name="Text" active="1;1;1" inactive="1;1;1" disabled="1;1;1"/></palette>)");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The exception carries this exact message.
        EXPECT_STREQ(e.what(), "Type of document is not a palette");
    }
}

TEST(StandardPaletteReader, XmlErrorDiscardsEveryEntry)
{
    const QPalette start = sentinelPalette();
    // A malformed document returns the start palette unchanged, even though two valid entries came
    // before the error, so entries take effect only after the whole document parses.
    const QPalette p = readStandard(R"(<palette>
        <color name="Text" active="1;1;1" inactive="1;1;1" disabled="1;1;1"/>
        <color name="Base" active="1;1;1" inactive="1;1;1" disabled="1;1;1"/>
        <broken</palette>)",
                                    start);
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Text), sentinel);
    EXPECT_EQ(rgb(p, QPalette::Active, QPalette::Base), sentinel);
}

// One extended entry: the text of its active attribute, whether a colour should be stored, and the
// colour expected.
struct ExtendedCase {
    const char* active;
    bool stored;
    QRgb colour;
};

// (A test name must not hold ';'.)
void PrintTo(const ExtendedCase& c, std::ostream* os) { *os << '"' << QString::fromLatin1(c.active).replace(';', ',').toStdString() << '"'; }

class ExtendedEntryTest : public ::testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedEntryTest, ThreeOrFourPartsAreAColour)
{
    const ExtendedCase& c = GetParam();
    // Extended entries are read only from the active attribute.
    const QByteArray xml = QByteArray("<palette><color name=\"TabBorder\" active=\"") + c.active + "\"/></palette>";
    const ExtendedColorTable table = readExtended(xml.constData());
    // The count is checked first with ASSERT, so at is never reached for a role that was not
    // stored.
    ASSERT_EQ(table.count(tabBorder), c.stored ? 1u : 0u) << c.active;
    if (c.stored) {
        EXPECT_EQ(table.at(tabBorder), c.colour) << c.active;
    }
}

// Three parts give alpha 255, and four give the alpha stated. Empty parts between semicolons are
// dropped, so ";1;;2;3;0;" reads as 1, 2, 3, 0. Two parts, five parts or empty text store nothing.
INSTANTIATE_TEST_SUITE_P(Parts, ExtendedEntryTest,
                         ::testing::Values(ExtendedCase{"1;2;3", true, qRgba(1, 2, 3, 255)},
                                           ExtendedCase{"1;2;3;", true, qRgba(1, 2, 3, 255)},
                                           ExtendedCase{"1;2;3;4", true, qRgba(1, 2, 3, 4)},
                                           ExtendedCase{";1;;2;3;0;", true, qRgba(1, 2, 3, 0)},
                                           ExtendedCase{"1;2", false, 0}, ExtendedCase{"1;2;3;4;5", false, 0},
                                           ExtendedCase{"", false, 0}));

TEST(ExtendedPaletteReader, SkipsNoneAndUnknownNamesLaterEntriesWin)
{
    // "None" and unknown names are skipped, nested elements and padded names count, and the later
    // TabBorder replaces the earlier one, which leaves 2 entries.
    const ExtendedColorTable table = readExtended(R"(<!DOCTYPE palette><palette>
        <color name="None" active="1;1;1;1"/>
        <color name="Nothing" active="1;1;1;1"/>
        <color name="TabBorder" active="1;1;1;1"/>
        <nested><color name=" TabBorder " active="2;2;2;2"/></nested>
        <color name="IndicatorArrowHidhlight" active="3;3;3"/>
        </palette>)");
    // Only TabBorder and IndicatorArrowHidhlight remain, since the repeated TabBorder adds no new
    // key.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(tabBorder), qRgba(2, 2, 2, 2));
    EXPECT_EQ(table.at(static_cast<int>(ExtendedRole::IndicatorArrowHidhlight)), qRgba(3, 3, 3, 255));
}

TEST(ExtendedPaletteReader, StartsFromTheGivenTableAndKeepsItOnErrors)
{
    const ExtendedColorTable start{{windowTitle, qRgba(9, 9, 9, 9)}};
    // The read begins from a copy of start, so WindowTitle stays and TabBorder is added, making 2
    // entries.
    const ExtendedColorTable read = readExtended(R"(<palette><color name="TabBorder" active="1;1;1"/></palette>)", start);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at(windowTitle), qRgba(9, 9, 9, 9));
    const ExtendedColorTable broken =
        readExtended(R"(<palette><color name="TabBorder" active="1;1;1"/></palette><extra>)", start);
    EXPECT_EQ(broken, start);
    // A non-palette DOCTYPE throws from the extended reader too.
    EXPECT_THROW(readExtended(R"(<!DOCTYPE html><palette/>)"), std::runtime_error);
}

TEST(ExtendedRoles, NamesAndNumbers)
{
    // Roles are numbered 0 through 128; a number outside that range gives a null name.
    EXPECT_EQ(extendedRoleCount, 129);
    EXPECT_STREQ(extendedRoleName(0), "None");
    EXPECT_STREQ(extendedRoleName(47), "WindowTitle");
    EXPECT_STREQ(extendedRoleName(86), "ComboBoxFrameColor");
    EXPECT_STREQ(extendedRoleName(128), "SliderRightColor");
    EXPECT_EQ(extendedRoleName(129), nullptr);
    EXPECT_EQ(extendedRoleName(-1), nullptr);
    // Lookup by name is exact: a spelling that differs only in the case of one letter gives -1.
    EXPECT_EQ(extendedRoleByName(QStringLiteral("TooLButtonBorder")), 77);
    EXPECT_EQ(extendedRoleByName(QStringLiteral("ToolButtonBorder")), -1);
    // Every role's name maps back to its own number.
    for (int role = 0; role < extendedRoleCount; ++role)
        EXPECT_EQ(extendedRoleByName(QLatin1String(extendedRoleName(role))), role);
}

TEST(ExtendedLookup, TableColourOrFallback)
{
    // lookupExtendedColor returns the table's colour when the role is present, and the fallback
    // otherwise. It accepts an int or an ExtendedRole.
    const ExtendedColorTable table{{tabBorder, qRgba(1, 2, 3, 4)}};
    const QColor fallback(9, 8, 7);
    EXPECT_EQ(lookupExtendedColor(table, tabBorder, fallback).rgba(), qRgba(1, 2, 3, 4));
    EXPECT_EQ(lookupExtendedColor(table, ExtendedRole::TabBorder, fallback).rgba(), qRgba(1, 2, 3, 4));
    EXPECT_EQ(lookupExtendedColor(table, windowTitle, fallback), fallback);
    // Role 0 ("None") is never stored by the readers, so it always comes back as the fallback.
    EXPECT_EQ(lookupExtendedColor(table, 0, fallback), fallback);
    // An invalid fallback is handed back as it is.
    EXPECT_FALSE(lookupExtendedColor(table, windowTitle, QColor()).isValid());
}

class StyleFilesTest : public StyleTest {};

TEST_F(StyleFilesTest, ExtendedColorOfTheApplicationStyle)
{
    const QColor fallback(1, 2, 3);
    // extendedColor uses the installed application style. With NorvoStyle, TabBorder matches the
    // designed white.
    install(QStringLiteral("NorvoStyle"));
    EXPECT_EQ(extendedColor(ExtendedRole::TabBorder, fallback).rgba(), qRgba(255, 255, 255, 255));
    // A role the NorvoStyle file does not name.
    EXPECT_EQ(extendedColor(ExtendedRole::TabBackgroundColor, fallback), fallback);
    install(QStringLiteral("NorvoOldStyle"));
    // NorvoOldStyle and Fusion provide no table for this role, so the fallback comes back.
    EXPECT_EQ(extendedColor(ExtendedRole::TabBorder, fallback), fallback);
    install(QStyleFactory::create(QStringLiteral("Fusion")));
    EXPECT_EQ(extendedColor(ExtendedRole::TabBorder, fallback), fallback);
}

TEST_F(StyleFilesTest, MissingFilesLeaveTheDefaultsWithADebugLine)
{
    // ResourcePath is changed before either palette is first read, so both reads look in the
    // missing folder.
    NorvoStyle style;
    style.setProperty(Property::ResourcePath, QStringLiteral(":/Styles/Nowhere/"));
    MessageLog log;
    EXPECT_EQ(style.standardPalette(), QPalette());
    EXPECT_TRUE(style.extendedPalette()->empty());
    // One debug line per file. Both use the wording "standard palette file", the extended file
    // included.
    ASSERT_EQ(log.messages().size(), 2) << qPrintable(log.text());
    EXPECT_EQ(log.messages()[0].type, QtDebugMsg);
    EXPECT_EQ(log.messages()[0].text,
              QStringLiteral("Can not find standard palette file: :/Styles/Nowhere/Standard.palette"));
    EXPECT_EQ(log.messages()[1].text,
              QStringLiteral("Can not find standard palette file: :/Styles/Nowhere/Extended.palette"));
}

TEST_F(StyleFilesTest, RejectedFilesLeaveTheDefaultsWithADebugLine)
{
    Norvo::Test::TempDir dir;
    // ResourcePath is a folder prefix that is joined directly to file names, as the messages show,
    // so it needs the trailing slash.
    const QString folder = QString::fromStdString(dir.path().string()) + QLatin1Char('/');
    // Both files are well-formed XML with the wrong DOCTYPE, so they open but fail to parse.
    for (const char* name : {"Standard.palette", "Extended.palette"})
        Norvo::Test::writeFile(dir.file(name), "<!DOCTYPE colours><palette><color name=\"Text\" active=\"1;1;1\" "
                                        "inactive=\"1;1;1\" disabled=\"1;1;1\"/></palette>");
    NorvoStyle style;
    style.setProperty(Property::ResourcePath, folder);
    MessageLog log;
    EXPECT_EQ(style.standardPalette(), QPalette());
    EXPECT_TRUE(style.extendedPalette()->empty());
    ASSERT_EQ(log.messages().size(), 2) << qPrintable(log.text());
    // A parse failure gets its own message, which differs from the one for a missing file.
    EXPECT_EQ(log.messages()[0].text, QStringLiteral("Can not parse standard palette file: ") + folder + "Standard.palette");
    EXPECT_EQ(log.messages()[1].text, QStringLiteral("Can not parse standard palette file: ") + folder + "Extended.palette");
}

TEST_F(StyleFilesTest, EachFileIsReadOncePerStyle)
{
    NorvoStyle style;
    // The first calls read and keep both palettes, so changing ResourcePath afterwards has no
    // effect.
    const QPalette first = style.standardPalette();
    const ExtendedColorTable* table = style.extendedPalette();
    const size_t entries = table->size();
    style.setProperty(Property::ResourcePath, QStringLiteral(":/Styles/Nowhere/"));
    MessageLog log;
    EXPECT_EQ(style.standardPalette(), first);
    // The same table pointer comes back, its size is unchanged, and nothing is logged, so neither
    // file was read again.
    EXPECT_EQ(style.extendedPalette(), table);
    EXPECT_EQ(table->size(), entries);
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
    // A new style reads the files again.
    DarkStyle dark;
    // A second style object reads its own folder's files, and DarkStyle's window colour differs
    // from NorvoStyle's.
    EXPECT_NE(dark.standardPalette().color(QPalette::Active, QPalette::Window),
              first.color(QPalette::Active, QPalette::Window));
}

// One standard role with its three group colours.
struct StandardRow {
    QPalette::ColorRole role;
    QRgb active, inactive, disabled;
};

// NorvoStyle's designed standard colours.
const StandardRow norvoStandard[] = {
    {QPalette::WindowText, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(128, 128, 128)},
    {QPalette::Button, qRgb(185, 185, 185), qRgb(185, 185, 185), qRgb(205, 207, 210)},
    {QPalette::Light, qRgb(245, 245, 245), qRgb(245, 245, 245), qRgb(245, 245, 245)},
    {QPalette::Midlight, qRgb(125, 125, 125), qRgb(125, 125, 125), qRgb(144, 144, 144)},
    {QPalette::Dark, qRgb(85, 85, 85), qRgb(85, 85, 85), qRgb(85, 85, 85)},
    {QPalette::Mid, qRgb(199, 199, 199), qRgb(203, 203, 203), qRgb(199, 199, 199)},
    {QPalette::Text, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(199, 199, 199)},
    {QPalette::BrightText, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::ButtonText, qRgb(10, 10, 10), qRgb(10, 10, 10), qRgb(128, 128, 128)},
    {QPalette::Base, qRgb(246, 246, 246), qRgb(246, 246, 246), qRgb(239, 239, 239)},
    {QPalette::Window, qRgb(230, 230, 230), qRgb(230, 230, 230), qRgb(230, 230, 230)},
    {QPalette::Shadow, qRgb(125, 125, 125), qRgb(125, 125, 125), qRgb(125, 125, 125)},
    {QPalette::Highlight, qRgb(174, 174, 174), qRgb(174, 174, 174), qRgb(174, 174, 174)},
    {QPalette::HighlightedText, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {QPalette::Link, qRgb(0, 140, 17), qRgb(0, 140, 17), qRgb(0, 0, 238)},
    {QPalette::LinkVisited, qRgb(0, 140, 17), qRgb(0, 140, 17), qRgb(82, 24, 139)},
    {QPalette::AlternateBase, qRgb(224, 224, 224), qRgb(224, 224, 224), qRgb(224, 224, 224)},
    {QPalette::ToolTipBase, qRgb(255, 255, 220), qRgb(255, 255, 220), qRgb(255, 255, 220)},
    {QPalette::ToolTipText, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
};

// All 19 rows of the table are checked across all three groups.
TEST(NorvoStylePalettes, StandardColours)
{
    const NorvoStyle style;
    const QPalette p = style.standardPalette();
    for (const StandardRow& row : norvoStandard) {
        EXPECT_EQ(rgb(p, QPalette::Active, row.role), row.active) << row.role;
        EXPECT_EQ(rgb(p, QPalette::Inactive, row.role), row.inactive) << row.role;
        EXPECT_EQ(rgb(p, QPalette::Disabled, row.role), row.disabled) << row.role;
    }
}

// NorvoStyle's designed extended colours, r;g;b;a.
const std::pair<ExtendedRole, QRgb> norvoExtended[] = {
    {ExtendedRole::ToolButtonHighlight, qRgba(81, 81, 91, 255)},
    {ExtendedRole::MenuItemHighlight, qRgba(81, 81, 91, 255)},
    {ExtendedRole::Splitter1, qRgba(255, 255, 255, 128)},
    {ExtendedRole::ChartPen, qRgba(0, 0, 0, 255)},
    {ExtendedRole::ChartGrid, qRgba(187, 187, 187, 255)},
    {ExtendedRole::Layers1, qRgba(255, 0, 0, 255)},
    {ExtendedRole::Layers2, qRgba(255, 255, 255, 255)},
    {ExtendedRole::Layers3, qRgba(0, 0, 0, 255)},
    {ExtendedRole::ColorComponent1, qRgba(85, 85, 85, 255)},
    {ExtendedRole::RangeGradientSlider1, qRgba(135, 131, 126, 255)},
    {ExtendedRole::RangeGradientSlider2, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ColorWidget2Pen, qRgba(200, 0, 0, 255)},
    {ExtendedRole::ColorPalette1, qRgba(0, 0, 0, 100)},
    {ExtendedRole::ColorPalette2, qRgba(255, 255, 255, 155)},
    {ExtendedRole::ColorPaletteDelimiter, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ColorPaletteInnerFrame, qRgba(217, 217, 217, 255)},
    {ExtendedRole::ColorPaletteGradient0, qRgba(119, 119, 119, 255)},
    {ExtendedRole::ColorPaletteGradient1, qRgba(185, 185, 185, 255)},
    {ExtendedRole::ColorPaletteGradient2, qRgba(0, 0, 3, 0)},
    {ExtendedRole::ColorBasketDark, qRgba(153, 153, 153, 255)},
    {ExtendedRole::ColorBasketLight, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ColorBasketSelected, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ColorBasketNormal, qRgba(0, 0, 0, 0)},
    {ExtendedRole::ColorButton1, qRgba(192, 220, 192, 255)},
    {ExtendedRole::ColorButton2, qRgba(217, 217, 217, 255)},
    {ExtendedRole::ColorButton3, qRgba(119, 119, 119, 255)},
    {ExtendedRole::ColorButton4, qRgba(185, 185, 185, 255)},
    {ExtendedRole::ColorButton5, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ComponentDark, qRgba(162, 162, 162, 255)},
    {ExtendedRole::ComponentLight, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ViewportTilteScheme, qRgba(255, 255, 255, 160)},
    {ExtendedRole::ZipViewUiBase, qRgba(255, 255, 255, 255)},
    {ExtendedRole::ZipViewUiHighlight, qRgba(176, 176, 176, 255)},
    {ExtendedRole::ZipViewUiText, qRgba(112, 112, 112, 255)},
    {ExtendedRole::OverlayEdge, qRgba(0, 160, 255, 255)},
    {ExtendedRole::OverlayTransparent, qRgba(0, 160, 255, 100)},
    {ExtendedRole::SwatchesLine, qRgba(85, 85, 85, 255)},
    {ExtendedRole::HintText, qRgba(255, 255, 255, 255)},
    {ExtendedRole::HintBackground, qRgba(136, 136, 136, 255)},
    {ExtendedRole::SepartingLines, qRgba(112, 112, 112, 255)},
    {ExtendedRole::TabLineHighlight, qRgba(85, 85, 85, 255)},
    {ExtendedRole::TabLineShadow, qRgba(161, 161, 161, 255)},
    {ExtendedRole::TabShadow, qRgba(199, 199, 199, 255)},
    {ExtendedRole::TabBorder, qRgba(255, 255, 255, 255)},
    {ExtendedRole::WindowTitle, qRgba(75, 75, 75, 255)},
    {ExtendedRole::WindowBorder, qRgba(125, 125, 125, 255)},
    {ExtendedRole::RulersBackground, qRgba(255, 255, 255, 255)},
    {ExtendedRole::RulersMarks, qRgba(0, 0, 0, 255)},
    {ExtendedRole::RulersMouseMark, qRgba(136, 136, 136, 255)},
    {ExtendedRole::NavigatorTicks, qRgba(136, 136, 136, 255)},
    {ExtendedRole::RollupHeaderColor, qRgba(200, 200, 200, 255)},
    {ExtendedRole::IndicatorArrowBase, qRgba(85, 85, 85, 255)},
    {ExtendedRole::IndicatorArrowShadow, qRgba(85, 85, 85, 255)},
    {ExtendedRole::IndicatorArrowHidhlight, qRgba(255, 255, 255, 255)},
    {ExtendedRole::IndicatorArrowDisabled, qRgba(200, 200, 200, 255)},
    {ExtendedRole::SliderFrame, qRgba(100, 100, 100, 255)},
    {ExtendedRole::SliderArrow, qRgba(100, 100, 100, 255)},
    {ExtendedRole::TopBarBackground, qRgba(106, 106, 106, 255)},
    {ExtendedRole::ProgressBarBackground, qRgba(200, 200, 200, 255)},
    {ExtendedRole::ProgressBarItem, qRgba(106, 106, 106, 255)},
    {ExtendedRole::ShowCaseCheckedItem, qRgba(198, 198, 198, 255)},
    {ExtendedRole::WindowBase, qRgba(224, 224, 224, 255)},
    {ExtendedRole::WindowAlternateBase, qRgba(217, 217, 217, 255)},
    {ExtendedRole::DualSliderMiddleArea, qRgba(81, 81, 91, 255)},
    {ExtendedRole::ViewportSplitterLine, qRgba(125, 125, 125, 255)},
    {ExtendedRole::ViewportSplitterLineDisabled, qRgba(128, 128, 128, 255)},
    {ExtendedRole::ActiveTabHeaderColor, qRgba(230, 230, 230, 255)},
    {ExtendedRole::TabSelectedTextColor, qRgba(10, 10, 10, 255)},
    {ExtendedRole::RollupHeaderTextColor, qRgba(10, 10, 10, 255)},
    {ExtendedRole::RollupTableInnerBorderColor, qRgba(199, 199, 199, 255)},
    {ExtendedRole::DockingUnderTabTitleLineColor, qRgba(125, 125, 125, 255)},
    {ExtendedRole::DockingWindowBorderColor, qRgba(125, 125, 125, 255)},
    {ExtendedRole::DockingFilterFooterSeparatorColor, qRgba(230, 230, 230, 255)},
    {ExtendedRole::ScrollAreaDelimeter, qRgba(125, 125, 125, 255)},
    {ExtendedRole::NavigatorImageFrameColor, qRgba(190, 60, 60, 255)},
    {ExtendedRole::RGBSliderHandleColor, qRgba(0, 0, 0, 255)},
    {ExtendedRole::NewDockPresetClickedColor, qRgba(224, 224, 224, 255)},
    {ExtendedRole::NewDockPresetHoveredColor, qRgba(224, 224, 224, 255)},
    {ExtendedRole::NewDockPresetCheskedColor, qRgba(224, 224, 224, 255)},
    {ExtendedRole::HistoryDefaultColor, qRgba(215, 215, 215, 255)},
    {ExtendedRole::FileInfoDefaultColor, qRgba(246, 246, 246, 255)},
    {ExtendedRole::FileInfoAlternativeColor, qRgba(224, 224, 224, 255)},
    {ExtendedRole::NotificationsNewsItemBackgroundColor, qRgba(245, 245, 245, 255)},
    // Added so that the look never draws an unset colour.
    {ExtendedRole::ComboBoxFrameColor, qRgba(125, 125, 125, 255)},
};

TEST(NorvoStylePalettes, ExtendedColoursAndNoOthers)
{
    const NorvoStyle style;
    const ExtendedColorTable& table = *style.extendedPalette();
    // The table must hold exactly these 84 entries, so the file names no role beyond them.
    EXPECT_EQ(std::size(norvoExtended), 84u);
    EXPECT_EQ(table.size(), std::size(norvoExtended));
    for (const auto& [role, colour] : norvoExtended) {
        // ASSERT stops the loop before at is used on a role that is missing.
        ASSERT_EQ(table.count(static_cast<int>(role)), 1u) << extendedRoleName(static_cast<int>(role));
        EXPECT_EQ(table.at(static_cast<int>(role)), colour) << extendedRoleName(static_cast<int>(role));
    }
}

} // namespace
} // namespace Norvo::GuiTest
