#pragma once
// Settings reached through a small interface instead of QSettings directly,
// and read-only or read-write views of one group (key prefix) of a store.
// No locking of its own: thread safety is that of the wrapped QSettings.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Norvo {

class ISettings {
public:
    virtual ~ISettings() = default;
    virtual void clear() = 0;
    virtual void sync() = 0;
    virtual QSettings::Status status() const = 0;
    virtual bool isWritable() const = 0;
    virtual QString group() const = 0;
    virtual bool hasKeys() const = 0;
    virtual QStringList allKeys() const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue) const = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
};

// Forwards to a settings object that it does not own; remembers whether
// anything was changed since the last sync.
template <typename Settings>
class TSettings : public ISettings {
public:
    explicit TSettings(Settings* settings) : settings_(settings) {}

    void clear() override
    {
        modified_ = true;
        settings_->clear();
    }
    void sync() override
    {
        settings_->sync();
        modified_ = false;
    }
    QSettings::Status status() const override { return settings_->status(); }
    bool isWritable() const override { return settings_->isWritable(); }
    QString group() const override { return settings_->group(); }
    bool hasKeys() const override { return !settings_->allKeys().isEmpty(); }
    QStringList allKeys() const override { return settings_->allKeys(); }
    void setValue(const QString& key, const QVariant& value) override
    {
        modified_ = true;
        settings_->setValue(key, value);
    }
    QVariant value(const QString& key, const QVariant& defaultValue) const override
    {
        return settings_->value(key, defaultValue);
    }
    void remove(const QString& key) override
    {
        modified_ = true;
        settings_->remove(key);
    }
    bool contains(const QString& key) const override { return settings_->contains(key); }

    bool isModified() const { return modified_; }

private:
    bool modified_ = false;
    Settings* settings_;
};

// A read-only view of one group of a store. The store must outlive the view;
// nothing is cached.
class SettingsGroupRO {
public:
    SettingsGroupRO(ISettings* settings, const QString& group);
    virtual ~SettingsGroupRO() = default;
    virtual bool isWritable() const { return false; }

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    const QString& group() const { return group_; }

protected:
    QString fullKey(const QString& key) const;

    ISettings* settings_;
    QString group_;
    QString prefix_;
};

class SettingsGroupRW : public SettingsGroupRO {
public:
    SettingsGroupRW(ISettings* settings, const QString& group);
    bool isWritable() const override { return settings_->isWritable(); }

    void setValue(const QString& key, const QVariant& value);
};

namespace Detail {
// Without leading and trailing "/".
QString normalizeSettingsKey(QString key);
} // namespace Detail

} // namespace Norvo
