/*
 * Recognises paths and slash commands by their shape alone, without looking at the disk, and gives
 * each a URL whose scheme tells them apart. Running text is cut into candidates that pass the same
 * test as code does. The remaining functions turn a link back into text.
 */
#include "ui/board/BoardLinkTargets.h"

#include <QtCore/QRegularExpression>

namespace halvery::BoardLinkTargets {

std::optional<QUrl> url(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    for (QChar c : code)
        if (c.isSpace())
            return std::nullopt;
    // Here /usr/bin is a path, but /usr has one segment and so falls to the command pattern.
    static const QRegularExpression path(QStringLiteral("^/[^/\\s]+/\\S+$"));
    static const QRegularExpression command(QStringLiteral("^/[A-Za-z][A-Za-z0-9:_-]*$"));
    if (path.match(code).hasMatch())
        return QUrl::fromLocalFile(code);
    if (command.match(code).hasMatch()) {
        QUrl u;
        u.setScheme(QString::fromLatin1(kCommandScheme));
        u.setPath(code);
        return u;
    }
    return std::nullopt;
}

QList<Found> barePaths(const QString &text)
{
    QList<Found> out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const bool opens = text[i] == u'/' && (i == 0 || text[i - 1].isSpace() || text[i - 1] == u'(');
        if (!opens) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !text[end].isSpace())
            ++end;
        // In "(see /etc/hosts)." the run "/etc/hosts)." is trimmed to "/etc/hosts".
        int trimmed = end;
        while (trimmed > i && QStringView(u".,;:)").contains(text[trimmed - 1]))
            --trimmed;
        if (trimmed - i >= 2) {
            const QString candidate = text.mid(i, trimmed - i);
            // Slash commands pass the test too but are dropped here: in running text only files
            // are linked.
            if (const auto u = url(candidate); u && u->isLocalFile())
                out << Found { i, trimmed - i, *u };
        }
        i = end;
    }
    return out;
}

QString copyText(const QUrl &url, const QString &written)
{
    if (!written.isEmpty())
        return written;
    if (url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String(kCommandScheme))
        return url.path();
    return url.toString(QUrl::FullyEncoded);
}

QString writtenLink(const QString &destination)
{
    const qsizetype colon = destination.indexOf(u':');
    if (colon < 1)
        return {};
    const QString scheme = destination.left(colon);
    for (const QChar c : scheme) {
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 0x7f)
            return {};
    }
    return scheme == scheme.toLower() ? QString() : destination;
}

} // namespace halvery::BoardLinkTargets
