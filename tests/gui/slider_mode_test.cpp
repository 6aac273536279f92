// The spin boxes' global slider mode: Control over the text field switches
// it on and shows the slider cursor; dragging steps the spin box by the
// pointer's horizontal movement. The application's cursor picture is linked
// into this program.

#include "gui/norvo_style.h"
#include "gui/scale.h"
#include "gui/slider_mode.h"
#include "gui/widget_properties.h"
#include "tests/gui/harness/events.h"
#include "tests/gui/harness/fake_application.h"
#include "tests/gui/harness/style_fixture.h"

#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>

#include <memory>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

// stepBy records each step instead of changing the value, so the tests can read exactly what the
// style asked for. edit() exposes the protected lineEdit().
class RecordingSpinBox : public QSpinBox {
public:
    QList<int> steps;
    void stepBy(int steps_) override { steps << steps_; }
    QLineEdit* edit() const { return lineEdit(); }
};

class SliderModeTest : public StyleTest {
protected:
    // The style filters the spin box, for the Control key, and its line edit, for the mouse. Qt
    // runs the filter installed last first. Because the counter goes on the line edit before the
    // style, the style sees each move first, and a move it consumes never reaches the counter.
    void SetUp() override
    {
        StyleTest::SetUp();
        style_ = installNew<NorvoStyle>();
        spin_.resize(120, 30);
        spin_.show();
        spin_.installEventFilter(style_);
        // Installed before the style's filter: counts the moves the style
        // lets through to the text field.
        reached_ = std::make_unique<EventCounter>(spin_.edit(), QEvent::MouseMove);
        spin_.edit()->installEventFilter(style_);
        // Every test starts with the mode off and no button down.
        release(0);
        move(0, Qt::NoModifier);
    }

    // Sends a mouse event to the text field; true when the style used it up.
    bool mouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        // held_ follows presses and releases, so moves after a press carry LeftButton in
        // buttons(). Only a move the counter never saw returns true. Presses and releases always
        // return false.
        if (type == QEvent::MouseButtonPress)
            held_ = true;
        else if (type == QEvent::MouseButtonRelease)
            held_ = false;
        const Qt::MouseButtons buttons = held_ ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(x, 5), button, buttons, modifiers);
        const int before = reached_->count;
        QCoreApplication::sendEvent(spin_.edit(), &event);
        return type == QEvent::MouseMove && reached_->count == before;
    }
    bool move(int x, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        return mouse(QEvent::MouseMove, x, Qt::NoButton, modifiers);
    }
    void press(int x) { mouse(QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::ControlModifier); }
    void release(int x) { mouse(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::ControlModifier); }
    void controlKey(QEvent::Type type)
    {
        // The key goes to the spin box, not the field. A press carries ControlModifier and a
        // release carries none.
        QKeyEvent event(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(&spin_, &event);
    }
    Qt::CursorShape cursor() const { return spin_.edit()->cursor().shape(); }

    NorvoStyle* style_ = nullptr;
    std::unique_ptr<EventCounter> reached_;
    bool held_ = false;
    RecordingSpinBox spin_;
};

TEST_F(SliderModeTest, DraggingWithControlStepsByTheDistanceMoved)
{
    // Trace: the move at 10 with Control starts the mode, and the press at 10 starts the drag. 17
    // − 10 steps 7 and 14 − 17 steps −3. A second move to 14 has no horizontal difference, so the
    // style lets it pass and nothing is recorded.
    move(10);
    EXPECT_EQ(cursor(), Qt::BitmapCursor) << "the slider cursor shows with Control held";
    press(10);
    EXPECT_TRUE(move(17));
    EXPECT_TRUE(move(14));
    EXPECT_FALSE(move(14)) << "no horizontal movement, no step";
    EXPECT_EQ(spin_.steps, (QList<int>{7, -3}));
    release(14);
    EXPECT_EQ(cursor(), Qt::BitmapCursor) << "the mode lasts while Control is held";
    // Only a move without Control ends the mode, and it adds no step.
    move(20, Qt::NoModifier);
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
    EXPECT_EQ(spin_.steps.size(), 2);
}

