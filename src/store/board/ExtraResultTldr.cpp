// The tl;dr's rows: the first line, then groups of items under short headings
// (Done, Next, Now, in English or Portuguese, or any short line), and the cost.

#include "store/board/ExtraResultModel.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

namespace halvery {

namespace {

// Strips spaces and tabs only. A text of nothing but blanks comes back empty, as the second loop
// stops where the first one ended.
QString trimTldrBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The keys must be lower case, because heading() looks up the lowered text. The spelling "Done" is
// also a rule for answerRows(), which compares labels with it to place those groups first;
// changing it here alone would move them below the current line.
const QHash<QString, QString> &groupLabels()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("done"), QStringLiteral("Done") },
        { QStringLiteral("feito"), QStringLiteral("Done") },
        { QStringLiteral("concluído"), QStringLiteral("Done") },
        { QStringLiteral("concluido"), QStringLiteral("Done") },
        { QStringLiteral("next"), QStringLiteral("Next") },
        { QStringLiteral("próximo"), QStringLiteral("Next") },
        { QStringLiteral("proximo"), QStringLiteral("Next") },
        { QStringLiteral("a seguir"), QStringLiteral("Next") },
        { QStringLiteral("now"), QStringLiteral("Now") },
        { QStringLiteral("agora"), QStringLiteral("Now") },
    };
    return table;
}

// The space after the mark is required, so "**Done**" and "-5" are not bullets. Callers rely on
// the mark being exactly two characters when they cut it off.
bool isBullet(const QString &line)
{
    return line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "));
}

// Removes the lead that the row's own label already expresses: "**Now:** fixing tests" becomes
// "fixing tests". One prefix goes at most, the match is case-sensitive, and other text is returned
// unchanged.
QString stripFirstLinePrefix(const QString &text)
{
    static const char *const prefixes[]
        = { "**Now:**", "**Now**:", "Now:", "**Agora:**", "**Agora**:", "Agora:" };
    for (const char *prefix : prefixes) {
        const QString p = QString::fromUtf8(prefix);
        if (text.startsWith(p))
            return text.mid(p.size()).trimmed();
    }
    return text;
}

// The label of a heading line (already trimmed), or none.
std::optional<QString> heading(const QString &line)
{
    QString text = line;
    if (text.startsWith(QLatin1String("### ")))
        text = trimTldrBlanks(text.mid(4));
    else if (text.startsWith(QLatin1String("## ")))
        text = trimTldrBlanks(text.mid(3));
    else if (text.startsWith(QLatin1String("# ")))
        text = trimTldrBlanks(text.mid(2));
    // The emphasis goes before the colon test, since in "**Done:**" the colon is only last once
    // the asterisks are gone.
    if (text.startsWith(QLatin1String("**")))
        text.remove(QStringLiteral("**"));
    if (text.endsWith(u':')) {
        text.chop(1);
        text = trimTldrBlanks(text);
    }
    // Known words come first, so "## Próximo:" and "next" both end up as "Next", and groups in
    // either language get the same label.
    if (const auto found = groupLabels().constFind(text.toLower()); found != groupLabels().cend())
        return *found;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const qsizetype words = text.split(whiteSpace, Qt::SkipEmptyParts).size();
    // Any other line of one to three words counts as a heading: "Open questions" starts a group,
    // while "Fix the login page" has four words and is an item. The bullet test looks at the line
    // as passed in, so "- tests" stays an item however short it is.
    if (!text.isEmpty() && words < 4 && !isBullet(line))
        return text;
    return std::nullopt;
}

// Only the first item carries the label and the wider gap; the following rows have an empty label,
// so a group's heading appears once.
void appendGroupRows(QList<TldrAnswerRow> &rows, const TldrGroup &group)
{
    for (qsizetype i = 0; i < group.items.size(); ++i) {
        rows.append({ i == 0 ? group.label : QString(), group.items.at(i), TldrAnswerRow::Kind::item,
            i == 0 ? BoardRowGap::paragraph : BoardRowGap::item });
    }
}

} // namespace

QList<TldrGroup> ExtraResultModel::restGroups() const
{
    QList<TldrGroup> groups;
    std::optional<QString> label;
    QStringList items;
    // Runs at each heading and once more after the loop, or the last group would be lost. A
    // heading without items leaves no group, and items before the first heading form one with an
    // empty label: "- a", "Done:", "- b" gives { "", a } and { "Done", b }.
    const auto close = [&] {
        if (!items.isEmpty())
            groups.append({ label.value_or(QString()), items });
        items.clear();
    };
    for (const QString &raw : lines.rest) {
        const QString line = trimTldrBlanks(raw);
        if (line.isEmpty())
            continue;
        if (const std::optional<QString> title = heading(line)) {
            close();
            label = *title;
            continue;
        }
        QString item = line;
        if (isBullet(item))
            item = trimTldrBlanks(item.mid(2));
        if (!item.isEmpty())
            items.append(item);
    }
    close();
    return groups;
}

bool ExtraResultModel::hasRest() const
{
    if (!restGroups().isEmpty())
        return true;
    // Headings with no items under them make no group, yet answerRows() shows them as loose text,
    // so they must count here too.
    if (!lines.rest.join(u'\n').trimmed().isEmpty())
        return true;
    return result.cost && !result.cost->isEmpty();
}

QList<TldrAnswerRow> ExtraResultModel::answerRows(bool isExpanded, bool isSessionWorking) const
{
    // A failure shows the whole text in a single row, whether expanded or not, and takes no part
    // in the grouping below.
    if (result.state == ExtraRunState::failed)
        return { { QStringLiteral("Now"), result.text.value_or(QString()), TldrAnswerRow::Kind::failure, BoardRowGap::none } };
    const QString firstLabel = isSessionWorking ? QStringLiteral("Now") : QStringLiteral("Last");
    // The label goes before the bullet mark, so "Now: - build" is reduced to "build".
    QString firstText = stripFirstLinePrefix(lines.first);
    if (isBullet(firstText))
        firstText = trimTldrBlanks(firstText.mid(2));
    if (!isExpanded)
        return { { firstLabel, firstText, TldrAnswerRow::Kind::now, BoardRowGap::none } };

    QList<TldrAnswerRow> rows;
    const QList<TldrGroup> groups = restGroups();
    // Finished work goes above the current line and every other group below it. Two passes over
    // the same list do this while keeping the order within each part.
    for (const TldrGroup &group : groups) {
        if (group.label == QLatin1String("Done"))
            appendGroupRows(rows, group);
    }
    rows.append({ firstLabel, firstText, TldrAnswerRow::Kind::now,
        rows.isEmpty() ? BoardRowGap::none : BoardRowGap::paragraph });
    if (groups.isEmpty()) {
        // No groups can still mean text, such as a lone "Open questions"; it is shown as written
        // in one row without a label.
        const QString loose = lines.rest.join(u'\n').trimmed();
        if (!loose.isEmpty())
            rows.append({ QString(), loose, TldrAnswerRow::Kind::item, BoardRowGap::paragraph });
    } else {
        for (const TldrGroup &group : groups) {
            if (group.label != QLatin1String("Done"))
                appendGroupRows(rows, group);
        }
    }
    if (result.cost && !result.cost->isEmpty())
        rows.append({ QString(), *result.cost, TldrAnswerRow::Kind::cost, BoardRowGap::paragraph });
    // The list is never empty here, as the current line is always appended. The reset matters when
    // a "Done" group leads, because its first row was given a paragraph gap.
    rows.first().gap = BoardRowGap::none;
    return rows;
}

} // namespace halvery
