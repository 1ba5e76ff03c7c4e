/*
 * Turns parsed inline runs into display spans and draws plain text, commands and search texts from
 * Markdown. Spans are built by dropping the parser's own links, merging equal neighbours and then
 * detecting bare addresses, in that order. Plain text and commands read the spans through the
 * shared cache, which calls back into the span builder on a miss. Search texts come instead from
 * the full block rendering, since they are keyed by segment.
 */
#include "ui/board/BoardMarkdown.h"

#include "ui/board/BoardMarkdownCache.h"
#include "ui/board/BoardPathBreaks.h"
#include "ui/board/BoardTypography.h"
#include "ui/markdown/BareLinks.h"
#include "ui/markdown/ChatMarkdownCache.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontDatabase>

namespace halvery {

namespace {

// Empty pieces are dropped, so an address at the very start or end of a text leaves no empty span
// beside it.
void appendPiece(QList<BoardInlineSpan> &out, const QString &text, BoardInlineMarks marks, std::optional<QUrl> link)
{
    if (!text.isEmpty())
        out.append({ text, marks, std::move(link) });
}

QList<BoardInlineSpan> linkingBareURLs(const QList<BoardInlineSpan> &spans)
{
    QList<BoardInlineSpan> out;
    for (const BoardInlineSpan &span : spans) {
        // A link that came from the parse is kept whole, with its written form, and its text is
        // not searched again.
        if (span.link) {
            out.append(span);
            continue;
        }
        const QList<BareLinks::Link> matches = BareLinks::detect(span.text);
        if (span.marks.contains(BoardInlineMarks::code)) {
            if (matches.size() == 1 && matches.first().start == 0 && matches.first().length == span.text.size())
                out.append({ span.text, span.marks, matches.first().url });
            else
                out.append(span);
            continue;
        }
        int at = 0;
        for (const BareLinks::Link &match : matches) {
            appendPiece(out, span.text.mid(at, match.start - at), span.marks, std::nullopt);
            appendPiece(out, span.text.mid(match.start, match.length), span.marks, match.url);
            at = match.start + match.length;
        }
        appendPiece(out, span.text.mid(at), span.marks, std::nullopt);
    }
    return out;
}

// Bidi and zero-width marks would make a copied command differ from the shown one.
bool hasHiddenCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // Tabs and line feeds are control characters and the zero-width space is a format
        // character, so they must be let through before the category test.
        if (c == QChar(0x200B) || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            return false;
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
}

} // namespace

bool BoardMarkdown::isAutolinkedBareHost(const QString &text, const QUrl &url)
{
    const QString absolute = url.toString(QUrl::FullyEncoded);
    if (url.scheme() == QLatin1String("mailto") && absolute.mid(7) == text)
        return true;
    return text.startsWith(QLatin1String("www.")) && absolute == QStringLiteral("http://") + text;
}

QList<BoardInlineSpan> BoardMarkdown::spans(const std::optional<BoardInlineParse> &parsed, const QString &markdown)
{
    // Without a parse the source itself is shown unmarked, so the text is not lost.
    if (!parsed) {
        if (markdown.isEmpty())
            return {};
        return { BoardInlineSpan { markdown, {}, std::nullopt } };
    }
    QList<BoardInlineSpan> merged;
    for (const BoardInlineSpan &run : *parsed) {
        std::optional<QUrl> link = run.link;
        // The link is dropped before the comparison below, so that the run can merge with plain
        // text around it.
        if (link && isAutolinkedBareHost(run.text, *link))
            link.reset();
        const QString written = link ? run.linkWritten : QString();
        if (!merged.isEmpty() && merged.last().marks == run.marks && merged.last().link == link
            && merged.last().linkWritten == written)
            merged.last().text += run.text;
        else
            merged.append({ run.text, run.marks, link, written });
    }
    // Detection runs after merging, so an address that the parser split into several runs with
    // equal marks is seen in one piece.
    return linkingBareURLs(merged);
}

QString BoardMarkdown::plainText(const QString &markdown)
{
    QString out;
    for (const BoardInlineSpan &span : BoardMarkdownCache::shared().inlineSpans(markdown))
        out += span.text;
    return out;
}

QStringList BoardMarkdown::inlineCommands(const QString &markdown)
{
    QStringList out;
    for (const BoardInlineSpan &span : BoardMarkdownCache::shared().inlineSpans(markdown)) {
        if (!span.marks.contains(BoardInlineMarks::code))
            continue;
        // Break marks put into long paths must not end up in a command that is copied.
        const QString trimmed = BoardPathBreaks::removingBreaks(span.text).trimmed();
        // Two words at least. Compiled once: a pattern made per call was most of a board's
        // layout at a new width.
        static const QRegularExpression kTwoWords(QStringLiteral("\\S\\s+\\S"));
        // A match needs two visible characters, so the text is not empty when its first character
        // is read below.
        if (!trimmed.contains(kTwoWords))
            continue;
        // Lets `git status` and `./run.sh -v` through but not `Some Title`, which reads as a name
        // or a phrase.
        const QChar first = trimmed.front();
        const bool startsWell = first.isLower() || first.isNumber() || first == QLatin1Char('.')
            || first == QLatin1Char('~') || first == QLatin1Char('/');
        if (!startsWell || hasHiddenCharacters(trimmed))
            continue;
        out.append(trimmed);
    }
    return out;
}

QList<BoardFindText> BoardMarkdown::findTexts(const QString &markdown)
{
    ChatMarkdownTheme theme;
    theme.baseFont = ChatMarkdownTheme::resized(
        QFontDatabase::systemFont(QFontDatabase::GeneralFont), BoardTypography::defaultBodySize);
    theme.look = ChatMarkdownLook::board;
    theme.tone = MarkdownTextTone::standard;
    const ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(markdown, theme);
    const QStringList suffixes = segmentSuffixes(rendering);
    QList<BoardFindText> out;
    // Empty texts are left out, but positions keep counting, so the keys of later texts do not
    // shift.
    const auto add = [&out](const QString &key, const QString &text) {
        if (!text.isEmpty())
            out.append({ key, text });
    };
    const auto plain = [](const AttributedTextPtr &text) { return text ? text->text() : QString(); };
    for (qsizetype i = 0; i < rendering.segments.size(); ++i) {
        const ChatMarkdownSegment &segment = rendering.segments.at(i);
        const QString &s = suffixes.at(i);
        if (const auto *text = segment.text()) {
            add(s, plain(text->text));
        } else if (const auto *code = segment.code()) {
            add(s, code->block.code);
        } else if (const auto *table = segment.table()) {
            // In segment 2 the first header cell gets the key "2:h0", and the second cell of the
            // first body row gets "2:0:1".
            for (qsizetype j = 0; j < table->table.header.size(); ++j)
                add(s + QStringLiteral(":h") + QString::number(j), plain(table->table.header.at(j)));
            for (qsizetype r = 0; r < table->table.rows.size(); ++r) {
                const QList<AttributedTextPtr> &row = table->table.rows.at(r);
                for (qsizetype c = 0; c < row.size(); ++c)
                    add(s + QLatin1Char(':') + QString::number(r) + QLatin1Char(':') + QString::number(c),
                        plain(row.at(c)));
            }
        }
    }
    return out;
}

} // namespace halvery
