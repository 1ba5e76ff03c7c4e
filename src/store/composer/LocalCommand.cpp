/*
 * Holds two fixed sets of command names, the second grown from the first, and cuts the command
 * word out of a draft so that callers can look it up in them.
 */
#include "store/composer/LocalCommand.h"

namespace halvery::LocalCommand {

const QSet<QString> &names()
{
    static const QSet<QString> set { QStringLiteral("cd"), QStringLiteral("clear"), QStringLiteral("cost"),
        QStringLiteral("context"), QStringLiteral("model"), QStringLiteral("help"), QStringLiteral("status") };
    return set;
}

const QSet<QString> &imagelessNames()
{
    static const QSet<QString> set = [] {
        QSet<QString> all = names();
        all.unite({ QStringLiteral("compact"), QStringLiteral("rename"), QStringLiteral("fork"),
            QStringLiteral("branch"), QStringLiteral("new-session") });
        return all;
    }();
    return set;
}

std::optional<QString> commandName(const QString &text)
{
    // The first word of the trimmed text, without copying a long draft.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start >= text.size() || text.at(start) != QLatin1Char('/'))
        return std::nullopt;
    // "  /model opus" has start 2 and end 8, so five characters from 3 on give "model". A lone "/"
    // gives an empty word, not nullopt.
    qsizetype end = start + 1;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.mid(start + 1, end - start - 1);
}

} // namespace halvery::LocalCommand
