#pragma once

// One code block: the coloured code, never wrapped, on a rounded panel of the
// code fill colour, scrolling sideways when wider than the column, with a copy
// button at the trailing edge while the block (or the row holding it) is
// under the pointer.

#include "net/Clock.h"
#include "views/FindHighlight.h"
#include "views/chat/markdown/ChatMarkdownSegment.h"
#include "views/chat/markdown/MarkdownColors.h"
#include "views/chat/markdown/MarkdownTextBlock.h"

#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QToolButton;

namespace halvery {

class MarkdownTextView;

class ChatMarkdownCodeBlockView : public QWidget
{
    Q_OBJECT

public:
    explicit ChatMarkdownCodeBlockView(QWidget *parent = nullptr);

    void setBlock(const ChatMarkdownCodeBlock &block, const QList<FindTextMatch> &matches, bool isSelectable,
                  const std::optional<QString> &findKey, const MarkdownMouseConfig &mouse,
                  const MarkdownColors &colors);
    // The hover of an enclosing row; absent: the block tracks the pointer itself.
    void setRowHover(std::optional<bool> rowHover);
    // The clock that ends the copied state (the system clock unless a test sets another).
    void setClock(Clock &clock) { m_clock = &clock; }

    [[nodiscard]] MarkdownTextView *textView() const { return m_text; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    [[nodiscard]] bool isCopyButtonShown() const;
    [[nodiscard]] bool isOneLine() const { return !m_block.code.contains(u'\n'); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

    static constexpr int kPadding = 10;
    static constexpr int kButtonSize = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void copyCode();
    void updateButton();
    [[nodiscard]] QSize contentSize() const;

    ChatMarkdownCodeBlock m_block;
    MarkdownColors m_colors;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    MarkdownTextView *m_text = nullptr;
    QToolButton *m_copy = nullptr;
    std::optional<bool> m_rowHover;
    bool m_hovering = false;
    bool m_copied = false;
    int m_copyGeneration = 0;
    Clock *m_clock = &Clock::system();
};

} // namespace halvery
