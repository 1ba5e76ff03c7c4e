/*
 * Lays out, paints and hit-tests the list of changed files as flat lists of labels, chevrons and
 * buttons, plus one body per open file. Setters store their input and mark the layout stale;
 * layOut() then rebuilds the lists from top to bottom, and paint(), buttonAt(), activate(),
 * linkAt() and shownTexts() read what it left. So after a setter or an activation, layOut() has to
 * run before the rest is used again. Open keys and modes come from ChangedFileDiffs, the fold of
 * the earlier section from the session's state or from the view itself.
 */
#include "ui/board/ChangedFilesView.h"

#include "net/text/HiddenMarks.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/session/SessionState.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {

constexpr double kRowSpacing = 6; // within a row
constexpr double kFileSpacing = 2; // a row and its open body
constexpr double kEarlierGap = 6; // above the earlier section under this turn's files
constexpr double kModeSpacing = 10;

} // namespace

// The view does not own `diffs`, which must outlive it.
ChangedFilesView::ChangedFilesView(ChangedFileDiffs *diffs)
    : m_diffs(diffs)
{
}

void ChangedFilesView::setFiles(const QString &sessionID, const QList<ChangedFileView> &changed,
    const QList<ChangedFileView> &earlier, SessionState *state)
{
    // Replaced on every call: leaving the state out hands the fold back to the view's own flags.
    m_state = state;
    if (sessionID != m_sessionID) {
        m_isEarlierOpen = false;
        m_isEarlierListFull = false;
        // m_shownBodies still points at the bodies freed here, so layOut() must run before
        // painting, link lookup or shownTexts(). A refresh of the same session keeps its bodies
        // and their elements.
        m_bodies.clear();
    }
    m_sessionID = sessionID;
    m_changed = changed;
    m_earlier = earlier;
    invalidate();
}

bool ChangedFilesView::isEarlierOpen() const
{
    // m_state is a QPointer: once the state object is deleted it reads as null, and the view's own
    // flag answers.
    return m_state ? m_state->isEarlierFilesOpen() : m_isEarlierOpen;
}

bool ChangedFilesView::isEarlierListFull() const
{
    return m_state ? m_state->isEarlierFilesListFull() : m_isEarlierListFull;
}

void ChangedFilesView::setEditorAccess(const EditorAccess &access)
{
    if (m_access == access)
        return;
    m_access = access;
    invalidate();
}

void ChangedFilesView::setAppearance(const AppTypography &typography, bool isDark, const QColor &tint)
{
    // Resolved before the comparison, so repeated calls without a tint count as unchanged and keep
    // the bodies.
    const QColor resolved = tint.isValid() ? tint : AppPalette::color(PaletteColor::accentBlue, isDark);
    if (m_typography == typography && m_isDark == isDark && m_tint == resolved)
        return;
    m_typography = typography;
    m_isDark = isDark;
    m_tint = resolved;
    // A diff view gets its appearance only when body() creates it, so the old ones have to go for
    // the new look to show.
    m_bodies.clear();
    invalidate();
}

void ChangedFilesView::addLabel(
    const QString &text, const QFont &font, const QColor &color, QPointF at, double maxWidth, Qt::TextElideMode elide)
{
    const QFontMetricsF metrics(font);
    // Without eliding, the text stays whole and only its rectangle is cut to the room left;
    // negative room counts as 0.
    const QString shown = elide == Qt::ElideNone ? text : metrics.elidedText(text, elide, std::max(0.0, maxWidth));
    const double width = std::min(metrics.horizontalAdvance(shown), std::max(0.0, maxWidth));
    // Callers read the rectangle back through m_labels.last() to place the next label or a button,
    // so each call appends exactly one label.
    m_labels.append(Label { shown, font, color, QRectF(at, QSizeF(width, metrics.height())) });
}

// Finds the body of a key or creates it. Bodies of closed files stay in m_bodies, so reopening one
// reuses its elements.
ChangedFilesView::FileBody &ChangedFilesView::body(const QString &key)
{
    for (const std::unique_ptr<FileBody> &body : m_bodies) {
        if (body->key == key)
            return *body;
    }
    auto body = std::make_unique<FileBody>();
    body->key = key;
    body->diff.setAppearance(m_typography, m_isDark, m_tint);
    // Held by unique_ptr so that growth of the vector moves only the pointers: references returned
    // earlier and the entries of m_shownBodies stay valid.
    m_bodies.push_back(std::move(body));
    return *m_bodies.back();
}