TEST_F(SliderModeTest, APressWithoutControlNeverSteps)
{
    // The mode was off when the button went down, because setup ended with a move without Control.
    // The later moves with Control neither step nor start it.
    press(10);
    move(30);
    move(40);
    release(40);
    EXPECT_TRUE(spin_.steps.isEmpty());
    EXPECT_EQ(cursor(), Qt::IBeamCursor) << "Control while the button is down does not start the mode";
}

TEST_F(SliderModeTest, LeavingTheFieldEndsTheMode)
{
    move(10);
    ASSERT_EQ(cursor(), Qt::BitmapCursor);
    // A Leave event on the field alone brings back the I-beam.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(spin_.edit(), &leave);
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
}

TEST_F(SliderModeTest, DisabledAndReadOnlySpinBoxesTakeNoPart)
{
    const struct {
        const char* name;
        bool modeDisabled;
        bool readOnly;
        bool steps;
    } cases[] = {
        {"mode disabled", true, false, false},
        {"read-only", false, true, false},
        {"editable", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spin_.steps.clear();
        spin_.edit()->setCursor(Qt::IBeamCursor);
        spin_.setProperty(Property::GlobalSliderModeDisable, c.modeDisabled);
        spin_.setReadOnly(c.readOnly);
        move(10);
        press(10);
        EXPECT_EQ(move(15), c.steps) << "the drag is the text field's unless it steps";
        release(15);
        move(15, Qt::NoModifier);
        // In the editable case the press at 10 and the move to 15 give one step of 5.
        EXPECT_EQ(spin_.steps, c.steps ? QList<int>{5} : QList<int>());
    }
}

TEST_F(SliderModeTest, ControlKeyCountsOnlyOverTheTextField)
{
    // Only the pointer's global position is moved, far outside the spin box, before Control is
    // pressed.
    QCursor::setPos(spin_.mapToGlobal(QPoint(500, 500)));
    controlKey(QEvent::KeyPress);
    EXPECT_EQ(cursor(), Qt::IBeamCursor) << "the pointer is elsewhere";

    QCursor::setPos(spin_.edit()->mapToGlobal(spin_.edit()->rect().center()));
    // The remaining checks need the pointer over the field, so the test stops if it did not land
    // there.
    ASSERT_TRUE(spin_.edit()->rect().contains(spin_.edit()->mapFromGlobal(QCursor::pos())));
    controlKey(QEvent::KeyPress);
    EXPECT_EQ(cursor(), Qt::BitmapCursor);
    controlKey(QEvent::KeyRelease);
    EXPECT_EQ(cursor(), Qt::IBeamCursor);
}

TEST_F(SliderModeTest, ASpinBoxDeletedWhileDraggedIsForgotten)
{
    // This spin box has no move counter, and its events are sent directly because the helpers
    // target spin_.
    auto* other = new RecordingSpinBox;
    other->show();
    other->edit()->installEventFilter(style_);
    QMouseEvent moveEvent(QEvent::MouseMove, QPointF(10, 5), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(other->edit(), &moveEvent);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(10, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::ControlModifier);
    QCoreApplication::sendEvent(other->edit(), &pressEvent);
    // The spin box is deleted while its Control drag is in progress.
    delete other;
    // A move over another spin box's field while the button is still down
    // steps nothing (the dragged one is gone).
    EXPECT_FALSE(move(30));
    release(30);
    EXPECT_TRUE(spin_.steps.isEmpty());
}

TEST_F(SliderModeTest, TheSliderCursorFollowsTheScaleWithAFixedHotSpot)
{
    // The screen is faked at 3840×2160 with 144 for the whole test.
    FakeScreen screen(QSize(3840, 2160), 144);
    const QCursor& atOne = sliderCursor();
    ASSERT_EQ(atOne.shape(), Qt::BitmapCursor);
    EXPECT_EQ(atOne.pixmap().size(), QSize(28, 24));
    EXPECT_EQ(atOne.hotSpot(), QPoint(18, 6));
    setStyleScaled(QApplication::style(), 1.5);
    const QCursor& scaled = sliderCursor();
    // At scale 1.5 the 28×24 picture becomes 28 × 1.5 by 24 × 1.5 = 42×36. The hot spot stays (18,
    // 6).
    EXPECT_EQ(scaled.pixmap().size(), QSize(42, 36));
    EXPECT_EQ(scaled.hotSpot(), QPoint(18, 6));
}

} // namespace
} // namespace Norvo::GuiTest
