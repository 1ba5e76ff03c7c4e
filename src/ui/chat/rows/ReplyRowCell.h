#pragma once

// The cell of an agent reply: its Markdown (text, code boxes with copy corners, tables), the
// reply's copy menu ("Copy Reply" with its branch and rewind entries) and, under it, the
// footer line with the turn caption and the reply's action buttons.

#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/chat/rows/ReplyActionRow.h"

#include <optional>

namespace halvery {

class ReplyRowCell final : public ChatRowCell
{
public:
    explicit ReplyRowCell(QString reuseKind = QStringLiteral("reply"));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] std::shared_ptr<void> shedLayouts() override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override { return m_markdown.texts(); }
    [[nodiscard]] QList<ChatTextTable> textTables() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;
    [[nodiscard]] bool animates() const override;
    bool scrollSideways(QPointF point, double dx) override;
    bool setPointer(std::optional<QPointF> point) override;
    [[nodiscard]] QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const override;

    // The copy menu's extras: the three branch entries when the reply can fork (enabled
    // while the store is not read-only), then "Rewind to Here" for its rewind target.
    [[nodiscard]] QList<CopyMenuExtra> replyExtras() const;
    // Whether the reply's action buttons show now.
    [[nodiscard]] bool areActionsShown() const;
    // Whether code copy corners follow the row's hover (the text holds a fence).
    [[nodiscard]] bool tracksRowHover() const { return m_tracksRowHover; }
    [[nodiscard]] const ChatMarkdownElement &markdown() const { return m_markdown; }
    [[nodiscard]] bool isReplyCopied() const { return m_copied.isShown(nowMs()); }
    [[nodiscard]] int bandAnchor() const override;
    [[nodiscard]] double partTop(int part) const override;

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
    std::pair<double, bool> layOutContentBand(double width, const ChatRowBand &band) override;
    void reused() override;

private:
    double layOutWith(double width, std::optional<ChatRowBand> band);
    struct Target
    {
        enum class Kind { action, corner } kind = Kind::action;
        int index = 0; // into the action buttons or the code boxes
    };
    [[nodiscard]] QList<Target> targets() const;
    [[nodiscard]] QList<ReplyActionRow::Button> actionButtons() const;
    [[nodiscard]] ChatMarkdownElement::PaintState paintState(double nowMs) const;
    [[nodiscard]] bool isOverrideHovering() const;

    QString m_itemID;
    QString m_text;
    ChatMarkdownElement m_markdown;
    // The environment the Markdown was set up in (none before the first entry).
    std::optional<ChatCellEnvironment> m_markdownEnvironment;
    bool m_tracksRowHover = false;
    std::optional<ReplyActions> m_actions;
    std::optional<TurnCostCaption> m_caption;
    TurnCostCaption::Layout m_captionLayout;
    QPointF m_captionOrigin;
    QRectF m_footerLine;
    std::optional<QPointF> m_pointer;
    CopyConfirmation m_copied;
};

} // namespace halvery
