// Every element and measure of the three shadowed looks at scales 1 and
// 1.5, asked with every kind of option, with and without a widget, empty
// and sized: nothing may crash, hang or warn, and no caller's option is
// changed.

#include "gui/dock/docks.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/watchdog.h"
#include "tests/gui/norvo/option_samples.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QTabBar>

#include <functional>

namespace Norvo::GuiTest {
namespace {

using S = QStyle;
using namespace Norvo::Style;

// One installable look: the name used in test names and a function that installs that family
// member through ShadowTest::look at the given scale.
struct Look {
    const char* name;
    std::function<QStyle*(ShadowTest&, double)> install;
};

// The parameter pairs an index into looks with a scale.
class ShadowSweep : public ShadowTest, public ::testing::WithParamInterface<std::tuple<int, double>> {
public:
    static const Look looks[3];

protected:
    // The base setup runs before the look is installed. The fake window is disabled, so its child
    // `fake` is disabled as well.
    void SetUp() override
    {
        ShadowTest::SetUp();
        const Look& look = looks[std::get<0>(GetParam())];
        style = look.install(*this, std::get<1>(GetParam()));
        fakeWindow.setProperty("FakeDisabled", 1);
        fakeWindow.setEnabled(false);
    }

    // No widget, a lone widget, a tab bar in a floating dock and a widget in
    // a fake-disabled window.
    std::vector<const QWidget*> widgets() { return {nullptr, &lone, tabBar, fake}; }

    // Calls `call` for every value from first to last inclusive. This runs for each of three rects
    // (null, 40×30 and 1×1), every option sample for that rect and all four widgets. Before each
    // call the watchdog gets a label, so a hang is reported with its element, value and sample.
    // After each call the option's state and rect must be unchanged. The Qt messages logged during
    // the sweep must stay below warning level, except those isCommonStyleNotHandled accepts.
    template <typename Call>
    void sweep(const char* what, int first, int last, Call call)
    {
        Watchdog watchdog(std::chrono::seconds(120));
        MessageLog log;
        for (const QRect& rect : {QRect(), QRect(0, 0, 40, 30), QRect(0, 0, 1, 1)})
            for (const OptionSample& sample : optionSamples(rect))
                for (const QWidget* widget : widgets())
                    for (int value = first; value <= last; ++value) {
                        // A label reads, for example, "control 3, " followed by the sample's name.
                        watchdog.step(std::string(what) + " " + std::to_string(value) + ", " + sample.name);
                        const QStyle::State state = sample.option->state;
                        const QRect before = sample.option->rect;
                        call(value, sample.option.get(), widget);
                        EXPECT_EQ(sample.option->state, state) << what << " " << value;
                        EXPECT_EQ(sample.option->rect, before) << what << " " << value;
                    }
        // Messages are checked once, after all the calls, so each failure names only the kind of
        // call.
        for (const Message& m : log.messages())
            if (!isCommonStyleNotHandled(m))
                EXPECT_LT(m.type, QtWarningMsg) << what << ": " << m.text.toStdString();
    }

