/*
 * Lays out and paints one board list entry in row coordinates, and answers hit, focus, selection
 * and accessibility queries about it. configure stores the entry and builds its content: an
 * element from BoardElements::make, a ChangedFilesView, or a stack of plain texts. layOut places
 * that content for a width, and paint and the queries read the rectangles it left, so the order is
 * configure, layOut, then the rest. A width of -1 marks the layout as stale.
 */
#include "ui/board/list/BoardListCellContent.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/board/BoardRows.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/board/BoardColumns.h"
#include "ui/board/BoardFocusRing.h"
#include "ui/board/BoardLinkTargets.h"
#include "ui/board/ChangedFilesView.h"
#include "ui/board/list/BoardFindAnchorOffsets.h"
#include "ui/markdown/BareLinks.h"
#include "ui/theme/AppPalette.h"
#include "ui/theme/ColourEmojiFace.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace halvery {

// One piece of text in the row's stack. addText fills the text, font, line, target, indent and
// links; layOut fills the layout, linkTint and rect. It is held by unique_ptr because a
// QTextLayout cannot be copied.
struct BoardListCellContent::Element
{
    QString text;
    QFont font;
    // Without a line the element gets no find anchor in layOut.
    std::optional<qint64> line;
    bool isChanged = false;
    bool isCode = false;
    // Compared by focusFrame, which passes over an element without a target.
    std::optional<BoardFocusTarget> target;
    double indent = 0;
    // Kept shaped (the glyphs stay with the lines), so a paint draws without shaping
    // again; the links' tint and underline are formats of the layout.
    QTextLayout layout;
    QColor linkTint; // the tint the layout's link formats carry
    QRectF rect; // in row coordinates
    // start and length index into text and go unchanged into the layout's format ranges.
    struct Link
    {
        int start = 0;
        int length = 0;
        QUrl url;
    };
    QList<Link> links;
};

namespace {

// An invalid accent means that none is set, and the palette's blue stands in. Layout and paint
// both ask here, so paint can compare the two answers to see whether the tint has changed.
QColor linkTintOf(const BoardCellEnvironment &environment)
{
    return environment.accent.isValid() ? environment.accent
                                        : AppPalette::color(PaletteColor::accentBlue, environment.isDark);
}

QTextCharFormat linkFormat(const QColor &tint)
{
    QTextCharFormat format;
    format.setForeground(tint);
    format.setFontUnderline(true);
    return format;
}

// The mark becomes part of the element's text, so link and match positions count it too. A state
// other than done and progress gets the open box.
QString todoMark(TodoState state)
{
    switch (state) {
    case TodoState::done:
        return QStringLiteral("☑ ");
    case TodoState::progress:
        return QStringLiteral("◐ ");
    default:
        return QStringLiteral("☐ ");
    }
}

QString cellResultText(const ExtraResult &result)
{
    return result.text ? *result.text : QString();
}

// How assistive technology and the list's Tab walk find a changed-files button again
// after the list is laid out anew.
QString filesIdentifier(const ChangedFilesView::Button &button)
{
    using Kind = ChangedFilesView::Button::Kind;
    switch (button.kind) {
    case Kind::earlier:
        return QStringLiteral("board.files.earlier");
    case Kind::showAll:
        return QStringLiteral("board.files.showAll");
    case Kind::file:
        return QStringLiteral("board.files.open.") + button.key;
    case Kind::editor:
        return QStringLiteral("board.files.editor.") + button.key;
    case Kind::mode:
        // The mode's raw value is part of the name because one key can have a button for each
        // mode; without it pressFiles would act on the first of them.
        return QStringLiteral("board.files.mode.") + button.key + u'.' + ChangedFileDiffModes::rawValue(button.mode);
    }
    return {};
}

} // namespace

// Defined here, where Element is a complete type, as destroying the unique_ptrs in m_elements
// requires.
BoardListCellContent::BoardListCellContent() = default;
BoardListCellContent::~BoardListCellContent() = default;