// Adds one file row at `y` and, when the file is open, its body, and moves `y` to the bottom of
// what was added. The spacing before the row is the caller's.
void ChangedFilesView::addFile(const ChangedFileView &file, const QString &key, double x, double width, double &y)
{
    const QFont font = m_typography.font(TextStyle::callout);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    const bool isOpen = m_diffs->isOpen(m_sessionID, key);
    // Painted and spoken with its hidden characters as marks; the editor
    // request keeps the path as the server sent it.
    const QString shownPath = HiddenMarks::revealed(FolderPathDisplay::tilde(file.path));

    // The editor button at the trailing end, when the server offers it.
    double labelRight = x + width;
    if (m_access.isAvailable) {
        // A square as high as the line, in whole points. With width 300 and a line of 18.4 the
        // side is 18, the symbol starts at 282 and the labels end at 276.
        const double side = std::round(lineHeight);
        const QRectF symbol(x + width - side, y, side, side);
        labelRight = symbol.left() - kRowSpacing;
        Button editor;
        editor.kind = Button::Kind::editor;
        editor.rect = symbol;
        editor.name = QStringLiteral("Open ") + shownPath + QStringLiteral(" in the editor");
        editor.help = ButtonHelpText::help(ButtonHelp::openInEditor);
        // A read-only store keeps the button in the list, painted dimmer, so the row's layout does
        // not shift.
        editor.isEnabled = !m_access.isReadOnly;
        editor.key = key;
        editor.path = file.path;
        m_buttons.append(editor);
    }

    // The open button: chevron, "+added" in green, "−removed" in red, the path cut in the middle.
    m_chevrons.append({ QRectF(x, y, DisclosureChevron::kFrameWidth, lineHeight), isOpen });
    // Each label starts 6 points after the end of the one before, so the path gets whatever room
    // the counts leave.
    double at = x + DisclosureChevron::kFrameWidth + kRowSpacing;
    const QString added = QStringLiteral("+") + QString::number(file.added);
    const QString removed = QStringLiteral("\u2212") + QString::number(file.removed);
    addLabel(added, font, AppPalette::color(PaletteColor::green, m_isDark), QPointF(at, y), labelRight - at);
    at = m_labels.last().rect.right() + kRowSpacing;
    addLabel(removed, font, AppPalette::color(PaletteColor::red, m_isDark), QPointF(at, y), labelRight - at);
    at = m_labels.last().rect.right() + kRowSpacing;
    addLabel(shownPath, font, AppPalette::system(SystemColor::label, m_isDark), QPointF(at, y), labelRight - at,
        Qt::ElideMiddle);

    Button open;
    open.kind = Button::Kind::file;
    // Ends where the labels end, so a press on the editor symbol does not also fall on this
    // button.
    open.rect = QRectF(x, y, std::max(0.0, labelRight - x), lineHeight);
    open.name = shownPath + QStringLiteral(", %1 added, %2 removed").arg(file.added).arg(file.removed);
    open.hint = isOpen ? QStringLiteral("Hides the diff") : QStringLiteral("Shows the diff");
    open.key = key;
    open.path = file.path;
    // The open button comes before the editor button in Tab order.
    if (m_access.isAvailable)
        m_buttons.insert(m_buttons.size() - 1, open);
    else
        m_buttons.append(open);
    y += lineHeight;
    if (!isOpen)
        return;

    // The open body, indented under the row.
    y += kFileSpacing;
    // An earlier file's row is itself indented, so its body sits deeper: in a view 400 wide the
    // row starts at 18 and is 382 wide, the body starts at 36 and is 364 wide. Both end at 400.
    const double bodyX = x + kIndent;
    const double bodyWidth = std::max(1.0, width - kIndent);
    FileBody &shown = body(key);
    shown.isMarkdown = ChangedFileDiffs::isMarkdown(file.path);
    // Copied at layout; painting, link lookup and shownTexts() read this copy, so a mode change
    // shows only after the next layout. Files that are not Markdown never become rendered.
    shown.mode = shown.isMarkdown ? m_diffs->mode(m_sessionID, key) : ChangedFileDiffMode::diff;
    const QList<EditDiff::Result> results = m_diffs->diffResults(file.path, file.diffs);
    const double top = y;
    if (shown.isMarkdown) {
        const QFont caption = m_typography.font(TextStyle::caption);
        const QFont current = m_typography.font(TextStyle::caption, FontWeight::semibold);
        double modeX = bodyX;
        for (const ChangedFileDiffMode mode : ChangedFileDiffModes::all) {
            const bool isCurrent = mode == shown.mode;
            const QString title = ChangedFileDiffModes::title(mode);
            addLabel(title, isCurrent ? current : caption,
                AppPalette::system(isCurrent ? SystemColor::label : SystemColor::tertiaryLabel, m_isDark),
                QPointF(modeX, y), bodyX + bodyWidth - modeX);
            Button button;
            button.kind = Button::Kind::mode;
            // The label just added gives the press area, so the button is exactly as wide as its
            // title in the weight shown.
            button.rect = m_labels.last().rect;
            button.name = title;
            button.help = ButtonHelpText::help(
                mode == ChangedFileDiffMode::diff ? ButtonHelp::diffMode : ButtonHelp::renderedMode);
            button.key = key;
            button.mode = mode;
            button.isSelected = isCurrent;
            m_buttons.append(button);
            modeX = button.rect.right() + kModeSpacing;
        }
        y = m_labels.last().rect.bottom() + kSpacing;
    }
    if (shown.mode == ChangedFileDiffMode::rendered) {
        // Built from the diff results rather than read from the file, so it holds only text the
        // saved parts carry.
        const QString text = EditDiff::newSideText(results);
        ChatMarkdownTheme theme;
        theme.baseFont = m_typography.font(TextStyle::body);
        theme.codeFamily = m_typography.codeFamily;
        theme.colors = m_isDark ? MarkdownColors::dark() : MarkdownColors::light();
        // Created the first time the file is rendered and kept when the mode goes back to diff. A
        // non-null element therefore does not mean it is shown; readers check the mode as well.
        if (!shown.rendered)
            shown.rendered = std::make_unique<ChatMarkdownElement>();
        shown.rendered->setRendering(
            ChatMarkdownCache::shared().rendering(text, theme), {}, theme.colors, theme.baseSize());
        shown.rendered->moveTo(QPointF(bodyX, y));
        y += shown.rendered->layOut(bodyWidth);
    } else {
        shown.diff.setResults(results, file.path);
        shown.diff.moveTo(QPointF(bodyX, y));
        y += shown.diff.layOut(bodyWidth);
    }
    // `top` was taken before the mode titles, so the frame takes them in.
    shown.frame = QRectF(bodyX, top, bodyWidth, y - top);
    m_shownBodies.push_back(&shown);
}

