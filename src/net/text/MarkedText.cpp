/*
 * Pairs the exact text with what HiddenMarks makes of it for the screen, marking names, prose and
 * commands each by their own rules. Appending joins the two halves separately, so a label built of
 * several texts keeps its exact source beside what it shows, and nothing is marked twice.
 */
#include "net/text/MarkedText.h"

#include "net/text/HiddenMarks.h"

namespace halvery {

MarkedText MarkedText::name(const QString &text)
{
    return { text, HiddenMarks::revealed(text) };
}

MarkedText MarkedText::prose(const QString &text)
{
    return { text, HiddenMarks::revealedProse(text) };
}

MarkedText MarkedText::command(const QString &text)
{
    return { text, HiddenMarks::revealedCommand(text) };
}

MarkedText MarkedText::capped(const QString &text, qsizetype limit)
{
    return { text, HiddenMarks::revealedThenCapped(text, limit) };
}

MarkedText MarkedText::isolatedName(const QString &text)
{
    return { text, HiddenMarks::isolatedName(text) };
}

MarkedText &MarkedText::operator+=(const MarkedText &other)
{
    m_source += other.m_source;
    m_shown += other.m_shown;
    return *this;
}

MarkedText MarkedText::joined(const QList<MarkedText> &parts, const MarkedText &separator)
{
    MarkedText out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, so one part comes back without it and
        // an empty list gives an empty text.
        if (i > 0)
            out += separator;
        out += parts.at(i);
    }
    return out;
}

QStringList shownTexts(const QList<MarkedText> &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const MarkedText &text : texts)
        out.append(text.shown());
    return out;
}

} // namespace halvery
