/*
 * Group views turn a key relative to their group into a full key and forward it to the wrapped
 * store; the read-write view writes through the same prefix.
 */
#include "settings.h"

namespace Norvo {

QString Detail::normalizeSettingsKey(QString key)
{
    // Only the ends are trimmed: "/a/b//" becomes "a/b", while "a//b" stays as it is.
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

SettingsGroupRO::SettingsGroupRO(ISettings* settings, const QString& group)
    : settings_(settings), group_(Detail::normalizeSettingsKey(group))
{
    // An empty group leaves the prefix empty, so keys reach the store unchanged; group "view" with
    // key "/zoom" gives "view/zoom".
    if (!group_.isEmpty())
        prefix_ = group_ + QLatin1Char('/');
}

QString SettingsGroupRO::fullKey(const QString& key) const
{
    return prefix_ + Detail::normalizeSettingsKey(key);
}

QVariant SettingsGroupRO::value(const QString& key, const QVariant& defaultValue) const
{
    return settings_->value(fullKey(key), defaultValue);
}

SettingsGroupRW::SettingsGroupRW(ISettings* settings, const QString& group)
    : SettingsGroupRO(settings, group)
{
}

void SettingsGroupRW::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(fullKey(key), value);
}

} // namespace Norvo