// Rebuilds everything for `width` and returns the height. With an unchanged width it returns the
// stored height, so any change of content has to go through invalidate(), which sets the width to
// -1.
double ChangedFilesView::layOut(double width)
{
    if (width == m_width)
        return m_height;
    m_width = width;
    m_buttons.clear();
    m_labels.clear();
    m_chevrons.clear();
    m_shownBodies.clear();
    // Checked after the width is stored and the lists are cleared, so an empty view counts as laid
    // out and keeps no old buttons.
    if (isEmpty()) {
        m_height = 0;
        return 0;
    }
    const QFont caption = m_typography.font(TextStyle::caption);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, m_isDark);
    const double captionHeight = QFontMetricsF(caption).height();
    double y = 0;
    bool isFirst = true;
    // Puts 4 points before every row but the first. With a caption 16 high the heading spans 0 to
    // 16 and the first file starts at 20.
    const auto nextRow = [&] {
        if (!isFirst)
            y += kSpacing;
        isFirst = false;
    };

    if (!m_changed.isEmpty()) {
        nextRow();
        addLabel(QStringLiteral("Files changed this turn"), caption, secondary, QPointF(0, y), width);
        y += captionHeight;
        for (const ChangedFileView &file : std::as_const(m_changed)) {
            nextRow();
            addFile(file, file.path, 0, width, y);
        }
    }
    if (!m_earlier.isEmpty()) {
        nextRow();
        // Comes on top of the row spacing: 4 + 6 = 10 points between the two sections.
        if (!m_changed.isEmpty())
            y += kEarlierGap;
        m_chevrons.append({ QRectF(0, y, DisclosureChevron::kFrameWidth, captionHeight), isEarlierOpen() });
        const double textX = DisclosureChevron::kFrameWidth + kRowSpacing;
        addLabel(QStringLiteral("Files changed earlier (%1)").arg(m_earlier.size()), caption, secondary,
            QPointF(textX, y), width - textX);
        Button toggle;
        toggle.kind = Button::Kind::earlier;
        // The whole width toggles the section, not just the chevron and the text.
        toggle.rect = QRectF(0, y, width, captionHeight);
        toggle.name = m_labels.last().text;
        toggle.hint = isEarlierOpen() ? QStringLiteral("Hides the files") : QStringLiteral("Shows the files");
        m_buttons.append(toggle);
        y += captionHeight;
        if (isEarlierOpen()) {
            // With 12 earlier files, 10 are shown and the button below reads "show all (+2)"; once
            // the list is full, all 12 are shown and it reads "show less". With exactly 10, all
            // are shown and there is no button.
            const qsizetype shown
                = isEarlierListFull() || m_earlier.size() <= kEarlierShown ? m_earlier.size() : kEarlierShown;
            for (qsizetype i = 0; i < shown; ++i) {
                y += kSpacing;
                // The prefixed key keeps this row's open state and body apart from a row for the
                // same path in this turn's list.
                addFile(m_earlier.at(i), ChangedFileDiffs::earlierKey(m_earlier.at(i).path), kIndent,
                    std::max(1.0, width - kIndent), y);
            }
            if (m_earlier.size() > kEarlierShown) {
                y += kSpacing;
                const QString title = isEarlierListFull()
                    ? QStringLiteral("show less")
                    : QStringLiteral("show all (+%1)").arg(m_earlier.size() - kEarlierShown);
                addLabel(title, caption, m_tint, QPointF(kIndent, y), width - kIndent);
                Button more;
                more.kind = Button::Kind::showAll;
                more.rect = m_labels.last().rect;
                more.name = title;
                m_buttons.append(more);
                y += captionHeight;
            }
        }
    }
    // Rounded up to whole points, so the last row is not cut.
    m_height = std::ceil(y);
    return m_height;
}

