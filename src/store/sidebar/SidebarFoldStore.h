#pragma once

// The app's one owner of the stored fold state "sidebarCollapsedSections":
// every window, the session lists, the keyboard paths, the menu commands and
// the servers hub read and rewrite it here, and views repaint on changed().

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace halvery {

class DefaultsStore;

class SidebarFoldStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString kDefaultsKey = QStringLiteral("sidebarCollapsedSections");

    explicit SidebarFoldStore(DefaultsStore *defaults, QObject *parent = nullptr);

    // The stored string (empty when none) and the set it holds.
    [[nodiscard]] QString stored() const;
    [[nodiscard]] QSet<QString> keys() const;
    // The keys of one server (the first reads the whole set).
    [[nodiscard]] QSet<QString> keys(const QString &entryID, bool isFirst) const;
    [[nodiscard]] bool contains(const QString &key) const { return keys().contains(key); }

    // `animated`: views fold the rows with the sidebar's fold animation
    // (read it from isAnimatedChange() while handling changed()).
    void toggle(const QString &key, bool animated = false);
    // Writes the whole set; nothing happens when it is unchanged.
    void setKeys(const QSet<QString> &keys, bool animated = false);
    [[nodiscard]] bool isAnimatedChange() const { return m_animated; }
    // Rewrites the set without these keys (an unreadable value becomes "[]").
    void remove(const QStringList &keys);

Q_SIGNALS:
    void changed();

private:
    void write(const QString &encoded, bool animated);

    DefaultsStore *m_defaults;
    bool m_animated = false;
};

} // namespace halvery
