#include "old_style.h"

#include "gui/resources.h"
#include "gui/widget_properties.h"

#include <QVariant>

namespace Norvo::Style {

NorvoOldStyle::NorvoOldStyle()
{
    registerStyleResources();
    setObjectName(QStringLiteral("NorvoOldStyle"));
    setProperty(Property::ResourcePath, QStringLiteral(":/OldStyle/"));
}

QString NorvoOldStyle::resourcePath() const { return property(Property::ResourcePath).toString(); }

} // namespace Norvo::Style
