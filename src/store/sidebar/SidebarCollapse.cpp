/*
 * Converts the fold state between its stored string and a set of keys, and works out changed sets
 * from it. Reading goes through Qt's JSON parser, while writing is done by hand, in sorted order,
 * so that equal sets give equal strings and can be compared as text. Nothing is kept between
 * calls: toggled chains decode, one change and encode, and the rest work on the values passed in.
 * A key gains its server prefix in scoped and loses it in unprefixed.
 */
#include "store/sidebar/SidebarCollapse.h"

#include "store/sidebar/CodePointOrder.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace halvery::SidebarCollapse {

namespace {

// A JSON string as the encoder writes it: quotes, backslashes and control
// characters escaped, every "/" escaped too.
void appendJSONString(QString &out, const QString &text)
{
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out.append(QLatin1String("\\\""));
            break;
        case u'\\':
            out.append(QLatin1String("\\\\"));
            break;
        case u'/':
            out.append(QLatin1String("\\/"));
            break;
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        case u'\b':
            out.append(QLatin1String("\\b"));
            break;
        case u'\f':
            out.append(QLatin1String("\\f"));
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
}

} // namespace

QSet<QString> decode(const QString &stored)
{
    QSet<QString> keys;
    if (stored.isEmpty())
        return keys;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    for (const QJsonValue &v : doc.array()) {
        // One element that is not a string voids the whole value, including the keys already read:
        // ["folder:/a",1] gives the empty set.
        if (!v.isString())
            return {};
        keys.insert(v.toString());
    }
    return keys;
}

QString encode(const QSet<QString> &keys)
{
    // A QSet iterates in no fixed order, so without the sort the same keys could be stored as
    // different strings.
    QStringList sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return codePointLess(a, b); });
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            out.append(u',');
        appendJSONString(out, sorted[i]);
    }
    out.append(u']');
    return out;
}

QString toggled(const QString &key, const QString &stored)
{
    QSet<QString> keys = decode(stored);
    // remove() tells whether the key was there, which decides the direction of the toggle.
    if (!keys.remove(key))
        keys.insert(key);
    return encode(keys);
}

QSet<QString> unprefixed(const QSet<QString> &keys, const QString &entryID)
{
    const QString prefix = entryID + u'/';
    QSet<QString> out;
    for (const QString &key : keys) {
        // With the entry "s2", "s2/folder:/a" comes out as "folder:/a".
        if (key.startsWith(prefix))
            out.insert(key.mid(prefix.size()));
    }
    return out;
}

QString scoped(const QString &key, const QString &entryID, bool isFirst)
{
    if (isFirst || key.startsWith(kServer))
        return key;
    return entryID + u'/' + key;
}

QSet<QString> togglingArchived(QSet<QString> keys, const QStringList &archivedKeys)
{
    if (archivedKeys.isEmpty())
        return keys;
    // Decided before the loop changes the set: with one of three keys present the other two are
    // added, and only a further call removes all three.
    const bool allOpen = std::all_of(
        archivedKeys.cbegin(), archivedKeys.cend(), [&keys](const QString &k) { return keys.contains(k); });
    for (const QString &k : archivedKeys) {
        if (allOpen)
            keys.remove(k);
        else
            keys.insert(k);
    }
    return keys;
}

} // namespace halvery::SidebarCollapse
