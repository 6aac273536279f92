// Custom style options are recognised by their own type: a style reads the
// added members of an option only when it is of that type, never past the
// end of an ordinary Qt option.

#include "gui/resources.h"
#include "gui/style_options.h"

#include <gtest/gtest.h>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// Empty fixture: TYPED_TEST runs each body once for every type in CustomOptions, so each custom
// option gets the same checks.
template <typename Option>
class CustomOptionTest : public ::testing::Test {};

using CustomOptions =
    ::testing::Types<ArrowButtonOption, HandlePanelOption, ColourSwatchOption, PageTabOption, ColourBoxOption,
                     RoundedFrameOption, IconButtonOption, DockSeparatorOption, DockAreaFrameOption,
                     RollupHeaderOption, ColourPairOption, ColourComponentSliderOption, RangeSliderOption>;
TYPED_TEST_SUITE(CustomOptionTest, CustomOptions);

TYPED_TEST(CustomOptionTest, FoundOnlyInAnOptionOfItsOwnType)
{
    // No field is set, so the type and version that the cast checks come from the option's own
    // constructor.
    TypeParam option;
    const QStyleOption* generic = &option;
    // qstyleoption_cast returns the pointer only when the option's type equals TypeParam::Type and
    // its version is at least TypeParam::Version; otherwise it returns nullptr.
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(generic), &option);
    // Copies keep type and version.
    const TypeParam copy = option;
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(static_cast<const QStyleOption*>(&copy)), &copy);
    TypeParam assigned;
    // Assignment into an already constructed option is checked apart from copy construction, since
    // the two use different special members.
    assigned = copy;
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(static_cast<const QStyleOption*>(&assigned)), &assigned);

    // Ordinary options of every base never pass for it.
    const QStyleOption plain;
    const QStyleOptionToolButton toolButton;
    const QStyleOptionComplex complex;
    const QStyleOptionSlider slider;
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(&plain), nullptr);
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(&toolButton), nullptr);
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(&complex), nullptr);
    EXPECT_EQ(qstyleoption_cast<const TypeParam*>(&slider), nullptr);
}

TEST(CustomOptions, TypesAreDistinct)
{
    const int types[] = {ArrowButtonOption::Type,      HandlePanelOption::Type,   ColourSwatchOption::Type,
                         PageTabOption::Type,          ColourBoxOption::Type,     RoundedFrameOption::Type,
                         IconButtonOption::Type,       DockSeparatorOption::Type, DockAreaFrameOption::Type,
                         RollupHeaderOption::Type,     ColourPairOption::Type,    ColourComponentSliderOption::Type,
                         RangeSliderOption::Type};
    // Compares every pair once, with j above i: 13 types give 78 pairs, and a failure names the
    // two indexes.
    for (size_t i = 0; i < std::size(types); ++i)
        for (size_t j = i + 1; j < std::size(types); ++j)
            EXPECT_NE(types[i], types[j]) << i << ", " << j;
    const ColourSwatchOption swatch;
    const PageTabOption tab;
    // Distinct types also make a cast between two custom options fail, in both directions.
    EXPECT_EQ(qstyleoption_cast<const PageTabOption*>(static_cast<const QStyleOption*>(&swatch)), nullptr);
    EXPECT_EQ(qstyleoption_cast<const ColourSwatchOption*>(static_cast<const QStyleOption*>(&tab)), nullptr);
}

TEST(CustomOptions, ComplexOnesAreComplexOptions)
{
    RangeSliderOption range;
    range.activeSubControls = QStyle::SC_SliderHandle;
    // Qt's cast to QStyleOptionComplex succeeds for any option whose type is above SO_Complex, so
    // RangeSliderOption's type must lie in that range.
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionComplex*>(static_cast<const QStyleOption*>(&range)), &range);
    // The cache key is expected to carry a complex option's active sub-control between dashes,
    // here the value of SC_SliderHandle.
    EXPECT_TRUE(pixmapCacheKey(QStringLiteral("r"), &range, QSize(1, 1))
                    .contains(QStringLiteral("-%1-").arg(int(QStyle::SC_SliderHandle))));
    const HandlePanelOption panel;
    // HandlePanelOption's type is not above SO_Complex, so the same cast gives nullptr.
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionComplex*>(static_cast<const QStyleOption*>(&panel)), nullptr);
}

TEST(CustomOptions, GradientSliderIsASliderOfVersionTwo)
{
    GradientSliderOption gradient;
    gradient.groove = QBrush(Qt::red);
    const QStyleOption* generic = &gradient;
    // It keeps the slider's type, so the slider cast succeeds, and its higher version lets the
    // cast to its own class succeed as well.
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionSlider*>(generic), &gradient);
    EXPECT_EQ(qstyleoption_cast<const GradientSliderOption*>(generic), &gradient);
    const GradientSliderOption copy = gradient;
    EXPECT_EQ(qstyleoption_cast<const GradientSliderOption*>(static_cast<const QStyleOption*>(&copy)), &copy);
    // The copy must carry the added groove brush, not only the slider fields.
    EXPECT_EQ(copy.groove, QBrush(Qt::red));
    const QStyleOptionSlider plain;
    // A plain slider has the same type but a lower version, so the cast to the gradient option is
    // refused and a style never reads groove from it.
    EXPECT_EQ(qstyleoption_cast<const GradientSliderOption*>(static_cast<const QStyleOption*>(&plain)), nullptr);
}

} // namespace
} // namespace Norvo::GuiTest
