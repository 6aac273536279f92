// Every element, control, complex control, part and measure of the Modern
// look, asked with every kind of option, with no widget and with
// widgets that lead into each special path, empty and sized: nothing may
// crash, hang or warn.

#include "gui/modern/modern_style.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/watchdog.h"
#include "tests/gui/modern/modern_fixture.h"
#include "tests/gui/norvo/option_samples.h"

#include <QComboBox>
#include <QTabBar>
#include <QToolButton>

namespace Norvo::GuiTest {
namespace {

using S = QStyle;

// How many ids past each custom base the sweeps try, from the base itself up to base + 12.
constexpr int lastCustom = 12;

// Fixture that owns the widgets handed to every sweep and checks the messages each sweep logs.
class ModernSweep : public ModernTest {
protected:
    void SetUp() override
    {
        ModernTest::SetUp();
        // Every call below goes through this pointer, set up at scale 1.5.
        spy = installModern(1.5);
        // Parented to the tab bar, so the tab bar deletes it; the combo box's child below is owned
        // the same way.
        auto* arrow = new QToolButton(&tabs);
        arrow->setArrowType(Qt::RightArrow);
        // The null entry covers calls with no widget; the others are a plain widget, a child of a
        // combo box, an arrow button inside a tab bar, and the two widgets given properties below.
        widgets = {nullptr, &lone, new QWidget(&combo), arrow, &shaped, &spinArrow};
        shaped.setProperty(Style::Property::Shape, "None");
        spinArrow.setProperty(Style::Property::SpinBoxDownArrow, true);
        spinArrow.setProperty(Style::Property::Crutch, true);
    }

    // Calls `call` for every value in [first, last] with every option kind
    // (complex ones only when asked), every widget, and an empty and a sized
    // rectangle.
    template <typename Call>
    void sweep(const char* what, int first, int last, bool complexOnly, Call call)
    {
        // Each call is labelled before it runs with its kind, value, option sample, whether a
        // widget is passed and whether the rectangle is empty.
        Watchdog watchdog(std::chrono::seconds(120));
        // Collects the messages the calls emit; they are checked once the loops end.
        MessageLog log;
        // A null rectangle and a 40 x 30 one, the size of the canvases the drawing sweeps paint
        // on.
        for (const QRect& rect : {QRect(), QRect(0, 0, 40, 30)}) {
            for (const OptionSample& sample : optionSamples(rect)) {
                const QStyleOption* option = sample.option.get();
                // The complex sweeps cast the option to QStyleOptionComplex, so when complexOnly
                // is set, options that qstyleoption_cast cannot turn into one are skipped.
                if (complexOnly && !qstyleoption_cast<const QStyleOptionComplex*>(option))
                    continue;
                for (const QWidget* widget : widgets)
                    for (int value = first;; ++value) {
                        watchdog.step(std::string(what) + " " + std::to_string(value) + ", " + sample.name
                                      + (widget ? ", widget" : ", no widget") + (rect.isNull() ? ", empty" : ""));
                        call(value, option, widget);
                        // Testing after the call includes last itself in the sweep and never
                        // increments value past it.
                        if (value == last)
                            break;
                    }
            }
        }
        // Checked after the whole sweep, so each offending message is reported with the sweep's
        // label.
        for (const Message& m : log.messages()) {
            // The common style's notice of a control that no style draws
            // (one without a number in Qt's lists, or left out of this Qt).
            if (isCommonStyleNotHandled(m))
                continue;
            // Debug messages pass; warnings and critical messages fail the test.
            EXPECT_LT(m.type, QtWarningMsg) << what << ": " << m.text.toStdString();
        }
    }

