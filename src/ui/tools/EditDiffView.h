#pragma once

// File edits drawn as coloured line diffs, painted inside a chat cell (the opened details
// of an "Edit", "MultiEdit" or "Write" call) or under an opened file of the board's changed
// files. Each line row shows a "-" or "+" marker and the line's styled text (syntax colours
// with the changed words on the strong fill) on the removed or added fill; unchanged runs
// show as "⋯ N unchanged lines", breaks between changes and saved hunks as "⋯". A capped
// diff shows its first rows (a fold counts as one row) and a button for the lines behind
// the rest; the caller owns the show-all flag.
//
// Rows are laid out once per width from the shared diff and styled-line caches; no widget
// per line.

#include "ui/chat/list/ChatTextElement.h"
#include "ui/tools/EditDiff.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>
#include <vector>

class QPainter;

namespace halvery {

struct AppTypography;

namespace EditDiff {

struct VisibleRows
{
    QList<Row> rows;
    int hiddenLines = 0; // 1 per line row, n per fold of n lines, 0 per gap
    bool operator==(const VisibleRows &) const = default;
};
// The first `limit` rows and the lines behind the others; all rows when they fit.
[[nodiscard]] VisibleRows visibleRows(const QList<Row> &rows, int limit);
// "⋯ 1 unchanged line", "⋯ 12 unchanged lines".
[[nodiscard]] QString foldedText(int count);
// The lines of a "Write" call's content; none for other tools, cut or malformed input.
[[nodiscard]] std::optional<int> writtenLineCount(const ToolCall &call);

} // namespace EditDiff

class EditDiffView
{
public:
    static constexpr int kToolRowLimit = 20;
    static constexpr double kSpacing = 6; // between changes
    static constexpr double kRadius = 6;
    static constexpr double kHorizontalPadding = 6;
    static constexpr double kMarkerWidth = 10;

    // Whether every change has a diff (an empty list has).
    [[nodiscard]] static bool canDraw(const QList<EditDiff::Change> &changes);

    // A tool call's changes, capped at `rowLimit` rows (none: all rows) until showsAll.
    void setChanges(
        const QList<EditDiff::Change> &changes, const std::optional<QString> &filePath, std::optional<int> rowLimit);
    // Whole results (a changed file's saved parts): every row, no cap.
    void setResults(const QList<EditDiff::Result> &results, const std::optional<QString> &filePath);
    // The caller's show-all flag (the row's full-result state).
    void setShowsAll(bool showsAll);
    [[nodiscard]] bool showsAll() const { return m_showsAll; }
    // Fonts and fills, and the tint of the footer button (the accent; blue when invalid).
    void setAppearance(const AppTypography &typography, bool isDark, const QColor &tint = {});

    // Lays the rows out at `width` from `origin` (cell coordinates); gives the height. A
    // no-op at the width and inputs it has.
    double layOut(double width);
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] bool isEmpty() const { return m_pieces.empty(); }
    QPointF origin;
    void moveTo(QPointF origin);

    // `hoversShowAll` draws the footer button hovered.
    void paint(QPainter &painter, const MarkdownColors &colors, bool hoversShowAll = false) const;

    // The footer's "Show N more lines" button: its rect (cell coordinates) while lines are
    // hidden, and the number of lines behind it.
    [[nodiscard]] std::optional<QRectF> showAllButton() const;
    [[nodiscard]] int hiddenLines() const { return m_hiddenLines; }
    [[nodiscard]] QString showAllTitle() const;
    [[nodiscard]] bool isOverShowAll(QPointF point) const;

    // The line texts, for selection and find.
    [[nodiscard]] QList<const ChatTextElement *> texts() const;
    // The diff as read aloud: "Removed: " / "Added: " before changed lines, one per line.
    [[nodiscard]] QString accessibleText() const;
    // How many rows are drawn (lines, folds and gaps).
    [[nodiscard]] int shownRowCount() const;

private:
    // One laid-out piece, top to bottom: notes between and after changes, and inside each
    // diff box its rows and footer.
    struct Piece
    {
        enum class Kind { note, line, separator, footer } kind = Kind::note;
        EditDiff::LineKind lineKind = EditDiff::LineKind::context;
        // Laid out when first painted or read, at textWidth: a line that surely fits on
        // one line of the monospaced font is sized without shaping it.
        mutable ChatTextElement text;
        double textWidth = 0;
        int box = -1; // the diff box holding it; -1 for a note
        QRectF frame; // relative to origin
    };
    struct Box
    {
        int hiddenLines = 0;
        QRectF frame; // relative to origin
    };

    void rebuild();
    // The height of a line row that fits on one line, or none when it must be shaped.
    [[nodiscard]] std::optional<double> singleLineHeight(const ChatTextElement &text, double width) const;
    void ensureLaidOut(const Piece &piece) const;
    void addResult(const EditDiff::Result &result);
    void addNote(const QString &text);

    QList<EditDiff::Change> m_changes;
    std::optional<QList<EditDiff::Result>> m_results;
    std::optional<QString> m_filePath;
    std::optional<int> m_rowLimit;
    bool m_showsAll = false;
    bool m_isDark = false;
    QColor m_tint;
    QFont m_lineFont;
    QFont m_noteFont;
    QFont m_footerFont;

    bool m_needsRebuild = true;
    std::vector<Piece> m_pieces;
    std::vector<Box> m_boxes;
    int m_hiddenLines = 0;
    double m_width = -1;
    double m_height = 0;
    double m_lineHeight = 0; // one line of m_lineFont as laid out; 0 when not fixed pitch
    double m_lineAdvance = 0;
};

} // namespace halvery
