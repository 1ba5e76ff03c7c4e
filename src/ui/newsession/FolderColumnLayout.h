#pragma once

// Heights, offsets and painting of the folder column's rows. Heights are
// measured once per width and row (rows of the same look share one
// measure), so laying out thousands of browsed folders at a new width or
// after a key press touches no text layout for rows already measured.

#include "ui/newsession/FolderColumnRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QFont>

class QPainter;

namespace halvery {

class FolderColumnLayout
{
public:
    static constexpr int kSidePadding = 10;
    static constexpr int kUpWidth = 24;

    struct Fonts
    {
        QFont body;
        QFont bodySemibold;
        QFont caption;
        QFont captionSemibold;
        QFont caption2;
        QFont callout;
        [[nodiscard]] static Fonts current();
    };

    FolderColumnLayout();

    // New rows (or width): offsets again; known measures are kept.
    void setRows(QList<FolderColumnRow> rows);
    void setWidth(int width);
    // Drops every measure (fonts or look changed).
    void invalidate();

    [[nodiscard]] const QList<FolderColumnRow> &rows() const { return m_rows; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int totalHeight() const { return m_offsets.isEmpty() ? 0 : m_offsets.last(); }
    [[nodiscard]] QRect rowRect(qsizetype index) const;
    // The first row whose bottom lies below y (binary search).
    [[nodiscard]] qsizetype rowAt(int y) const;
    [[nodiscard]] qsizetype indexOf(const NewSessionStop &stop) const;

    [[nodiscard]] FolderColumnHit hit(const QPoint &point) const;
    void paint(QPainter &painter, qsizetype index, const QRect &rect, bool isDark, const QColor &accent) const;

    // Where the parts of a row sit, in its rectangle.
    [[nodiscard]] QRectF tryAgainRect(const FolderColumnRow &row, const QRect &rect) const;
    [[nodiscard]] QRectF upRect(const QRect &rect) const;
    [[nodiscard]] QList<QRectF> crumbRects(const FolderColumnRow &row, const QRect &rect) const;

private:
    [[nodiscard]] int measure(const FolderColumnRow &row);
    void relayout();

    QList<FolderColumnRow> m_rows;
    QList<int> m_offsets; // m_offsets[i] = top of row i; one more at the end
    int m_width = 0;
    Fonts m_fonts;
    // Heights of the rows whose look does not depend on the width or a text
    // (folders, headers, shortcuts...), worked out once per font set; -1 until then.
    struct FixedHeights
    {
        int shortcut = -1;
        int header = -1;
        int progress = -1;
        int folder = -1;
        int folderWithPath = -1;
        int showMore = -1;
        int pathBar = -1;
    };
    FixedHeights m_fixed;
    void measureFixed();
    // Per width: measure key -> height (rows with wrapped texts).
    QHash<int, QHash<QString, int>> m_heights;
};

} // namespace halvery
