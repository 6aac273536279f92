#pragma once
// A layout item of a main window's dock layout. It keeps the rectangle it
// was laid out in; the styles draw the dock separators along it.

#include <QRect>
#include <QWidgetItem>

namespace Norvo::GUI {

class MainWindowItem : public QWidgetItem {
public:
    explicit MainWindowItem(QWidget* widget) : QWidgetItem(widget) {}

    QRect storedRect() const { return storedRect_; }
    void setStoredRect(const QRect& rect) { storedRect_ = rect; }

private:
    QRect storedRect_;
};

} // namespace Norvo::GUI
