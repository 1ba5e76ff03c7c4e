#pragma once

// One code block: the coloured code, never wrapped, on a rounded panel of the
// code fill colour, scrolling sideways when wider than the column, with a copy
// button at the trailing edge while the block (or the row holding it) is
// under the pointer.

#include "net/Clock.h"
#include "ui/kit/FindHighlight.h"
#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/markdown/MarkdownTextBlock.h"

#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;

namespace halvery {

class CopyCornerButton;
class MarkdownTextView;

class ChatMarkdownCodeBlockView : public QWidget
{
    Q_OBJECT

public:
    explicit ChatMarkdownCodeBlockView(QWidget *parent = nullptr, Clock &clock = Clock::system());

    void setBlock(const ChatMarkdownCodeBlock &block, const QList<FindTextMatch> &matches, bool isSelectable,
        const std::optional<QString> &findKey, const MarkdownMouseConfig &mouse, const MarkdownColors &colors);
    // The hover of an enclosing row; absent: the block tracks the pointer itself.
    void setRowHover(std::optional<bool> rowHover);

    [[nodiscard]] MarkdownTextView *textView() const { return m_text; }
    [[nodiscard]] CopyCornerButton *copyButton() const { return m_copy; }
    [[nodiscard]] bool isCopyButtonShown() const;
    [[nodiscard]] bool isOneLine() const { return !m_block.code.contains(u'\n'); }
    // Whether a reply row should report its hover to its code blocks: only when its Markdown can hold a fence.
    [[nodiscard]] static bool rowTracksHover(const QString &markdown)
    {
        return markdown.contains(QLatin1String("```")) || markdown.contains(QLatin1String("~~~"));
    }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

    static constexpr int kPadding = 10;

    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeCopyButton();
    [[nodiscard]] QSize contentSize() const;

    ChatMarkdownCodeBlock m_block;
    MarkdownColors m_colors;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    MarkdownTextView *m_text = nullptr;
    CopyCornerButton *m_copy = nullptr;
    std::optional<bool> m_rowHover;
    Clock &m_clock;
};

} // namespace halvery