// Gives the left edge and width of the content column; y and height are 0 and carry no meaning.
// Both cases stop the width at 0 when the insets are wider than the row.
QRectF BoardListCellContent::column(double width, const BoardCellEnvironment &environment)
{
    if (environment.isAlone()) {
        const double s = BoardTypography::aloneBodySize(environment.boardTypography.typography);
        // With a body size of 14 the column is 14 * 390 / 7 + 32 = 812 wide, so in a row of 1000
        // it starts at 94, before the inset. A row narrower than 812 is used in full.
        const double columnWidth = std::min(s * (390.0 / 7.0) + 32, width);
        const double x = (width - columnWidth) / 2;
        return QRectF(x + kAloneInset, 0, std::max(0.0, columnWidth - 2 * kAloneInset), 0);
    }
    return QRectF(kSidePadding, 0, std::max(0.0, width - 2 * kSidePadding), 0);
}

// Returns true when entry and environment are both unchanged, and then the elements, the layout
// and the hover state stay as they are. Otherwise the content is rebuilt, and the width of -1
// makes the next layOut measure it.
bool BoardListCellContent::configure(const BoardListEntry &entry, const BoardCellEnvironment &environment)
{
    if (m_entry && *m_entry == entry && m_environment == environment)
        return true;
    m_entry = entry;
    m_environment = environment;
    m_width = -1;
    build();
    return false;
}

// Clearing m_entry makes the next configure build again, even for an equal entry. Unlike build,
// this also drops the files view for good, so its fold state ends here.
void BoardListCellContent::reset()
{
    m_filesHovered = m_filesPressed = -1;
    m_element.reset();
    m_entry.reset();
    m_dividerY.reset();
    m_elements.clear();
    m_files.reset();
    m_anchors.clear();
    m_frames.clear();
    m_width = -1;
    m_height = 0;
}

void BoardListCellContent::addText(const QString &text, const QFont &font, std::optional<qint64> line, bool changed,
    std::optional<BoardFocusTarget> target, double indent, bool isCode)
{
    auto element = std::make_unique<Element>();
    element->text = text;
    element->font = font;
    element->line = line;
    element->isChanged = changed;
    element->isCode = isCode;
    element->target = std::move(target);
    element->indent = indent;
    // Links are found in the final text, with its marks and prefixes, so their positions fit the
    // layout without shifting. Bare links are added before bare paths, and hitTest takes the first
    // that covers a character, so a bare link wins where the two overlap.
    for (const BareLinks::Link &link : BareLinks::detect(text))
        element->links.append({ link.start, link.length, link.url });
    for (const BoardLinkTargets::Found &path : BoardLinkTargets::barePaths(text))
        element->links.append({ path.start, path.length, path.url });
    m_elements.push_back(std::move(element));
}

