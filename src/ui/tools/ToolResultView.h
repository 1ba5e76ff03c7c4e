#pragma once

// A tool call's result inside its opened row: the title ("Result", or "Error" for a failed
// plain result), the boxed content in the layout the result text chose (Markdown, grep
// matches grouped by file, a path list, a numbered listing or plain text), collapsed to
// its first 20 lines, rows or paths behind "Show N more lines", the file count of a path
// list, and the cut marker. Shown in full, long plain text and listings are drawn in
// 40-line chunks, and Markdown, grep and path results scroll inside a 40-line box.
//
// A painted element: the row builds it from the call, lays it out at a width and paints
// it; the show-more button and the copy corner are the row's buttons.

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/tools/CappedResultScroller.h"
#include "ui/tools/CappedResultText.h"

#include <QtCore/QRectF>

#include <optional>

class QPainter;

namespace halvery {

struct ToolCall;

class ToolResultView
{
public:
    static constexpr qsizetype kCollapsedLines = 20;

    // How many lines, rows or paths the collapsed view leaves out (0 when all show).
    [[nodiscard]] static qsizetype hiddenLineCount(const ToolCall &tool, const QString &result, bool showsAllLines);
    // "Cut at 12,345 characters".
    [[nodiscard]] static QString cutMarkerText(qint64 cutAt);
    // "Show 5 more lines".
    [[nodiscard]] static QString showMoreTitle(qsizetype hidden);
    // "1 file", "25 files".
    [[nodiscard]] static QString fileCountText(qsizetype count);

    void set(const ToolCall &tool, bool isError, bool showsAllLines, const ChatCellEnvironment &environment);

    // Lays the view out with its top-left at `origin`; gives its height.
    double layOut(QPointF origin, double width);
    [[nodiscard]] double height() const { return m_height; }

    void paint(QPainter &painter, const ChatCellEnvironment &environment, int selectedText, int start, int length,
        bool showsCorner, bool isCopied, bool cornerHovered, bool moreHovered) const;

    [[nodiscard]] QList<const ChatTextElement *> texts() const;

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] qsizetype hiddenCount() const { return m_hidden; }
    [[nodiscard]] const QString &countLine() const { return m_countLine; }
    [[nodiscard]] const QString &cutMarker() const { return m_cutMarker; }
    // The text of each shown content line, as drawn (for tests).
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] const CappedResultText &cappedText() const { return m_capped; }
    [[nodiscard]] bool isMarkdown() const { return m_kind == Kind::markdown; }

    [[nodiscard]] QRectF box() const { return m_box; }
    [[nodiscard]] QRectF showMoreButton() const { return m_more; }
    [[nodiscard]] QRectF copyCorner() const;
    // The scrolling box of a long Markdown, grep or path result; none otherwise.
    [[nodiscard]] CappedResultScroller *scroller() { return m_scroller.scrolls() ? &m_scroller : nullptr; }
    [[nodiscard]] const CappedResultScroller *scroller() const { return m_scroller.scrolls() ? &m_scroller : nullptr; }
    // Moves the scrolled content after an offset change.
    void placeScrolledContent();
    // Sideways scrolling of a wide code box or table in a Markdown result.
    bool scrollSideways(QPointF point, double dx);

private:
    enum class Kind { markdown, lines, text };

    Kind m_kind = Kind::text;
    QString m_title;
    qsizetype m_hidden = 0;
    QString m_countLine;
    QString m_cutMarker;
    bool m_isError = false;
    QFont m_titleFont;
    QFont m_contentFont;
    QFont m_captionFont;
    QFont m_buttonFont;
    QFont m_markdownFont;
    ChatMarkdownElement m_markdown;
    ChatTextElement m_lines; // grouped rows or paths
    qint64 m_lineCount = 0;
    CappedResultText m_capped;
    CappedResultScroller m_scroller;

    QRectF m_titleRect;
    QRectF m_box;
    QRectF m_content;
    QRectF m_divider;
    QRectF m_more;
    QRectF m_countRect;
    QRectF m_cutRect;
    double m_height = 0;
};

} // namespace halvery
