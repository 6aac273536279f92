#pragma once
// Dock panels and the group that shows them under one tab bar: the group's
// layout keeps every panel in order and the visible ones as tabs, shows the
// current panel's contents below the tab bar, and answers the group's
// buttons (open, pin, menu, close).

#include "gui/dock/docks.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QAction;
class QMenu;
class QTabBar;

namespace Norvo::GUI {

class DockPanel;
class DockPanelGroupLayout;

class DockPanelGroup : public BaseDock {
    Q_OBJECT
public:
    // Lays itself out with a DockPanelGroupLayout; hidden until a panel
    // shows.
    explicit DockPanelGroup(QWidget* parent = nullptr);

    DockPanelGroupLayout* panelLayout() const;

    // The colour of the running blink (invalid before the first).
    QColor blinkColor() const { return blinkColor_; }
    QVariantAnimation* blinkAnimation() const { return blink_; }
    // Follows an animation of colours: each value becomes the blink colour
    // and the group ends the blink when the animation finishes. A blink
    // still running is ended first.
    void setBlinkAnimation(QVariantAnimation* animation);

signals:
    void currentChanged(int index);
    void scrollGroup();
    void forcePushing();

public slots:
    // Ends the blink: the animation is let go and deleted later.
    void On_BlickColorFinished();

private slots:
    void On_BlickColorChanged(QColor value);

private:
    QPointer<QVariantAnimation> blink_;
    QColor blinkColor_;
};

// A layout entry of one panel; its widget is the panel's contents.
class DockPanelItem : public QLayoutItem {
public:
    // The panel has contents.
    explicit DockPanelItem(DockPanel* panel);

    DockPanel* panel() const { return panel_; }
    QWidget* widget() override;
    QWidget* contents() const { return widget_; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override;
    // Empty while the panel is hidden.
    bool isEmpty() const override;

private:
    DockPanel* panel_;
    // The contents as they were when the panel joined: the layout finds the
    // item by it when the contents leave the group, even while they are
    // being destroyed.
    QWidget* widget_;
    QRect geometry_;
};

class DockPanelGroupLayout : public QLayout {
    Q_OBJECT
public:
    // Becomes the group's layout; the tab bar and the buttons are children
    // of the group.
    explicit DockPanelGroupLayout(DockPanelGroup* group);
    ~DockPanelGroupLayout() override;

    // Takes only panel items (others are deleted with a warning).
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Every panel of the group in order, and the visible ones in tab order.
    QList<DockPanel*> panels() const;
    QList<DockPanel*> visiblePanels() const;
    // The visible index of the panel shown, -1 for none.
    int currentIndex() const { return current_; }
    DockPanel* currentPanel() const;

    QTabBar* tabBar() const { return tabBar_; }
    // Checked when the tab changes; clicking it calls buttonMinimizeClick.
    QAbstractButton* openButton() const { return openButton_; }
    QAbstractButton* pinButton() const { return pinButton_; }
    QAbstractButton* closeButton() const { return closeButton_; }
    QWidget* menuButton() const { return menuButton_; }

    // Called by the panels: a new panel with contents joins the end of the
    // order (hidden), a dying one leaves it; a shown panel becomes a tab at
    // its place, a hidden one loses its tab.
    void addPanel(DockPanel* panel);
    void forgetPanel(DockPanel* panel);
    void insertVisiblePanel(DockPanel* panel);
    void removeVisiblePanel(DockPanel* panel);

signals:
    void currentChanged(int index);

private slots:
    void currentTabChanged(int visibleIndex);
    // The tab bar moved a tab: the panel order follows, and the current
    // index follows the current panel.
    void tabMoved(int from, int to);
    void onCloseTab(int visibleIndex);
    void buttonCloseClick();
    void buttonMinimizeClick(bool checked);
    void buttonMenuClick();
    void buttonPinnedClick(bool checked);

private:
    int headerHeight() const;
    static int indexOfPanel(const QList<DockPanelItem*>& list, const DockPanel* panel);
    // Takes the visible entry at p out of the list and the tab bar; the
    // current index follows.
    void dropVisible(int p);
    void applyTabBarRules();
    // Whether another panel of the line holds the group hidden.
    bool isHeld() const;
    DockPanelGroup* group() const;

    QList<DockPanelItem*> panels_;
    QList<DockPanelItem*> visible_;
    QTabBar* tabBar_;
    QAbstractButton* openButton_;
    QAbstractButton* pinButton_;
    QAbstractButton* closeButton_;
    QAbstractButton* menuButton_;
    int current_ = -1;
};

class DockPanel : public QObject {
    Q_OBJECT
public:
    // A hidden panel at the end of the group's order; the contents (may be
    // null) become the group's child. The group may be null.
    DockPanel(DockPanelGroup* group, QWidget* contents, const QString& title, const QIcon& icon = QIcon());
    ~DockPanel() override;

    QWidget* widget() const { return contents_; }
    DockPanelGroup* group() const { return group_; }
    // Checked while the panel is shown; its text is the tab title.
    QAction* action() const { return action_; }
    QIcon icon() const { return icon_; }
    QMenu* menu() const { return menu_; }
    void setMenu(QMenu* menu) { menu_ = menu; }

    bool isVisible() const { return visible_; }
    bool isPinned() const { return pinned_; }
    // A shown panel with either flag keeps its group shown; one with the
    // second flag holds the other groups of its line hidden when they are
    // shown.
    bool firstHold() const { return firstHold_; }
    void setFirstHold(bool hold) { firstHold_ = hold; }
    bool secondHold() const { return secondHold_; }
    void setSecondHold(bool hold) { secondHold_ = hold; }

signals:
    void hidden_by_close();

public slots:
    void show();
    void hide();
    void hide_by_close();
    void setVisible(bool visible);
    void setPinned(bool pinned);

private:
    DockPanelGroupLayout* groupLayout() const;

    QPointer<QWidget> contents_;
    QMenu* menu_ = nullptr;
    QPointer<DockPanelGroup> group_;
    QAction* action_;
    QIcon icon_;
    bool visible_ = false;
    bool pinned_ = false;
    bool firstHold_ = false;
    bool secondHold_ = false;
};

} // namespace Norvo::GUI