void BoardListCellContent::build()
{
    m_elements.clear();
    // The changed files keep their fold state while the row shows the same session's files.
    std::unique_ptr<ChangedFilesView> files = std::move(m_files);
    // Both are indexes into the button list of the files view, which may differ after the rebuild;
    // -1 stands for no button.
    m_filesHovered = m_filesPressed = -1;
    m_element.reset();
    if (!m_entry)
        return;
    // The callback voids the layout before it tells the handler, so a handler that lays out at
    // once gets new measures instead of the cached height. It holds this, so the content has to
    // stay at its address while the element lives.
    m_element = BoardElements::make(*m_entry, m_environment, [this] {
        m_width = -1;
        if (m_changeHandler)
            m_changeHandler();
    });
    // With an element, m_elements stays empty and m_files null, so the later steps have just the
    // one content to place and draw.
    if (m_element)
        return;
    const BoardCellEnvironment &env = m_environment;
    const double body = env.bodySize();
    const QFont bodyFont = env.typography.font(body, std::nullopt, AppTypography::boardFontDesign);
    const QFont titleFont = env.typography.font(body, FontWeight::semibold, AppTypography::boardFontDesign);
    const QFont codeFont = env.typography.font(body * 0.9, std::nullopt, FontDesign::monospaced);
    const QSet<qint64> &changed = env.draw.changedLines;
    const auto isChangedLine = [&](qint64 line) { return changed.contains(line); };

    // An entry kind without a branch below adds no text, and its row is left with padding and
    // divider.
    std::visit(
        [&](const auto &e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, BoardListTldr> || std::is_same_v<T, BoardListTidy>) {
                addText(e.result.title, titleFont, std::nullopt, false, std::nullopt);
                // Missing and empty text are treated alike: neither adds an element, which would
                // take up the height of a blank line.
                if (!cellResultText(e.result).isEmpty())
                    addText(cellResultText(e.result), bodyFont, std::nullopt, false, std::nullopt);
            } else if constexpr (std::is_same_v<T, BoardListExtrasStrip>) {
                for (const BoardExtraStripRow &row : BoardExtrasStrip::rows(e.extras, e.topThreads))
                    addText(row.detail.isEmpty() ? row.title : row.title + QStringLiteral(" — ") + row.detail, bodyFont,
                        std::nullopt, false, std::nullopt);
            } else if constexpr (std::is_same_v<T, BoardListTodos>) {
                for (const TodoItem &todo : e.todos)
                    addText(todoMark(todo.state) + todo.text, bodyFont, todo.line, isChangedLine(todo.line),
                        BoardFocusTarget::todo(todo.line));
            } else if constexpr (std::is_same_v<T, BoardListThreads>) {
                for (const BoardThread &thread : e.threads)
                    addText(thread.title, bodyFont, std::nullopt, false, std::nullopt);
            } else if constexpr (std::is_same_v<T, BoardListBlock>) {
                // Flattens runs into stacked texts, one for each row that has a branch here;
                // nesting survives only as indent.
                const auto addRows = [&](const QList<ListRun> &runs, double indent) {
                    for (const BoardRow &row : boardRows(runs, changed, 0)) {
                        // Each level of depth moves the text 16 points in, so a row of depth 2
                        // under an indent of 0 starts at 32.
                        const double depth = indent + double(row.depth) * 16;
                        // A row that spans several lines is anchored at the first of them.
                        const qint64 line = row.lines().lower;
                        if (const auto *p = row.as<BoardRow::Paragraph>()) {
                            addText(p->text, bodyFont, line, row.isChanged, std::nullopt, depth);
                        } else if (const auto *item = row.as<BoardRow::Item>()) {
                            // A pick needs an answer as well as being pickable, and this test is
                            // what allows item->answer to be dereferenced for the target. Other
                            // items become plain bullets whose target is their line.
                            const bool pick = isPickable(*item) && item->answer;
                            const auto target = pick ? (item->isCheck ? BoardFocusTarget::check(*item->answer)
                                                                      : BoardFocusTarget::pick(*item->answer))
                                                     : BoardFocusTarget::item(item->line);
                            const QString marker = pick ? (item->isCheck ? QStringLiteral("☐ ") : QStringLiteral("○ "))
                                                        : QStringLiteral("• ");
                            addText(marker + item->text, bodyFont, line, row.isChanged, target, depth);
                        } else if (const auto *title = row.as<BoardRow::PickTitle>()) {
                            addText(title->title, titleFont, line, row.isChanged, std::nullopt, depth);
                        } else if (const auto *nested = row.as<BoardRow::NestedSection>()) {
                            addText(nested->title, titleFont, line, row.isChanged,
                                BoardFocusTarget::section(nested->title), depth);
                        } else if (const auto *copy = row.as<BoardRow::Copy>()) {
                            // The revealed form is what the element stores, so links, find matches
                            // and shownTexts all refer to it and not to copy->text.
                            addText(HiddenMarks::revealed(copy->text), codeFont, line, row.isChanged,
                                BoardFocusTarget::copyBox(copy->line), depth, true);
                        } else if (const auto *run = row.as<BoardRow::Run>()) {
                            addText(QStringLiteral("$ ") + HiddenMarks::revealedCommand(run->command), codeFont, line,
                                row.isChanged, BoardFocusTarget::run(run->line), depth, true);
                        } else if (const auto *m = row.as<BoardRow::Media>()) {
                            addText(m->caption.isEmpty() ? m->path : m->caption, bodyFont, line, row.isChanged,
                                BoardFocusTarget::media(m->line), depth);
                        }
                    }
                };
                // Segments are added in their given order, which is also the order in which layOut
                // stacks them. A section's title goes in before its rows, and the rows are not
                // indented beneath it.
                for (const SegmentView &segment : e.block.segments) {
                    if (const auto *markdown = std::get_if<SegmentMarkdown>(&segment.value)) {
                        addRows(markdown->runs, 0);
                    } else if (const auto *section = std::get_if<SegmentSection>(&segment.value)) {
                        addText(section->title, titleFont, section->line, isChangedLine(section->line),
                            BoardFocusTarget::section(section->title));
                        addRows(section->runs, 0);
                    } else if (const auto *run = std::get_if<SegmentRun>(&segment.value)) {
                        addText(QStringLiteral("$ ") + HiddenMarks::revealedCommand(run->command), codeFont, run->line,
                            isChangedLine(run->line), BoardFocusTarget::run(run->line), 0, true);
                    } else if (const auto *media = std::get_if<SegmentMedia>(&segment.value)) {
                        addText(media->caption.isEmpty() ? media->path : media->caption, bodyFont, media->line,
                            isChangedLine(media->line), BoardFocusTarget::media(media->line));
                    } else if (const auto *copy = std::get_if<SegmentCopy>(&segment.value)) {
                        addText(HiddenMarks::revealed(copy->text), codeFont, copy->line, isChangedLine(copy->line),
                            BoardFocusTarget::copyBox(copy->line), 0, true);
                    }
                }
                // Threads follow the block's segments, 16 points in. They have neither line nor
                // target, so they get no find anchor and focusFrame never returns them.
                for (const BoardThread &thread : e.threads)
                    addText(QStringLiteral("↳ ") + thread.title, bodyFont, std::nullopt, false, std::nullopt, 16);
            } else if constexpr (std::is_same_v<T, BoardListFiles>) {
                // Takes the previous view back if there was one. On other paths through build the
                // local pointer still owns that view and destroys it on return, which ends the
                // fold state.
                m_files = files ? std::move(files) : std::make_unique<ChangedFilesView>();
                m_files->setFiles(env.sessionID, e.changed, e.earlier, env.state);
                m_files->setEditorAccess({ env.opensFilesInEditor, env.draw.isReadOnly });
                m_files->setAppearance(env.typography, env.isDark, env.accent);
            }
        },
        m_entry->value);
}

