/*
 * Runs the global slider mode on spin boxes' text fields. filterSliderModeEvent sends mouse and
 * Enter/Leave events of a line edit whose parent is a spin box to filterLineEditEvent, and Control
 * key events of the spin box itself to filterControlKey. Both work on one SliderModeState that is
 * made on first use and released when the application object goes. Every routed event first
 * reloads the slider cursor if the UI scale changed. Only a drag step uses up an event.
 */
#include "slider_mode.h"

#include "gui/resources.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

namespace Norvo::Style {
namespace {

// on and pressed are kept apart: a drag starts only when the button goes down while the mode is
// already on, so pressing Control during a plain text drag never turns it into a slider drag.
struct SliderModeState {
    bool on = false;      // Control is held over a spin box's text field
    bool pressed = false; // the left button went down in such a field
    // A QPointer reads as null once the spin box is destroyed, so a drag over a deleted box stops
    // instead of touching freed memory.
    QPointer<QAbstractSpinBox> active; // the spin box being dragged
    // In the line edit's coordinates, as delivered by its mouse events.
    QPoint lastPosition;
    QCursor slider{Qt::PointingHandCursor};
    QCursor text{Qt::IBeamCursor};
    // 0 matches no installed scale (at least kMinimumScale, or 1.0 without a NorvoStyle), so the
    // first refresh loads the cursor.
    double cursorScale = 0; // 0: the slider cursor was never loaded
};

// Cursors hold pixmaps, which must go before the application object: the
// state is made on first use and released by the application's clean-up.
std::unique_ptr<SliderModeState> g_state;

// Registered as a post routine, so it runs when the QCoreApplication object is destroyed.
void releaseState() { g_state.reset(); }

SliderModeState& state()
{
    if (!g_state) {
        g_state = std::make_unique<SliderModeState>();
        // Registered on each creation, so a state made again under a later application object is
        // released again.
        qAddPostRoutine(releaseState);
    }
    return *g_state;
}

// Loads the slider cursor for the current scale. A scale is tried once: a
// missing picture is not looked for again at every event.
void refreshSliderCursor(SliderModeState& st)
{
    const double scale = currentStyleScale();
    // Example: at 1.5 the cursor loads once, later events at 1.5 return here, and a switch to 1.0
    // loads it again. A failed load still records the scale.
    if (st.cursorScale == scale)
        return;
    st.slider = loadCursor("slider_cursor.svg", 18, 6, QSize(-1, -1));
    st.cursorScale = scale;
}

// A spin box without the property takes part.
bool takesPart(const QAbstractSpinBox* spin) { return !isPropertyTrue(spin, Property::GlobalSliderModeDisable); }

bool filterLineEditEvent(SliderModeState& st, QLineEdit* edit, QAbstractSpinBox* spin, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // Set in either mode, so Control changes during any held drag leave the cursor alone (the
        // move branch below skips the mode check).
        st.pressed = true;
        if (st.on) {
            st.active = spin;
            st.lastPosition = e->pos();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        st.pressed = false;
        // Ends the drag. If Control went up during it, the cursor was left as the slider one and
        // is put back here.
        st.active = nullptr;
        if (!st.on)
            edit->setCursor(st.text);
        break;
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (!st.pressed) {
            // Moves recheck Control, which catches a key pressed or released while the key events
            // went elsewhere.
            const bool mode = e->modifiers().testFlag(Qt::ControlModifier);
            if (mode != st.on) {
                st.on = mode;
                edit->setCursor(mode ? st.slider : st.text);
            }
        } else if (st.active && !st.active->isReadOnly() && e->pos().x() != st.lastPosition.x()) {
            // A read-only box is not changed: the drag selects its text.
            const int step = e->pos().x() - st.lastPosition.x();
            st.lastPosition = e->pos();
            st.active->stepBy(step);
            // Used up, so the line edit does not also select text.
            return true;
        }
        break;
    }
    case QEvent::Enter:
        // No key event reaches the field while the pointer is outside, so the modifiers are read
        // now.
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            st.on = true;
            if (!st.active)
                edit->setCursor(st.slider);
        }
        break;
    case QEvent::Leave:
        // Leaving turns the mode off but does not end a drag that is running.
        if (st.on) {
            st.on = false;
            if (!st.active)
                edit->setCursor(st.text);
        }
        break;
    default:
        break;
    }
    return false;
}

void filterControlKey(SliderModeState& st, QAbstractSpinBox* spin, QKeyEvent* event)
{
    // Auto-repeat of a held Control would only repeat the same press.
    if (event->key() != Qt::Key_Control || event->isAutoRepeat())
        return;
    auto* edit = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    // The key counts only while the pointer is over the spin box's text field.
    if (!edit || !edit->rect().contains(edit->mapFromGlobal(QCursor::pos())))
        return;
    const bool press = event->type() == QEvent::KeyPress;
    st.on = press;
    if (!st.active)
        edit->setCursor(press ? st.slider : st.text);
}

} // namespace

const QCursor& sliderCursor()
{
    SliderModeState& st = state();
    refreshSliderCursor(st);
    return st.slider;
}

bool filterSliderModeEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        // Mouse events matter on the line edit only; key events arrive at the spin box.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parent());
            if (spin && takesPart(spin)) {
                SliderModeState& st = state();
                refreshSliderCursor(st);
                return filterLineEditEvent(st, edit, spin, event);
            }
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched); spin && takesPart(spin)) {
            SliderModeState& st = state();
            refreshSliderCursor(st);
            filterControlKey(st, spin, static_cast<QKeyEvent*>(event));
        }
        // Key events are never used up, so the spin box still sees Control.
        return false;
    default:
        return false;
    }
}

} // namespace Norvo::Style
