#pragma once

// The frames of a window's named views, in window coordinates: a view reports
// its frame under a name while it is shown, again whenever it changes, and
// withdraws it when it goes. Each report carries its view's owner id, and a
// withdrawal removes only the entry its own view made, so a view that took a
// name over from another keeps it when the other goes. One per window, made
// with the window's shell state on first use. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class ShellState;

class ColumnFrames final : public QObject
{
    Q_OBJECT
public:
    using Owner = quint64;

    explicit ColumnFrames(QObject *parent = nullptr);

    // The frames of the window `shell` belongs to.
    [[nodiscard]] static ColumnFrames &of(ShellState &shell);
    // A new owner id, never handed out before in this process.
    [[nodiscard]] static Owner newOwner();

    // `owner` reports `frame` under `name` (taking it over from another owner).
    void report(const QString &name, Owner owner, const QRectF &frame);
    // Removes the entry of `name` when `owner` made it.
    void withdraw(const QString &name, Owner owner);

    [[nodiscard]] std::optional<QRectF> frame(const QString &name) const;
    [[nodiscard]] std::optional<Owner> owner(const QString &name) const;
    // The names with a frame, sorted.
    [[nodiscard]] QStringList names() const;

Q_SIGNALS:
    // The frame under `name` came, moved or went.
    void changed(const QString &name);

private:
    struct Entry
    {
        Owner owner = 0;
        QRectF frame;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace halvery