// Stacks the content from top to bottom, with y as the running lower edge: padding, upper divider,
// texts, element or files view, lower divider, padding. Needs a configured entry, since its kind
// decides the dividers and the anchor keys.
double BoardListCellContent::layOut(double width)
{
    // The same width is answered from the cache unless the files view asks for a layout; its
    // requests do not touch m_width, so they are checked separately.
    if (m_width == width && !(m_files && m_files->needsLayout()))
        return m_height;
    m_width = width;
    // Must be emptied before the pass: reduce keeps the offset it finds, so an anchor left from
    // the last width would win over its new position.
    m_anchors.clear();
    m_frames.clear();
    QRectF column = BoardListCellContent::column(width, m_environment);
    double y = kVerticalPadding;
    bool first = true;
    // A block after the first and the changed files have their divider above; the other
    // kinds below. The divider stands 12 points from the content.
    const auto *blockEntry = m_entry->as<BoardListBlock>();
    // A block without hasDivider sets neither flag and gets no line. The two flags are never both
    // true, so one m_dividerY is enough.
    const bool dividerAbove = (blockEntry && blockEntry->hasDivider) || m_entry->as<BoardListFiles>();
    const bool dividerBelow = !blockEntry && !m_entry->as<BoardListFiles>();
    m_dividerY.reset();
    if (dividerAbove) {
        m_dividerY = y;
        y += 1 + kElementSpacing;
    }
    for (const std::unique_ptr<Element> &element : m_elements) {
        // The gap depends on the lower of two elements: 4 points above code, half of
        // kElementSpacing above other text. The first element has none, as it follows the padding
        // or the divider directly.
        if (!first)
            y += element->isCode ? 4 : kElementSpacing * 0.5;
        first = false;
        QTextLayout &layout = element->layout;
        // Has to be on before endLayout, which otherwise throws the shaped glyphs away.
        layout.setCacheEnabled(true);
        layout.setText(element->text);
        layout.setFont(element->font);
        element->linkTint = linkTintOf(m_environment);
        QList<QTextLayout::FormatRange> linkFormats;
        for (const Element::Link &link : element->links)
            linkFormats.append({ link.start, link.length, linkFormat(element->linkTint) });
        // A done task's ☑ draws in the text face, as the ☐ of an open one.
        ColourEmojiFace::addTextPresentation(element->text, element->font, linkFormats);
        layout.setFormats(linkFormats);
        QTextOption option;
        // Breaks between words where possible and inside a word where not, so a long path or
        // command stays within the column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        // A deep indent can use up a narrow column; the floor of 1 keeps the line width positive.
        const double textWidth = std::max(1.0, column.width() - element->indent);
        double h = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textWidth);
            line.setPosition(QPointF(0, h));
            h += line.height();
        }
        layout.endLayout();
        // The rectangle spans the whole text width, not just the written part, so hitTest has to
        // check the end of each line itself.
        element->rect = QRectF(column.left() + element->indent, y, textWidth, std::max(h, 1.0));
        if (element->line) {
            const QString key = m_entry->as<BoardListTodos>() ? QStringLiteral("find-b:todo:%1").arg(*element->line)
                                                              : QStringLiteral("find-b:l:%1").arg(*element->line);
            BoardFindAnchorsKey::reduce(m_anchors, { { key, y } });
        }
        y += element->rect.height();
    }
    if (m_element) {
        // The element measures from its own corner. paint adds this origin and hover and hitTest
        // subtract it, while the other queries shift the frames they return.
        m_elementOrigin = QPointF(column.left(), y);
        const double h = m_element->layOut(column.width());
        // Offsets in the row: the element's own, moved down by where it stands.
        BoardFindAnchorsKey::Value anchors = m_element->findAnchors();
        for (double &offset : anchors)
            offset += y;
        BoardFindAnchorsKey::reduce(m_anchors, anchors);
        y += h;
    }
    if (m_files) {
        // Unlike the element, the files view is told where it stands and then takes row points and
        // paints without a translation. Its button rectangles stay relative to this origin, so
        // filesParts has to add it.
        m_files->origin = QPointF(column.left(), y);
        const double h = m_files->layOut(column.width());
        m_filesRect = QRectF(column.left(), y, column.width(), h);
        y += h;
    }
    // Taken before the lower divider and the padding are added, so m_content covers the content
    // alone.
    const double contentBottom = y;
    if (dividerBelow) {
        y += kElementSpacing;
        m_dividerY = y;
        y += 1;
    }
    y += kVerticalPadding;
    // When dividerAbove is set, m_dividerY still holds the upper line, and the content starts
    // below its 1 point and the spacing. This mirrors the steps of y at the top and has to change
    // with them.
    const double contentTop = dividerAbove ? *m_dividerY + 1 + kElementSpacing : kVerticalPadding;
    m_content = QRectF(column.left(), contentTop, column.width(), std::max(0.0, contentBottom - contentTop));
    if (m_entry->as<BoardListTldr>())
        m_frames.insert(QStringLiteral("boardTldr"), m_content);
    if (const auto *block = m_entry->as<BoardListBlock>(); block && block->index == 0)
        m_frames.insert(QStringLiteral("boardFirstBlock"), m_content);
    // Rounded up, so a fraction at the bottom is not cut off: 100.2 becomes 101. Positions inside
    // the row keep their fractions.
    m_height = std::ceil(y);
    return m_height;
}

