/*
 * Stores the vocabularies and the accent, and for each block Qt hands it asks
 * composerHighlightRanges for the spans to colour.
 */
#include "ui/composer/ComposerHighlighter.h"

#include <QtGui/QTextDocument>

namespace halvery {

ComposerHighlighter::ComposerHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void ComposerHighlighter::setVocabulary(
    const CommandVocabulary &commands, const MentionVocabulary &mentions, const QColor &accent)
{
    // A rehighlight visits every block, so unchanged inputs stop here.
    if (commands == m_commands && mentions == m_mentions && m_format.foreground().color() == accent)
        return;
    m_commands = commands;
    m_mentions = mentions;
    m_format.setForeground(accent);
    rehighlight();
}

void ComposerHighlighter::highlightBlock(const QString &text)
{
    if (text.isEmpty())
        return;
    // Only the document's first block has position 0; every later line passes false.
    const bool startsDraft = currentBlock().position() == 0;
    const ComposerHighlightRanges ranges = composerHighlightRanges(text, m_commands, m_mentions, startsDraft);
    for (const TextSpan &span : ranges.highlights)
        setFormat(int(span.start), int(span.length), m_format);
}

} // namespace halvery
