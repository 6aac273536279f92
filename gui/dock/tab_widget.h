#pragma once
// The dock framework's tab widget, which the styles recognise by class.

#include <QTabWidget>

class QTabBar;

namespace Norvo::GUI {

class TabWidget : public QTabWidget {
    Q_OBJECT
    // The user may drag the tabs to reorder them.
    Q_PROPERTY(bool dragableTabs READ dragableTabs WRITE setDragableTabs)
public:
    explicit TabWidget(QWidget* parent = nullptr);

    bool dragableTabs() const;
    void setDragableTabs(bool dragable);

signals:
    void contextMenuClicked(QPoint pos);
    void tabCloseClicked(int index);

private:
    QTabBar* tabBar_;
};

} // namespace Norvo::GUI
