#pragma once
// The fake-disabled look: a widget marked "FakeDisabled" may be disabled (it
// and its children take no input) while the looks keep drawing it as
// enabled.

#include <QStyleOption>

#include <memory>

class QWidget;

namespace Norvo::Style {

// Walks from the widget up to its window (or its last parent): false as soon
// as a widget is explicitly disabled without the property, else whether any
// widget on the way has it. False for no widget.
bool isFakeDisabled(const QWidget* widget);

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
