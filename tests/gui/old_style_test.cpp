// The old style's horizontal slider drawn from its skin pictures, its slider
// metrics and sizes, and a skin that is missing.

#include "gui/old_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/style_fixture.h"

#include <QPixmapCache>
#include <QSet>
#include <QStyleOptionSlider>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// The skin's sizes and colours, as its XPM sources give them.
constexpr QSize kHandle(11, 15);
// The grey brush picture checked at the end of this file is 1 pixel wide and this many pixels
// tall, and the style reports this number as PM_SliderControlThickness.
constexpr int kGrooveThickness = 6;
// These are sets, not single colours, because the drawing tests accept any of these values at each
// groove pixel: kBlue for the part left of the handle and kGrey for the part right of it.
const QSet<QRgb> kBlue = {0xff1f5fa8, 0xff3a7ccc, 0xff5b98e0, 0xff2a6cb8};
const QSet<QRgb> kGrey = {0xff8c8c8c, 0xffa8a8a8, 0xffc4c4c4, 0xff9a9a9a};

// Builds a slider option over the range 0..100 with a tick interval of 10, and sets both the
// position and the value so that layout and drawing see the same handle place.
QStyleOptionSlider sliderOption(Qt::Orientation orientation, int value, QSlider::TickPosition ticks = QSlider::NoTicks)
{
    QStyleOptionSlider option;
    option.orientation = orientation;
    // The horizontal rect is 200 wide and exactly the handle's 15 pixels tall, so the handle fills
    // its height; the vertical rect is 40 by 120.
    option.rect = orientation == Qt::Horizontal ? QRect(0, 0, 200, kHandle.height()) : QRect(0, 0, 40, 120);
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = value;
    option.tickPosition = ticks;
    option.tickInterval = 10;
    // All three sub-controls are requested, so drawComplexControl is asked to paint the groove,
    // the handle and the tick marks.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    option.state = QStyle::State_Enabled;
    // State_Horizontal is added only for the horizontal case, so a vertical option carries just
    // State_Enabled.
    if (orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// Skin colours painted anywhere on the canvas.
int pixelsOf(Canvas& canvas, const QSet<QRgb>& colours)
{
    // Counts every pixel whose colour is in the set; a result of 0 shows that none of the skin's
    // colours were drawn.
    int n = 0;
    const QImage& image = canvas.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += colours.contains(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Each test gets its own NorvoOldStyle, so skin pictures are loaded by the style under test and
// not shared through a test-wide object.
class OldStyleTest : public StyleTest {
protected:
    NorvoOldStyle style_;
};

TEST_F(OldStyleTest, SliderMetricsComeFromTheSkin)
{
    // With no option, every slider size comes from the skin pictures: thickness is the handle
    // height (15), length is the handle width (11), and control thickness is the groove's 6. The
    // tick offset and free space are both 0.
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderThickness), kHandle.height());
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderLength), kHandle.width());
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderControlThickness), kGrooveThickness);
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderTickmarkOffset), 0);
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderSpaceAvailable), 0);

    // With a horizontal option, the free space is the rect width minus the handle length: 200 - 11
    // = 189.
    const QStyleOptionSlider horizontal = sliderOption(Qt::Horizontal, 0);
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderSpaceAvailable, &horizontal), 200 - kHandle.width());
    const QStyleOptionSlider vertical = sliderOption(Qt::Vertical, 0);
    // A vertical slider also subtracts the handle width along its 120-pixel axis, which gives 109.
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderSpaceAvailable, &vertical), 120 - kHandle.width());
    // When an option is given, the tick offset is whatever the base style returns for that same
    // option.
    EXPECT_EQ(style_.pixelMetric(QStyle::PM_SliderTickmarkOffset, &horizontal),
              style_.baseStyle()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &horizontal));
    // A left click sets the value absolutely, jumping the handle to the click.
    EXPECT_EQ(style_.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
}

