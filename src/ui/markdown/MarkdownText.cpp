/*
 * Shows either Markdown or an already attributed text in a widget, with find hits, fonts and
 * colours applied. Setters mostly store their value and call rebuild(), which keeps at most one of
 * two child views alive and fills it anew. Markdown runs from theme() through the shared rendering
 * cache, and a line limit if one is set, into a ChatMarkdownBody; attributed text goes straight to
 * a MarkdownTextView.
 */
#include "ui/markdown/MarkdownText.h"

#include "ui/theme/AppLook.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/markdown/MarkdownTextLineLimit.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/ChatMarkdownTableView.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

MarkdownText::MarkdownText(QWidget *parent)
    : QWidget(parent)
{
    // Must come before the rebuild() that ends the constructor, which already uses these fonts and
    // colours.
    readLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        readLook();
        rebuild();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the parent layout ask heightForWidth(), since wrapped text grows taller as it gets
    // narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

MarkdownText::MarkdownText(const QString &markdown, Look look, QWidget *parent)
    : MarkdownText(parent)
{
    // Stored without setLook(), as setMarkdown() rebuilds anyway and one rebuild is enough.
    m_look = look;
    setMarkdown(markdown);
}

void MarkdownText::setMarkdown(const QString &markdown)
{
    m_markdown = markdown;
    // rebuild() prefers attributed text, so it has to go before the Markdown can show.
    m_attributed.reset();
    rebuild();
}

void MarkdownText::setAttributed(const AttributedTextPtr &text, const QList<std::pair<int, int>> &matches)
{
    // m_markdown is left alone, so passing a null text brings the earlier Markdown back.
    m_attributed = text;
    m_attributedMatches = matches;
    rebuild();
}

void MarkdownText::setLook(Look look)
{
    m_look = look;
    rebuild();
}

void MarkdownText::setSelectable(bool selectable)
{
    m_isSelectable = selectable;
    rebuild();
}

void MarkdownText::setFindKey(const std::optional<QString> &key)
{
    m_findKey = key;
    rebuild();
}

void MarkdownText::setTone(MarkdownTextTone tone)
{
    m_tone = tone;
    rebuild();
}

void MarkdownText::setLineLimit(std::optional<int> lines)
{
    m_lineLimit = lines;
    rebuild();
}

void MarkdownText::setFitsWidth(bool fits)
{
    m_fitsWidth = fits;
    rebuild();
}

void MarkdownText::readLook()
{
    // A raised flag means the value came through its setter; it is passed over here so that a new
    // look can't overwrite the caller's choice.
    const AppLook &look = AppLook::current();
    if (!m_ownBaseFont)
        m_baseFont = look.font(TextStyle::body);
    if (!m_ownCodeFamily)
        m_codeFamily = look.typography().codeFamily;
    if (!m_ownAccent)
        m_accent = look.accent();
    if (!m_ownColors)
        m_colors = MarkdownColors::current();
}

void MarkdownText::setBaseFont(const QFont &font)
{
    m_ownBaseFont = true;
    m_baseFont = font;
    rebuild();
}

void MarkdownText::setCodeFamily(const QString &family)
{
    m_ownCodeFamily = true;
    m_codeFamily = family;
    rebuild();
}

void MarkdownText::setAccent(const QColor &accent)
{
    m_ownAccent = true;
    m_accent = accent;
    rebuild();
}

void MarkdownText::setColors(const MarkdownColors &colors)
{
    m_ownColors = true;
    m_colors = colors;
    rebuild();
}

void MarkdownText::setFindHighlight(const FindHighlight &highlight)
{
    if (m_findHighlight == highlight)
        return;
    m_findHighlight = highlight;
    rebuild();
}

void MarkdownText::setMouseConfig(const MarkdownMouseConfig &mouse)
{
    m_mouse = mouse;
    rebuild();
}

void MarkdownText::setCodeBlockRowHover(std::optional<bool> hover)
{
    // Goes straight to the body at hand without a rebuild; while attributed text is shown there is
    // no body and the call does nothing.
    if (m_body)
        m_body->setCodeBlockRowHover(hover);
}

const ChatMarkdownTheme &MarkdownText::findTextTheme()
{
    // Made once from the default typography and the light colours, so neither the look nor a
    // widget's setters reach it.
    static const ChatMarkdownTheme theme = [] {
        ChatMarkdownTheme t;
        QFont font = AppTypography {}.font(14.0);
        t.baseFont = font;
        t.colors = MarkdownColors::light();
        return t;
    }();
    return theme;
}

QList<std::pair<int, int>> MarkdownText::boardFindMatches(
    const QString &text, const std::optional<QString> &key, const FindHighlight &highlight)
{
    QList<std::pair<int, int>> out;
    // Keeps location and length only. The order matters, as boardMatches() takes the index in this
    // list for the occurrence number.
    for (const FindTextMatch &m : highlight.textMatches(text, key))
        out << std::pair { m.location, m.length };
    return out;
}

ChatMarkdownTheme MarkdownText::theme() const
{
    ChatMarkdownTheme theme;
    theme.baseFont = m_baseFont;
    theme.codeFamily = m_codeFamily;
    theme.colors = m_colors;
    // Tone, strong font and link colour are set for the board look only, so in chat setTone() and
    // setAccent() leave the theme as it is. Without an accent, board links take accentBlue.
    if (m_look == Look::board) {
        theme.look = ChatMarkdownLook::board;
        theme.tone = m_tone;
        theme.strongBaseFont = ChatMarkdownTheme::semibold(m_baseFont, ChatMarkdownTheme::pointSize(m_baseFont));
        theme.linkColorOverride = m_accent.value_or(m_colors.accentBlue);
    }
    return theme;
}

// Finds the hits within one segment, given as positions in that segment's own text. A segment that
// is neither text, code nor a table with a key gives none.
QList<FindTextMatch> MarkdownText::boardMatches(
    const ChatMarkdownSegment &segment, const std::optional<QString> &key) const
{
    auto flagged = [&](const QList<std::pair<int, int>> &ranges) {
        QList<FindTextMatch> out;
        for (qsizetype k = 0; k < ranges.size(); ++k) {
            // Key and occurrence must both fit. Occurrences count from 0, so occurrence 2 under
            // this key flags the third range.
            const bool current = key && m_findHighlight.current && m_findHighlight.current->key == *key
                && m_findHighlight.current->occurrence == k;
            out << FindTextMatch { ranges[k].first, ranges[k].second, current };
        }
        return out;
    };
    if (const auto *t = segment.text())
        return flagged(boardFindMatches(t->text->text(), key, m_findHighlight));
    if (const auto *c = segment.code())
        return flagged(boardFindMatches(c->block.code, key, m_findHighlight));
    if (const auto *t = segment.table(); t && key) {
        const ChatMarkdownTableView::CellOffsets offsets = ChatMarkdownTableView::cellOffsets(t->table);
        QList<FindTextMatch> out;
        auto addCell = [&](const AttributedTextPtr &cell, const QString &cellKey, int offset) {
            for (FindTextMatch m : m_findHighlight.textMatches(cell ? cell->text() : QString(), cellKey)) {
                // Hits are counted from the start of the cell and moved to their place in the
                // table: one at 3 in a cell with offset 10 ends up at 13.
                m.location += offset;
                out << m;
            }
        };
        // Each cell is searched under its own key. With a table key k, the second header cell is
        // k:h1 and the third cell of the first body row k:0:2, so header and body keys can't
        // collide.
        for (qsizetype c = 0; c < t->table.header.size(); ++c)
            addCell(t->table.header[c], *key + QStringLiteral(":h") + QString::number(c), offsets.header[c]);
        for (qsizetype r = 0; r < t->table.rows.size(); ++r)
            for (qsizetype c = 0; c < t->table.rows[r].size(); ++c)
                addCell(t->table.rows[r][c], *key + u':' + QString::number(r) + u':' + QString::number(c),
                    offsets.rows[r][c]);
        return out;
    }
    return {};
}

void MarkdownText::rebuild()
{
    // The constructor installs a QVBoxLayout, so the cast holds.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (m_attributed) {
        // Deleting a child also takes it out of the layout; the null pointer makes a later switch
        // back create a new one.
        if (m_body) {
            delete m_body;
            m_body = nullptr;
        }
        if (!m_prebuilt) {
            m_prebuilt = new MarkdownTextView(this);
            // Left alignment lets the view keep its hinted width; with no alignment it fills the
            // whole row.
            layout->addWidget(m_prebuilt, 0, m_fitsWidth ? Qt::AlignLeft : Qt::Alignment());
        }
        // Stays empty unless the current hit lies under this widget's key. An empty optional
        // equals no index, so no match is then flagged below.
        std::optional<int> current;
        if (m_findHighlight.current && m_findKey && m_findHighlight.current->key == *m_findKey)
            current = m_findHighlight.current->occurrence;
        QList<FindTextMatch> matches;
        for (qsizetype k = 0; k < m_attributedMatches.size(); ++k)
            matches << FindTextMatch { m_attributedMatches[k].first, m_attributedMatches[k].second, current == k };
        m_prebuilt->setColors(m_colors);
        MarkdownTextBlock { m_attributed, matches, m_isSelectable, true, true, false, m_findKey }.refresh(
            m_prebuilt, m_mouse);
        updateGeometry();
        return;
    }
    if (m_prebuilt) {
        delete m_prebuilt;
        m_prebuilt = nullptr;
    }
    if (!m_body) {
        m_body = new ChatMarkdownBody(this);
        layout->addWidget(m_body);
    }
    const ChatMarkdownTheme theme = this->theme();
    ChatMarkdownRendering rendering = ChatMarkdownCache::shared().rendering(m_markdown, theme);
    // Cutting to lines needs a width to wrap at. Until resizeEvent() has stored one above 0, the
    // full rendering is used.
    if (m_lineLimit && m_limitedWidth > 0)
        rendering = MarkdownTextLineLimit::limited(rendering, *m_lineLimit, m_limitedWidth);
    // Kept after the cut, as heightForWidth() checks it for segments.
    m_shown = rendering;
    const double size = theme.baseSize();
    ChatMarkdownBodyContent content;
    content.rendering = rendering;
    content.isSelectable = m_isSelectable;
    content.fontSize = size;
    const bool hasQuery = m_findKey && !m_findHighlight.query.isEmpty();
    // In chat the plain text is searched as a whole, the hits are then split over the segments,
    // and all segments share the widget's key.
    if (m_look == Look::chat) {
        const QList<FindTextMatch> matches
            = hasQuery ? m_findHighlight.textMatches(rendering.plainText, m_findKey) : QList<FindTextMatch> {};
        content.segmentMatches = ChatMarkdownBody::segmentMatches(matches, rendering);
        for (qsizetype i = 0; i < rendering.segments.size(); ++i)
            content.registryKeys << m_findKey;
        content.look = ChatMarkdownLook::chat;
        // Spacing grows with the text: at a base size of 16, blocks stand 12 apart here and 12.8
        // on the board.
        content.blockSpacing = 0.75 * size;
        content.fitsWidth = m_fitsWidth;
    } else {
        // On the board each segment has a key of its own, the widget's key plus a colon and the
        // suffix, and is searched by itself, so occurrences start again from 0 in each.
        const QStringList suffixes = BoardMarkdown::segmentSuffixes(rendering);
        for (qsizetype i = 0; i < rendering.segments.size(); ++i) {
            const std::optional<QString> key
                = m_findKey ? std::optional<QString>(*m_findKey + u':' + suffixes[i]) : std::nullopt;
            content.registryKeys << key;
            // An entry is added even without a query, which keeps keys and matches in step with
            // the segments by index.
            content.segmentMatches << (hasQuery ? boardMatches(rendering.segments[i], key) : QList<FindTextMatch> {});
        }
        content.look = ChatMarkdownLook::board;
        content.blockSpacing = 0.8 * size;
        content.fitsWidth = false;
    }
    m_body->setContent(content, m_mouse, m_colors);
    updateGeometry();
}

int MarkdownText::heightForWidth(int width) const
{
    // With no segments and no attributed text the widget takes no height, whatever the layout
    // would answer.
    if (m_shown.segments.isEmpty() && !m_attributed)
        return 0;
    // A layout whose height doesn't depend on its width answers -1, hence the floor of 0.
    return std::max(0, layout()->heightForWidth(width));
}

QSize MarkdownText::sizeHint() const
{
    return layout()->sizeHint();
}

void MarkdownText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a changed width repeats the cut. It is stored before rebuild(), which reads it, and a
    // further resize at the same width then stops here instead of rebuilding again.
    if (m_lineLimit && width() != m_limitedWidth) {
        m_limitedWidth = width();
        rebuild();
    }
}

} // namespace halvery
