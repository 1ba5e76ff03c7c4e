/*
 * Maps each kind of extra to its press keys and words, and turns a result's raw strings into what
 * a card shows. The answer text is split once, when the model is made, while title and age are
 * worked out from the stored result on each call. The title and the old-or-not test both build on
 * the normalised age, so a change to that clean-up reaches both.
 */
#include "store/board/ExtraResultModel.h"

#include <QtCore/QRegularExpression>

namespace halvery {

namespace {

// Trims spaces and tabs, never line breaks.
QString trimBlanks(const QString &text)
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

} // namespace

QString ExtraKind::key(const QString &action) const
{
    switch (value) {
    case Case::tldr:
        return QStringLiteral("explain-") + action;
    case Case::tidy:
        return QStringLiteral("cleanup-") + action;
    case Case::threadSummary:
        break;
    }
    // The thread summary leaves the switch and is handled here: thread "3" with action "drop"
    // gives "t-3-summary-drop". The thread id is used for this kind only.
    return QStringLiteral("t-") + thread + QStringLiteral("-summary-") + action;
}

QString ExtraKind::titleWord() const
{
    switch (value) {
    case Case::tldr:
        return QStringLiteral("tl;dr");
    case Case::tidy:
        return QStringLiteral("tidy board");
    case Case::threadSummary:
        break;
    }
    return QStringLiteral("summary");
}

QString ExtraKind::runningText() const
{
    switch (value) {
    case Case::tldr:
        return QStringLiteral("Reading the session…");
    case Case::tidy:
        return QStringLiteral("Tidying the board…");
    case Case::threadSummary:
        break;
    }
    return QStringLiteral("Summarizing the thread…");
}

BoardActionCommand ExtraKind::command() const
{
    switch (value) {
    case Case::tldr:
        return BoardActionCommand::tldr;
    case Case::tidy:
        return BoardActionCommand::tidy;
    case Case::threadSummary:
        break;
    }
    return BoardActionCommand::btw;
}

AnswerLines AnswerLines::of(const QString &text)
{
    // "\n Hi \n  - a" gives the first line "Hi" and the rest { "  - a" }: blank lines before the
    // content vanish, later lines keep their indentation. Text with nothing but blanks leaves both
    // parts empty.
    const QStringList all = text.split(u'\n');
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString trimmed = trimBlanks(all.at(i));
        if (!trimmed.isEmpty())
            return { trimmed, all.mid(i + 1) };
    }
    return {};
}

ExtraResultModel ExtraResultModel::make(ExtraKind kind, const ExtraResult &result)
{
    return { std::move(kind), result, AnswerLines::of(result.text.value_or(QString())) };
}

QString ExtraResultModel::normalisedAge() const
{
    QString age = result.ageText.value_or(QString());
    const auto isTrimmed = [](QChar c) { return c == u'(' || c == u')' || c == u' '; };
    qsizetype start = 0;
    qsizetype end = age.size();
    while (start < end && isTrimmed(age.at(start)))
        ++start;
    while (end > start && isTrimmed(age.at(end - 1)))
        --end;
    age = age.mid(start, end - start);
    // Drops one zero and only before another digit: "05m ago" becomes "5m ago", while "0m ago"
    // stays as it is.
    if (age.endsWith(QLatin1String("ago")) && age.size() >= 2 && age.at(0) == u'0' && age.at(1).isDigit())
        age.remove(0, 1);
    return age;
}

QString ExtraResultModel::titleText() const
{
    QString title = trimBlanks(result.title);
    if (title.startsWith(QLatin1String("v ")) || title.startsWith(QLatin1String("> ")))
        title.remove(0, 2);
    if (title.isEmpty())
        title = kind.titleWord();
    const QString age = normalisedAge();
    // A title that already holds a parenthesis gets no age, so one that brings its own does not
    // show two. Otherwise "v tl;dr" with the age "(05m ago)" ends as "tl;dr (5m ago)".
    if (!age.isEmpty() && !title.contains(u'('))
        title += QStringLiteral(" (") + age + QLatin1Char(')');
    return title;
}

bool ExtraResultModel::isOld() const
{
    QString age = normalisedAge();
    if (age.endsWith(QLatin1String(" ago")))
        age.chop(4);
    age = trimBlanks(age);
    // Only the unit counts here; the number before it is not read.
    if (age.endsWith(u'h') || age.endsWith(u'd'))
        return true;
    if (age.endsWith(u'm')) {
        bool ok = false;
        // "1m" is not old and "2m" is. A number that does not parse, another unit or an empty age
        // counts as not old.
        const qint64 minutes = age.chopped(1).toLongLong(&ok);
        return ok && minutes > 1;
    }
    return false;
}

} // namespace halvery