// Returns an index into m_buttons, or -1. The next layout may renumber the buttons, so an index is
// good only until then.
int ChangedFilesView::buttonAt(QPointF point) const
{
    const QPointF local = point - origin;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).rect.contains(local))
            return int(i);
    }
    return -1;
}

void ChangedFilesView::activate(
    int index, const std::function<void(const QString &session, const QString &path)> &openFile)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // A copy, because setOpen() and setMode() emit changed(): a slot that lays out again would
    // rebuild m_buttons while a reference is in use.
    const Button button = m_buttons.at(index);
    switch (button.kind) {
    case Button::Kind::earlier:
        if (m_state)
            m_state->setIsEarlierFilesOpen(!m_state->isEarlierFilesOpen());
        else
            m_isEarlierOpen = !m_isEarlierOpen;
        // The fold may live in the session state, which this view does not watch here, so the
        // layout is marked stale by hand.
        invalidate();
        break;
    case Button::Kind::showAll:
        if (m_state)
            m_state->setIsEarlierFilesListFull(!m_state->isEarlierFilesListFull());
        else
            m_isEarlierListFull = !m_isEarlierListFull;
        invalidate();
        break;
    case Button::Kind::file:
        m_diffs->setOpen(!m_diffs->isOpen(m_sessionID, button.key), m_sessionID, button.key);
        invalidate();
        break;
    // isEnabled dates from the last layout while m_access is current; both must allow the request.
    // Nothing shown changes, so the layout stays.
    case Button::Kind::editor:
        // Only while the store is writable; the server opens the file and answers nothing.
        if (button.isEnabled && !m_access.isReadOnly && openFile)
            openFile(m_sessionID, button.path);
        break;
    case Button::Kind::mode:
        m_diffs->setMode(button.mode, m_sessionID, button.key);
        invalidate();
        break;
    }
}

