#pragma once

// The quick-open rows, painted in one scroll area: an optional "Recent"
// header, one suggestion row per entry (icon, name, one line of detail; a
// command shows its shortcut as a key hint at the row's end instead),
// archived sessions in the ended ink, and "No matches" for a query without
// rows. At most 380 points high. A click highlights and opens its row.
// Assistive technology reads each row as a list item named by its shown
// texts, the highlighted one selected, opened by its press action.

#include "store/sidebar/QuickOpenModel.h"
#include "ui/composer/SuggestionGroupHeader.h"
#include "ui/composer/SuggestionRowLayout.h"
#include "ui/kit/list/AccessibleRows.h"

#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>

namespace halvery {

class QuickOpenList : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 380;
    static constexpr double kPadding = 6;

    explicit QuickOpenList(QWidget *parent = nullptr);

    // The rows and whether the trimmed query is empty (a "Recent" header over
    // rows, "No matches" for none when it is not).
    void setRows(QList<QuickOpenRow> rows, bool isQueryEmpty);
    [[nodiscard]] const QList<QuickOpenRow> &rows() const { return m_rows; }
    // Outside the rows no row is highlighted; a change to a row scrolls it
    // into view by the least amount.
    void setHighlightedIndex(qint64 index);
    [[nodiscard]] qint64 highlightedIndex() const { return m_highlighted; }
    std::function<void(qint64 index)> onClicked;

    [[nodiscard]] bool showsRecentHeader() const { return m_header.has_value(); }
    [[nodiscard]] bool showsNoMatches() const { return m_noMatches; }
    [[nodiscard]] QRectF rowRect(qsizetype index) const; // viewport coordinates
    // The texts a row shows, in order, as laid out at the list's width.
    [[nodiscard]] QStringList shownTexts(qsizetype index) const;
    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] QSize sizeHint() const override;

    // AccessibleRows: every row, by its kind and id.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return indexOfRow(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Item
    {
        double y = 0;
        double height = 0;
        double contentWidth = 0; // beside the key hint
        SuggestionRowLayout layout;
        QString keyHint;
    };
    void relayout();
    void updateScrollRange();
    [[nodiscard]] static QString rowKey(const QuickOpenRow &row);
    [[nodiscard]] qsizetype indexOfRow(const QString &rowID) const;
    void announceHighlight();
    [[nodiscard]] double rowWidth() const;
    [[nodiscard]] double headerHeight() const;

    QList<QuickOpenRow> m_rows;
    QList<Item> m_items;
    std::optional<SuggestionGroupHeader> m_header;
    bool m_noMatches = false;
    qint64 m_highlighted = 0;
    double m_laidOutWidth = -1;
    quint64 m_lookGeneration = 0;
    QString m_readHighlight; // the row assistive technology last heard of as highlighted
};

} // namespace halvery
