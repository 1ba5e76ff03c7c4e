/*
 * Resolves the fonts, inks and sizes that the block layouts share, and adds the marks they have in
 * common to the painted layout. The constructor reads everything once from the row's environment,
 * and nothing here refreshes it later. changedRegion and focusRing paint nothing themselves: they
 * queue steps on the layout, and those steps carry copies of the values they use.
 */
#include "ui/board/blocks/BoardBlockPaint.h"

#include "ui/board/BoardDrawContext.h"
#include "ui/board/BoardFocusRing.h"
#include "ui/board/cards/DeleteGlyph.h"
#include "ui/board/list/BoardFindMatches.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <vector>

namespace halvery {

// Both arguments are kept by reference, so they must outlive this object.
BoardBlockPaint::BoardBlockPaint(const BoardCellEnvironment &environment, BoardPaintedLayout &layout)
    : env(environment)
    , layout(layout)
{
    const bool dark = env.isDark;
    body = env.bodySize();
    bodyFont = env.typography.font(body, std::nullopt, AppTypography::boardFontDesign);
    titleFont = env.typography.font(TextStyle::subheadline, FontWeight::semibold, AppTypography::boardFontDesign);
    codeFont = env.typography.font(body * 0.9, std::nullopt, FontDesign::monospaced);
    smallFont = env.typography.font(TextStyle::caption2);
    ink = AppPalette::color(PaletteColor::boardBodyInk, dark);
    secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    tertiary = AppPalette::system(SystemColor::tertiaryLabel, dark);
    // An accent that was never set is an invalid QColor and falls back to the palette's blue.
    tint = env.accent.isValid() ? env.accent : AppPalette::color(PaletteColor::accentBlue, dark);
    green = AppPalette::color(PaletteColor::green, dark);
    red = AppPalette::color(PaletteColor::red, dark);
    codeFill = AppPalette::color(PaletteColor::codeFill, dark);
}

double BoardBlockPaint::gutterWidth() const
{
    return std::max(DeleteGlyph::kMinimumWidth * body, QFontMetricsF(bodyFont).horizontalAdvance(QStringLiteral("#")));
}

double BoardBlockPaint::glyphAdvance(const QFont &font, const QString &glyph) const
{
    // A board repeats a few glyphs in a few fonts: every block's layout finds them
    // here instead of loading the font and shaping the glyph again.
    thread_local std::vector<GlyphAdvance> known;
    // A font that leaves its family to the application's resolves anew when that changes.
    thread_local QFont applicationFont;
    // Checked on each call, since an equal QFont key can stand for another face once the
    // application font changes.
    if (const QFont current = QGuiApplication::font(); !(current == applicationFont)) {
        known.clear();
        applicationFont = current;
    }
    for (const GlyphAdvance &k : known) {
        if (k.glyph == glyph && k.font == font)
            return k.advance;
    }
    // The 65th distinct pair empties the list before it is added, which keeps the linear search
    // above short.
    if (known.size() >= kGlyphAdvancesKept)
        known.clear();
    const double advance = QFontMetricsF(font).horizontalAdvance(glyph);
    known.push_back({ font, glyph, advance });
    return advance;
}

QList<QTextLayout::FormatRange> BoardBlockPaint::findMatches(const QString &plain, const QString &key) const
{
    return BoardFindMatches::formats(env.findHighlight, plain, key, env.isDark);
}

double BoardBlockPaint::gutter(
    QPointF origin, const QString &glyph, const std::optional<BoardTarget> &target, bool isChanged, double glyphScale)
{
    return DeleteGlyph::add(*this, origin, glyph, target, isChanged, glyphScale);
}

void BoardBlockPaint::changedRegion(std::size_t mark, double left, double top, double right, double bottom)
{
    // Reversed edges give an empty rectangle instead of a negative one: left 10 and right 4 make
    // width 0.
    const QRectF content(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
    layout.insertStep(
        mark, [content, dark = env.isDark](QPainter &painter) { paintChangedRegion(painter, content, dark); });
}

void BoardBlockPaint::focusRing(const QRectF &frame, const BoardFocusTarget &target)
{
    if (!env.state)
        return;
    // The frame is recorded whether or not the target has the focus, so it can be looked up by
    // target. Whether a ring shows is left to paint time, when the state is read; the state must
    // still exist then.
    layout.focusFrame(target, frame);
    layout.paintStep([frame, target, tint = tint, focus = env.boardKeys, state = env.state](
                         QPainter &painter) { BoardFocusRing::paint(painter, frame, tint, focus, target, *state); });
}

} // namespace halvery