// Draws from back to front: divider, then for each text its change mark, code fill, glyphs and
// focus ring, then the files view or element, and the block's ring last. It reads the rectangles
// of the last layOut and measures nothing itself.
void BoardListCellContent::paint(QPainter &painter) const
{
    if (!m_entry)
        return;
    const bool dark = m_environment.isDark;
    const QColor text = AppPalette::color(PaletteColor::boardInk, dark);
    const auto *block = m_entry->as<BoardListBlock>();
    if (m_dividerY) {
        painter.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
        // A 1-point pen is centred on its line, so the half point makes it fill exactly the point
        // that layOut set aside: a divider at 8 covers 8 to 9.
        painter.drawLine(QPointF(m_content.left(), *m_dividerY + 0.5), QPointF(m_content.right(), *m_dividerY + 0.5));
    }
    const QColor tint = linkTintOf(m_environment);
    const SessionState *state = m_environment.state;
    for (const std::unique_ptr<Element> &element : m_elements) {
        if (element->isChanged)
            paintChangedRegion(painter, element->rect, dark);
        // The fill reaches 2 points above and below the text. Two code elements in a row stand 4
        // points apart, so their fills just meet.
        if (element->isCode) {
            painter.fillRect(element->rect.adjusted(-4, -2, 4, 2), AppPalette::color(PaletteColor::codeFill, dark));
        }
        // These formats are handed to draw for this paint alone; the kept layout and its own
        // formats are not changed.
        QList<QTextLayout::FormatRange> formats;
        if (tint != element->linkTint) {
            // The palette changed since the layout: the links are drawn over in the new tint.
            for (const Element::Link &link : element->links)
                formats.append({ link.start, link.length, linkFormat(tint) });
        }
        for (const FindTextMatch &match : m_environment.findHighlight.textMatches(element->text, rowID())) {
            QTextCharFormat format;
            format.setBackground(
                AppPalette::color(match.isCurrent ? PaletteColor::findCurrentMatch : PaletteColor::findMatch, dark));
            format.setForeground(AppPalette::color(
                match.isCurrent ? PaletteColor::findCurrentMatchText : PaletteColor::findMatchText, dark));
            formats.append({ match.location, match.length, format });
        }
        painter.setPen(text);
        element->layout.draw(&painter, element->rect.topLeft(), formats);
        if (state)
            BoardFocusRing::paint(
                painter, element->rect.adjusted(-4, -2, 4, 2), tint, m_environment.boardKeys, element->target, *state);
    }
    if (m_files)
        m_files->paint(painter, { m_filesHovered, m_filesPressed });
    if (m_element) {
        painter.save();
        painter.translate(m_elementOrigin);
        m_element->paint(painter);
        painter.restore();
    }
    // The margins of 6 and 3 are larger than the 4 and 2 around single texts, so the block's ring
    // lies outside theirs.
    if (block && state)
        BoardFocusRing::paint(painter, m_content.adjusted(-6, -3, 6, 3), tint, m_environment.boardKeys,
            BoardFocusTarget::block(block->index), *state);
}

