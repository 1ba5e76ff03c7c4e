#pragma once

// A rendering laid out as a column: flowed text in text views, code blocks,
// tables and rules, one below the other with a fixed spacing. Also splits
// find matches over the whole plain text into matches per segment.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownTextBlock.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace halvery {

struct ChatMarkdownBodyContent
{
    ChatMarkdownRendering rendering;
    QList<QList<FindTextMatch>> segmentMatches;
    bool isSelectable = true;
    QList<std::optional<QString>> registryKeys;
    ChatMarkdownLook look = ChatMarkdownLook::chat;
    double blockSpacing = 0;
    double fontSize = 13;
    bool fitsWidth = false;
};

class ChatMarkdownBody : public QWidget
{
    Q_OBJECT

public:
    explicit ChatMarkdownBody(QWidget *parent = nullptr);

    void setContent(
        const ChatMarkdownBodyContent &content, const MarkdownMouseConfig &mouse, const MarkdownColors &colors);
    // The hover of the row holding this body, handed to its code blocks.
    void setCodeBlockRowHover(std::optional<bool> hover);

    [[nodiscard]] static QList<QList<FindTextMatch>> segmentMatches(
        const QList<FindTextMatch> &matches, const ChatMarkdownRendering &rendering);
    [[nodiscard]] static QList<FindTextMatch> matches(const QList<FindTextMatch> &matches, int offset, int length);

    [[nodiscard]] QList<QWidget *> segmentWidgets() const { return m_widgets; }

private:
    QVBoxLayout *m_layout;
    QList<QWidget *> m_widgets;
    QList<int> m_kinds;
    std::optional<bool> m_rowHover;
};

} // namespace halvery