    QStyle* style = nullptr;
    QWidget lone;
    // The dock is declared before tabBar because tabBar's initialiser takes &dock as its parent.
    // The dock then owns and deletes the tab bar.
    GUI::FloatingDock dock;
    QTabBar* tabBar = new QTabBar(&dock);
    QWidget fakeWindow;
    // The child is created with fakeWindow as its parent, so fakeWindow must be declared first,
    // and destroying it deletes `fake`.
    QWidget* fake = new QWidget(&fakeWindow);
};

const Look ShadowSweep::looks[3] = {
    {"ModernDarkShadow", [](ShadowTest& t, double s) -> QStyle* { return t.look<ModernDarkShadow>(s); }},
    {"ModernLightShadow", [](ShadowTest& t, double s) -> QStyle* { return t.look<ModernLightShadow>(s); }},
    {"ModernMidShadow", [](ShadowTest& t, double s) -> QStyle* { return t.look<ModernMidShadow>(s); }},
};

// Each custom range runs from its CustomBase to CustomBase + 12 inclusive, which is 13 values.
constexpr int lastCustom = 12;

TEST_P(ShadowSweep, Drawing)
{
    // One canvas and painter serve every drawing call in all six sweeps.
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    const auto primitive = [&](int e, const QStyleOption* o, const QWidget* w) {
        style->drawPrimitive(S::PrimitiveElement(e), o, painter, w);
    };
    const auto control = [&](int e, const QStyleOption* o, const QWidget* w) {
        style->drawControl(S::ControlElement(e), o, painter, w);
    };
    const auto complex = [&](int c, const QStyleOption* o, const QWidget* w) {
        // drawComplexControl takes a QStyleOptionComplex, so samples of any other kind are skipped
        // rather than cast.
        if (const auto* option = qstyleoption_cast<const QStyleOptionComplex*>(o))
            style->drawComplexControl(S::ComplexControl(c), option, painter, w);
    };
    // The standard ranges run from the first to the last member of each Qt enum.
    sweep("primitive", S::PE_Frame, S::PE_PanelMenu, primitive);
    sweep("custom primitive", S::PE_CustomBase, S::PE_CustomBase + lastCustom, primitive);
    sweep("control", S::CE_PushButton, S::CE_ShapedFrame, control);
    sweep("custom control", S::CE_CustomBase, S::CE_CustomBase + lastCustom, control);
    sweep("complex control", S::CC_SpinBox, S::CC_MdiControls, complex);
    sweep("custom complex control", S::CC_CustomBase, S::CC_CustomBase + lastCustom, complex);
}

TEST_P(ShadowSweep, Measures)
{
    // Each result is added to sink, and the cast at the end marks it as used. It is a long long
    // because many values are summed.
    long long sink = 0;
    sweep("metric", S::PM_ButtonMargin, S::PM_TitleBarButtonSize, [&](int m, const QStyleOption* o, const QWidget* w) {
        sink += style->pixelMetric(S::PixelMetric(m), o, w);
    });
    // Custom metrics run from PM_CustomBase to PM_CustomBase + 30, which is 31 values.
    sweep("custom metric", S::PM_CustomBase, S::PM_CustomBase + 30, [&](int m, const QStyleOption* o, const QWidget* w) {
        sink += style->pixelMetric(S::PixelMetric(m), o, w);
    });
    sweep("hint", S::SH_EtchDisabledText, S::SH_Widget_Animation_Duration,
          [&](int h, const QStyleOption* o, const QWidget* w) { sink += style->styleHint(S::StyleHint(h), o, w); });
    sweep("size", S::CT_PushButton, S::CT_MdiControls, [&](int t, const QStyleOption* o, const QWidget* w) {
        // Every size request uses the same 20×10 contents size.
        sink += style->sizeFromContents(S::ContentsType(t), o, QSize(20, 10), w).width();
    });
    sweep("sub-element", S::SE_PushButtonContents, S::SE_TabBarScrollRightButton,
          [&](int e, const QStyleOption* o, const QWidget* w) { sink += style->subElementRect(S::SubElement(e), o, w).width(); });
    (void)sink;
}

// The two values combine into 3 looks × 2 scales, which is six instances of each test.
INSTANTIATE_TEST_SUITE_P(Looks, ShadowSweep, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(1.0, 1.5)),
                         [](const auto& info) {
                             const double scale = std::get<1>(info.param);
                             // The scale becomes "_1" or "_1_5" because a dot is not allowed in a
                             // test name, e.g. ModernLightShadow_1_5.
                             return std::string(ShadowSweep::looks[std::get<0>(info.param)].name)
                                    + (scale == 1.0 ? "_1" : "_1_5");
                         });

} // namespace
} // namespace Norvo::GuiTest
