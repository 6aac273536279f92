// Pictures of the style folders: names resolved against the application
// style, the borrowing between folders, the scaled loading of SVG and raster
// pictures, the checkerboard, cache keys, cursors, and every picture and
// palette each style ships loading without a word.

#include "gui/icon_engine.h"
#include "gui/norvo_style.h"
#include "gui/resources.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

class ResourcesTest : public StyleTest {
protected:
    // Returns the absolute path of a file inside the per-test temporary directory, as a QString.
    QString file(const char* name) const { return QString::fromStdString(dir_.file(name)); }
    Norvo::Test::TempDir dir_;
};

TEST_F(ResourcesTest, StyleFilePathKeepsAbsoluteNames)
{
    install(QStringLiteral("NorvoStyle"));
    // Each of these counts as absolute and comes back unchanged: the empty name, a resource path,
    // a Unix path, a leading "$", a drive prefix and a leading backslash.
    for (const char* name : {"", ":/x.png", "/tmp/x.png", "$HOME", "C:x", "\\x"}) {
        EXPECT_TRUE(isAbsoluteStyleName(QLatin1String(name))) << name;
        EXPECT_EQ(styleFilePath(QLatin1String(name)), QLatin1String(name));
    }
    // Relative names get the prefix ":/Styles/" followed by the installed style's name and a
    // slash.
    EXPECT_EQ(styleFilePath(QStringLiteral("skin/a.png")), QStringLiteral(":/Styles/NorvoStyle/skin/a.png"));
    EXPECT_EQ(styleFilePath(QStringLiteral("x")), QStringLiteral(":/Styles/NorvoStyle/x"));
    install(QStringLiteral("DarkStyle"));
    EXPECT_EQ(styleFilePath(QStringLiteral("skin/a.png")), QStringLiteral(":/Styles/DarkStyle/skin/a.png"));
    install(QStringLiteral("NorvoOldStyle"));
    // NorvoOldStyle is the exception: it resolves into ":/OldStyle/", not into a folder named
    // after itself.
    EXPECT_EQ(styleFilePath(QStringLiteral("skin/a.png")), QStringLiteral(":/OldStyle/skin/a.png"));
    install(QStyleFactory::create(QStringLiteral("Fusion")));
    // For a style outside the family, such as Fusion, a relative name is returned as it stands.
    EXPECT_EQ(styleFilePath(QStringLiteral("skin/a.png")), QStringLiteral("skin/a.png"));
}

// Describes one lookup of a fixture picture that exists only in some style folders. The field from
// names the folder whose colour the loaded picture must show.
struct BorrowCase {
    const char* style;
    const char* picture;
    const char* from;  // the folder whose picture is shown; null: none has it
};

// Lets googletest print a case as style:picture in failure messages instead of dumping the raw
// struct bytes.
void PrintTo(const BorrowCase& c, std::ostream* os) { *os << c.style << ":" << c.picture; }

// A style uses its own copy when it has one. A picture found only in DarkStyle and NorvoStyle
// comes from DarkStyle for MidStyle, ModernGray and ModernDarkShadow, and from NorvoStyle for the
// other Modern styles. A DarkStyle-only picture is not found by NorvoStyle or ModernStyle.
const BorrowCase borrowCases[] = {
    {"NorvoStyle", "fixture/picture_everywhere.svg", "NorvoStyle"},
    {"DarkStyle", "fixture/picture_everywhere.svg", "DarkStyle"},
    {"ModernMidShadow", "fixture/picture_everywhere.svg", "ModernMidShadow"},
    {"DarkStyle", "fixture/picture_norvo_only.svg", "NorvoStyle"},
    {"ModernLightShadow", "fixture/picture_norvo_only.svg", "NorvoStyle"},
    {"MidStyle", "fixture/picture_dark_and_norvo.svg", "DarkStyle"},
    {"ModernGray", "fixture/picture_dark_and_norvo.svg", "DarkStyle"},
    {"ModernDarkShadow", "fixture/picture_dark_and_norvo.svg", "DarkStyle"},
    {"ModernStyle", "fixture/picture_dark_and_norvo.svg", "NorvoStyle"},
    {"ModernMidShadow", "fixture/picture_dark_and_norvo.svg", "NorvoStyle"},
    {"ModernLightShadow", "fixture/picture_dark_and_norvo.svg", "NorvoStyle"},
    {"MidStyle", "fixture/picture_dark_only.svg", "DarkStyle"},
    {"NorvoStyle", "fixture/picture_dark_only.svg", nullptr},
    {"ModernStyle", "fixture/picture_dark_only.svg", nullptr},
    {"NorvoStyle", "fixture/no_such_picture.svg", nullptr},
};

