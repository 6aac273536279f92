/*
 * Implements the fake-disabled look from two widget properties. setFakeDisabled sets or clears the
 * FakeDisabled mark and hands the palette work to applyFakePalette or clearFakePalette. Both
 * recurse over direct children, and applyFakePalette tags each widget whose palette it sets with
 * FakePalette, so that clearing resets only those. isFakeDisabled reads the marks back along the
 * parent chain, and DrawnOption calls it at draw time to give a look an enabled copy of a disabled
 * widget's option.
 */
#include "fake_disabled.h"

#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace Norvo::Style {
namespace {

QList<QWidget*> childWidgets(const QWidget* widget)
{
    // Direct children only: the palette functions recurse one level at a time, so every level gets
    // its own checks.
    return widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The application style's standard palette with the Disabled colours of the
// first twenty roles (WindowText to ToolTipText) made the Active ones.
QPalette fakeDisabledPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    for (int role = QPalette::WindowText; role <= QPalette::ToolTipText; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setBrush(QPalette::Disabled, r, QBrush(palette.color(QPalette::Active, r)));
    }
    return palette;
}

} // namespace

bool isFakeDisabled(const QWidget* widget)
{
    bool marked = false;
    // Example: a marked dialog holding an explicitly disabled, unmarked button gives false for the
    // button and true for an enabled sibling.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const bool has = hasProperty(w, Property::FakeDisabled);
        if (w->testAttribute(Qt::WA_ForceDisabled) && !has)
            return false;
        marked = marked || has;
        if (w->isWindow())
            break;
    }
    return marked;
}

DrawnOption::DrawnOption(const QStyleOption* option, const QWidget* widget) : option_(option)
{
    if (!option || !widget || option->state.testFlag(QStyle::State_Enabled) || !isFakeDisabled(widget))
        return;
    // An option of a class this library does not know cannot be copied
    // whole; it is drawn as it is.
    copy_ = copyStyleOption(*option);
    if (!copy_)
        return;
    copy_->state |= QStyle::State_Enabled;
    // Colour lookups that use the current group then take the Active colours.
    if (copy_->palette.currentColorGroup() == QPalette::Disabled)
        copy_->palette.setCurrentColorGroup(QPalette::Active);
}

void setFakeDisabled(QWidget* widget, int state, bool recursive)
{
    if (!widget || (state != FakeDisabledOn && state != FakeDisabledOff))
        return;
    const int current = hasProperty(widget, Property::FakeDisabled) ? FakeDisabledOn : FakeDisabledOff;
    if (state == current)
        return;
    if (state == FakeDisabledOff) {
        widget->setProperty(Property::FakeDisabled, QVariant());
        clearFakePalette(widget, recursive);
        return;
    }
    widget->setProperty(Property::FakeDisabled, 1);
    applyFakePalette(widget, fakeDisabledPalette(), recursive);
}

void applyFakePalette(QWidget* widget, const QPalette& palette, bool recursive)
{
    // Setting a palette makes Qt set WA_SetPalette, so a widget given a palette here earlier is
    // also skipped, with its subtree, on a later pass.
    if (!widget || widget->testAttribute(Qt::WA_SetPalette))
        return;
    if (hasProperty(widget, Property::FakeDisabled)) {
        widget->setPalette(palette);
        widget->setProperty(Property::FakePalette, 1);
    } else if (widget->testAttribute(Qt::WA_ForceDisabled)) {
        widget->setPalette(QApplication::style()->standardPalette());
        widget->setProperty(Property::FakePalette, 1);
        return;
    }
    // An enabled, unmarked widget gets no palette here; it inherits from the nearest ancestor that
    // got one, and only its children are visited.
    if (recursive)
        for (QWidget* child : childWidgets(widget))
            applyFakePalette(child, palette, true);
}

void clearFakePalette(QWidget* widget, bool recursive)
{
    if (!widget)
        return;
    if (hasProperty(widget, Property::FakePalette)) {
        widget->setPalette(QPalette());
        widget->setProperty(Property::FakePalette, QVariant());
    }
    if (recursive)
        for (QWidget* child : childWidgets(widget))
            clearFakePalette(child, true);
}

} // namespace Norvo::Style
