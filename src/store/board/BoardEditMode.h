#pragma once

// The sessions whose board is in delete-edit mode, for the whole process. The
// board list reads it for its row layout key. Nothing adds a session yet, so
// the set stays empty; assigning the set it holds notifies nobody.

#include <QtCore/QObject>
#include <QtCore/QSet>

namespace halvery {

class BoardEditMode final : public QObject
{
    Q_OBJECT
public:
    // GUI thread only.
    [[nodiscard]] static BoardEditMode &shared();

    [[nodiscard]] const QSet<QString> &editingIDs() const { return m_editingIDs; }
    void setEditingIDs(const QSet<QString> &ids);
    [[nodiscard]] bool isEditing(const QString &id) const { return m_editingIDs.contains(id); }

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    QSet<QString> m_editingIDs;
};

} // namespace halvery
