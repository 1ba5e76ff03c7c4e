#pragma once

// The cell of a tool call, a run of tool calls or a subagent run: a card whose header
// names the call (or counts the run's calls) and folds the card open or shut, whose open
// content shows the call's input and the first lines of its result (or the run's calls),
// and whose footer carries the cost and time. A call still running shows a spinner.

#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"

#include <vector>

namespace halvery {

class ChatToolCell final : public ChatRowCell
{
public:
    // Lines of input or result shown in an open card.
    static constexpr qsizetype kPreviewLines = 20;
    // Taller input or result boxes scroll inside the card.
    static constexpr double kMaxBoxHeight = 200;

    explicit ChatToolCell(QString reuseKind);

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] std::optional<InnerBox> innerBoxAt(QPointF point) const override;
    void scrollInnerBox(int index, double dy) override;
    [[nodiscard]] bool animates() const override { return m_isRunning; }
    [[nodiscard]] QString accessibleText() const override;

    [[nodiscard]] bool isOpen() const { return m_isOpen; }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    struct Block
    {
        ChatTextElement text;
        QString anchor; // a find anchor at its top, or empty
        bool isCode = false;
        QRectF frame;
        double textHeight = 0;
        double scrollOffset = 0; // within a box taller than kMaxBoxHeight
        [[nodiscard]] double largestOffset() const;
    };

    QString m_toggleID;
    QString m_title;
    QString m_symbol;
    bool m_isOpen = false;
    bool m_localOpen = false;
    bool m_isRunning = false;
    bool m_isError = false;
    ChatTextElement m_header;
    std::vector<Block> m_blocks;
    QRectF m_card;
    QRectF m_headerRect;
    QRectF m_chevron;
    QRectF m_icon;
    TurnCostCaption m_caption;
    TurnCostCaption::Layout m_captionLayout;
    QPointF m_captionOrigin;
    bool m_hasCaption = false;
};

} // namespace halvery