class BorrowTest : public StyleTest, public ::testing::WithParamInterface<BorrowCase> {};

TEST_P(BorrowTest, LoadPixmapBorrowsByTheApplicationStyleName)
{
    const BorrowCase& c = GetParam();
    // qobject_cast gives null for a style outside the NorvoStyle family, and the assertion then
    // stops the case.
    auto* style = qobject_cast<NorvoStyle*>(install(QLatin1String(c.style)));
    ASSERT_NE(style, nullptr);
    QPixmap pixmap;
    // The pixmap cache key is this style's resource path followed by the picture name, whichever
    // folder supplied the file.
    const QString key = style->resourcePath() + QLatin1String(c.picture);
    MessageLog log;
    // On failure, loadPixmap must return false, leave the pixmap null, log a message naming the
    // picture and cache nothing under the key.
    if (!c.from) {
        EXPECT_FALSE(style->loadPixmap(c.picture, pixmap));
        EXPECT_TRUE(pixmap.isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("loadPixmap('%1')").arg(QLatin1String(c.picture))));
        EXPECT_FALSE(QPixmapCache::find(key, &pixmap));
        return;
    }
    ASSERT_TRUE(style->loadPixmap(c.picture, pixmap));
    // Each fixture folder paints its pictures in its own colour, so the centre pixel shows which
    // folder was used. At scale 1, the picture is 8 by 8.
    EXPECT_EQ(centreColour(pixmap), folderColour(QLatin1String(c.from)));
    EXPECT_EQ(pixmap.size(), QSize(8, 8));
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
    // Kept under this style's own name for the picture, whichever folder
    // had it.
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    // Equal cache keys mean the caller received the cached pixmap itself, not a fresh load.
    EXPECT_EQ(cached.cacheKey(), pixmap.cacheKey());
}

INSTANTIATE_TEST_SUITE_P(Folders, BorrowTest, ::testing::ValuesIn(borrowCases));

TEST_F(ResourcesTest, LoadPixmapScalesAndComesFromTheCacheAfterwards)
{
    auto* style = installNew<NorvoStyle>();
    style->setScale(1.5);
    QPixmap pixmap;
    ASSERT_TRUE(style->loadPixmap("fixture/picture_everywhere.svg", pixmap));
    // 8 pixels times the scale of 1.5 gives 12.
    EXPECT_EQ(pixmap.size(), QSize(12, 12));
    // The cache answers until it is cleared, even at another scale.
    style->setScale(2.0);
    QPixmap again;
    ASSERT_TRUE(style->loadPixmap("fixture/picture_everywhere.svg", again));
    // The cache key holds no scale, so at scale 2.0 the old 12 by 12 pixmap still comes back. Only
    // after clearing the cache does a reload give 8 times 2 = 16.
    EXPECT_EQ(again.cacheKey(), pixmap.cacheKey());
    QPixmapCache::clear();
    ASSERT_TRUE(style->loadPixmap("fixture/picture_everywhere.svg", again));
    EXPECT_EQ(again.size(), QSize(16, 16));
}

TEST_F(ResourcesTest, EmptyPatternCells)
{
    auto* style = installNew<NorvoStyle>();
    style->setScale(1.5);
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(204, 204, 204);
    // A cell below 1 is 3 scaled pixels: 4.5 rounds to 5.
    const QImage image = style->emptyPattern(0).toImage();
    // The image is two cells per side, 10 by 10. The top-left and bottom-right 5-pixel cells are
    // white and the other two are grey (204).
    ASSERT_EQ(image.size(), QSize(10, 10));
    EXPECT_EQ(image.pixel(0, 0), white);
    EXPECT_EQ(image.pixel(4, 4), white);
    EXPECT_EQ(image.pixel(5, 0), grey);
    EXPECT_EQ(image.pixel(0, 5), grey);
    EXPECT_EQ(image.pixel(9, 4), grey);
    EXPECT_EQ(image.pixel(5, 5), white);
    EXPECT_EQ(image.pixel(9, 9), white);
    QPixmap cached;
    // The checkerboard is cached under the style folder path, "emptyPattern_" and the requested
    // cell argument.
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral(":/Styles/NorvoStyle/emptyPattern_0"), &cached));

    // A cell argument of 4 gives 4-pixel cells and an 8 by 8 image, not scaled by 1.5.
    const QImage four = style->emptyPattern(4).toImage();
    ASSERT_EQ(four.size(), QSize(8, 8));
    EXPECT_EQ(four.pixel(3, 3), white);
    EXPECT_EQ(four.pixel(4, 3), grey);
    // -2 is below 1, so it gives the same 10 by 10 image as 0, yet it is cached under its own key
    // ending in "_-2".
    EXPECT_EQ(style->emptyPattern(-2).size(), QSize(10, 10));
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral(":/Styles/NorvoStyle/emptyPattern_-2"), &cached));
}

