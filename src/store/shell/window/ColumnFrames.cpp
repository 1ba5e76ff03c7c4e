/*
 * Keeps a table from view name to the frame last reported and the id of its reporter. Views take
 * an id from newOwner() and pass it to report() and withdraw(), and changed() is emitted only when
 * an entry really differs or goes.
 */
#include "store/shell/window/ColumnFrames.h"

#include "store/shell/ShellState.h"

#include <algorithm>

namespace halvery {

ColumnFrames::ColumnFrames(QObject *parent)
    : QObject(parent)
{
}

ColumnFrames &ColumnFrames::of(ShellState &shell)
{
    if (auto *frames = shell.findChild<ColumnFrames *>(QString(), Qt::FindDirectChildrenOnly))
        return *frames;
    // The shell state becomes the parent, so it deletes the table and the next lookup finds it.
    return *new ColumnFrames(&shell);
}

ColumnFrames::Owner ColumnFrames::newOwner()
{
    static Owner next = 0;
    // Ids start at 1; 0 stays the mark of an unset entry.
    return ++next;
}

void ColumnFrames::report(const QString &name, Owner owner, const QRectF &frame)
{
    const auto it = m_entries.constFind(name);
    // The owner is compared too, so an equal frame from another view still takes the name over.
    if (it != m_entries.cend() && it->owner == owner && it->frame == frame)
        return;
    m_entries.insert(name, Entry { owner, frame });
    Q_EMIT changed(name);
}

void ColumnFrames::withdraw(const QString &name, Owner owner)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || it->owner != owner)
        return;
    m_entries.erase(it);
    Q_EMIT changed(name);
}

std::optional<QRectF> ColumnFrames::frame(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? std::nullopt : std::optional<QRectF>(it->frame);
}

std::optional<ColumnFrames::Owner> ColumnFrames::owner(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? std::nullopt : std::optional<Owner>(it->owner);
}

QStringList ColumnFrames::names() const
{
    QStringList out = m_entries.keys();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace halvery
