#pragma once
// What the style library needs of the application that uses it: its settings,
// its identity and a call back when a style's scale was applied. The
// application registers one link at start; without one (tests, tools) the
// library uses the defaults below and calls nothing back.

#include <QString>
#include <QVariant>

namespace Norvo::Style {

class ApplicationLink {
public:
    virtual ~ApplicationLink() = default;
    // A value of the application's own settings group.
    virtual QVariant settingValue(const QString& key, const QVariant& defaultValue) const = 0;
    // A newly installed style draws at this scale: the application stores it
    // and tells its windows that the style changed.
    virtual void styleScaleApplied(double scale) = 0;
    virtual int productCode() const = 0;
    virtual QString productName() const = 0;
};

// The link is not owned; pass null to remove it.
void setApplicationLink(ApplicationLink* link);
ApplicationLink* applicationLink();

// Through the link, or the default: the given value, no call, product code 0,
// the Qt application name.
QVariant applicationSetting(const QString& key, const QVariant& defaultValue);
void notifyStyleScaleApplied(double scale);
int applicationProductCode();
QString applicationProductName();

} // namespace Norvo::Style