// Returns whether the hover state changed. No point means that no button is hovered. exchange
// stores the new index and hands back the old one: going from button 2 to 2 gives false, from 2 to
// -1 gives true.
bool BoardListCellContent::hover(std::optional<QPointF> point)
{
    if (m_files) {
        const int hovered = point ? m_files->buttonAt(*point) : -1;
        return std::exchange(m_filesHovered, hovered) != hovered;
    }
    if (!m_element)
        return false;
    // The element knows only its own coordinates, so the point is moved back by its origin; a
    // missing point is passed on as missing.
    return m_element->hover(point ? std::optional<QPointF>(*point - m_elementOrigin) : std::nullopt);
}

// Tracks a press on the files view alone; rows with other content report no change. The result has
// the same meaning as that of hover.
bool BoardListCellContent::setPressed(std::optional<QPointF> point)
{
    if (!m_files)
        return false;
    int pressed = point ? m_files->buttonAt(*point) : -1;
    // A disabled button counts as no button, so it never looks pressed, although hover still
    // reports it.
    if (pressed >= 0 && !m_files->buttons().at(pressed).isEnabled)
        pressed = -1;
    return std::exchange(m_filesPressed, pressed) != pressed;
}

// The result tells whether this row shows changed files at all. m_width stays as it is, so a new
// layout depends on the files view asking for it through needsLayout.
bool BoardListCellContent::changedFilesMoved()
{
    if (!m_files)
        return false;
    m_files->invalidate();
    return true;
}