TEST_F(ResourcesTest, ScaledSvgLoading)
{
    auto* style = installNew<NorvoStyle>();
    // Writes an SVG square 8 units wide, filled with the given colour, into the temporary
    // directory.
    writeSvgSquare(file("square.svg"), qRgb(1, 2, 3), 8);
    QPixmap pixmap;
    ASSERT_TRUE(loadScaledPixmap(pixmap, file("square.svg")));
    EXPECT_EQ(pixmap.size(), QSize(8, 8));
    EXPECT_EQ(centreColour(pixmap), qRgb(1, 2, 3));
    style->setScale(1.3);
    ASSERT_TRUE(loadScaledPixmap(pixmap, file("square.svg")));
    EXPECT_EQ(pixmap.size(), QSize(10, 10));  // 8 x 1.3 = 10.4
    // A given size is taken at scale 1, and any letter case of ".svg" is SVG.
    QFile::copy(file("square.svg"), file("upper.SVG"));
    ASSERT_TRUE(loadScaledPixmap(pixmap, file("upper.SVG"), QSize(10, 20)));
    EXPECT_EQ(pixmap.size(), QSize(10, 20));
}

TEST_F(ResourcesTest, MissingOrBrokenSvgLeavesThePixmapAlone)
{
    installNew<NorvoStyle>();
    Norvo::Test::writeFile(dir_.file("broken.svg"), "<svg this is not");
    // A distinct 3 by 3 pixmap whose cache key shows whether a failed load replaced it.
    const QPixmap before = QPixmap::fromImage(QImage(3, 3, QImage::Format_ARGB32));
    for (const char* name : {"broken.svg", "absent.svg"}) {
        QPixmap pixmap = before;
        MessageLog log;
        EXPECT_FALSE(loadScaledPixmap(pixmap, file(name))) << name;
        // For a broken or absent SVG, the pixmap must remain the very same object.
        EXPECT_EQ(pixmap.cacheKey(), before.cacheKey()) << name;
    }
    QPixmap pixmap = before;
    // An absent raster file, unlike an SVG, leaves the pixmap null instead of keeping its old
    // content.
    EXPECT_FALSE(loadScaledPixmap(pixmap, file("absent.png")));
    EXPECT_TRUE(pixmap.isNull());
}

TEST_F(ResourcesTest, ScaledRasterLoading)
{
    auto* style = installNew<NorvoStyle>();
    QImage wide(8, 4, QImage::Format_ARGB32);
    wide.fill(qRgb(9, 9, 9));
    wide.save(file("wide.png"));
    QPixmap pixmap;
    style->setScale(1.5);
    ASSERT_TRUE(loadScaledPixmap(pixmap, file("wide.png")));
    // The 8 by 4 picture times 1.5 gives 12 by 6.
    EXPECT_EQ(pixmap.size(), QSize(12, 6));
    // With a size the scale is 1, and a raster picture keeps its own size.
    ASSERT_TRUE(loadScaledPixmap(pixmap, file("wide.png"), QSize(20, 20)));
    EXPECT_EQ(pixmap.size(), QSize(8, 4));

    // A given size is scaled by the factor: 3 by 5 at 2.0 gives 6 by 10. At factor 1.0 the given
    // size is ignored and the natural 8 by 4 is kept. An invalid or zero size scales the natural
    // size instead: 4 by 2 at 0.5, and 16 by 8 at 2.0.
    EXPECT_EQ(loadRasterPixmap(file("wide.png"), QSize(3, 5), 2.0).size(), QSize(6, 10));
    EXPECT_EQ(loadRasterPixmap(file("wide.png"), QSize(3, 5), 1.0).size(), QSize(8, 4));
    EXPECT_EQ(loadRasterPixmap(file("wide.png"), QSize(-1, -1), 0.5).size(), QSize(4, 2));
    EXPECT_EQ(loadRasterPixmap(file("wide.png"), QSize(0, 0), 2.0).size(), QSize(16, 8));
    EXPECT_TRUE(loadRasterPixmap(file("absent.png"), QSize(3, 5), 2.0).isNull());
}

