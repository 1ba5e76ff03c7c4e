#pragma once

// Colours the composer's known slash commands and mentions in the accent
// colour. The colours are layout formats kept outside the document: typing,
// undo and an input method's preedit see plain text. Each edit recolours only
// the blocks it touched.

#include "store/composer/ComposerHighlight.h"

#include <QtGui/QColor>
#include <QtGui/QSyntaxHighlighter>

namespace halvery {

class ComposerHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ComposerHighlighter(QTextDocument *document);

    // Recolours the whole text when any of them changed.
    void setVocabulary(const CommandVocabulary &commands, const MentionVocabulary &mentions, const QColor &accent);

protected:
    void highlightBlock(const QString &text) override;

private:
    CommandVocabulary m_commands;
    MentionVocabulary m_mentions;
    QTextCharFormat m_format;
};

} // namespace halvery
