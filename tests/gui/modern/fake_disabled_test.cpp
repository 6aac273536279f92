// The fake-disabled look of the Modern styles and the shadowed family: a
// primitive, a control and a complex control of a fake-disabled widget,
// handed a disabled option with the Disabled colour group, are drawn exactly
// as the enabled ones; a plainly disabled widget is drawn disabled.

#include "gui/modern/modern_style.h"
#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/style_spy.h"

#include <QStyleOption>

#include <functional>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using S = QStyle;

// Draws one element with an option of the given state and colour group.
using Draw = std::function<void(QStyle*, QStyle::State, QPalette::ColorGroup, QPainter*, const QWidget*)>;

// Checks, for each Modern and shadowed look, that a widget marked fake-disabled is drawn pixel for
// pixel like an enabled one, while a truly disabled widget is drawn differently. Each entry of
// elements draws one primitive, control or complex control from an option whose state and colour
// group the caller picks. The fixture's drawn paints that entry into a 40x20 Canvas and returns
// the image. option builds the option with optionOn and then switches its palette's current colour
// group, so a disabled draw lacks State_Enabled and also uses the Disabled group.
template <typename O>
O option(const QRect& rect, QStyle::State state, QPalette::ColorGroup group)
{
    O o = optionOn<O>(rect, state);
    o.palette.setCurrentColorGroup(group);
    return o;
}

// Pairs a trace label, shown by SCOPED_TRACE, with the call that draws the element.
struct Element {
    const char* name;
    Draw draw;
};

const Element elements[] = {
    {"hovered command button panel",
     [](QStyle* style, QStyle::State state, QPalette::ColorGroup group, QPainter* p, const QWidget* w) {
         // MouseOver is added on top of whatever state the test passes in.
         const auto o = option<QStyleOptionButton>(QRect(0, 0, 40, 20), state | S::State_MouseOver, group);
         style->drawPrimitive(S::PE_PanelButtonCommand, &o, p, w);
     }},
    {"selected menu item",
     [](QStyle* style, QStyle::State state, QPalette::ColorGroup group, QPainter* p, const QWidget* w) {
         auto o = option<QStyleOptionMenuItem>(QRect(0, 0, 40, 20), state | S::State_Selected, group);
         o.text = QStringLiteral("Open");
         style->drawControl(S::CE_MenuItem, &o, p, w);
     }},
    {"slider",
     [](QStyle* style, QStyle::State state, QPalette::ColorGroup group, QPainter* p, const QWidget* w) {
         auto o = option<QStyleOptionSlider>(QRect(0, 0, 40, 20), state, group);
         o.orientation = Qt::Horizontal;
         o.maximum = 10;
         // A horizontal slider at 5 of 0..10, with both groove and handle drawn.
         o.sliderPosition = o.sliderValue = 5;
         o.subControls = S::SC_SliderGroove | S::SC_SliderHandle;
         style->drawComplexControl(S::CC_Slider, &o, p, w);
     }},
};

template <typename Look>
class FakeDisabledLook : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        style_ = installNew<StyleSpy<Look>>();
        style_->fixturePalettes = true;
        // Only the window carries the property and is disabled. fake_ is its child, so it is
        // disabled through its parent but carries no property of its own.
        fakeWindow_.setProperty(Property::FakeDisabled, 1);
        fakeWindow_.setEnabled(false);
        disabled_.setEnabled(false);
    }
    QImage drawn(const Element& e, bool enabled, const QWidget* widget)
    {
        Canvas canvas(40, 20);
        // Enabled draws use State_Enabled with the Active group; disabled ones use State_None with
        // the Disabled group.
        e.draw(style_, enabled ? S::State_Enabled : S::State_None, enabled ? QPalette::Active : QPalette::Disabled,
               canvas.painter(), widget);
        return canvas.image();
    }

    StyleSpy<Look>* style_ = nullptr;
    QWidget enabled_, disabled_, fakeWindow_;
    // Owned by fakeWindow_ as its Qt child.
    QWidget* fake_ = new QWidget(&fakeWindow_);
};

using Looks = ::testing::Types<ModernStyle, ModernGray, ModernDarkShadow, ModernLightShadow, ModernMidShadow>;
TYPED_TEST_SUITE(FakeDisabledLook, Looks);

TYPED_TEST(FakeDisabledLook, DrawsAFakeDisabledWidgetAsEnabled)
{
    for (const Element& e : elements) {
        SCOPED_TRACE(e.name);
        const QImage enabled = this->drawn(e, true, &this->enabled_);
        // This guard must pass first: if the disabled drawing matched the enabled one, the
        // fake-disabled comparison would prove nothing.
        ASSERT_NE(this->drawn(e, false, &this->disabled_), enabled) << "the element shows its disabled state";
        EXPECT_EQ(this->drawn(e, false, this->fake_), enabled);
    }
}

} // namespace
} // namespace Norvo::GuiTest
