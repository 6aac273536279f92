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

class Sweep : public NorvoTest {
protected:
    // No widget, a widget without a parent, and one inside a combo box.
    std::vector<const QWidget*> widgets()
    {
        return {nullptr, &lone, child};
    }
    void SetUp() override
    {
        NorvoTest::SetUp();
        look(1.5);
    }
    template <typename Call>
    void sweep(const char* what, int first, int last, Call call)
    {
        Watchdog watchdog(std::chrono::seconds(120));
        MessageLog log;
        for (const QRect& rect : {QRect(), QRect(0, 0, 40, 30)})
            for (const OptionSample& sample : optionSamples(rect))
                for (const QWidget* widget : widgets())
                    for (int value = first; value <= last; ++value) {
                        watchdog.step(std::string(what) + " " + std::to_string(value) + ", " + sample.name
                                      + (widget ? ", widget" : ", no widget") + (rect.isNull() ? ", empty" : ""));
                        call(value, sample.option.get(), widget);
                    }
        for (const Message& m : log.messages())
            EXPECT_LT(m.type, QtWarningMsg) << what << ": " << m.text.toStdString();
    }

    QWidget lone;
    QComboBox combo;
    QWidget* child = new QWidget(&combo);
};

constexpr int lastCustom = 12;

TEST_F(Sweep, Primitives)
{
    Canvas canvas(40, 30);
    QPainter* painter = canvas.painter();
    const auto draw = [&](int element, const QStyleOption* option, const QWidget* widget) {
        spy->drawPrimitive(S::PrimitiveElement(element), option, painter, widget);
    };
    sweep("primitive", S::PE_Frame, S::PE_PanelMenu, draw);
    sweep("custom primitive", S::PE_CustomBase, S::PE_CustomBase + lastCustom, draw);
}

TEST_F(Sweep, Measures)
{
    int sink = 0;
    sweep("metric", S::PM_ButtonMargin, S::PM_TitleBarButtonSize, [&](int m, const QStyleOption* o, const QWidget* w) {
        sink += spy->pixelMetric(S::PixelMetric(m), o, w);
    });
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