    Spy* spy = nullptr;
    QWidget lone, shaped, spinArrow;
    QComboBox combo;
    QTabBar tabs;
    // Filled in SetUp, with the null entry first.
    std::vector<const QWidget*> widgets;
};

TEST_F(ModernSweep, Controls)
{
    // Same size as the sized option rectangle.
    Canvas canvas(40, 30);
    const auto draw = [&](int element, const QStyleOption* option, const QWidget* widget) {
        spy->drawControl(S::ControlElement(element), option, canvas.painter(), widget);
    };
    // Every standard control element from CE_PushButton to CE_ShapedFrame, then the custom ids.
    sweep("control", S::CE_PushButton, S::CE_ShapedFrame, false, draw);
    sweep("custom control", S::CE_CustomBase, S::CE_CustomBase + lastCustom, false, draw);
}

TEST_F(ModernSweep, ComplexControls)
{
    Canvas canvas(40, 30);
    const auto draw = [&](int control, const QStyleOption* option, const QWidget* widget) {
        // The cast holds because this sweep passes complexOnly, so only complex options reach it.
        spy->drawComplexControl(S::ComplexControl(control), static_cast<const QStyleOptionComplex*>(option),
                                canvas.painter(), widget);
    };
    sweep("complex control", S::CC_SpinBox, S::CC_MdiControls, true, draw);
    sweep("custom complex control", S::CC_CustomBase, S::CC_CustomBase + lastCustom, true, draw);
}

TEST_F(ModernSweep, PartsAndHitTests)
{
    // Results are summed so that every call's result is used.
    int sink = 0;
    const auto parts = [&](int control, const QStyleOption* option, const QWidget* widget) {
        const auto* complex = static_cast<const QStyleOptionComplex*>(option);
        // Each single-bit sub-control value from 1 to 0x800, twelve in all.
        for (unsigned sub = 1; sub <= 0x800; sub <<= 1)
            sink += spy->subControlRect(S::ComplexControl(control), complex, S::SubControl(sub), widget).width();
        // Two corners, a point near the origin and the centre of the 40 x 30 rectangle.
        for (QPoint point : {QPoint(0, 0), QPoint(5, 5), QPoint(39, 29), QPoint(20, 15)})
                sink += spy->hitTestComplexControl(S::ComplexControl(control), complex, point, widget);
    };
    sweep("parts", S::CC_SpinBox, S::CC_MdiControls, true, parts);
    (void)sink;
}

// The Modern look's own elements take no option as nothing to draw.
TEST_F(ModernSweep, OwnElementsWithoutAnOption)
{
    Canvas canvas(40, 30);
    for (const QWidget* widget : widgets) {
        // Standard elements the look draws itself, plus custom ids 1 to 4; each gets a null
        // option.
        for (unsigned e : {unsigned(S::CE_PushButtonLabel), unsigned(S::CE_TabBarTab), unsigned(S::CE_TabBarTabShape),
                           unsigned(S::CE_TabBarTabLabel), unsigned(S::CE_MenuItem), unsigned(S::CE_MenuBarItem),
                           unsigned(S::CE_HeaderSection), unsigned(S::CE_HeaderLabel), unsigned(S::CE_ScrollBarSlider),
                           unsigned(S::CE_ComboBoxLabel), unsigned(S::CE_ShapedFrame), S::CE_CustomBase + 1,
                           S::CE_CustomBase + 2, S::CE_CustomBase + 3, S::CE_CustomBase + 4})
            spy->drawControl(S::ControlElement(e), nullptr, canvas.painter(), widget);
        for (int c : {S::CC_SpinBox, S::CC_ComboBox, S::CC_ScrollBar, S::CC_Slider, S::CC_ToolButton})
            spy->drawComplexControl(S::ComplexControl(c), nullptr, canvas.painter(), widget);
        // Custom complex controls 3 to 10, also with a null option.
        for (int n = 3; n <= 10; ++n)
            spy->drawComplexControl(S::ComplexControl(S::CC_CustomBase + n), nullptr, canvas.painter(), widget);
    }
    // A count of zero means none of these calls painted a pixel.
    EXPECT_EQ(canvas.painted(), 0);
}

TEST_F(ModernSweep, PrimitivesAndMeasures)
{
    Canvas canvas(40, 30);
    int sink = 0;
    // Primitives from PE_Frame to PE_PanelMenu, then the custom range.
    sweep("primitive", S::PE_Frame, S::PE_PanelMenu, false, [&](int e, const QStyleOption* o, const QWidget* w) {
        spy->drawPrimitive(S::PrimitiveElement(e), o, canvas.painter(), w);
    });
    sweep("custom primitive", S::PE_CustomBase, S::PE_CustomBase + lastCustom, false,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              spy->drawPrimitive(S::PrimitiveElement(e), o, canvas.painter(), w);
          });
    // Metrics from PM_ButtonMargin to PM_TitleBarButtonSize, then thirty past the custom base.
    sweep("metric", S::PM_ButtonMargin, S::PM_TitleBarButtonSize, false,
          [&](int m, const QStyleOption* o, const QWidget* w) { sink += spy->pixelMetric(S::PixelMetric(m), o, w); });
    sweep("custom metric", S::PM_CustomBase, S::PM_CustomBase + 30, false,
          [&](int m, const QStyleOption* o, const QWidget* w) { sink += spy->pixelMetric(S::PixelMetric(m), o, w); });
    // Hints from SH_EtchDisabledText to SH_SpinBox_StepModifier.
    sweep("hint", S::SH_EtchDisabledText, S::SH_SpinBox_StepModifier, false,
          [&](int h, const QStyleOption* o, const QWidget* w) { sink += spy->styleHint(S::StyleHint(h), o, w); });
    sweep("size", S::CT_PushButton, S::CT_MdiControls, false, [&](int t, const QStyleOption* o, const QWidget* w) {
        // Every contents type is asked about the same 20 x 10 contents.
        sink += spy->sizeFromContents(S::ContentsType(t), o, QSize(20, 10), w).width();
    });
    sweep("sub-element", S::SE_PushButtonContents, S::SE_TabBarScrollRightButton, false,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              sink += spy->subElementRect(S::SubElement(e), o, w).width();
          });
    sweep("custom sub-element", S::SE_CustomBase, S::SE_CustomBase + lastCustom, false,
          [&](int e, const QStyleOption* o, const QWidget* w) {
              sink += spy->subElementRect(S::SubElement(e), o, w).width();
          });
    (void)sink;
}

} // namespace
} // namespace Norvo::GuiTest
