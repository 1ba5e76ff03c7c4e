#pragma once

// The difference between two arrays of list entries keyed by string ids:
// removed (old indexes), inserted and reloaded (new indexes), or a whole
// reload when an entry moved or most of the new array is new or changed.
// Generic over any equatable element with `id()`; the board list uses it too.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>

namespace halvery {

struct ChatListDiff
{
    QList<qsizetype> removed;
    QList<qsizetype> inserted;
    QList<qsizetype> reloaded;
    bool reloadsAll = false;
    // How many leading elements both arrays start with, equal (at least: a receiver
    // walking both arrays may go on from there).
    qsizetype samePrefix = 0;

    bool operator==(const ChatListDiff &other) const
    {
        return removed == other.removed && inserted == other.inserted && reloaded == other.reloaded
            && reloadsAll == other.reloadsAll;
    }

    // Changed middles with at most this many old elements are matched by a scan.
    static constexpr qsizetype kScanned = 8;

    [[nodiscard]] bool isEmpty() const
    {
        return removed.isEmpty() && inserted.isEmpty() && reloaded.isEmpty() && !reloadsAll;
    }

    // Linear in the changed middle: the equal elements both arrays start and
    // end with (the whole chat but its streaming tail) are passed over with
    // one comparison each, and only the rest is matched by id. `known` leading
    // elements are known to be equal and not compared.
    template <class Element>
    [[nodiscard]] static ChatListDiff between(const QList<Element> &old, const QList<Element> &now, qsizetype known = 0)
    {
        ChatListDiff diff;
        const qsizetype common = std::min(old.size(), now.size());
        qsizetype prefix = std::clamp<qsizetype>(known, 0, common);
        while (prefix < common && old.at(prefix) == now.at(prefix))
            ++prefix;
        diff.samePrefix = prefix;
        qsizetype suffix = 0;
        while (suffix < common - prefix && old.at(old.size() - 1 - suffix) == now.at(now.size() - 1 - suffix))
            ++suffix;
        const qsizetype oldEnd = old.size() - suffix;
        const qsizetype nowEnd = now.size() - suffix;
        // A few old elements against many new ones (a page put in front of
        // the list) are scanned: hashing every new id would cost more.
        const bool scans = oldEnd - prefix <= kScanned;
        QHash<QString, qsizetype> oldIndex;
        QStringList oldIDs;
        if (scans) {
            for (qsizetype i = prefix; i < oldEnd; ++i)
                oldIDs.append(old.at(i).id());
        } else {
            oldIndex.reserve(oldEnd - prefix);
            for (qsizetype i = prefix; i < oldEnd; ++i)
                oldIndex.insert(old.at(i).id(), i); // a repeated id: the last index wins
        }
        const auto oldIndexOf = [&](const QString &id) -> qsizetype {
            if (!scans) {
                const auto found = oldIndex.constFind(id);
                return found == oldIndex.cend() ? -1 : found.value();
            }
            for (qsizetype k = oldIDs.size() - 1; k >= 0; --k) {
                if (oldIDs.at(k) == id)
                    return prefix + k;
            }
            return -1;
        };
        QList<bool> matched(oldEnd - prefix, false);
        qsizetype largest = -1;
        bool inOrder = true;
        for (qsizetype j = prefix; j < nowEnd; ++j) {
            const Element &element = now.at(j);
            const qsizetype i = oldIndexOf(element.id());
            if (i < 0) {
                diff.inserted.append(j);
                continue;
            }
            matched[i - prefix] = true;
            if (!(old.at(i) == element))
                diff.reloaded.append(j);
            if (i < largest)
                inOrder = false;
            else
                largest = i;
        }
        for (qsizetype i = prefix; i < oldEnd; ++i) {
            if (!matched.at(i - prefix))
                diff.removed.append(i);
        }
        diff.reloadsAll = !inOrder || now.size() < 2 * (diff.inserted.size() + diff.reloaded.size());
        return diff;
    }
};

} // namespace halvery
