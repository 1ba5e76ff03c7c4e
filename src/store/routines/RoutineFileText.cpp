#include "store/routines/RoutineFileText.h"

#include "store/subagents/RunTexts.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace halvery::RoutineFileText {

namespace {

// The part of the lower-cased name after its last ".", empty without one, with
// the dot first or last. A label holding a backtick or white space would end
// the fence's info string early (the file would show as live Markdown), so it
// is left out.
QString extension(const QString &lowerName)
{
    const qsizetype dot = lowerName.lastIndexOf(u'.');
    if (dot <= 0 || dot == lowerName.size() - 1)
        return {};
    const QString ext = lowerName.mid(dot + 1);
    if (std::any_of(ext.begin(), ext.end(), [](QChar c) { return c == u'`' || c.isSpace(); }))
        return {};
    return ext;
}

bool isFenceLine(const QString &line)
{
    return RunTexts::trimmedBlanks(line) == QLatin1String("---");
}

} // namespace

QString fenced(const QString &text, const QString &info)
{
    qsizetype longest = 0, run = 0;
    for (QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(std::max<qsizetype>(3, longest + 1), u'`');
    return fence + info + u'\n' + text + u'\n' + fence;
}

QString trimmingTrailingNewlines(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar last = text.at(end - 1);
        if (last == u'\n') {
            if (end >= 2 && text.at(end - 2) == u'\r')
                break; // CR LF: one character that is neither
            --end;
        } else if (last == u'\r') {
            --end;
        } else {
            break;
        }
    }
    return text.left(end);
}

QString routineMarkdown(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    if (!isFenceLine(lines.first()))
        return text;
    qsizetype closing = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (isFenceLine(lines.at(i))) {
            closing = i;
            break;
        }
    }
    if (closing < 0)
        return fenced(trimmingTrailingNewlines(text), QStringLiteral("yaml"));
    const QString front = lines.mid(1, closing - 1).join(u'\n');
    QString body = lines.mid(closing + 1).join(u'\n');
    qsizetype lead = 0;
    while (lead < body.size() && body.at(lead) == u'\n')
        ++lead;
    body.remove(0, lead);
    QString out = fenced(front, QStringLiteral("yaml"));
    if (!body.isEmpty())
        out += QStringLiteral("\n\n") + body;
    return out;
}

QString markdown(const QString &name, const QString &text)
{
    if (name == QLatin1String("routine.md"))
        return routineMarkdown(text);
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".md")) || lower.endsWith(QLatin1String(".mdx")))
        return text;
    return fenced(trimmingTrailingNewlines(text), extension(lower));
}

} // namespace halvery::RoutineFileText
