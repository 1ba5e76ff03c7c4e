#pragma once

// The opened details of one call of a tool row: for a call on a board file its own header
// line (symbol and tool name), then the input part (input blocks, or the agent's prompt
// and the key/value input lines, with the cut note) under a "Copy input" corner, then the
// result view when the call has a result worth showing.
//
// A painted element built from the row and the call; the row lays it out and paints it.

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/tools/CappedResultText.h"
#include "ui/tools/EditDiffView.h"
#include "ui/tools/ToolResultView.h"
#include "ui/tools/ToolRow.h"

#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class ToolCallDetails
{
public:
    // How the input shows.
    enum class InputKind { none, diff, blocks, lines };

    static constexpr double kPromptFoldedHeight = 120;

    void set(const ToolRow &row, const ChatItem &call, const std::optional<ToolRow::BoardCallHeader> &board,
        const ChatCellEnvironment &environment);

    double layOut(QPointF origin, double width);
    [[nodiscard]] double height() const { return m_height; }

    struct PaintState
    {
        int selectedText = -1; // among texts()
        int selectionStart = 0;
        int selectionLength = 0;
        std::optional<QPointF> pointer;
        bool inputCopied = false;
        bool outputCopied = false;
        bool inputCornerHovered = false;
        bool outputCornerHovered = false;
        bool moreHovered = false;
        bool diffMoreHovered = false;
        bool rowIsError = false;
    };
    void paint(QPainter &painter, const ChatCellEnvironment &environment, const PaintState &state) const;

    [[nodiscard]] QList<const ChatTextElement *> texts() const;

    [[nodiscard]] const QString &itemID() const { return m_itemID; }
    [[nodiscard]] InputKind inputKind() const { return m_inputKind; }
    [[nodiscard]] bool hasPrompt() const { return m_prompt.has_value(); }
    // A prompt taller than its folded height shows that much until unfolded; the toggle
    // under it reads "Show more" or "Show less" (empty rect: no toggle).
    void setPromptUnfolded(bool unfolded) { m_promptUnfolded = unfolded; }
    [[nodiscard]] QRectF promptToggle() const { return m_prompt ? m_prompt->toggle : QRectF(); }
    [[nodiscard]] QString promptToggleTitle() const;
    [[nodiscard]] const std::optional<ToolRow::BoardCallHeader> &boardHeader() const { return m_board; }
    [[nodiscard]] QStringList blockTitles() const;
    // The input lines as shown, one "key: value" a line.
    [[nodiscard]] QString inputLinesText() const;
    [[nodiscard]] const QString &cutNote() const { return m_cutNote; }

    [[nodiscard]] QRectF inputPart() const { return m_inputPart; }
    [[nodiscard]] QRectF inputCorner() const;
    [[nodiscard]] const EditDiffView *diff() const { return m_diff.get(); }
    [[nodiscard]] ToolResultView *result() { return m_result.get(); }
    [[nodiscard]] const ToolResultView *result() const { return m_result.get(); }

private:
    struct Block
    {
        QString title;
        bool isMarkdown = false;
        CappedResultText text;
        std::unique_ptr<ChatMarkdownElement> markdown;
        QRectF titleRect;
    };
    struct Prompt
    {
        ChatTextElement text;
        QRectF box;
        QRectF labelRect;
        QRectF toggle;
    };

    QString m_itemID;
    std::optional<ToolRow::BoardCallHeader> m_board;
    QRectF m_boardRect;
    InputKind m_inputKind = InputKind::none;
    std::unique_ptr<EditDiffView> m_diff;
    std::vector<Block> m_blocks;
    std::optional<Prompt> m_prompt;
    ChatTextElement m_lines;
    bool m_hasLines = false;
    QRectF m_linesBox;
    QString m_cutNote;
    QRectF m_cutRect;
    QRectF m_inputPart;
    std::unique_ptr<ToolResultView> m_result;
    QFont m_calloutFont;
    QFont m_smallFont;
    double m_promptFold = kPromptFoldedHeight;
    bool m_promptUnfolded = false;
    double m_height = 0;
};

} // namespace halvery
