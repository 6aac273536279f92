// How the Modern look prepares widgets: hover tracking, bold labels on
// buttons, boxes, tabs and views, centred spin boxes, flat group boxes, the
// top bar's colours, and the busy bars' animation; last, the widget's own
// sizes and layouts follow the application style's scale. Everything else
// polish changes it records on the widget first, so unpolish puts the
// widget back exactly as it found it (scaling keeps the designed sizes
// itself).

#include "gui/icon_engine.h"
#include "gui/modern/modern_style.h"
#include "gui/modern/paint.h"
#include "gui/resources.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QListView>
#include <QMenuBar>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSplitterHandle>
#include <QTabBar>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace Norvo::Style {
namespace {

constexpr int Bold = 75;
constexpr int Normal = 50;

// Dock and title-bar helpers of Qt that are told apart by class name only.
bool isDockHandle(const QWidget* widget)
{
    for (const char* name : {"QWorkspaceTitleBar", "QDockSeparator", "QDockWidgetSeparator",
                             "Q3DockWindowResizeHandle"})
        if (widget->inherits(name))
            return true;
    return false;
}

// Widgets that track the pointer under the Modern look. Tool buttons keep
// their hover tracking when the look goes.
bool tracksHover(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w)
           || qobject_cast<const QSplitterHandle*>(w) || qobject_cast<const QTabBar*>(w)
           || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSlider*>(w)
           || qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QCheckBox*>(w)
           || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QTreeView*>(w)
           || qobject_cast<const QListView*>(w) || isDockHandle(w);
}

// Widgets whose labels are bold under the Modern look.
bool hasBoldLabel(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QPushButton*>(w) || qobject_cast<const QTabBar*>(w)
           || qobject_cast<const QTreeView*>(w) || qobject_cast<const QListView*>(w);
}

bool isOnToolBar(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QToolBar*>(w->parentWidget());
}

// The values a widget had before the Modern polish changed them.
class Undo {
public:
    explicit Undo(QWidget* widget) : widget_(widget), values_(widget->property(Property::ModernPolishUndo).toMap()) {}

    // Keeps the value before the first change; a second polish keeps the
    // first record.
    void remember(const char* key, const QVariant& value)
    {
        if (!values_.contains(QLatin1String(key)))
            values_.insert(QLatin1String(key), value);
    }
    bool has(const char* key) const { return values_.contains(QLatin1String(key)); }
    QVariant value(const char* key) const { return values_.value(QLatin1String(key)); }
    void store() const
    {
        if (!values_.isEmpty())
            widget_->setProperty(Property::ModernPolishUndo, values_);
    }
    void clear() const { widget_->setProperty(Property::ModernPolishUndo, QVariant()); }

private:
    QWidget* widget_;
    QVariantMap values_;
};

void rememberFont(Undo& undo, QWidget* widget)
{
    undo.remember("fontSet", widget->testAttribute(Qt::WA_SetFont));
    undo.remember("font", widget->font());
}

void setFontWeight(QWidget* widget, int weight)
{
    QFont font = widget->font();
    font.setWeight(weight);
    widget->setFont(font);
}

void polishTopBar(const NorvoStyle& style, Undo& undo, QWidget* widget)
{
    const QMargins m = widget->contentsMargins();
    undo.remember("margins", QRect(m.left(), m.top(), m.right(), m.bottom()));
    undo.remember("paletteSet", widget->testAttribute(Qt::WA_SetPalette));
    undo.remember("palette", widget->palette());
    undo.remember("autoFill", widget->autoFillBackground());
    widget->setContentsMargins(0, 0, 0, 0);
    if (auto* frame = qobject_cast<QFrame*>(widget)) {
        undo.remember("frameStyle", frame->frameStyle());
        frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    }
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, lookupExtendedColor(*style.extendedPalette(), ExtendedRole::TopBarBackground,
                                                           palette.color(QPalette::Window)));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A button named by its style icon gets that icon, and a shaped one its