// Buttons are found by identifier and not by index, since an index kept from earlier could point
// to a different button once the list has changed. The first match is pressed and ends the search;
// an identifier that matches nothing has no effect.
void BoardListCellContent::pressFiles(const QString &identifier) const
{
    if (!m_files)
        return;
    const QList<ChangedFilesView::Button> &buttons = m_files->buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (filesIdentifier(buttons.at(i)) != identifier)
            continue;
        AppStore *store = m_environment.store;
        // The callback captures the store pointer and not this content. Without a store, or with a
        // read-only one, nothing is sent.
        m_files->activate(int(i), [store](const QString &session, const QString &path) {
            // The server opens the file on its Mac and answers nothing.
            if (store && !store->isReadOnly())
                store->send(AppToServer { AppToServer::BoardOpenFile { session, path } });
        });
        // A press can change the height of the files view, so the handler is called when a layout
        // is due; a press that leaves the layout valid does not call it.
        if (m_files->needsLayout() && m_changeHandler)
            m_changeHandler();
        return;
    }
}

// Needs m_files, which accessibleParts checks before calling.
QList<BoardAccessiblePart> BoardListCellContent::filesParts() const
{
    using Kind = ChangedFilesView::Button::Kind;
    QList<BoardAccessiblePart> parts;
    for (const ChangedFilesView::Button &button : m_files->buttons()) {
        BoardAccessiblePart part;
        part.identifier = filesIdentifier(button);
        part.name = button.name;
        part.frame = button.rect.translated(m_files->origin);
        // Diff and Rendered are a choice of one: the mode shown is the one chosen.
        part.kind = button.kind == Kind::mode ? AccessibleRowPart::Kind::choice : AccessibleRowPart::Kind::button;
        part.hint = button.hint;
        part.isEnabled = button.isEnabled;
        part.isSelected = button.kind == Kind::mode && button.isSelected;
        // Only the earlier and file buttons get an expanded state; on the others it is left as the
        // part starts out.
        if (button.kind == Kind::earlier)
            part.isExpanded = m_files->isEarlierOpen();
        else if (button.kind == Kind::file)
            part.isExpanded = ChangedFileDiffs::shared().isOpen(m_environment.sessionID, button.key);
        part.isTabStop = true;
        part.actionName = QAccessibleActionInterface::pressAction();
        // The action holds this and a copy of the identifier, so the part may be kept across a
        // change of the buttons but not beyond the life of the content.
        part.action = [this, identifier = part.identifier] { pressFiles(identifier); };
        parts.append(std::move(part));
    }
    return parts;
}

