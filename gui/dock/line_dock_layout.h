#pragma once
// The layout of a dock line: its items (panel groups) stacked from the top
// at their preferred heights across the line's width, scrolled by a
// vertical scroll bar on the right when they are taller than the line.

#include <QLayout>
#include <QList>

class QScrollBar;

namespace Norvo::GUI {

class LineDock;

class LineDockLayout : public QLayout {
    Q_OBJECT
public:
    // Becomes the line's layout; the scroll bar is a child of the line.
    explicit LineDockLayout(LineDock* line);
    ~LineDockLayout() override;

    // An item added here whose widget is a panel group scrolls into view
    // when the group changes its tab or asks for it.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    bool hasNonEmptyItem() const;
    QScrollBar* scrollBar() const { return scrollBar_; }
    // Where the items start below the top: minus the scroll bar's value.
    int scrollOffset() const { return offset_; }

signals:
    void FloatingDockAdjustSize();
    void scrollToWidget(const QWidget* widget);

private slots:
    void onValueChanged(int value);
    void onChildGroupTabChanged(int);
    // Scrolls so that the widget is inside the page: its top when it is
    // taller than the page, else the edge that lay outside.
    void onScrollToWidget(const QWidget* widget);
    void onShowScrollBar();
    // The sending panel group is scrolled into view at the next layout.
    void onScrollGroup();

private:
    struct Entry {
        QLayoutItem* item;
        bool scrollTo;
    };
    QList<Entry> entries_;
    QScrollBar* scrollBar_;
    int offset_ = 0;
};

} // namespace Norvo::GUI
