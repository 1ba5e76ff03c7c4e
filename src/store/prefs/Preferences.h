#pragma once

// One typed key-value store for the app's preferences, over a JSON settings
// file (SettingsFile) so values keep their type across a save and a restart:
// a Bool reads back as a Bool, an integer as an integer, a string list as a
// list of strings, a map as a map. Reads come from memory; changes reach the
// disk through the settings writer, off the GUI thread. Demo mode uses a file
// of its own.
//
// Safe to use from any thread.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace halvery {

class SettingsFile;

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
    // Every key.
    void clear();
    // Blocks until the changes made so far are on disk (the writer writes
    // them soon after each change; destruction waits for them too): false
    // when a write failed or took too long.
    bool sync();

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
    std::unique_ptr<SettingsFile> m_file;
};

} // namespace halvery