TEST_F(ResourcesTest, PixmapWithOpacity)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QImage faded =
        pixmapWithOpacity(QPixmap::fromImage(red), 0.25).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(faded.size(), QSize(4, 4));
    const QRgb pixel = faded.pixel(1, 1);
    // 0.25 times 255 is 63.75, so alpha is 64 give or take one. After conversion to
    // non-premultiplied ARGB32, the colour channels stay full red.
    EXPECT_NEAR(qAlpha(pixel), 64, 1);
    EXPECT_EQ(qRed(pixel), 255);
    EXPECT_EQ(qGreen(pixel), 0);
}

TEST_F(ResourcesTest, PixmapCacheKeyFields)
{
    QStyleOption option;
    option.state = QStyle::State_Enabled | QStyle::State_On;
    option.direction = Qt::RightToLeft;
    const QString palette = QString::number(option.palette.cacheKey());
    // The fields are the name, the state, the direction (1 for right to left), a field that is 0
    // for a plain QStyleOption, the palette cache key and the size as WxH.
    EXPECT_EQ(pixmapCacheKey(QStringLiteral("button"), &option, QSize(10, 20)),
              QStringLiteral("button-%1-1-0-%2-10x20").arg(int(option.state)).arg(palette));

    QStyleOptionSlider slider;
    slider.state = QStyle::State_None;
    slider.activeSubControls = QStyle::SC_SliderHandle;
    // For a slider option, that field holds activeSubControls, and the direction field is 0 for
    // left to right.
    EXPECT_EQ(pixmapCacheKey(QStringLiteral("s"), &slider, QSize(1, 2)),
              QStringLiteral("s-0-0-%1-%2-1x2").arg(int(QStyle::SC_SliderHandle)).arg(slider.palette.cacheKey()));
}

TEST_F(ResourcesTest, Cursors)
{
    // At scale 1.5, the cursor picture must load as 12 by 15, while the hot spot stays at the
    // unscaled (2, 3).
    installNew<NorvoStyle>()->setScale(1.5);
    const QCursor cursor = loadCursor("fixture_cursor.svg", 2, 3, QSize(-1, -1));
    EXPECT_EQ(cursor.pixmap().size(), QSize(12, 15));
    EXPECT_EQ(cursor.hotSpot(), QPoint(2, 3));
    MessageLog log;
    // A missing cursor picture falls back to the arrow cursor and logs a message.
    EXPECT_EQ(loadCursor("no_such_cursor.svg", 2, 3, QSize(-1, -1)).shape(), Qt::ArrowCursor);
    EXPECT_FALSE(log.empty());
}

// The names every style of the family loads through loadPixmap.
const char* const skinPictures[] = {
    "skin/checkbox-normal.svg",          "skin/checkbox-normal-hovered.svg",
    "skin/checkbox-normal-clicked.svg",  "skin/checkbox-normal-disabled.svg",
    "skin/checkbox-checked.svg",         "skin/checkbox-checked-hovered.svg",
    "skin/checkbox-checked-clicked.svg", "skin/checkbox-checked-disabled.svg",
    "skin/checkbox-partial.svg",         "skin/checkbox-partial-hovered.svg",
    "skin/checkbox-partial-clicked.svg", "skin/checkbox-partial-disabled.svg",
    "skin/radiobutton-normal.svg",       "skin/radiobutton-normal-hovered.svg",
    "skin/radiobutton-normal-clicked.svg", "skin/radiobutton-normal-disabled.svg",
    "skin/radiobutton-checked.svg",      "skin/radiobutton-checked-hovered.svg",
    "skin/radiobutton-checked-clicked.svg", "skin/radiobutton-checked-disabled.svg",
    "skin/statusbar-resizeico.png",      "skin/statusbar-resizeico-hover.png",
    "skin/statusbar-resizeico-clicked.png", "skin/statusbar-resizeico-disabled.png",
};

