// Every element and measure of the classic family's look, asked with every
// kind of option, with and without a widget, empty and sized: nothing may
// crash, hang or warn.

#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/watchdog.h"
#include "tests/gui/norvo/norvo_fixture.h"
#include "tests/gui/norvo/option_samples.h"

#include <QComboBox>

namespace Norvo::GuiTest {
namespace {

using S = QStyle;

// Fixture that calls every drawing and measuring entry point of the classic look at scale 1.5 over
// ranges of enum values, crossed with each option sample (built once for an empty rect and once
// for a 40 by 30 one) and four widget contexts. sweep() runs one callback per combination under a
// Watchdog that is given a label for the current call before it runs, while a MessageLog collects
// Qt messages; after the loops, any message at warning level or above fails the test unless it is
// the common style's not-handled note. The widgets are members, built in declaration order, so
// combo and fakeWindow exist before the children made from them.
class Sweep : public NorvoTest {
protected:
    // No widget, a widget without a parent, one inside a combo box and one
    // inside a fake-disabled window.
    std::vector<const QWidget*> widgets() { return {nullptr, &lone, child, fake}; }
    void SetUp() override
    {
        NorvoTest::SetUp();
        // Every sweep in this fixture measures and draws at 1.5.
        look(1.5);
    }
    template <typename Call>
    void sweep(const char* what, int first, int last, Call call)
    {
        // One watchdog spans the whole sweep; each step labels the call with its kind, value,
        // sample name, widget and emptiness, so a hang names its call.
        Watchdog watchdog(std::chrono::seconds(120));
        MessageLog log;
        // Values run from first to last inclusive, for every sample and widget under both rects.
        for (const QRect& rect : {QRect(), QRect(0, 0, 40, 30)})
            for (const OptionSample& sample : optionSamples(rect))
                for (const QWidget* widget : widgets())
                    for (int value = first; value <= last; ++value) {
                        watchdog.step(std::string(what) + " " + std::to_string(value) + ", " + sample.name
                                      + (widget ? ", widget" : ", no widget") + (rect.isNull() ? ", empty" : ""));
                        call(value, sample.option.get(), widget);
                    }
        // The common style says so when asked for a complex control it does
        // not know; nothing else may warn.
        for (const Message& m : log.messages())
            if (!isCommonStyleNotHandled(m))
                EXPECT_LT(m.type, QtWarningMsg) << what << ": " << m.text.toStdString();
    }

