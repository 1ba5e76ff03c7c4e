#pragma once

// Remembers, per session, which panes the user chose (chat, board or both)
// and the choice made last, so a reopened session gets its layout back and a
// new one starts with the most recent choice. Main thread only.

#include "store/prefs/Preferences.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

enum class PaneMode { chat, both, board };

struct PaneChoice
{
    PaneMode single = PaneMode::board;
    bool isSplit = true;

    bool operator==(const PaneChoice &) const = default;

    [[nodiscard]] static PaneChoice standard() { return { PaneMode::board, true }; }
    // "chat", "both" or "board", followed by "+split" when split.
    [[nodiscard]] QString storedValue() const;
    // Nothing for a text that names no choice ("both+split" included).
    [[nodiscard]] static std::optional<PaneChoice> fromStoredValue(const QString &text);
    // The choice after the user picks `mode` in a pane switch.
    [[nodiscard]] PaneChoice choosing(PaneMode mode) const;
};

class PaneModeMemory : public QObject
{
    Q_OBJECT
public:
    // Without preferences the memory lives in memory only.
    explicit PaneModeMemory(std::shared_ptr<Preferences> defaults = nullptr, QObject *parent = nullptr);

    // The app's memory over the shared preferences file; a fresh memory
    // without storage while Qt's test mode is on.
    [[nodiscard]] static PaneModeMemory &forApp();

    [[nodiscard]] const QHash<QString, PaneChoice> &choices() const { return m_choices; }
    [[nodiscard]] const std::optional<PaneChoice> &lastChosen() const { return m_lastChosen; }

    [[nodiscard]] PaneChoice choice(const std::optional<QString> &sessionId) const;
    void choose(const PaneChoice &choice, const std::optional<QString> &sessionId);
    void pin(const std::optional<QString> &sessionId);
    void prune(const QSet<QString> &keeping);

    static inline const QString kChoicesKey = QStringLiteral("paneModeBySession");
    static inline const QString kLastChosenKey = QStringLiteral("lastChosenPaneMode");

Q_SIGNALS:
    void choicesChanged();
    void lastChosenChanged();

private:
    void save();

    std::shared_ptr<Preferences> m_defaults;
    QHash<QString, PaneChoice> m_choices;
    std::optional<PaneChoice> m_lastChosen;
};

} // namespace halvery
