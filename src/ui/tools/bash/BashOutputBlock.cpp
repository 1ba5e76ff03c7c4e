/*
 * Shows the output of a call in a shaded box and decides how much of it appears. layOut() picks
 * the preview or the full text, stacks the error label, text, rule and show-more line downwards,
 * and stores their rectangles relative to the block's own origin. paint(), place() and buttons()
 * work from those rectangles, so a changed output shows only after the next layOut(). Building the
 * coloured text is skipped while text, font and theme stay the same, and per-thread caches keep
 * line counts and caption sizes across blocks.
 */
#include "ui/tools/bash/BashOutputBlock.h"

#include "ui/kit/Clipboard.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolText.h"
#include "ui/tools/bash/BashDetailBox.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace halvery {

namespace {
constexpr double kOutputSpacing = 4;

QString showMoreTitle(qsizetype hidden)
{
    return QStringLiteral("Show ") + QString::number(hidden) + QStringLiteral(" more lines");
}

// The preview of an output counts all its lines; a cell made again for the same calls (a
// run of dozens opened again, rows scrolled back into view) finds the last outputs
// previewed on this thread by their buffer (held here, so unchanged: a shared buffer is
// copied before anyone writes to it). Held outputs are mostly still the calls' own.
// The captions' metrics, kept per thread while their font stays the same: a run of dozens
// of calls would otherwise shape "Show N more lines" and load the caption fonts again for
// every block.
struct OutputCaptionMetrics
{
    QFont font;
    double height = 0;
    QHash<QString, double> advances;
};

OutputCaptionMetrics &outputCaptionMetrics(const QFont &font)
{
    // With fonts A and B held, a request for C drops A and leaves B, C. The returned reference
    // points into a slot, so use it before asking for another font, which may move or replace what
    // the slot holds.
    thread_local std::array<std::optional<OutputCaptionMetrics>, 2> held; // caption and caption2
    for (std::optional<OutputCaptionMetrics> &h : held) {
        if (h && h->font == font)
            return *h;
    }
    // The older one makes room: the newest is always held[1].
    held[0] = std::move(held[1]);
    held[1].emplace(OutputCaptionMetrics { font, QFontMetricsF(font).height(), {} });
    return *held[1];
}

double outputCaptionAdvance(const QFont &font, const QString &text)
{
    OutputCaptionMetrics &metrics = outputCaptionMetrics(font);
    if (const auto found = metrics.advances.constFind(text); found != metrics.advances.cend())
        return *found;
    // Titles differ with the number of hidden lines, so the map is emptied at 256 entries to keep
    // it from growing without end.
    if (metrics.advances.size() >= 256)
        metrics.advances.clear();
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    metrics.advances.insert(text, advance);
    return advance;
}

BashToolText::VisibleLines previewLines(const QString &output, qsizetype limit)
{
    struct Held
    {
        QString output;
        qsizetype limit = 0;
        BashToolText::VisibleLines lines;
    };
    constexpr int kHeld = 64;
    thread_local std::array<Held, kHeld> held;
    thread_local int next = 0;
    // A string over a literal or raw data has no buffer of its own, so holding a copy would not
    // keep its memory unchanged. Such texts, and those under 256 characters, are counted afresh
    // each time.
    const bool owned = output.data_ptr().isMutable() && output.size() >= 256;
    if (owned) {
        for (const Held &h : held) {
            // Address and size stand for the content here; the characters are not compared. This
            // works because the held copy keeps its buffer alive, so no other string can get the
            // same address meanwhile.
            if (h.limit == limit && h.output.constData() == output.constData() && h.output.size() == output.size())
                return h.lines;
        }
    }
    BashToolText::VisibleLines lines = BashToolText::visibleLines(output, limit);
    if (owned) {
        // The slots form a ring: after slot 63 the next result overwrites slot 0, the oldest.
        held[size_t(next)] = Held { output, limit, lines };
        next = (next + 1) % kHeld;
    }
    return lines;
}
} // namespace

BashOutputBlock::BashOutputBlock() = default;
BashOutputBlock::~BashOutputBlock() = default;

QString BashOutputBlock::exitText() const
{
    // The test is whether a code is present, not its value: a code of 0 gives "exit code 0", and
    // no code gives "failed".
    return exitCode ? QStringLiteral("exit code %1").arg(*exitCode) : QStringLiteral("failed");
}

