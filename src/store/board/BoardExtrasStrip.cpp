/*
 * Condenses the tidy result and the top threads into one-line rows. rows gets the tidy detail from
 * resultGist, which hands a finished report to tidyGist. That one reads the report line by line:
 * groupHeader recognizes the counting lines and noun picks the word for what was counted.
 */
#include "store/board/BoardExtrasStrip.h"

#include "store/board/ThreadPlacement.h"

#include <QtCore/QRegularExpression>

namespace halvery {

namespace {

struct GroupHeader
{
    QString verb;
    qint64 count = 0;
};

// Takes a whole trimmed line such as "Removed 2:". A number too large for qint64 gives nullopt,
// and the line is then read as ordinary text.
std::optional<GroupHeader> groupHeader(const QString &line)
{
    static const QRegularExpression header(QStringLiteral("^(Removed|Shortened|Updated) (\\d+):$"));
    const QRegularExpressionMatch m = header.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 count = m.captured(2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return GroupHeader { m.captured(1), count };
}

// Only removals look at their items. With two removed, two section lines give "sections", one
// section line beside another kind gives "items", and no section line gives "blocks". The plural
// follows the header's count, not the number of items listed.
QString noun(const GroupHeader &header, const QStringList &items)
{
    QString word = QStringLiteral("block");
    if (header.verb == QLatin1String("Removed") && !items.isEmpty()) {
        const auto sections = std::count_if(items.cbegin(), items.cend(),
            [](const QString &item) { return item.startsWith(QLatin1String("- section \"")); });
        if (sections == items.size())
            word = QStringLiteral("section");
        else if (sections > 0)
            word = QStringLiteral("item");
    }
    return header.count == 1 ? word : word + QLatin1Char('s');
}

QString resultGist(const ExtraResult &result)
{
    // The run state goes first, since the text may be absent; a finished result without text ends
    // in an empty gist.
    if (result.state == ExtraRunState::failed)
        return QStringLiteral("Failed");
    if (result.state == ExtraRunState::running)
        return QStringLiteral("Tidying the board…");
    return BoardExtrasStrip::tidyGist(result.text.value_or(QString()));
}

} // namespace

QString BoardExtrasStrip::tidyGist(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The header pattern is anchored to the line start and items are known by their first
    // character, so indentation has to go first.
    for (QString &line : lines)
        line = line.trimmed();
    static const QRegularExpression skipped(QStringLiteral("^\\d+ picks? skipped"));
    QStringList parts;
    std::optional<QString> fallback;
    qsizetype i = 0;
    while (i < lines.size()) {
        if (const std::optional<GroupHeader> header = groupHeader(lines.at(i))) {
            QStringList items;
            qsizetype j = i + 1;
            // A group runs to a blank line, the next header or the end of the text. A line without
            // a dash is passed over but still belongs to the group.
            while (j < lines.size() && !lines.at(j).isEmpty() && !groupHeader(lines.at(j))) {
                if (lines.at(j).startsWith(QLatin1Char('-')))
                    items.append(lines.at(j));
                ++j;
            }
            // The first part keeps its capital and later ones are lowered: "Removed 2:" with two
            // section items, then "Shortened 1:", gives "Removed 2 sections, shortened 1 block".
            const QString verb = parts.isEmpty() ? header->verb : header->verb.toLower();
            parts.append(verb + QLatin1Char(' ') + QString::number(header->count) + QLatin1Char(' ') + noun(*header, items));
            i = j;
            continue;
        }
        if (!fallback && skipped.match(lines.at(i)).hasMatch()) {
            // Drops the details after the colon: "3 picks skipped: no match" becomes "3 picks
            // skipped". Later lines of this kind are ignored.
            const qsizetype colon = lines.at(i).indexOf(QLatin1Char(':'));
            fallback = colon < 0 ? lines.at(i) : lines.at(i).left(colon);
        }
        ++i;
    }
    // Without a group the first non-blank line stands for the report uncut, even if it is a
    // skipped line whose short form was kept above.
    if (parts.isEmpty()) {
        for (const QString &line : lines) {
            if (!line.isEmpty())
                return line;
        }
        return {};
    }
    if (fallback)
        parts.append(*fallback);
    return parts.join(QStringLiteral(", "));
}

QList<BoardExtraStripRow> BoardExtrasStrip::rows(const std::optional<BoardExtras> &extras, const QList<BoardThread> &topThreads)
{
    QList<BoardExtraStripRow> out;
    // Without extras there are no rows at all, even when threads were passed in.
    if (!extras)
        return out;
    if (extras->tidy)
        out.append({ BoardExtraSlot::tidy, QStringLiteral("Tidy board"), resultGist(*extras->tidy), BoardActionCommand::tidy });
    if (!topThreads.isEmpty()) {
        // The first thread names the row and the others are counted: three threads read as the
        // first title followed by " (+2)".
        QString detail = threadCardTitle(topThreads.first());
        if (topThreads.size() > 1)
            detail += QStringLiteral(" (+") + QString::number(topThreads.size() - 1) + QLatin1Char(')');
        out.append({ BoardExtraSlot::threads, QStringLiteral("btw"), detail, BoardActionCommand::btw });
    }
    return out;
}

} // namespace halvery
