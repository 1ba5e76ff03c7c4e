/*
 * Remembers which pane each session was last shown in, plus the last choice made anywhere, which
 * serves sessions without their own. The constructor loads both from the preferences; choose(),
 * pin() and prune() change them in memory, signal what changed and then save the whole state.
 * Without preferences it works the same but keeps nothing.
 */
#include "store/shell/PaneModeMemory.h"

#include "store/prefs/AppPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtCore/QVariantMap>

namespace halvery {

namespace {

QString modeName(PaneMode mode)
{
    switch (mode) {
    case PaneMode::chat:
        return QStringLiteral("chat");
    case PaneMode::both:
        return QStringLiteral("both");
    case PaneMode::board:
        break;
    }
    return QStringLiteral("board");
}

} // namespace

QString PaneChoice::storedValue() const
{
    return modeName(single) + (isSplit ? QStringLiteral("+split") : QString());
}

std::optional<PaneChoice> PaneChoice::fromStoredValue(const QString &text)
{
    if (text == u"chat")
        return PaneChoice { PaneMode::chat, false };
    if (text == u"board")
        return PaneChoice { PaneMode::board, false };
    if (text == u"chat+split")
        return PaneChoice { PaneMode::chat, true };
    if (text == u"board+split")
        return PaneChoice { PaneMode::board, true };
    // This form is read but not written: it becomes board with a split, which storedValue() gives
    // back as "board+split".
    if (text == u"both")
        return PaneChoice { PaneMode::board, true };
    return std::nullopt;
}

// Asking for both keeps the single pane and adds the split, so chat becomes chat with split.
// Asking for one pane drops the split.
PaneChoice PaneChoice::choosing(PaneMode mode) const
{
    if (mode == PaneMode::both)
        return { single == PaneMode::both ? PaneMode::board : single, true };
    return { mode, false };
}

PaneModeMemory::PaneModeMemory(std::shared_ptr<Preferences> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
    if (!m_defaults)
        return;
    const QVariant stored = m_defaults->value(kChoicesKey);
    if (stored.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = stored.toMap();
        bool allText = true;
        // A single value that is not a string discards the whole map, whereas a string that names
        // no known choice skips only its own entry.
        for (auto it = map.begin(); it != map.end() && allText; ++it)
            allText = Preferences::isString(it.value());
        if (allText) {
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (const auto choice = PaneChoice::fromStoredValue(it.value().toString()))
                    m_choices.insert(it.key(), *choice);
            }
        }
    }
    if (const auto last = m_defaults->stringValue(kLastChosenKey))
        m_lastChosen = PaneChoice::fromStoredValue(*last);
}

PaneModeMemory &PaneModeMemory::forApp()
{
    // In test mode the memory gets no preferences, so tests neither read nor change the stored
    // choices.
    if (QStandardPaths::isTestModeEnabled()) {
        static auto *testMemory = new PaneModeMemory(nullptr, QCoreApplication::instance());
        return *testMemory;
    }
    static auto *memory = new PaneModeMemory(AppPreferences::shared()->defaultsPtr(), QCoreApplication::instance());
    return *memory;
}

// The session's own choice wins, then the last chosen one, then the standard.
PaneChoice PaneModeMemory::choice(const std::optional<QString> &sessionId) const
{
    if (sessionId) {
        const auto it = m_choices.constFind(*sessionId);
        if (it != m_choices.cend())
            return *it;
    }
    return m_lastChosen.value_or(PaneChoice::standard());
}

void PaneModeMemory::choose(const PaneChoice &choice, const std::optional<QString> &sessionId)
{
    if (sessionId) {
        const auto it = m_choices.constFind(*sessionId);
        if (it == m_choices.cend() || *it != choice) {
            m_choices.insert(*sessionId, choice);
            Q_EMIT choicesChanged();
        }
    }
    if (m_lastChosen != choice) {
        m_lastChosen = choice;
        Q_EMIT lastChosenChanged();
    }
    save();
}

// Fixes the choice a session shows now, so that a later choose() for another session does not
// alter it. The last choice stays as it is, and a session with its own entry is left alone.
void PaneModeMemory::pin(const std::optional<QString> &sessionId)
{
    if (!sessionId || m_choices.contains(*sessionId))
        return;
    m_choices.insert(*sessionId, choice(sessionId));
    Q_EMIT choicesChanged();
    save();
}

void PaneModeMemory::prune(const QSet<QString> &keeping)
{
    QHash<QString, PaneChoice> kept;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
        if (keeping.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    // The kept entries are a subset, so an equal size means that nothing was dropped and no signal
    // or save is needed.
    if (kept.size() >= m_choices.size())
        return;
    m_choices = std::move(kept);
    Q_EMIT choicesChanged();
    save();
}

void PaneModeMemory::save()
{
    if (!m_defaults)
        return;
    QVariantMap map;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it)
        map.insert(it.key(), it.value().storedValue());
    m_defaults->setValue(kChoicesKey, map);
    // With no last choice the key is removed, so the next load falls back to the standard too.
    if (m_lastChosen)
        m_defaults->setValue(kLastChosenKey, m_lastChosen->storedValue());
    else
        m_defaults->remove(kLastChosenKey);
}

} // namespace halvery
