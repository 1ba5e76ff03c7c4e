/*
 * Cleans a numbered file listing line by line, then cuts a leading front matter block and joins
 * what remains. Prefixes go first, because a numbered "---" would not be recognised as a rule.
 */
#include "ui/tools/MarkdownListing.h"

#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/tools/ToolText.h"

namespace halvery::MarkdownListing {

namespace {

bool isRule(const QString &line)
{
    QStringView view(line);
    while (!view.isEmpty() && (view.front() == u' ' || view.front() == u'\t'))
        view = view.mid(1);
    while (!view.isEmpty() && (view.back() == u' ' || view.back() == u'\t'))
        view.chop(1);
    return view == QLatin1String("---");
}

} // namespace

QString strip(const QString &text)
{
    QStringList lines = ToolText::lines(text);
    for (QString &line : lines) {
        if (const auto split = SyntaxHighlighter::numberedLineSplit(line))
            line = split->code;
    }
    if (!lines.isEmpty() && isRule(lines.first())) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (isRule(lines.at(i))) {
                // With the closing rule at index 2 of five lines, indexes 3 and 4 remain.
                lines = lines.mid(i + 1);
                break;
            }
        }
    }
    return lines.join(u'\n');
}

} // namespace halvery::MarkdownListing
