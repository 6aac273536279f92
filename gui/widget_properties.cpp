/*
 * Maps norvoShape text to Shape values through a table, reads dynamic properties with helpers that
 * accept null objects, and gives buttons their shape properties and icon.
 */
#include "widget_properties.h"

#include "gui/icon_engine.h"

#include <QAbstractButton>
#include <QVariant>

namespace Norvo::Style {
namespace {

struct ShapeName {
    const char* name;
    Shape shape;
};

// Every named Shape needs a row here, or its name maps to Other; Empty and Other are results, not
// names, and have none.
constexpr ShapeName shapeNames[] = {
    {"None", Shape::None},
    {"ToolType", Shape::ToolType},
    {"ToolButton", Shape::ToolButton},
    {"AboutButton", Shape::AboutButton},
    {"RoundedToolButton", Shape::RoundedToolButton},
    {"PushLeft", Shape::PushLeft},
    {"PushRight", Shape::PushRight},
    {"PushWrapText", Shape::PushWrapText},
    {"TopBar", Shape::TopBar},
    {"ToolBar", Shape::ToolBar},
    {"RoundedBox", Shape::RoundedBox},
    {"RoundedFill", Shape::RoundedFill},
    {"RoundedFillBack", Shape::RoundedFillBack},
    {"ScrollMini", Shape::ScrollMini},
    {"ScrollMidi", Shape::ScrollMidi},
    {"ScrollOver", Shape::ScrollOver},
    {"ScrollBig", Shape::ScrollBig},
    {"BorderOver", Shape::BorderOver},
    {"BorderNone", Shape::BorderNone},
    {"IconMenu", Shape::IconMenu},
};

} // namespace

Shape shapeFromName(const QString& name)
{
    // Checked first, so an absent or empty property reads as Empty rather than Other.
    if (name.isEmpty())
        return Shape::Empty;
    for (const auto& entry : shapeNames)
        if (name == QLatin1String(entry.name))
            return entry.shape;
    return Shape::Other;
}

QString shapeName(const QWidget* widget)
{
    // A non-string value is read through QVariant's conversion to text.
    return widget ? widget->property(Property::Shape).toString() : QString();
}

Shape widgetShape(const QWidget* widget) { return shapeFromName(shapeName(widget)); }

// isValid is true for any set value, so a property set to false still counts.
bool hasProperty(const QObject* object, const char* name) { return object && object->property(name).isValid(); }

bool isPropertyTrue(const QObject* object, const char* name) { return object && object->property(name).toBool(); }

void setButtonShape(QAbstractButton* button, const char* iconName, const char* shapeName, const QSize& size)
{
    button->setProperty(Property::Shape, QString::fromLatin1(shapeName));
    button->setProperty(Property::Icon, QString::fromLatin1(iconName));
    // A size with a component of 0 or below leaves any earlier norvoIconSize in place; the icon is
    // still asked for at that size.
    if (size.width() > 0 && size.height() > 0)
        button->setProperty(Property::IconSize, size);
    button->setIcon(styleIcon(QString::fromLatin1(iconName), size));
}

} // namespace Norvo::Style