TEST_F(OldStyleTest, SliderSizeIsTheHandleAndTheTickOffsets)
{
    // The contents size passes through unchanged along the slider's axis, so only the thickness is
    // checked.
    const QSize contents(100, 100);
    const struct {
        Qt::Orientation orientation;
        QSlider::TickPosition ticks;
        // The number of tick offsets added across the slider: 0 with no ticks, 1 for ticks on one
        // side, 2 for ticks on both sides.
        int offsets;
    } cases[] = {
        {Qt::Horizontal, QSlider::NoTicks, 0},
        {Qt::Horizontal, QSlider::TicksBelow, 1},
        {Qt::Horizontal, QSlider::TicksAbove, 1},
        {Qt::Vertical, QSlider::TicksBothSides, 2},
        {Qt::Vertical, QSlider::NoTicks, 0},
    };
    for (const auto& c : cases) {
        const QStyleOptionSlider option = sliderOption(c.orientation, 0, c.ticks);
        const int offset = style_.pixelMetric(QStyle::PM_SliderTickmarkOffset, &option);
        // For example, a horizontal slider with TicksBelow gets 15 + 1 * offset in height and
        // keeps the contents width of 100.
        const int thickness = kHandle.height() + c.offsets * offset;
        const QSize size = style_.sizeFromContents(QStyle::CT_Slider, &option, contents);
        // Horizontal sliders grow in height and vertical ones in width; the orientation and tick
        // position are printed when a case fails.
        EXPECT_EQ(size, c.orientation == Qt::Horizontal ? QSize(100, thickness) : QSize(thickness, 100))
            << c.orientation << " " << c.ticks;
    }
    // A plain QStyleOption is not a slider option, so the contents size comes back unchanged.
    QStyleOption plain;
    EXPECT_EQ(style_.sizeFromContents(QStyle::CT_Slider, &plain, contents), contents);
}

TEST_F(OldStyleTest, HorizontalSliderIsDrawnFromTheSkin)
{
    // A value of 50 places the handle mid-groove, which leaves groove pixels on both sides to
    // inspect.
    const QStyleOptionSlider option = sliderOption(Qt::Horizontal, 50);
    const QRect groove = style_.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
    const QRect handle = style_.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    ASSERT_TRUE(groove.isValid());
    // At least 10 pixels of groove must lie on each side of the handle, or the colour loops below
    // would check almost nothing.
    ASSERT_GT(handle.left(), groove.left() + 10);
    ASSERT_LT(handle.right(), groove.right() - 10);
    Canvas canvas(option.rect.width(), option.rect.height());
    style_.drawComplexControl(QStyle::CC_Slider, &option, canvas.painter());

    QPixmap handlePicture;
    // loadPixmap reports success and fills the pixmap; the handle picture must be exactly kHandle
    // in size.
    ASSERT_TRUE(style_.loadPixmap("skin/slider_brush.png", handlePicture));
    EXPECT_EQ(handlePicture.size(), kHandle);
    // The handle picture is drawn unscaled, with its top-left corner at the handle rect's
    // top-left.
    EXPECT_TRUE(canvas.shows(handlePicture, handle.topLeft()));
    // The groove's middle row; with a groove 6 tall starting at row t, this is row t + 3.
    const int middle = groove.top() + groove.height() / 2;
    // Starting 3 pixels in skips the left end cap; every pixel from there up to the handle must be
    // a filled (blue) colour.
    for (int x = groove.left() + 3; x < handle.left(); ++x)
        EXPECT_TRUE(kBlue.contains(canvas.at(x, middle))) << "left of the handle at " << x;
    // Stops before the last two columns, which belong to the right end cap and are checked exactly
    // below.
    for (int x = handle.right() + 1; x < groove.right() - 1; ++x)
        EXPECT_TRUE(kGrey.contains(canvas.at(x, middle))) << "right of the handle at " << x;
    // The end caps, unscaled, at both ends of the groove.
    EXPECT_EQ(canvas.at(groove.left() + 1, groove.top()), 0xff1f5fa8u);
    // The right end cap has one colour one column in from the edge and another on the edge itself,
    // which shows it was drawn unscaled.
    EXPECT_EQ(canvas.at(groove.right() - 1, groove.top() + 1), 0xffa8a8a8u);
    EXPECT_EQ(canvas.at(groove.right(), groove.top() + 1), 0xff8c8c8cu);
}