std::optional<QUrl> ChangedFilesView::linkAt(QPointF point) const
{
    for (const FileBody *body : m_shownBodies) {
        // The element outlives a switch back to diff, so the mode is checked too; otherwise links
        // that are no longer visible would still answer.
        if (!body->rendered || body->mode != ChangedFileDiffMode::rendered)
            continue;
        // The element's texts sit at the view's origin plus their own positions.
        for (const ChatTextElement *text : body->rendered->texts()) {
            if (const std::optional<QUrl> link = text->linkAt(point - origin))
                return link;
        }
    }
    return std::nullopt;
}

// Paints the rows first, then the open bodies. The view must have been laid out since its last
// change.
void ChangedFilesView::paint(QPainter &painter, const PaintState &state) const
{
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    // The range check covers -1 and an index from an earlier, longer layout. The fill comes first
    // so that the text lies on top of it, and reaches 3 points past the sides and 1 above and
    // below.
    if (state.pressedButton >= 0 && state.pressedButton < m_buttons.size()) {
        QPainterPath path;
        path.addRoundedRect(m_buttons.at(state.pressedButton).rect.adjusted(-3, -1, 3, 1), 4, 4);
        painter.fillPath(path, AppPalette::color(PaletteColor::pressedFill, m_isDark));
    }
    const QColor chevronTint = AppPalette::system(SystemColor::tertiaryLabel, m_isDark);
    for (const auto &[rect, isExpanded] : m_chevrons)
        DisclosureChevron::paint(painter, rect, isExpanded, true, chevronTint);
    for (const Label &label : m_labels) {
        painter.setFont(label.font);
        painter.setPen(label.color);
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const Button &button = m_buttons.at(i);
        // The underline marks hover on the "show all" text; it is 1 point high, along the bottom
        // edge inside the button.
        if (button.kind == Button::Kind::showAll && i == state.hoveredButton)
            painter.fillRect(QRectF(button.rect.left(), button.rect.bottom() - 1, button.rect.width(), 1), m_tint);
        if (button.kind != Button::Kind::editor)
            continue;
        // Disabled is tested before hover, so a read-only editor button does not light up under
        // the pointer.
        QColor color = AppPalette::system(SystemColor::secondaryLabel, m_isDark);
        if (!button.isEnabled)
            color = AppPalette::system(SystemColor::tertiaryLabel, m_isDark);
        else if (i == state.hoveredButton)
            color = AppPalette::system(SystemColor::label, m_isDark);
        Symbols::paint(painter, button.rect.adjusted(1, 1, -1, -1), QStringLiteral("arrow.up.forward.square"), color);
    }
    painter.restore();

    const MarkdownColors colors = m_isDark ? MarkdownColors::dark() : MarkdownColors::light();
    for (const FileBody *body : m_shownBodies) {
        // Saved and restored around each body, so the pen, font or clip one leaves behind does not
        // reach the next.
        painter.save();
        painter.translate(origin);
        if (body->mode == ChangedFileDiffMode::rendered && body->rendered)
            body->rendered->paint(painter, colors, {});
        else
            body->diff.paint(painter, colors);
        painter.restore();
    }
}

QStringList ChangedFilesView::shownTexts() const
{
    // All labels come first, in layout order, then the bodies: an open file's text does not follow
    // directly on its own row.
    QStringList out;
    for (const Label &label : m_labels)
        out << label.text;
    // An open file's diff as its lines read aloud, or rendered as it shows.
    for (const FileBody *body : m_shownBodies) {
        if (body->mode == ChangedFileDiffMode::rendered && body->rendered)
            out << body->rendered->spokenText().split(u'\n');
        else if (!body->diff.isEmpty())
            out << body->diff.accessibleText().split(u'\n');
    }
    return out;
}

} // namespace halvery
