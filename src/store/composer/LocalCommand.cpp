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
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('/')))
        return std::nullopt;
    qsizetype end = 1;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    return trimmed.mid(1, end - 1);
}

} // namespace halvery::LocalCommand
