#pragma once

// The last place a board find landed, for the find bar: which request, which
// anchor and row, and whether the hit ended up on screen.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class BoardFindLanding : public QObject
{
    Q_OBJECT
public:
    struct Record
    {
        qint64 sequence = 0;
        QString anchor;
        QString rowID;
        bool isOnScreen = false;
        bool operator==(const Record &) const = default;
    };

    using QObject::QObject;

    [[nodiscard]] const std::optional<Record> &last() const { return m_last; }
    // Notifies only when the record changed.
    void setLast(const Record &record)
    {
        if (m_last == record)
            return;
        m_last = record;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<Record> m_last;
};

} // namespace halvery