    QWidget lone;
    QComboBox combo;
    QWidget* child = new QWidget(&combo);
    QWidget fakeWindow;
    // Runs during member initialisation, after fakeWindow is built: marks it FakeDisabled and
    // disables it before making the child, so the child is disabled through its parent.
    QWidget* fake = [this] {
        fakeWindow.setProperty("FakeDisabled", 1);
        fakeWindow.setEnabled(false);
        return new QWidget(&fakeWindow);
    }();
};

// Each custom range covers the base value and the 12 after it.
constexpr int lastCustom = 12;

TEST_F(Sweep, Primitives)
{
    // One canvas and painter serve every call in the test.
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    const auto draw = [&](int element, const QStyleOption* option, const QWidget* widget) {
        spy->drawPrimitive(S::PrimitiveElement(element), option, painter, widget);
    };
    // Every primitive from PE_Frame through PE_PanelMenu, then the custom ones.
    sweep("primitive", S::PE_Frame, S::PE_PanelMenu, draw);
    sweep("custom primitive", S::PE_CustomBase, S::PE_CustomBase + lastCustom, draw);
}

TEST_F(Sweep, Controls)
{
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    const auto draw = [&](int element, const QStyleOption* option, const QWidget* widget) {
        spy->drawControl(S::ControlElement(element), option, painter, widget);
    };
    sweep("control", S::CE_PushButton, S::CE_ShapedFrame, draw);
    sweep("custom control", S::CE_CustomBase, S::CE_CustomBase + lastCustom, draw);
}

// Complex controls get complex options only, as their callers give them.
TEST_F(Sweep, ComplexControls)
{
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    const auto draw = [&](int control, const QStyleOption* option, const QWidget* widget) {
        // Options that are not complex are skipped, since complex controls never get them from
        // their callers.
        if (const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option)) {
            spy->drawComplexControl(S::ComplexControl(control), complex, painter, widget);
            // Asks every single-bit sub-control, including bits the control does not define.
            for (int bit = 0; bit < 32; ++bit)
                spy->subControlRect(S::ComplexControl(control), complex, S::SubControl(1u << bit), widget);
            spy->hitTestComplexControl(S::ComplexControl(control), complex, QPoint(5, 5), widget);
        }
    };
    sweep("complex control", S::CC_SpinBox, S::CC_MdiControls, draw);
    sweep("custom complex control", S::CC_CustomBase, S::CC_CustomBase + lastCustom, draw);
}

// Drawing never changes the option it is given, fake-disabled or not.
TEST_F(Sweep, TheCallersOptionStaysAsItWas)
{
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    // Snapshots state, rect and palette colour group, runs the draw, and expects all three
    // unchanged afterwards.
    const auto unchanged = [](const QStyleOption* option, auto draw) {
        const QStyle::State state = option->state;
        const QRect rect = option->rect;
        const QPalette::ColorGroup group = option->palette.currentColorGroup();
        draw();
        EXPECT_EQ(option->state, state);
        EXPECT_EQ(option->rect, rect);
        EXPECT_EQ(option->palette.currentColorGroup(), group);
    };
    sweep("primitive", S::PE_Frame, S::PE_PanelMenu, [&](int e, const QStyleOption* o, const QWidget* w) {
        unchanged(o, [&] { spy->drawPrimitive(S::PrimitiveElement(e), o, painter, w); });
    });
    sweep("control", S::CE_PushButton, S::CE_ShapedFrame, [&](int e, const QStyleOption* o, const QWidget* w) {
        unchanged(o, [&] { spy->drawControl(S::ControlElement(e), o, painter, w); });
    });
    sweep("custom control", S::CE_CustomBase, S::CE_CustomBase + lastCustom,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              unchanged(o, [&] { spy->drawControl(S::ControlElement(e), o, painter, w); });
          });
    sweep("complex control", S::CC_SpinBox, S::CC_MdiControls, [&](int c, const QStyleOption* o, const QWidget* w) {
        if (const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(o))
            unchanged(o, [&] { spy->drawComplexControl(S::ComplexControl(c), complex, painter, w); });
    });
}

TEST_F(Sweep, Measures)
{
    // Summing every answer into sink keeps each result in use.
    int sink = 0;
    sweep("metric", S::PM_ButtonMargin, S::PM_TitleBarButtonSize, [&](int m, const QStyleOption* o, const QWidget* w) {
        sink += spy->pixelMetric(S::PixelMetric(m), o, w);
    });
    // Custom metrics run 30 past the base, further than the other custom ranges.
    sweep("custom metric", S::PM_CustomBase, S::PM_CustomBase + 30, [&](int m, const QStyleOption* o, const QWidget* w) {
        sink += spy->pixelMetric(S::PixelMetric(m), o, w);
    });
    sweep("hint", S::SH_EtchDisabledText, S::SH_Widget_Animation_Duration,
          [&](int h, const QStyleOption* o, const QWidget* w) { sink += spy->styleHint(S::StyleHint(h), o, w); });
    sweep("size", S::CT_PushButton, S::CT_MdiControls, [&](int t, const QStyleOption* o, const QWidget* w) {
        sink += spy->sizeFromContents(S::ContentsType(t), o, QSize(20, 10), w).width();
    });
    sweep("sub-element", S::SE_PushButtonContents, S::SE_TabBarScrollRightButton,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              sink += spy->subElementRect(S::SubElement(e), o, w).width();
          });
    sweep("custom sub-element", S::SE_CustomBase, S::SE_CustomBase + lastCustom,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              sink += spy->subElementRect(S::SubElement(e), o, w).width();
          });
    (void)sink;
}

} // namespace
} // namespace Norvo::GuiTest
