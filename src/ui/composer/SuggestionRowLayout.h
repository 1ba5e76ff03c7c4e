#pragma once

// The one-row layout of keyboard-driven suggestion lists: parts side by side
// (8 points apart, aligned on their first text baseline), each a run of
// pieces (a symbol, a text, a Markdown text). Width goes to the parts by
// layout priority: a part of higher priority gets its natural width as far as
// the lower ones keep their minimum widths; a shrinking text is elided (head,
// middle or tail). Nothing here is a widget: a list measures and paints the
// layout of each visible row, and keeps it while its width stays the same.
//
// Colours are resolved at paint time; Markdown is rendered for the
// appearance it is painted in (the rendering is kept per appearance).

#include "ui/markdown/AttributedText.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace halvery {

enum class RowInk { primary, secondary, tertiary };

struct RowPiece
{
    enum class Kind { symbol, text, markdown };

    Kind kind = Kind::text;
    // The text, the Markdown source or the symbol's name.
    QString text;
    QFont font;
    RowInk ink = RowInk::primary;
    Qt::TextElideMode elide = Qt::ElideRight;
    // False: kept at its full size; only shrinking pieces give up width.
    bool shrinks = true;
    // The number of leading characters drawn in the secondary ink (a
    // command's "/namespace:").
    qsizetype dimPrefix = 0;
    // The most lines a text may wrap to (the last one elided).
    int maxLines = 1;

    [[nodiscard]] static RowPiece symbol(const QString &name, const QFont &font, RowInk ink = RowInk::secondary);
    [[nodiscard]] static RowPiece label(
        const QString &text, const QFont &font, RowInk ink = RowInk::primary, Qt::TextElideMode elide = Qt::ElideRight);
    [[nodiscard]] static RowPiece markdown(const QString &source, const QFont &font, RowInk ink = RowInk::secondary);
};

struct RowPart
{
    QList<RowPiece> pieces;
    double spacing = 0;
    int priority = 0;
    // The least width the part gets (its fixed pieces need at least theirs).
    double minWidth = 0;
};

class SuggestionRowLayout
{
public:
    static constexpr double kPartSpacing = 8;

    SuggestionRowLayout() = default;
    explicit SuggestionRowLayout(QList<RowPart> parts);

    [[nodiscard]] const QList<RowPart> &parts() const { return m_parts; }

    // Where each piece lands at a content width: its rectangle (top-left at
    // the content's origin) and the text as shown.
    struct Placed
    {
        int part = 0;
        int piece = 0;
        QRectF rect;
        double baseline = 0; // from the content's top
        QString shown; // elided text, symbol name or Markdown source
        AttributedTextPtr markdown; // the shown Markdown, cut to its lines
    };
    struct Geometry
    {
        double width = 0;
        bool isDark = false;
        double height = 0;
        QList<Placed> placed;
        // The width each part was given (a part may be wider than its pieces).
        QList<QRectF> parts;
    };
    // The layout at `width`; the last one is kept and returned again while
    // the width and the appearance stay the same.
    [[nodiscard]] const Geometry &geometry(double width, bool isDark) const;
    [[nodiscard]] double height(double width, bool isDark) const { return geometry(width, isDark).height; }

    // A Markdown piece's text as it shows, whole and without its marks.
    [[nodiscard]] QString shownMarkdown(const RowPiece &piece, bool isDark) const;

    // Paints the pieces with the content's top-left at `origin`.
    void paint(QPainter &painter, QPointF origin, double width, bool isDark) const;

private:
    [[nodiscard]] AttributedTextPtr renderedMarkdown(const RowPiece &piece, bool isDark) const;
    [[nodiscard]] double idealWidth(const RowPiece &piece, bool isDark) const;

    QList<RowPart> m_parts;
    mutable std::optional<Geometry> m_geometry;
    // Markdown renderings by piece, for one appearance.
    mutable QHash<QString, AttributedTextPtr> m_markdown;
    mutable bool m_markdownIsDark = false;
};

} // namespace halvery
