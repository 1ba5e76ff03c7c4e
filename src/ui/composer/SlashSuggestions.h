#pragma once

// The floating list the composer shows over its editor while a slash
// command, a "--folder" value or an "@" mention is typed: the composer's
// entries in their order, a caption over each run of files, agents or
// sessions, the highlighted entry marked and kept in view. One painted list
// (no widget per row): rows are laid out from their entries and kept per
// width. A click anywhere in a row accepts its entry; nothing draws a press,
// and no text can be selected.
//
// The popup holds no selection: the composer owns the highlight (moved by
// its keys) and the entries, and passes them in. It is as tall as its rows,
// at most 140 px; a longer list scrolls behind the kit's quiet scroll bar.
// The host draws the shadow and places the popup.
//
// To assistive technology it is the list "Suggestions": every caption a
// heading, every entry an item named by what its row shows, the highlighted
// one selected (and focused while the window is active: the keys that move
// it stay in the editor), each entry accepted by its press action.

#include "store/composer/ComposerSuggestion.h"
#include "ui/composer/SuggestionGroupHeader.h"
#include "ui/composer/SuggestionRowLayout.h"
#include "ui/kit/list/AccessibleRows.h"

#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>

namespace halvery {

class SlashSuggestions : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 140;
    static constexpr double kRowMinHeight = 28;
    static constexpr double kRowPaddingX = 10;
    static constexpr double kRowPaddingY = 5;
    static constexpr double kCornerRadius = 8;
    // The share of the list's width a row's secondary column gets at least.
    static constexpr double kSecondaryShare = 0.4;
    // An argument hint longer than this is cut to one less and "…".
    static constexpr qsizetype kMaxHintLength = ComposerSuggestion::kMaxHintLength;

    explicit SlashSuggestions(QWidget *parent = nullptr);
    ~SlashSuggestions() override;

    // The entries in display order. A different list is a new popup: it is
    // laid out afresh and shown from its top.
    void setMatches(QList<ComposerSuggestion> matches);
    [[nodiscard]] const QList<ComposerSuggestion> &matches() const { return m_matches; }
    // The highlighted position; a change to a position inside the list
    // scrolls that row into view by the least amount. Outside the list no row
    // is highlighted.
    void setHighlightedIndex(qint64 index);
    [[nodiscard]] qint64 highlightedIndex() const { return m_highlighted; }
    // Called with the clicked entry.
    void setOnAccept(std::function<void(const ComposerSuggestion &)> onAccept) { m_onAccept = std::move(onAccept); }
    // The clock of the session ages (ms since 1970); the system clock by default.
    void setNow(std::function<double()> nowMs);

    // The caption over the entry at `index`: "Files", "Agents" or "Sessions"
    // when it opens a run of its kind; none for commands and folders.
    [[nodiscard]] static std::optional<QString> groupHeader(const QList<ComposerSuggestion> &matches, qsizetype index);
    // The argument hint as shown: whole up to 16 characters, else 15 and "…".
    [[nodiscard]] static QString shownHint(const QString &hint);
    // The laid-out width of the list (the width rows are measured at).
    [[nodiscard]] double listWidth() const;
    // The row of an entry in viewport coordinates (empty outside the list).
    [[nodiscard]] QRectF rowRect(qsizetype index) const;
    [[nodiscard]] QRectF headerRect(qsizetype index) const;
    // The row layout of an entry at the current width (for tests and hosts).
    [[nodiscard]] const SuggestionRowLayout &rowLayout(qsizetype index) const;
    [[nodiscard]] double contentHeight() const;

    // What a screen reader hears for the entry at `index`: the texts of its
    // row, whole, in reading order.
    [[nodiscard]] QString spokenName(qsizetype index) const;

    // AccessibleRows: the captions ("header:<index>") and the entries
    // ("entry:<index>"), in their order.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowIsHeading(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Item
    {
        qsizetype match = 0;
        std::optional<SuggestionGroupHeader> header;
        double y = 0; // top of the header, or of the row when there is none
        double headerHeight = 0;
        double rowHeight = 0;
        mutable std::optional<SuggestionRowLayout> layout;
    };

    void rebuild();
    void relayout();
    void updateScrollRange();
    void scrollToRow(qsizetype index);
    [[nodiscard]] SuggestionRowLayout makeLayout(const ComposerSuggestion &entry) const;
    [[nodiscard]] std::optional<qsizetype> rowAt(QPointF viewportPoint) const;
    [[nodiscard]] double scrollY() const;
    [[nodiscard]] double contentWidth() const;
    // The entry a row id names (headers: the entry they head), and whether it
    // is the header.
    [[nodiscard]] std::optional<std::pair<qsizetype, bool>> parseRowID(const QString &rowID) const;

    QList<ComposerSuggestion> m_matches;
    QList<Item> m_items;
    qint64 m_highlighted = 0;
    std::function<void(const ComposerSuggestion &)> m_onAccept;
    std::function<double()> m_now;
    std::optional<qsizetype> m_pressedRow;
    double m_laidOutWidth = -1;
    quint64 m_lookGeneration = 0;
};

} // namespace halvery
