/*
 * Installs its own QTabBar, kept in tabBar_, and maps the dragableTabs property onto that bar's
 * movable flag.
 */
#include "tab_widget.h"

#include <QTabBar>

namespace Norvo::GUI {

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent), tabBar_(new QTabBar(this)) { setTabBar(tabBar_); }

bool TabWidget::dragableTabs() const { return tabBar_->isMovable(); }

void TabWidget::setDragableTabs(bool dragable) { tabBar_->setMovable(dragable); }

} // namespace Norvo::GUI
