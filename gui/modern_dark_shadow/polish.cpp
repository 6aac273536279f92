// How the shadowed look prepares widgets beyond the Modern look: tab
// widgets take their Base colour as background, text edits lose their
// frame, spin boxes get the look's font.

#include "gui/modern_dark_shadow/modern_dark_shadow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QTabWidget>
#include <QTextEdit>

namespace Norvo::Style {

void ModernDarkShadow::polish(QWidget* widget)
{
    if (!widget) {
        ModernStyle::polish(widget);
        return;
    }
    // The dock framework's tab widget is a QTabWidget too.
    if (qobject_cast<QTabWidget*>(widget)) {
        QPalette palette = widget->palette();
        const QBrush base(palette.color(QPalette::Base));
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Window, base);
        widget->setPalette(palette);
        widget->update();
    }
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->setFrameShape(QFrame::NoFrame);
    if (qobject_cast<QAbstractSpinBox*>(widget))
        widget->setFont(QFont(QStringLiteral("Roboto Medium")));
    ModernStyle::polish(widget);
}

void ModernDarkShadow::unpolish(QWidget* widget)
{
    // The Modern look first puts back the font it found at polish, which
    // was already this look's; the spin box then takes the application's.
    ModernStyle::unpolish(widget);
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->setFrameShape(QFrame::StyledPanel);
    if (qobject_cast<QAbstractSpinBox*>(widget))
        widget->setFont(QApplication::font());
}

} // namespace Norvo::Style