// icon size.
void polishButtonIcon(QAbstractButton* button)
{
    const QString name = button->property(Property::Icon).toString();
    if (name.isEmpty())
        return;
    const QSize size = button->property(Property::IconSize).toSize();
    if (button->icon().isNull())
        button->setIcon(styleIcon(name, size));
    if (button->icon().isNull() || shapeName(button).isEmpty())
        return;
    const bool given = size.width() > 0 && size.height() > 0;
    button->setIconSize(given ? size : button->icon().actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off));
}

} // namespace

void ModernStyle::polish(QApplication* application)
{
    NorvoStyle::polish(application);
    // The arrows of spin boxes and combo boxes, ready at the current scale.
    for (const char* state : {"checked", "normal", "disabled"}) {
        const QString path = arrowPicturePath(state);
        QPixmap pixmap;
        if (!QPixmapCache::find(path, &pixmap) && loadScaledPixmap(pixmap, path))
            QPixmapCache::insert(path, pixmap);
    }
}

void ModernStyle::polish(QWidget* widget)
{
    if (!widget)
        return;
    Undo undo(widget);
    if (widgetShape(widget) == Shape::TopBar)
        polishTopBar(*this, undo, widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        polishButtonIcon(button);
    if (tracksHover(widget)) {
        undo.remember("hover", widget->testAttribute(Qt::WA_Hover));
        widget->setAttribute(Qt::WA_Hover, true);
    } else if (qobject_cast<QToolButton*>(widget)) {
        widget->setAttribute(Qt::WA_Hover, true);
    }
    if (hasBoldLabel(widget)) {
        rememberFont(undo, widget);
        setFontWeight(widget, Bold);
    }
    if (isPropertyTrue(widget, Property::UnBoldFont)) {
        rememberFont(undo, widget);
        setFontWeight(widget, Normal);
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        undo.remember("alignment", int(spin->alignment()));
        spin->setAlignment(Qt::AlignCenter);
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        undo.remember("alignment", int(group->alignment()));
        undo.remember("flat", group->isFlat());
        group->setFlat(true);
        group->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (qobject_cast<QMenuBar*>(widget) || isOnToolBar(widget))
        widget->setBackgroundRole(QPalette::Window);
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        polishProgressBar(bar);
    undo.store();
    scaleWidget(widget, false);
}

void ModernStyle::unpolish(QWidget* widget)
{
    if (!widget)
        return;
    const Undo undo(widget);
    if (undo.has("hover"))
        widget->setAttribute(Qt::WA_Hover, undo.value("hover").toBool());
    if (undo.has("font"))
        widget->setFont(undo.value("fontSet").toBool() ? undo.value("font").value<QFont>() : QFont());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget); spin && undo.has("alignment"))
        spin->setAlignment(Qt::Alignment(undo.value("alignment").toInt()));
    if (auto* group = qobject_cast<QGroupBox*>(widget); group && undo.has("flat")) {
        group->setFlat(undo.value("flat").toBool());
        group->setAlignment(Qt::Alignment(undo.value("alignment").toInt()));
    }
    // A frame's style sets its margins too, so the style goes back first.
    if (auto* frame = qobject_cast<QFrame*>(widget); frame && undo.has("frameStyle"))
        frame->setFrameStyle(undo.value("frameStyle").toInt());
    if (undo.has("margins")) {
        const QRect m = undo.value("margins").toRect();
        widget->setContentsMargins(m.x(), m.y(), m.width(), m.height());
        widget->setPalette(undo.value("paletteSet").toBool() ? undo.value("palette").value<QPalette>() : QPalette());
        widget->setAutoFillBackground(undo.value("autoFill").toBool());
    }
    if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBox*>(widget) || isOnToolBar(widget))
        widget->setBackgroundRole(QPalette::Button);
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        unpolishProgressBar(bar);
    undo.clear();
}

} // namespace Norvo::Style
