/*
 * Splits a raw tool name into a readable server and tool. Names of the form mcp__server__tool have
 * both parts broken into lower-case words, and the server's words then get their capitals from a
 * table or a simple rule. Any other name is kept as it is, apart from trimming.
 */
#include "ui/tools/ToolDisplayName.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace halvery {

namespace {

// Keys must be lower case, because the words looked up here have already been lowered.
const QHash<QString, QString> &knownServerNames()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("whatsapp"), QStringLiteral("WhatsApp") },
        { QStringLiteral("github"), QStringLiteral("GitHub") },
        { QStringLiteral("gitlab"), QStringLiteral("GitLab") },
        { QStringLiteral("ios"), QStringLiteral("iOS") },
        { QStringLiteral("macos"), QStringLiteral("macOS") },
        { QStringLiteral("openai"), QStringLiteral("OpenAI") },
        { QStringLiteral("mcp"), QStringLiteral("MCP") },
        { QStringLiteral("api"), QStringLiteral("API") },
        { QStringLiteral("sql"), QStringLiteral("SQL") },
        { QStringLiteral("pdf"), QStringLiteral("PDF") },
    };
    return table;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// A space goes in only where an upper-case letter follows a lower-case one, so a run of capitals
// stays together: "getHTTPResponse" becomes "get httpresponse".
QString ToolDisplayName::words(const QString &identifier)
{
    QString out;
    out.reserve(identifier.size() + 4);
    bool previousIsLower = false;
    for (qsizetype i = 0; i < identifier.size();) {
        // A surrogate pair is read as one code point, so that case tests and lowering work on the
        // whole character; the index then moves on by two.
        const char32_t c = identifier.at(i).isHighSurrogate() && i + 1 < identifier.size()
            ? QChar::surrogateToUcs4(identifier.at(i), identifier.at(i + 1))
            : identifier.at(i).unicode();
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        i += width;
        if (c == u'_' || c == u'-') {
            // A run of separators gives one space, and a space from a leading or trailing
            // separator is trimmed at the end.
            if (!out.endsWith(u' '))
                out += u' ';
            previousIsLower = false;
            continue;
        }
        if (QChar::isUpper(c) && previousIsLower)
            out += u' ';
        out += QString::fromUcs4(&c, 1).toLower();
        previousIsLower = QChar::isLower(c);
    }
    return trimmedSpacesAndTabs(out);
}

QString ToolDisplayName::serverName(const QString &server)
{
    QString name = server;
    if (name.startsWith(QLatin1String("plugin_"))) {
        // Seven is the length of "plugin_". The rest is split at its last underscore and a
        // repeated name is shown once: "plugin_github_github" ends as "GitHub", "plugin_foo_bar"
        // as "Foo bar".
        const QString rest = name.mid(7);
        const qsizetype underscore = rest.lastIndexOf(u'_');
        if (underscore >= 0) {
            const QString before = rest.left(underscore);
            const QString after = rest.mid(underscore + 1);
            name = after.isEmpty() || after == before ? before : before + u' ' + after;
        } else {
            name = rest;
        }
    }
    const QStringList pieces = words(name).split(u' ', Qt::SkipEmptyParts);
    // A name made only of separators, such as "_", has no words, so the raw name is returned
    // rather than an empty one.
    if (pieces.isEmpty())
        return server;
    QStringList shown;
    shown.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const auto known = knownServerNames().constFind(piece);
        // A table match wins in any position, and otherwise only the first word is capitalised:
        // "my_sql" becomes "My SQL".
        if (known != knownServerNames().cend()) {
            shown << *known;
        } else if (i == 0) {
            const qsizetype first = piece.at(0).isHighSurrogate() && piece.size() > 1 ? 2 : 1;
            shown << piece.left(first).toUpper() + piece.mid(first);
        } else {
            shown << piece;
        }
    }
    return shown.join(u' ');
}

ToolDisplayName::ToolDisplayName(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    const QStringList parts = trimmed.split(QStringLiteral("__"));
    // "mcp__github__create_issue" gives the server "GitHub" and the tool "create issue".
    // "mcp__github" has only two parts and is kept whole as the tool.
    if (parts.size() > 2 && parts.at(0) == QLatin1String("mcp") && !parts.at(1).isEmpty()) {
        server = serverName(parts.at(1));
        // Later double underscores belong to the tool, so those parts are joined again. With
        // nothing after the server, as in "mcp__github__", the tool falls back to the whole
        // trimmed name.
        const QString toolPart = parts.mid(2).join(QStringLiteral("__"));
        tool = toolPart.isEmpty() ? trimmed : words(toolPart);
        return;
    }
    tool = trimmed;
}

} // namespace halvery
