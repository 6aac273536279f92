#include "docks.h"

namespace Norvo::GUI {

BaseDock::BaseDock(QWidget* parent) : QWidget(parent) {}

LineDock::LineDock(QWidget* parent) : BaseDock(parent) {}

FloatingDock::FloatingDock(QWidget* parent) : LineDock(parent) {}

} // namespace Norvo::GUI
