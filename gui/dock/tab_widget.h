#pragma once
// The dock framework's tab widget, which the styles recognise by class.

#include <QTabWidget>

namespace Norvo::GUI {

class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);
};

} // namespace Norvo::GUI
