/*
 * Constructs the two flat Modern styles under their style names, reports ModernStyle's kind as 1,
 * and finds floating docks by walking up the parent chain.
 */
#include "modern_style.h"

#include "gui/dock/docks.h"

namespace Norvo::Style {

ModernStyle::ModernStyle() { setStyleName("ModernStyle"); }

int ModernStyle::styleKind() const { return 1; }

ModernGray::ModernGray() { setStyleName("ModernGray"); }

bool isInFloatingDock(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const GUI::FloatingDock*>(w))
            return true;
    return false;
}

} // namespace Norvo::Style
