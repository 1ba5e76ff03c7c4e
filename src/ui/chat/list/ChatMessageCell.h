#pragma once

// The cell of a single chat item that is not a tool call: a person's prompt (also a
// queued one) in a bubble, a reply rendered from Markdown, a notice, or a hidden item,
// with the turn line or cost caption under it. Also the fallback for kinds that have no
// cell of their own.

#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"

#include <vector>

namespace halvery {

class ChatMessageCell final : public ChatRowCell
{
public:
    // Prompts over this many lines show folded with a "Show more" toggle.
    static constexpr qsizetype kFoldedLines = 12;

    explicit ChatMessageCell(QString reuseKind);

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;

    [[nodiscard]] bool isFolded() const { return m_isFoldable && !m_isOpen; }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    enum class Style { prompt, reply, notice, hidden };
    struct Block
    {
        ChatTextElement text;
        bool isCode = false;
        bool isRule = false;
        QRectF frame; // code box or rule
    };

    [[nodiscard]] const ChatItem *item() const;
    [[nodiscard]] bool isOpen() const;

    Style m_style = Style::reply;
    bool m_isQueued = false;
    bool m_isError = false;
    bool m_isFoldable = false;
    bool m_isOpen = false;
    bool m_localOpen = false;
    std::vector<Block> m_blocks;
    QRectF m_bubble;
    QRectF m_queuedLabel;
    QRectF m_foldToggle;
    TurnCostCaption m_caption;
    TurnCostCaption::Layout m_captionLayout;
    QPointF m_captionOrigin;
    bool m_hasCaption = false;
};

} // namespace halvery
