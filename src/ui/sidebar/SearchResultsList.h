#pragma once

// The conversation search results of the sidebar, painted in one scroll
// area like the session list: a header per session (its title, folder,
// server when there are several, and how many hits are not listed), its hits
// (a kind symbol, "Earlier board" for an old board version, the snippet as
// one plain line with the query's matches marked, brought in after an ellipsis
// when its first match would fall past the row's end, the age), then one line per
// server that did not answer. With no groups: "No matches in conversations"
// (not while searching). A click on a hit, or on a header (its first hit),
// opens it: the session is selected and the find bar opens on the hit's pane.
// The highlighted hit is kept in view. Assistive technology reads every row
// as a list item named by what it shows, the highlighted hit selected; a hit
// or a header opens through its press action.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QAbstractScrollArea>

#include "ui/kit/list/AccessibleRows.h"

#include <utility>
#include <vector>

class QTextLine;

namespace halvery {

class Clock;
class ServerHub;
class ShellState;
struct SessionSearchGroup;
struct SessionSearchHitRow;

class SearchResultsList final : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    SearchResultsList(ServerHub &hub, ShellState &shell, Clock *clock = nullptr, QWidget *parent = nullptr);

    struct Row
    {
        enum class Kind { header, hit, failure, empty };
        Kind kind = Kind::hit;
        qsizetype group = -1;
        qsizetype hit = -1;
        QString text; // failure and empty texts
        QString id; // hit id
    };
    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }
    [[nodiscard]] QRect rowRect(qsizetype index) const;

    // What a row shows: a header's title and its detail; a hit's snippet on
    // one line with its matches (ranges into the shown text); a failure's or
    // the empty state's text. Names and snippets from a server show their
    // hidden and direction-changing characters as marks.
    struct Shown
    {
        QString text;
        QString detail;
        QList<std::pair<qsizetype, qsizetype>> matches; // start, length
    };
    [[nodiscard]] Shown shown(qsizetype index) const;
    // Where a hit's one line starts to be shown, in points from its start: 0
    // when its first match ends within `room`, else a little before that
    // match, which then shows after an ellipsis of `ellipsisWidth`.
    [[nodiscard]] static double snippetOffset(
        const QTextLine &line, const Shown &snippet, double room, double ellipsisWidth);

    // AccessibleRows: every row, by its group, hit or text.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return indexOfRow(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override { return rowRect(indexOfRow(rowID)); }
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

    // Opens a hit: selects its session and opens the find bar on its pane.
    static void openResult(const SessionSearchGroup &group, const SessionSearchHitRow &hit, ServerHub &hub,
        ShellState &shell, const QString &query);
    // Opens the highlighted hit, else the first hit of the first group; false without one.
    static bool openHighlighted(ServerHub &hub, ShellState &shell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rebuild();
    [[nodiscard]] qsizetype rowAt(int y) const;
    [[nodiscard]] QString rowKey(qsizetype index) const;
    [[nodiscard]] qsizetype indexOfRow(const QString &rowID) const;
    // Opens row `index`: a hit, or a header's first hit.
    void open(qsizetype index);
    [[nodiscard]] double heightOf(const Row &row) const;

    ServerHub &m_hub;
    ShellState &m_shell;
    Clock *m_clock;
    std::vector<Row> m_rows;
    std::vector<double> m_offsets;
    double m_contentHeight = 0;
    qsizetype m_hovered = -1;
    QString m_readHighlight; // the hit assistive technology last heard of as current
    QStringList m_readRows; // the rows assistive technology last heard of
};

} // namespace halvery