// Each of these standard icons must give a non-null 32 by 32 pixmap in every style of the family.
const QStyle::StandardPixmap standardIcons[] = {
    QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,     QStyle::SP_MessageBoxCritical,
    QStyle::SP_MessageBoxQuestion,    QStyle::SP_FileDialogToParent,     QStyle::SP_FileDialogNewFolder,
    QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogListView,
    QStyle::SP_ArrowBack,             QStyle::SP_ArrowForward,
};

// The parameter is a style name taken from familyStyleNames.
class ShippedPictures : public StyleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedPictures, PalettesPicturesAndIconsLoadWithoutAWord)
{
    const QString name = QLatin1String(GetParam());
    // The log is created before the style is installed, so a message from installing, loading
    // palettes or loading pictures fails the final check at 684.
    MessageLog log;
    auto* style = qobject_cast<NorvoStyle*>(install(name));
    ASSERT_NE(style, nullptr);
    // A standard palette that equals a default-constructed QPalette would mean the style loaded no
    // palette of its own.
    EXPECT_NE(style->standardPalette(), QPalette());
    EXPECT_FALSE(style->extendedPalette()->empty());
    for (const char* picture : skinPictures) {
        QPixmap pixmap;
        EXPECT_TRUE(style->loadPixmap(picture, pixmap)) << picture;
        EXPECT_FALSE(pixmap.isNull()) << picture;
    }
    for (QStyle::StandardPixmap id : standardIcons)
        EXPECT_FALSE(style->standardIcon(id).pixmap(QSize(32, 32)).isNull()) << id;
    for (const char* handle : {"skin/toolbar-handle.png", "skin/toolbar-handle-simple.png"}) {
        // A style without its own toolbar handle falls back to the NorvoStyle folder. Either way,
        // the picture must be indexed 8-bit with at least 4 colours.
        QImage image(styleFilePath(QLatin1String(handle)));
        if (image.isNull())
            image.load(QStringLiteral(":/Styles/NorvoStyle/") + QLatin1String(handle));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8) << handle;
        EXPECT_GE(image.colorCount(), 4) << handle;
    }
    // Only for styles whose styleKind() is 1, the three arrow_down states must load from the
    // style's own components folder.
    if (style->styleKind() == 1)
        for (const char* arrow : {"normal", "checked", "disabled"}) {
            QPixmap pixmap;
            EXPECT_TRUE(loadScaledPixmap(
                pixmap, QStringLiteral(":/Styles/%1/components/arrow_down-%2.svg").arg(name, QLatin1String(arrow))))
                << arrow;
        }
    EXPECT_TRUE(log.empty()) << qPrintable(log.text());
}

INSTANTIATE_TEST_SUITE_P(Styles, ShippedPictures, ::testing::ValuesIn(familyStyleNames));

TEST_F(ResourcesTest, SizeGripPicturesHaveFiveTransparentTopRows)
{
    for (const char* name : {"statusbar-resizeico", "statusbar-resizeico-hover", "statusbar-resizeico-clicked",
                             "statusbar-resizeico-disabled"}) {
        // All four size grip pictures must be 13 by 18. Their top 5 rows must be fully
        // transparent, and at least one fully opaque pixel must lie below those rows.
        const QImage image = QImage(QStringLiteral(":/Styles/NorvoStyle/skin/%1.png").arg(QLatin1String(name)))
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(13, 18)) << name;
        int opaqueBelow = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (y < 5)
                    EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << name << " at " << x << ", " << y;
                else
                    opaqueBelow += qAlpha(image.pixel(x, y)) == 255;
            }
        EXPECT_GT(opaqueBelow, 0) << name;
    }
}

TEST_F(ResourcesTest, OldStyleSliderPictures)
{
    struct Picture {
        const char* name;
        QSize size;
    };
    // The expected pixel sizes of the OldStyle slider brushes. The blue and grey brushes are 1
    // pixel wide, the end pieces 2 pixels wide, and the handle 11 by 15.
    for (const Picture& p : {Picture{"slider_blue_brush", {1, 6}}, Picture{"slider_grey_brush", {1, 6}},
                             Picture{"slider_left_brush", {2, 6}}, Picture{"slider_right_brush", {2, 6}},
                             Picture{"slider_brush", {11, 15}}}) {
        const QPixmap pixmap(QStringLiteral(":/OldStyle/skin/%1.png").arg(QLatin1String(p.name)));
        EXPECT_EQ(pixmap.size(), p.size) << p.name;
    }
}

} // namespace
} // namespace Norvo::GuiTest
