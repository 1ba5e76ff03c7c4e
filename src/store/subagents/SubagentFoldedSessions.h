#pragma once

// The sessions whose subagent strip the user folded, one set for the whole
// app (every window and server reads and writes the same set, so windows do
// not overwrite each other's folds), stored sorted under
// "subagentStripFoldedSessions" when given preferences.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace halvery {

class Preferences;

class SubagentFoldedSessions : public QObject
{
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("subagentStripFoldedSessions");

    explicit SubagentFoldedSessions(Preferences *preferences = nullptr, QObject *parent = nullptr);

    [[nodiscard]] const QSet<QString> &ids() const { return m_ids; }
    [[nodiscard]] bool contains(const QString &id) const { return m_ids.contains(id); }
    // Adds or removes one session; stores and signals only on a change.
    void setFolded(const QString &id, bool folded);
    // Keeps only the ids in `known`; nothing for an empty set.
    void prune(const QSet<QString> &known);

Q_SIGNALS:
    void changed();

private:
    void store();

    Preferences *m_preferences; // outlives this set (the app's preferences)
    QSet<QString> m_ids;
};

} // namespace halvery
