#pragma once
// The shadowed look's tab shapes (CE_TabBarTabShape).

class QPainter;
class QStyleOptionTab;
class QWidget;

namespace Norvo::Style {
class ModernStyle;
}

namespace Norvo::Style::Shadow {

// Draws the tab of `tab` (version 3 or later) for the widget, a QTabBar or
// none; the tab bar's parent chooses header or document tabs.
void drawTabShape(const ModernStyle& style, const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget);

} // namespace Norvo::Style::Shadow