TEST_F(OldStyleTest, AtTheMinimumTheGrooveIsGreyAfterTheHandle)
{
    // At value 0 the handle sits at the groove's left end, so little or no groove lies before it.
    const QStyleOptionSlider option = sliderOption(Qt::Horizontal, 0);
    const QRect groove = style_.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
    const QRect handle = style_.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    Canvas canvas(option.rect.width(), option.rect.height());
    style_.drawComplexControl(QStyle::CC_Slider, &option, canvas.painter());
    const int middle = groove.top() + groove.height() / 2;
    // No blue may appear before the handle at the minimum; this loop may run zero times if the
    // handle touches the cap.
    for (int x = groove.left() + 2; x < handle.left(); ++x)
        EXPECT_FALSE(kBlue.contains(canvas.at(x, middle))) << x;
    for (int x = handle.right() + 1; x < groove.right() - 1; ++x)
        EXPECT_TRUE(kGrey.contains(canvas.at(x, middle))) << x;
}

TEST_F(OldStyleTest, VerticalSlidersGetOnlyTheirTickMarks)
{
    // A vertical slider with ticks on both sides, to see what the old style draws for it.
    const QStyleOptionSlider option = sliderOption(Qt::Vertical, 50, QSlider::TicksBothSides);
    Canvas canvas(option.rect.width(), option.rect.height());
    style_.drawComplexControl(QStyle::CC_Slider, &option, canvas.painter());
    // Something is painted, namely the ticks, yet no skin colour appears, so vertical sliders get
    // no groove or handle pictures.
    EXPECT_GT(canvas.painted(), 0) << "tick marks";
    EXPECT_EQ(pixelsOf(canvas, kBlue) + pixelsOf(canvas, kGrey), 0);

    Canvas none(40, 40);
    // A QStyleOptionComplex is not a slider option, so drawing CC_Slider with it must paint
    // nothing.
    QStyleOptionComplex notASlider;
    notASlider.rect = QRect(0, 0, 40, 40);
    style_.drawComplexControl(QStyle::CC_Slider, &notASlider, none.painter());
    EXPECT_EQ(none.painted(), 0);
}

// The old style over a folder without any skin.
class SkinlessStyle : public NorvoOldStyle {
public:
    // Pointing ResourcePath at a folder with no pictures makes every skin picture load fail.
    SkinlessStyle() { setProperty(Property::ResourcePath, QStringLiteral(":/no/such/folder/")); }
};

TEST_F(OldStyleTest, WithoutTheSkinOnlyTickMarksArePainted)
{
    SkinlessStyle skinless;
    // Metrics taken from the pictures fall to 0 when the pictures cannot be loaded.
    EXPECT_EQ(skinless.pixelMetric(QStyle::PM_SliderThickness), 0);
    EXPECT_EQ(skinless.pixelMetric(QStyle::PM_SliderLength), 0);
    QPixmap picture;
    // The failing load returns false, which is what the metrics and the drawing depend on.
    EXPECT_FALSE(skinless.loadPixmap("skin/slider_brush.png", picture));

    QStyleOptionSlider option = sliderOption(Qt::Horizontal, 50);
    Canvas plain(option.rect.width(), option.rect.height());
    skinless.drawComplexControl(QStyle::CC_Slider, &option, plain.painter());
    // Without the skin and without ticks, nothing at all is painted.
    EXPECT_EQ(plain.painted(), 0);

    option = sliderOption(Qt::Horizontal, 50, QSlider::TicksBelow);
    // The rect is raised from 15 to 20 pixels tall; with ticks below, the tick marks still paint
    // even though the skin is missing.
    option.rect.setHeight(20);
    Canvas ticks(option.rect.width(), option.rect.height());
    skinless.drawComplexControl(QStyle::CC_Slider, &option, ticks.painter());
    EXPECT_GT(ticks.painted(), 0);
}

TEST_F(OldStyleTest, SkinPicturesAreCachedByName)
{
    QPixmap picture;
    // loadPixmap stores the picture in QPixmapCache under its relative name, so a second load can
    // find it there.
    ASSERT_TRUE(style_.loadPixmap("skin/slider_grey_brush.png", picture));
    QPixmap cached;
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("skin/slider_grey_brush.png"), &cached));
    // The grey groove brush is 1 pixel wide and as tall as the groove.
    EXPECT_EQ(cached.size(), QSize(1, kGrooveThickness));
}

} // namespace
} // namespace Norvo::GuiTest
