#include "fake_disabled.h"

#include "gui/style_options.h"
#include "gui/widget_properties.h"

#include <QWidget>

namespace Norvo::Style {

bool isFakeDisabled(const QWidget* widget)
{
    bool marked = false;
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
    if (copy_->palette.currentColorGroup() == QPalette::Disabled)
        copy_->palette.setCurrentColorGroup(QPalette::Active);
}

} // namespace Norvo::Style
