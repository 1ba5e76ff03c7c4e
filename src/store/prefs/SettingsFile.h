#pragma once

// A settings file read once and written off the GUI thread: its values live
// in memory (every handle on one file in the process shares them), and each
// change is handed, in order, to the one disk writer (DiskWriter),
// which applies the changes that waited together to the file and commits it
// with one flush. A change of another process to other keys of the file is
// kept (the writer merges, as QSettings does). The file is the user's alone
// (PrivateFile). Safe to use from any thread.
//
// Two formats: QSettings' INI files, and JSON that keeps the values' types
// across a save and a restart (a Bool reads back as a Bool, an integer as an
// integer, a string list as a list of strings, a map as a map).

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace halvery {

class SettingsFile
{
public:
    enum class Format { ini, json };

    // How long sync() waits by default.
    static constexpr int kSyncWaitMs = 10'000;

    // The application's own settings file, where QSettings keeps an
    // application's settings (INI).
    SettingsFile();
    explicit SettingsFile(const QString &path, Format format = Format::ini);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    [[nodiscard]] QString fileName() const;
    [[nodiscard]] Format format() const;

    // The stored value, `fallback` when the key holds none.
    [[nodiscard]] QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    [[nodiscard]] bool contains(const QString &key) const;
    // Nothing is written when the key already holds this value, of this type.
    void setValue(const QString &key, const QVariant &value);
    // The key and every key under it ("key/…").
    void remove(const QString &key);
    void clear();

    // Blocks until every change made so far is on disk, `waitMs` at most (the
    // quit flush, tests): false when a write failed or the time ran out.
    bool sync(int waitMs = kSyncWaitMs);

    // What the handles of one file share: its values and the changes on
    // their way to the writer.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace halvery
