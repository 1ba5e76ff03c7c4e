#pragma once

// The scrolling body of a script output panel, painted in one scroll area:
// the script's command (Bash block), a divider, then either a message ("No
// output yet", ...) or the output: an optional notice that earlier output was
// dropped, then the output's 40-line pieces in a tool detail box. A piece is
// laid out only once it comes into view; the others take an estimate from
// their line lengths. One selection spans the pieces; Ctrl+C copies it.
//
// Following: one flag for every script panel of the process. Scrolling that
// leaves the content height unchanged sets it (within 16 points of the end)
// or clears it; new output scrolls to the end while it is set.

#include "ui/subagents/ScriptOutputChunks.h"
#include "ui/markdown/TextSelection.h"
#include "ui/tools/bash/BashCommandBlock.h"

#include <QtWidgets/QAbstractScrollArea>

#include <memory>
#include <optional>

namespace halvery {

class ScriptOutputView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double kPadding = 12;
    static constexpr double kFollowDistance = 16;
    static constexpr double kNoticeSpacing = 8;

    explicit ScriptOutputView(QWidget *parent = nullptr);
    ~ScriptOutputView() override;

    // The process-wide follow flag.
    [[nodiscard]] static bool isFollowing();
    static void setFollowing(bool following);

    // Everything the view shows, laid out once: the command (kept when the same),
    // a message in place of the output, the notice, and the output pieces (the
    // chunks object is the panel's; none while a message shows).
    void setContent(const std::optional<QString> &command, const std::optional<QString> &message,
        const std::optional<QString> &notice, const ScriptOutputChunks *chunks);

    [[nodiscard]] double contentHeight() const { return m_contentHeight; }
    [[nodiscard]] double distanceFromEnd() const;
    [[nodiscard]] QString selectedText() const;
    void selectAll();
    void copySelection() const;
    [[nodiscard]] int laidOutChunks() const;
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] const std::optional<QString> &notice() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setTexts(const std::optional<QString> &message, const std::optional<QString> &notice);
    struct Piece
    {
        ChatTextElement text;
        double top = 0; // in content coordinates
        double height = 0;
        double laidOutWidth = -1;
    };

    void rebuildPieces();
    void relayout();
    // Lays out the pieces in view (their heights may change), keeping the end in
    // sight while following.
    void layOutVisible();
    [[nodiscard]] double textWidth() const;
    [[nodiscard]] double estimate(const ScriptOutputChunks::Chunk &chunk) const;
    void updateRange();
    void readScroll();
    // The caret under a point: row = piece, text 0.
    [[nodiscard]] std::optional<TextSpanCaret> positionAt(QPointF contentPoint) const;

    std::unique_ptr<BashCommandBlock> m_command;
    std::optional<QString> m_commandText;
    std::optional<QString> m_message;
    std::optional<QString> m_notice;
    ChatTextElement m_messageText;
    ChatTextElement m_noticeText;
    const ScriptOutputChunks *m_chunks = nullptr;
    std::vector<Piece> m_pieces;
    double m_commandHeight = 0;
    double m_dividerY = 0;
    double m_boxTop = 0;
    double m_boxBottom = 0;
    double m_contentHeight = 0;
    double m_lastReadHeight = -1;
    TextSpanSelection m_selection;
    bool m_adjusting = false;
};

} // namespace halvery
