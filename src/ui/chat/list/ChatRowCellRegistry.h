#pragma once

// Which cell draws which reuse kind. Kinds without a cell of their own fall back to the
// cell of their first dotted part ("tool.bash.native" is drawn as "tool"), and kinds
// without any to the plain item cell, so every entry shows.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace halvery {

class ChatRowCell;

class ChatRowCellRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ChatRowCell>(const QString &reuseKind)>;

    // The app's cells: earlier, working, divider, person, reply, notice, tool, toolRun,
    // subagentRun, and the native Bash cell (tool.bash.native).
    [[nodiscard]] static ChatRowCellRegistry &shared();

    void add(const QString &reuseKind, Factory factory);
    [[nodiscard]] bool contains(const QString &reuseKind) const { return m_factories.contains(reuseKind); }
    // A new cell for the kind (a fallback cell when none is registered); never null.
    [[nodiscard]] std::unique_ptr<ChatRowCell> make(const QString &reuseKind) const;

private:
    [[nodiscard]] std::unique_ptr<ChatRowCell> makeCell(const QString &reuseKind) const;

    QHash<QString, Factory> m_factories;
};

} // namespace halvery
