#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <algorithm>

namespace halvery::test {

// A valid pairing offer's values, and links built from them.
inline constexpr double kNowMs = 1700000000000.0;
inline const QString kRelay = QStringLiteral("relay.example.com");
inline const QString kRoom = QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEA");
inline const QString kKey = QStringLiteral("ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1-f4CBgoM");
inline const QString kSecret = QStringLiteral("yMnKy8zNzs_Q0dLT1NXW1w");
inline const QString kExp = QStringLiteral("1700000600");

using LinkItems = QList<QPair<QString, QString>>;

inline LinkItems validItems()
{
    return { { "v", "1" }, { "relay", kRelay }, { "room", kRoom }, { "key", kKey }, { "secret", kSecret },
        { "exp", kExp }, { "name", "Studio%20Mac" } };
}

// The valid link with `changes` applied: a pair replaces the item of that
// name (an empty value of "-" removes it); names not present are appended.
inline QString pairingLink(const LinkItems &changes = {}, const QString &prefix = QStringLiteral("halvery://pair"))
{
    LinkItems items = validItems();
    for (const auto &change : changes) {
        auto it = std::find_if(items.begin(), items.end(), [&](const auto &i) { return i.first == change.first; });
        if (it == items.end())
            items.append(change);
        else if (change.second == QLatin1String("-"))
            items.erase(it);
        else
            it->second = change.second;
    }
    QStringList parts;
    for (const auto &item : items)
        parts << (item.second.isNull() ? item.first : QString(item.first + u'=' + item.second));
    return prefix + u'?' + parts.join(u'&');
}

} // namespace halvery::test
