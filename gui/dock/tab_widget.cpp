#include "tab_widget.h"

namespace Norvo::GUI {

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent) {}

} // namespace Norvo::GUI
