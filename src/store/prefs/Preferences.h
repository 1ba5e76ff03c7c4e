#pragma once

// One typed key-value store for the app's preferences, over QSettings with a
// JSON file format so values keep their type across a save and a restart: a
// Bool reads back as a Bool, an integer as an integer, a string list as a
// list of strings, a map as a map. Demo mode uses a file of its own.
//
// Safe to use from any thread (one lock per instance).

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace halvery {

class Preferences
{
public:
    // Preferences in the JSON settings file at `filePath`.
    explicit Preferences(const QString &filePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The app's file in its configuration folder; `demo` selects the
    // separate file used in demo mode.
    [[nodiscard]] static QString defaultFilePath(bool demo = false);

    [[nodiscard]] QString filePath() const;

    // The stored value, invalid when the key is absent.
    [[nodiscard]] QVariant value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes to disk now (they are also written on
    // destruction and from the event loop).
    void sync();

    // The stored Boolean, or `fallback` when the key is absent or holds
    // another type.
    [[nodiscard]] bool boolValue(const QString &key, bool fallback) const;
    // The stored integer; nothing when absent or of another type (a
    // fractional number or a text is not an integer).
    [[nodiscard]] std::optional<qint64> intValue(const QString &key) const;
    // The stored text; nothing when absent or of another type.
    [[nodiscard]] std::optional<QString> stringValue(const QString &key) const;
    // The stored list when every element is a text; nothing otherwise.
    [[nodiscard]] std::optional<QStringList> stringListValue(const QString &key) const;

    // Type tests used by the readers above, exposed for callers with
    // their own fallbacks.
    [[nodiscard]] static bool isBool(const QVariant &v);
    [[nodiscard]] static bool isInteger(const QVariant &v);
    [[nodiscard]] static bool isString(const QVariant &v);

private:
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace halvery
