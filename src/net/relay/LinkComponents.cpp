/*
 * Splits a link's text into scheme, host, path and query items by hand, after QUrl has judged it
 * valid. Fragment, scheme, query and authority are cut off in that order, so each search sees only
 * text where its delimiter still counts. Percent-decoding comes last, piece by piece, so an
 * encoded delimiter such as %26 stays inside its value.
 */
#include "net/relay/LinkComponents.h"

#include <QtCore/QUrl>

namespace halvery {

namespace {

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

bool isSchemeText(QStringView text)
{
    if (text.isEmpty() || !((text[0] >= u'a' && text[0] <= u'z') || (text[0] >= u'A' && text[0] <= u'Z')))
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+'
            || u == '-' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::optional<LinkComponents> LinkComponents::split(const QString &text)
{
    if (text.isEmpty() || !QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;

    LinkComponents parts;
    QStringView rest(text);

    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest = rest.left(hash);

    const qsizetype colon = rest.indexOf(u':');
    const qsizetype firstDelimiter = [&] {
        qsizetype i = 0;
        while (i < rest.size() && rest[i] != u'/' && rest[i] != u'?')
            ++i;
        return i;
    }();
    // A colon behind the first "/" or "?" is path or query text, so "a/b:c" has no scheme.
    if (colon >= 0 && colon < firstDelimiter && isSchemeText(rest.left(colon))) {
        parts.scheme = rest.left(colon).toString();
        rest = rest.mid(colon + 1);
    }

    const qsizetype question = rest.indexOf(u'?');
    QStringView query;
    bool hasQuery = false;
    if (question >= 0) {
        query = rest.mid(question + 1);
        hasQuery = true;
        rest = rest.left(question);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        qsizetype end = rest.indexOf(u'/');
        if (end < 0)
            end = rest.size();
        QStringView authority = rest.left(end);
        rest = rest.mid(end);
        // User info and port are dropped: "user@host:8080" leaves "host".
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0)
            authority = authority.mid(at + 1);
        if (authority.startsWith(u'[')) {
            // A bracketed IPv6 host has colons of its own, so it ends at the bracket, which is
            // kept, and not at the last colon.
            const qsizetype close = authority.indexOf(u']');
            authority = close >= 0 ? authority.left(close + 1) : authority;
        } else {
            const qsizetype portColon = authority.lastIndexOf(u':');
            if (portColon >= 0)
                authority = authority.left(portColon);
        }
        parts.host = decoded(authority);
    }
    parts.path = decoded(rest);

    if (hasQuery) {
        QList<QueryItem> items;
        // A bare "?" gives an empty list, while a link without "?" leaves queryItems as it was.
        if (!query.isEmpty()) {
            for (QStringView piece : query.split(u'&')) {
                // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
                const qsizetype eq = piece.indexOf(u'=');
                if (eq < 0)
                    items.append({ decoded(piece), QString() });
                else
                    items.append({ decoded(piece.left(eq)), decoded(piece.mid(eq + 1)) });
            }
        }
        parts.queryItems = items;
    }
    return parts;
}

} // namespace halvery
