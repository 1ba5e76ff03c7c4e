#pragma once

// A window's conversation search across servers: the trimmed query and the
// highlighted result. Searching the servers' conversations is the sidebar
// search feature's; it reads the query from here after the debounce.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class ServerHub;

class SessionSearchModel : public QObject
{
    Q_OBJECT
public:
    explicit SessionSearchModel(qint64 debounceMs, QObject *parent = nullptr)
        : QObject(parent)
        , m_debounceMs(debounceMs)
    {
    }

    [[nodiscard]] qint64 debounceMs() const { return m_debounceMs; }
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] const std::optional<qint64> &highlighted() const { return m_highlighted; }
    // Bumped by every update: a search in flight for an older one is stale.
    [[nodiscard]] quint64 generation() const { return m_generation; }

    // Trims the query, cancels a running search, clears the highlight and
    // stores the query; an empty one clears the results.
    void update(const QString &query, ServerHub *hub)
    {
        Q_UNUSED(hub)
        ++m_generation;
        m_highlighted.reset();
        m_query = query.trimmed();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    qint64 m_debounceMs;
    QString m_query;
    std::optional<qint64> m_highlighted;
    quint64 m_generation = 0;
};

} // namespace halvery