// Asks the element first, then the files view, then the links in plain text. An element's answer
// is final even when empty, and a point inside the files area never goes on to the texts.
BoardListCellContent::Hit BoardListCellContent::hitTest(QPointF point) const
{
    Hit hit;
    if (m_element) {
        // The origin is subtracted because the element tests points in its own coordinates.
        BoardElementHit found = m_element->hitTest(point - m_elementOrigin);
        hit.link = found.link;
        hit.linkWritten = found.linkWritten;
        hit.help = found.help;
        hit.cursor = found.cursor;
        hit.action = std::move(found.action);
        hit.name = found.name;
        hit.plainClickOnly = found.plainClickOnly;
        hit.menu = std::move(found.menu);
        hit.press = std::move(found.press);
        return hit;
    }
    if (m_files && m_filesRect.contains(point)) {
        // Buttons are tested before links, so a button wins where it covers a link.
        if (const int index = m_files->buttonAt(point); index >= 0) {
            const ChangedFilesView::Button &button = m_files->buttons().at(index);
            hit.help = button.help;
            hit.name = filesIdentifier(button);
            // A disabled editor button still tells what it does.
            if (button.isEnabled)
                hit.action = [this, identifier = hit.name] { pressFiles(identifier); };
            return hit;
        }
        // Links of a rendered file open through the list's link routing.
        if (const std::optional<QUrl> link = m_files->linkAt(point)) {
            hit.link = link;
            hit.help = link->isLocalFile() ? link->toLocalFile() : link->toDisplayString();
            hit.cursor = Qt::PointingHandCursor;
        }
        return hit;
    }
    for (const std::unique_ptr<Element> &element : m_elements) {
        if (!element->rect.contains(point) || element->links.isEmpty())
            continue;
        const QPointF local = point - element->rect.topLeft();
        for (int i = 0; i < element->layout.lineCount(); ++i) {
            const QTextLine line = element->layout.lineAt(i);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            // Right of the written text. Without this stop, xToCursor would give a position at the
            // line's end, and a link ending there could react across the empty space beside it.
            if (local.x() > line.naturalTextWidth())
                break;
            // Asks for the character under the point. The default mode picks the nearest gap
            // between characters, so the right half of a link's last character would already count
            // as past the link.
            const int at = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (const Element::Link &link : element->links) {
                // The end is exclusive: a link at 5 of length 3 covers 5, 6 and 7.
                if (at >= link.start && at < link.start + link.length) {
                    hit.link = link.url;
                    hit.help = link.url.isLocalFile() ? link.url.toLocalFile() : link.url.toDisplayString();
                    hit.cursor = Qt::PointingHandCursor;
                    return hit;
                }
            }
        }
    }
    return hit;
}

QList<BoardAccessiblePart> BoardListCellContent::accessibleParts() const
{
    // These parts are already in row coordinates, so they must not go through the shift below.
    // Plain texts offer no parts.
    if (m_files)
        return filesParts();
    QList<BoardAccessiblePart> parts = m_element ? m_element->accessibleParts() : QList<BoardAccessiblePart> {};
    for (BoardAccessiblePart &part : parts)
        part.frame.translate(m_elementOrigin);
    return parts;
}

QList<BoardSelectableText> BoardListCellContent::selectableTexts() const
{
    QList<BoardSelectableText> texts = m_element ? m_element->selectableTexts() : QList<BoardSelectableText> {};
    // Frame and origin both come in the element's coordinates, so both move by the same amount to
    // stay together.
    for (BoardSelectableText &text : texts) {
        text.frame.translate(m_elementOrigin);
        text.origin += m_elementOrigin;
    }
    return texts;
}

QList<BoardNamedFrame> BoardListCellContent::namedFrames() const
{
    QList<BoardNamedFrame> frames = m_element ? m_element->namedFrames() : QList<BoardNamedFrame> {};
    for (BoardNamedFrame &frame : frames)
        frame.frame.translate(m_elementOrigin);
    return frames;
}

// Looks in the element, then in the plain texts, and last at the block as a whole, so a frame the
// element gives for a block target comes before m_content. The result is nullopt when the row does
// not hold the target.
std::optional<QRectF> BoardListCellContent::focusFrame(const BoardFocusTarget &target) const
{
    if (m_element) {
        if (const std::optional<QRectF> frame = m_element->focusFrame(target))
            return frame->translated(m_elementOrigin);
    }
    // A section's target is made from its title, so of two sections with the same title in one row
    // the upper one answers.
    for (const std::unique_ptr<Element> &element : m_elements) {
        if (element->target == target)
            return element->rect;
    }
    // The entry is tested here because this query may also come while none is set.
    if (const auto *block = m_entry ? m_entry->as<BoardListBlock>() : nullptr;
        block && target == BoardFocusTarget::block(block->index))
        return m_content;
    return std::nullopt;
}

// Returns the strings as laid out, marks and prefixes included: a done task "Ship" reads "☑ Ship".
QStringList BoardListCellContent::shownTexts() const
{
    QStringList out;
    for (const std::unique_ptr<Element> &element : m_elements)
        out.append(element->text);
    if (m_element)
        out.append(m_element->shownTexts());
    if (m_files)
        out.append(m_files->shownTexts());
    return out;
}

} // namespace halvery
