// Widget and application polish, the event filter and the animation of busy
// progress bars of the classic family.

#include "gui/icon_engine.h"
#include "gui/norvo_style.h"
#include "gui/slider_mode.h"
#include "gui/widget_properties.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSplitterHandle>
#include <QStyleOption>
#include <QTabBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

namespace Norvo::Style {
namespace {

// How often busy progress bars are repainted, and the unit of the
// animation step.
constexpr int kAnimationInterval = 40;

// Widgets that track hover, besides tool buttons (which keep it when
// unpolished).
bool takesHover(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w)
        || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSlider*>(w) || qobject_cast<const QSizeGrip*>(w)
        || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)
        || w->inherits("QWorkspaceTitleBar") || w->inherits("QDockSeparator") || w->inherits("QDockWidgetSeparator")
        || w->inherits("Q3DockWindowResizeHandle");
}

bool isInToolBar(const QWidget* w) { return qobject_cast<const QToolBar*>(w->parentWidget()) != nullptr; }

// A top bar: no margins or frame, the style's top-bar colour behind white
// text.
void polishTopBar(QWidget* widget, const ExtendedColorTable& colours)
{
    widget->setContentsMargins(0, 0, 0, 0);
    if (auto* frame = qobject_cast<QFrame*>(widget))
        frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    QPalette palette = widget->palette();
    const QColor background =
        lookupExtendedColor(colours, ExtendedRole::TopBarBackground, palette.color(QPalette::Window));
    for (int group = QPalette::Active; group <= QPalette::Inactive; ++group) {
        const auto g = static_cast<QPalette::ColorGroup>(group);
        palette.setColor(g, QPalette::Window, background);
        palette.setColor(g, QPalette::WindowText, Qt::white);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A button named by its norvoIcon takes that icon when it has none, and a
// shaped button with an icon takes its size (the icon's natural size unless
// norvoIconSize gives one).
void polishIconButton(QAbstractButton* button)
{
    const QString iconName = button->property(Property::Icon).toString();
    if (iconName.isEmpty())
        return;
    QSize size = button->property(Property::IconSize).toSize();
    if (button->icon().isNull())
        button->setIcon(styleIcon(iconName, size));
    if (button->icon().isNull() || shapeName(button).isEmpty())
        return;
    if (size.width() < 1 || size.height() < 1)
        size = button->icon().actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off);
    button->setIconSize(size);
}

} // namespace

void NorvoStyle::polish(QWidget* widget)
{
    if (!widget)
        return;
    if (widgetShape(widget) == Shape::TopBar)
        polishTopBar(widget, *extendedPalette());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        polishIconButton(button);
    if (takesHover(widget) || qobject_cast<QToolButton*>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBar*>(widget) || isInToolBar(widget))
        widget->setBackgroundRole(QPalette::Window);
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        polishProgressBar(bar);
}

void NorvoStyle::unpolish(QWidget* widget)
{
    if (!widget)
        return;
    if (takesHover(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBox*>(widget) || qobject_cast<QToolBar*>(widget)
        || isInToolBar(widget))
        widget->setBackgroundRole(QPalette::Button);
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        unpolishProgressBar(bar);
}

void NorvoStyle::polishProgressBar(QProgressBar* bar)
{
    bar->installEventFilter(this);
    // A bar deleted while it is shown leaves the animated list at once.
    connect(bar, &QObject::destroyed, this, &NorvoStyle::forgetAnimatedBar, Qt::UniqueConnection);
    // A bar polished while it is shown (a new style, a new scale) gets no
    // Show event to start it: it is animated from here.
    if (bar->isVisible() && !animatedBars_.contains(bar))
        animateBar(bar);
}

void NorvoStyle::unpolishProgressBar(QProgressBar* bar)
{
    bar->removeEventFilter(this);
    disconnect(bar, &QObject::destroyed, this, &NorvoStyle::forgetAnimatedBar);
    forgetAnimatedBar(bar);
}

void NorvoStyle::polish(QApplication* application)
{
    scaleApplicationFont(application);
    QCommonStyle::polish(application);
}

void NorvoStyle::unpolish(QApplication* application) { QCommonStyle::unpolish(application); }

void NorvoStyle::polish(QPalette& palette) { QCommonStyle::polish(palette); }

bool NorvoStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (filterSliderModeEvent(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::Show:
        if (auto* bar = qobject_cast<QProgressBar*>(watched))
            animateBar(bar);
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        forgetAnimatedBar(watched);
        break;
    default:
        break;
    }
    return false;
}

void NorvoStyle::animateBar(QProgressBar* bar)
{
    animatedBars_.append(bar);
    if (animatedBars_.size() == 1) {
        animationClock_.start();
        timerId_ = startTimer(kAnimationInterval, Qt::CoarseTimer);
    }
}

void NorvoStyle::forgetAnimatedBar(const QObject* bar)
{
    if (animatedBars_.isEmpty())
        return;
    animatedBars_.erase(std::remove_if(animatedBars_.begin(), animatedBars_.end(),
                                       [bar](QProgressBar* listed) { return static_cast<QObject*>(listed) == bar; }),
                        animatedBars_.end());
    if (animatedBars_.isEmpty() && timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
}

void NorvoStyle::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_) {
        animationStep_ = static_cast<int>(animationClock_.elapsed() / kAnimationInterval);
        for (QProgressBar* bar : qAsConst(animatedBars_))
            if (bar->minimum() == 0 && bar->maximum() == 0)
                bar->update();
    }
    event->ignore();
}

QPixmap NorvoStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    // The common style reads the option's palette: without an option, the
    // application's palette stands in.
    QStyleOption standIn;
    if (!option) {
        standIn.palette = QApplication::palette();
        option = &standIn;
    }
    // A fake-disabled palette has the Active colours in its Disabled group:
    // its disabled icons are not greyed.
    if (mode == QIcon::Disabled
        && option->palette.color(QPalette::Active, QPalette::WindowText)
            == option->palette.color(QPalette::Disabled, QPalette::WindowText))
        mode = QIcon::Active;
    return QCommonStyle::generatedIconPixmap(mode, pixmap, option);
}

} // namespace Norvo::Style