double BashOutputBlock::layOut(double width, const BashViewStyle &style)
{
    m_style = style;
    m_width = width;
    QString visible;
    if (showsAllLines) {
        visible = ToolText::withoutCarriageReturns(output);
        m_hidden = 0;
    } else {
        const BashToolText::VisibleLines lines = previewLines(output, kPreviewLines);
        visible = lines.text;
        m_hidden = lines.hidden;
    }
    // Kept at 1 or more, so a box narrower than its two insets still gives the text a positive
    // width.
    const double inner = std::max(1.0, width - 2 * BashDetailBox::kSideInset);
    double y = BashDetailBox::kTopInset;
    bool first = true;
    // Puts spacing between parts but not above the first one. If "first" is still true at the end,
    // no part was added and the block takes no height.
    const auto gap = [&] {
        if (!first)
            y += kOutputSpacing;
        first = false;
    };
    m_label = QRectF();
    if (isError) {
        gap();
        const double h = std::ceil(outputCaptionMetrics(style.font(TextStyle::caption2)).height);
        m_label = QRectF(BashDetailBox::kSideInset, y, inner, h);
        y += h;
    }
    m_showsText = !visible.isEmpty();
    if (m_showsText) {
        gap();
        const BashTextColors colors = style.colors();
        const QFont font = style.codeFont(TextStyle::caption);
        // Parsing the terminal colours again is needed only when text, font or theme changed, or
        // nothing was set yet. A new width alone just runs the layout below.
        if (visible != m_shownText || font != m_textFont || style.isDark != m_textIsDark || m_text.chunkCount() == 0) {
            m_shownText = visible;
            m_textFont = font;
            m_textIsDark = style.isDark;
            m_text.setText(BashToolText::ansiAttributed(visible, { font, colors.secondary, colors.label }),
                showsAllLines ? ToolResultText::lineCount(visible) : 0);
        }
        m_text.layOut(inner);
        m_textAt = QPointF(BashDetailBox::kSideInset, y);
        m_text.moveTo(m_textAt);
        y += m_text.height();
    }
    m_divider = QRectF();
    m_showMore = QRectF();
    if (m_hidden >= 1) {
        gap();
        m_divider = QRectF(BashDetailBox::kSideInset, y, inner, 1);
        y += 1 + kOutputSpacing;
        const QFont caption = style.font(TextStyle::caption);
        const double advance = outputCaptionAdvance(caption, showMoreTitle(m_hidden));
        // This rectangle is also the click target, and paint() uses it to recognise the show-more
        // button.
        m_showMore = QRectF(
            BashDetailBox::kSideInset, y, std::ceil(advance) + 2, std::ceil(outputCaptionMetrics(caption).height));
        y += m_showMore.height();
    }
    if (first) { // nothing to show: no box
        m_box = QRectF();
        m_height = 0;
        return 0;
    }
    m_box = QRectF(0, 0, width, std::ceil(y + BashDetailBox::kTopInset));
    m_height = m_box.height();
    return m_height;
}

void BashOutputBlock::paint(QPainter &painter, QPointF origin, double nowMs) const
{
    Q_UNUSED(nowMs);
    if (m_box.isEmpty())
        return;
    const BashTextColors colors = m_style.colors();
    BashDetailBox::paint(painter, m_box.translated(origin), m_style.isDark);
    painter.save();
    if (!m_label.isEmpty()) {
        painter.setFont(m_style.font(TextStyle::caption2));
        painter.setPen(colors.red);
        painter.drawText(m_label.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, exitText());
    }
    if (m_showsText) {
        // The text element keeps an absolute position, so it is moved to the paint origin first;
        // m_text is mutable for this. place() sets the same position without painting.
        m_text.moveTo(m_textAt + origin);
        m_text.paint(painter, m_style.isDark ? MarkdownColors::dark() : MarkdownColors::light(), selectedText,
            selectionStart, selectionLength);
    }
    if (!m_divider.isEmpty())
        painter.fillRect(m_divider.translated(origin), AppPalette::system(SystemColor::separator, m_style.isDark));
    const QList<Button> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        // The index of show-more depends on the copy button: 1 when there is one, 0 otherwise.
        // Hence the comparison by rectangle.
        if (all[i].rect == m_showMore) {
            paintButtonState(painter, origin, i, m_showMore);
            painter.setFont(m_style.font(TextStyle::caption));
            painter.setPen(colors.accent);
            painter.drawText(m_showMore.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, showMoreTitle(m_hidden));
        } else if (isHovered || focusedButton == i || isCopied(i)) {
            // The copy button appears while the block is hovered, while it has the keyboard focus,
            // or while its check mark is up.
            paintButtonState(painter, origin, i, all[i].rect);
            BashDetailBox::paintCopy(
                painter, all[i].rect.translated(origin), m_style.isDark, hoveredButton == i, isCopied(i));
        }
    }
    painter.restore();
}

QList<const ChatTextElement *> BashOutputBlock::texts() const
{
    // m_text keeps its old content when the output becomes empty, so it must not be offered then.
    if (!m_showsText)
        return {};
    return m_text.texts();
}

void BashOutputBlock::place(QPointF origin)
{
    m_text.moveTo(m_textAt + origin);
}

QList<BashElement::Button> BashOutputBlock::buttons() const
{
    QList<Button> out;
    if (m_box.isEmpty())
        return out;
    if (onCopy) {
        // The action holds its own copy of the function, so it does not depend on this block still
        // existing. The text is fetched when the button is pressed. Copy has to stay first in the
        // list, because its name is looked up with isCopied(0).
        const auto copy = onCopy;
        out.append(Button { BashDetailBox::copyFrame(m_box), isCopied(0) ? kCopiedName : QStringLiteral("Copy output"),
            QStringLiteral("Copy"), [copy] { Clipboard::copyText(copy()); }, true });
    }
    if (!m_showMore.isEmpty())
        out.append(Button { m_showMore, showMoreTitle(m_hidden), {}, onShowAllLines });
    return out;
}

} // namespace halvery
