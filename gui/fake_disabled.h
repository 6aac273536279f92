#pragma once
// The fake-disabled look: a widget marked "FakeDisabled" may be disabled (it
// and its children take no input) while the looks keep drawing it as
// enabled, and its palette's Disabled colours are the Active ones. Widgets
// whose palette this code replaced carry "FakePalette".

#include <QStyleOption>

#include <memory>

class QPalette;
class QWidget;

namespace Norvo::Style {

// Walks from the widget up to its window (or its last parent): false as soon
// as a widget is explicitly disabled without the property, else whether any
// widget on the way has it. False for no widget.
bool isFakeDisabled(const QWidget* widget);

// Fake-disabled state values.
enum FakeDisabledState { FakeDisabledOff = -1, FakeDisabledOn = 1 };

// Switches the look on (1) or off (-1); other values do nothing, and so does
// the state the widget already has. On: the application style's standard
// palette with its Active colours copied into the Disabled group goes to the
// widget and, when recursive, its subtree. Off: the palettes this code set
// are removed again.
void setFakeDisabled(QWidget* widget, int state, bool recursive);

// The palette work of setFakeDisabled. A widget with a palette of its own is
// left alone with its subtree; an explicitly disabled widget without the mark
// gets the application style's standard palette and its subtree is skipped.
void applyFakePalette(QWidget* widget, const QPalette& palette, bool recursive);
// Gives every widget whose palette this code set an empty palette again (it
// inherits once more).
void clearFakePalette(QWidget* widget, bool recursive);

// The option a look draws an element with. For a fake-disabled widget whose
// option lacks State_Enabled it is a copy with State_Enabled set and a
// Disabled current colour group switched to Active; otherwise the caller's
// option itself, which is never changed.
class DrawnOption {
public:
    DrawnOption(const QStyleOption* option, const QWidget* widget);
    DrawnOption(const DrawnOption&) = delete;
    DrawnOption& operator=(const DrawnOption&) = delete;

    const QStyleOption* get() const { return copy_ ? copy_.get() : option_; }
    // The copy is of the caller's option's own class.
    const QStyleOptionComplex* complex() const { return static_cast<const QStyleOptionComplex*>(get()); }
    // The widget is drawn as enabled although it is disabled.
    bool fakeEnabled() const { return copy_ != nullptr; }

private:
    const QStyleOption* option_;
    std::unique_ptr<QStyleOption> copy_;
};

} // namespace Norvo::Style
