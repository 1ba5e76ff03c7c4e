#pragma once

// The difference between two arrays of list entries keyed by string ids:
// removed (old indexes), inserted and reloaded (new indexes), or a whole
// reload when an entry moved or most of the new array is new or changed.
// Generic over any equatable element with `id()`; the board list uses it too.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

struct ChatListDiff
{
    QList<qsizetype> removed;
    QList<qsizetype> inserted;
    QList<qsizetype> reloaded;
    bool reloadsAll = false;

    bool operator==(const ChatListDiff &) const = default;

    [[nodiscard]] bool isEmpty() const
    {
        return removed.isEmpty() && inserted.isEmpty() && reloaded.isEmpty() && !reloadsAll;
    }

    template <class Element>
    [[nodiscard]] static ChatListDiff between(const QList<Element> &old, const QList<Element> &now)
    {
        ChatListDiff diff;
        QHash<QString, qsizetype> oldIndex;
        oldIndex.reserve(old.size());
        for (qsizetype i = 0; i < old.size(); ++i)
            oldIndex.insert(old.at(i).id(), i); // a repeated id: the last index wins
        QList<bool> matched(old.size(), false);
        qsizetype largest = -1;
        bool inOrder = true;
        for (qsizetype j = 0; j < now.size(); ++j) {
            const Element &element = now.at(j);
            const auto found = oldIndex.constFind(element.id());
            if (found == oldIndex.cend()) {
                diff.inserted.append(j);
                continue;
            }
            const qsizetype i = found.value();
            matched[i] = true;
            if (!(old.at(i) == element))
                diff.reloaded.append(j);
            if (i < largest)
                inOrder = false;
            else
                largest = i;
        }
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (!matched.at(i))
                diff.removed.append(i);
        }
        diff.reloadsAll = !inOrder || now.size() < 2 * (diff.inserted.size() + diff.reloaded.size());
        return diff;
    }
};

} // namespace halvery
