#pragma once

// The app's key-value preferences as the servers hub reads and writes them
// (the server list, consent flags, update confirmations). A small interface so
// the hub does not care whether QSettings or a typed preferences wrapper sits
// underneath, and tests can keep everything in memory.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace halvery {

class SettingsFile;

class DefaultsStore
{
public:
    virtual ~DefaultsStore() = default;

    [[nodiscard]] virtual bool contains(const QString &key) const = 0;
    // An invalid QVariant when the key holds nothing.
    [[nodiscard]] virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    // Typed reads; the fallback when the key is absent or of another type.
    [[nodiscard]] QString string(const QString &key) const;
    [[nodiscard]] std::optional<QString> optionalString(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const;
    [[nodiscard]] bool boolean(const QString &key, bool fallback = false) const;
    [[nodiscard]] double number(const QString &key, double fallback = 0) const;
};

// A settings file underneath (the application's own, or the INI file given),
// written off the GUI thread (SettingsFile).
class SettingsDefaultsStore final : public DefaultsStore
{
public:
    SettingsDefaultsStore();
    explicit SettingsDefaultsStore(const QString &fileName); // an INI file
    ~SettingsDefaultsStore() override;

    bool contains(const QString &key) const override;
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<SettingsFile> m_settings;
};

// Everything in memory, for tests.
class MemoryDefaultsStore final : public DefaultsStore
{
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace halvery
