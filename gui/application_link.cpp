/*
 * Holds one process-wide, unowned application link and sends setting, scale and identity queries
 * through it, falling back to defaults while none is set.
 */
#include "application_link.h"

#include <QCoreApplication>

namespace Norvo::Style {
namespace {
// Not owned; reset to null before the link is destroyed.
ApplicationLink* g_link = nullptr;
}

void setApplicationLink(ApplicationLink* link) { g_link = link; }
ApplicationLink* applicationLink() { return g_link; }

QVariant applicationSetting(const QString& key, const QVariant& defaultValue)
{
    return g_link ? g_link->settingValue(key, defaultValue) : defaultValue;
}

void notifyStyleScaleApplied(double scale)
{
    if (g_link)
        g_link->styleScaleApplied(scale);
}

int applicationProductCode() { return g_link ? g_link->productCode() : 0; }

QString applicationProductName() { return g_link ? g_link->productName() : QCoreApplication::applicationName(); }

} // namespace Norvo::Style
