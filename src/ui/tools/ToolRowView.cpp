/*
 * Draws one tool row as a card and answers presses on it. set() derives the header kind, the
 * texts, the images and the details of each call; layOut() places them and fills the target list
 * that run() and paint() work from, so it has to follow set(). What must outlast a rebuild, such
 * as unfolded prompts, scroll offsets and copy confirmations, comes in with the caller's
 * Transient. For a Bash row a ToolBashLine takes the place of the plain title and details.
 */
#include "ui/tools/ToolRowView.h"

#include "net/Clock.h"
#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/ChatImageSheet.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/ToolCopyMenu.h"
#include "ui/tools/ToolText.h"
#include "wire/messages/AppToServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

namespace {

constexpr double kRowHeaderSpacing = 8;
constexpr double kButtonSide = 18;
constexpr double kRowSpinnerSide = 12;
constexpr double kImageSide = 96;

// The copy confirmation of a Bash details button.
QString bashCopyKey(const QString &itemID, int button)
{
    // The button's index is part of the key, so the buttons of one call confirm separately: button
    // 1 of call "a" gives "bash1:a".
    return QStringLiteral("bash%1:").arg(button) + itemID;
}
constexpr double kRowDetailsSpacing = 8;

QString findKey(const QString &itemID)
{
    // The key of the title line for find matches: item "x" gives "c:x:line". findAnchor() uses
    // another form, "find-c:x".
    return QStringLiteral("c:") + itemID + QStringLiteral(":line");
}

} // namespace

// Takes over a row and derives what it shows, without any geometry: frames from an earlier layout
// stay until layOut() runs. The steps depend on each other. The header starts as board or general,
// a general one may become Bash, and only one that is still general gets a diff stat.
void ToolRowView::set(ToolRow row, const ChatCellEnvironment &env)
{
    m_row = std::move(row);
    m_env = env;
    // These three are read once, so the header's tone, the spinner and the spoken state stay as
    // they are after toggle() until the row is set again.
    m_isOpen = m_row.isExpanded();
    m_isError = m_row.isError();
    m_isRunning = m_row.isRunning();
    m_font = ChatCellStyle::font(env, TextStyle::callout);
    const ChatItem &item = m_row.item;
    m_countText.clear();
    if (ToolRow::isBoardWrite(item.text)) {
        m_headerKind = HeaderKind::board;
        m_symbol = QStringLiteral("square.and.pencil");
        // The number of calls goes into the title itself, so m_countText stays empty for a board
        // row.
        m_title = ChatRows::countedText(QStringLiteral("Updated the board"), m_row.callCount());
    } else {
        m_headerKind = HeaderKind::general;
        // m_isError covers the repeats too: one failed call gives the whole line the warning
        // triangle.
        m_symbol = ToolRow::symbolName(item.tool ? std::optional(item.tool->name) : std::nullopt, m_isError);
        // A tool's name and summary come from the server: a name that only
        // looks like a known tool's ("Ba\u200Bsh") shows its marks.
        m_title = HiddenMarks::revealed(ToolRow::headerTitle(item));
        // These are the home folders of macOS and Linux; a title that holds neither is left as it
        // is.
        if (m_title.contains(QLatin1String("/Users/")) || m_title.contains(QLatin1String("/home/")))
            m_title = ToolText::abbreviatingHome(m_title);
        // A single call shows no count; three calls show "3x".
        if (m_row.callCount() >= 2)
            m_countText = QString::number(m_row.callCount()) + u'x';
    }
    // Dropped before the test, because the other methods take a set m_bash as the sign of a Bash
    // row. A view that goes from a Bash row to another kind must not keep the old line.
    m_bash.reset();
    if (m_headerKind == HeaderKind::general && ToolBashLine::applies(m_row)) {
        m_headerKind = HeaderKind::bash;
        std::optional<QString> folder;
        if (env.store && !m_row.sessionID.isEmpty())
            folder = env.store->sessionSync(m_row.sessionID).folder;
        m_bash = std::make_unique<ToolBashLine>();
        m_bash->set(m_row, m_font, folder);
        // Comes after the line's set(), since it reads the header and walks the call parts.
        setBashActions();
    }
    m_diffStat.reset();
    if (m_headerKind == HeaderKind::general) {
        // Blank counts are dropped here, so a set m_diffStat means there is something to draw and
        // to keep room for.
        if (std::optional<DiffStatText> counts = DiffStatText::counts(m_row.calls()); counts && !counts->isBlank())
            m_diffStat = counts;
    }

    // Starts from an empty image row: layOut() skips a row without images, so frames left from the
    // last one would still be given targets by buildTargets().
    m_images = ChatImagesRow();
    m_imagesItemID.clear();
    if (const ChatItem *call = m_row.imagesCall()) {
        m_images.images = *call->images;
        m_images.maximumSide = kImageSide;
        // The images may belong to one of the repeats, so the id of the call that holds them is
        // kept for opening one.
        m_imagesItemID = call->id;
    }

    m_details.clear();
    // A Bash row is left out, as its line brings its own part for each call.
    if (m_row.showsDetails() && !m_bash) {
        QHash<QString, ToolRow::BoardCallHeader> boards;
        const QList<ChatItem> calls = m_row.calls();
        // Looked up by call id below. For a row that is no board write the table stays empty and
        // the details get no header.
        for (const ToolRow::BoardCallHeader &header : ToolRow::boardCallHeaders(calls))
            boards.insert(header.itemID, header);
        for (const ChatItem &call : calls) {
            // A repeat without a tool has no input or result to show, so m_details can be shorter
            // than the list of calls.
            if (!call.tool)
                continue;
            auto details = std::make_unique<ToolCallDetails>();
            const auto board = boards.constFind(call.id);
            details->set(m_row, call, board == boards.cend() ? std::nullopt : std::optional(*board), env);
            m_details.push_back(std::move(details));
        }
    }
    // Inside a fold the row drops its footer, and layOut() then keeps no room for one.
    m_footer = m_row.isInFold ? std::nullopt : m_row.footer;
}

// Wires the Bash line's buttons to the session and to the copy texts. It runs on a line that has
// just been set, and what the actions need later is captured by value or through a QPointer.
void ToolRowView::setBashActions()
{
    BashToolHeader &header = m_bash->header;
    const ChatItem &item = m_row.item;
    const QString session = m_row.sessionID;
    AppStore *store = m_env.store;
    const bool canAct = store && !session.isEmpty() && !store->isReadOnly();
    // All are reset first, since each is set below only under its own condition.
    header.onStopTurn = {};
    header.onBackground = {};
    header.backgroundState = BackgroundButtonState::hidden;
    header.movedTaskIsListed = false;
    header.onShowMoved = {};
    if (canAct) {
        // A press may come after the store is gone; the QPointer is null by then and the action
        // does nothing.
        const QPointer<AppStore> guard(store);
        // Read-only is asked again at the press, as it may have changed since the row was set.
        header.onStopTurn = [guard, session] {
            if (guard && !guard->isReadOnly())
                guard->send(AppToServer { AppToServer::Interrupt { session } });
        };
        // A call made inside a subagent is not the session's to move.
        if (!item.parentToolUseId && item.tool) {
            // Copied for the action, which must not refer to an item that the next set() replaces.
            const std::optional<QString> useID = item.tool->useId;
            header.onBackground = [guard, session, useID] {
                if (guard)
                    guard->backgroundTask(session, useID);
            };
            header.backgroundState = store->backgroundButtonState(session, useID);
        }
    }
    if (item.script && store && !session.isEmpty()) {
        // Counts as listed only while the session's info names the script's task among its
        // background tasks; without info or such a list the flag stays false.
        if (const std::optional<SessionInfo> &info = store->state(session).info(); info && info->background) {
            const QString &task = item.script->taskId;
            header.movedTaskIsListed = std::any_of(info->background->cbegin(), info->background->cend(),
                [&task](const BackgroundTask &t) { return t.taskId == task; });
        }
    }
    if (!session.isEmpty() && header.isMoved) {
        const QPointer<ShellState> shell(m_env.shell);
        const std::optional<QString> task = item.script ? std::optional(item.script->taskId) : std::nullopt;
        header.onShowMoved = [shell, session, task] {
            if (!shell || !task)
                return;
            shell->subagents().setSessionID(session);
            // Script runs share the panel with subagent runs and are told apart by the prefix:
            // task "t1" opens as "script:t1".
            shell->subagents().setOpenRunID(QStringLiteral("script:") + *task);
        };
    }

    const QList<ChatItem> calls = m_row.calls();
    for (const auto &part : m_bash->calls) {
        // Parts and calls are paired by id, not by position. A part whose call is not found gets
        // no actions.
        const auto call
            = std::find_if(calls.cbegin(), calls.cend(), [&part](const ChatItem &c) { return c.id == part->itemID; });
        if (call == calls.cend())
            continue;
        // The copy actions keep their own row and call, so they copy what was set here, even when
        // the view has taken another row by the time of the press.
        const ToolRow row = m_row;
        const ChatItem copy = *call;
        part->details.onCopyCommand = [row, copy] { return row.copyText(ToolCallCopy::Kind::command, copy); };
        part->details.onCopyOutput = [row, copy] { return row.copyText(ToolCallCopy::Kind::output, copy); };
        // Run by run() on this view, which owns the details.
        part->details.onShowAllLines = [this, id = copy.id] { m_row.setShowsAllLines(id, true); };
    }
}

BashViewStyle ToolRowView::bashStyle() const
{
    BashViewStyle style;
    style.isDark = m_env.isDark;
    style.accent = m_env.accent;
    style.typography = m_env.typography;
    style.findHighlight = m_env.findHighlight;
    return style;
}

// Tells whether the look changes with time alone. A Bash header answers for itself; another row
// changes only while its spinner turns.
bool ToolRowView::animates() const
{
    if (m_bash)
        return m_bash->header.ticks() || m_bash->header.animates();
    return m_isRunning;
}

ChatImageCache *ToolRowView::imageCache() const
{
    return m_env.store ? &m_env.store->imageCache() : nullptr;
}

// Runs the card layout twice. The first pass tells where the content begins, the parts are stacked
// from there, and their summed height goes into the second pass, which gives the final frames and
// the height returned.
double ToolRowView::layOut(QPointF origin, double width, const Transient &transient)
{
    m_origin = origin;
    ChatCardLayout::Input input;
    input.style = m_row.isInFold ? ChatCardLayout::Style::foldLine : ChatCardLayout::Style::card;
    input.width = width;
    // A fold line follows the open state alone, while a card also needs a tool call to count as
    // expanded.
    input.isExpanded = m_row.isInFold ? m_isOpen : m_row.showsDetails();
    input.isSingleLine = !m_row.isInFold && m_row.isSingleLine();
    input.showsChevron = m_row.hasToggle();
    input.hasTap = m_row.hasToggle();
    // With a small font the icon sets the height, so it is not cut.
    input.headerHeight = std::max(ChatCard::kIconWidth, std::ceil(QFontMetricsF(m_font).height()));
    if (m_bash) {
        // The Bash header takes the title's room: the header less the icon and the
        // trailing buttons.
        const double room = ChatCardLayout::headerWidth(input.style, width) - ChatCard::kIconWidth - kRowHeaderSpacing
            - trailingRoom();
        input.headerHeight = m_bash->layOutHeader(room, bashStyle());
    }
    if (m_footer) {
        // Made anew at each layout, because the lines depend on a preference and on the time in
        // seconds. Without a clock in the environment the system time is used.
        m_footerLines = ChatCardFooterText::lines(*m_footer,
            AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true),
            (m_env.clock ? m_env.clock->nowMs() : double(QDateTime::currentMSecsSinceEpoch())) / 1000.0);
        input.footerHeight = ChatCardFooterText::height(m_footerLines);
    }
    // Where the content starts does not depend on its height.
    input.contentHeight = 1;
    const ChatCardLayout probe = ChatCardLayout::make(input);
    // The layout counts from (0, 0), so the origin is added here for the parts and again to each
    // frame after the second pass.
    const QPointF contentTop = probe.content.topLeft() + origin;
    const double contentWidth = ChatCardLayout::contentWidth(input.style, width);

    double y = contentTop.y();
    bool any = false;
    if (!m_images.images.isEmpty()) {
        const QSizeF size = m_images.layOut(contentWidth, imageCache());
        m_images.place(QRectF(contentTop.x(), y, contentWidth, size.height()));
        y += size.height();
        any = true;
    }
    for (const auto &details : m_details) {
        // The gap goes between parts only: two parts of 40 and 30 take 40 + 8 + 30 = 78, with
        // nothing before the first or after the last.
        if (any)
            y += kRowDetailsSpacing;
        any = true;
        // Has to come before the part's layOut(), since the fold state bears on the height it
        // returns.
        details->setPromptUnfolded(transient.unfoldedPrompts.contains(details->itemID()));
        y += details->layOut(QPointF(contentTop.x(), y), contentWidth);
        if (ToolResultView *result = details->result(); result && result->scroller()) {
            // Layout comes first, as only then is it known whether the result scrolls. The
            // remembered offset is put back and the content moved to match; a call that was never
            // scrolled has no entry and starts at the default offset.
            result->scroller()->setOffset(transient.offsets.value(details->itemID()));
            result->placeScrolledContent();
        }
    }
    if (m_bash && !m_bash->calls.empty()) {
        if (any)
            y += kRowDetailsSpacing;
        any = true;
        y += m_bash->layOutDetails(QPointF(contentTop.x(), y), contentWidth, bashStyle());
    }
    input.contentHeight = any ? y - contentTop.y() : 0;
    // The same input with the true content height, so the card's outline and footer now fit the
    // parts.
    m_layout = ChatCardLayout::make(input);
    m_layout.chrome.translate(origin);
    m_layout.headerRow.translate(origin);
    m_layout.chevronFrame.translate(origin);
    m_layout.header.translate(origin);
    m_layout.content.translate(origin);
    m_layout.footer.translate(origin);
    // Needs the translated header frame, so it follows the translations. The chevron fix after it
    // in turn needs the icon that placeHeader() places.
    placeHeader(m_layout.header);
    if (m_bash) {
        // The chevron sits by the header's first line, as the icon does.
        QRectF &chevron = m_layout.chevronFrame;
        chevron.moveCenter(QPointF(chevron.center().x(), m_icon.center().y()));
    }
    // Last of all, because targets hold copies of the frames: a part moved after this would leave
    // its target behind.
    buildTargets();
    return m_layout.height;
}

// Fills the header from both ends. The buttons take the right edge, the icon the left, and between
// them stand the title, count, diff stat and spinner. Only the title gives way when room is short.
void ToolRowView::placeHeader(const QRectF &header)
{
    const QFontMetricsF metrics(m_font);
    // A Bash header may have a second line (the running line): icon and buttons sit by
    // the first.
    const double firstLine = std::max(ChatCard::kIconWidth, std::ceil(metrics.height()));
    const double cy = m_bash ? header.top() + firstLine / 2 : header.center().y();
    m_icon = QRectF(header.left(), cy - ChatCard::kIconWidth / 2, ChatCard::kIconWidth, ChatCard::kIconWidth);
    double right = header.right();
    const auto trailing = [&](bool shown) {
        if (!shown)
            return QRectF();
        // A shown button takes 18 and leaves 4 before the next one; a hidden one gives a null
        // frame, which takes no room and later gets neither symbol nor target.
        const QRectF rect(right - kButtonSide, cy - kButtonSide / 2, kButtonSide, kButtonSide);
        right = rect.left() - 4;
        return rect;
    };
    // The order of the two calls sets the places. With a right edge of 300 the output button spans
    // 282 to 300 and the menu button 260 to 278.
    m_outputButton = trailing(offersOutput());
    m_menuButton = trailing(m_row.hasCopyMenu());
    right -= kRowHeaderSpacing - 4; // the spacer's least width
    double left = m_icon.right() + kRowHeaderSpacing;
    if (m_bash) {
        m_bashHeaderOrigin = QPointF(left, cy - std::ceil(metrics.height()) / 2);
        m_bash->header.place(m_bashHeaderOrigin);
        m_titleRect = QRectF(m_bashHeaderOrigin, QSizeF(m_bash->header.width(), m_bash->header.height()));
        // Frames from an earlier plain row are cleared, or paint() would draw a count or a spinner
        // next to the Bash header.
        m_countRect = QRectF();
        m_diffStatRect = QRectF();
        m_spinner = QRectF();
        return;
    }
    const ChatItem &item = m_row.item;
    const double countWidth = m_countText.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(m_countText));
    const double statWidth = m_diffStat ? std::ceil(m_diffStat->width(m_font)) : 0;
    // What the title may not use: a count 20 wide and a spinner of 12, each with its gap of 8,
    // keep 28 + 20 = 48.
    const double fixed = (countWidth > 0 ? countWidth + kRowHeaderSpacing : 0)
        + (statWidth > 0 ? statWidth + kRowHeaderSpacing : 0) + (m_isRunning ? kRowSpinnerSide + kRowHeaderSpacing : 0);
    // In a narrow header the fixed parts can need more than there is; the title's room is then 0,
    // not negative.
    const double room = std::max(0.0, right - left - fixed);
    // The board header's text is muted and never cut in the middle.
    const QString shown = m_headerKind == HeaderKind::board
        ? metrics.elidedText(m_title, Qt::ElideRight, room)
        : metrics.elidedText(m_title.section(u'\n', 0, 0), Qt::ElideMiddle, room);
    // For a board title the muted tone wins over the error tone. A failure still shows there, as
    // paint() tints the symbol by m_isError.
    const QColor tone = m_headerKind == HeaderKind::board ? ChatCellStyle::color(m_env, PaletteColor::cardMutedText)
        : m_isError                                       ? ChatCellStyle::color(m_env, PaletteColor::errorText)
                                                          : ChatCellStyle::color(m_env, SystemColor::secondaryLabel);
    // The element is made anew only when its text, colour or font differs, so a layout that
    // changes none of them keeps it.
    if (!m_titleText.text() || m_titleText.text()->text() != shown
        || m_titleText.text()->attributesAt(0).foreground != tone
        || m_titleText.text()->attributesAt(0).font != m_font) {
        m_titleText = ChatTextElement(ChatCellStyle::plain(shown, m_font, tone), false);
    }
    // Asked for with the shortened title, since the marks go onto the drawn text and not onto the
    // full m_title.
    m_titleText.setMatches(m_env.findHighlight.textMatches(shown, findKey(item.id)));
    const double titleWidth = std::min(room, std::ceil(metrics.horizontalAdvance(shown)) + 1);
    // The width passed is at least 1 even when the title has no room, while m_titleRect keeps the
    // true width of 0.
    const double th = m_titleText.layOut(std::max(1.0, titleWidth));
    m_titleText.origin = QPointF(left, cy - th / 2);
    m_titleRect = QRectF(left, cy - th / 2, titleWidth, th);
    // An empty title takes no gap either, so the next part begins right where the title would.
    left = m_titleRect.right() + (shown.isEmpty() ? 0 : kRowHeaderSpacing);
    m_countRect = QRectF();
    if (countWidth > 0) {
        m_countRect = QRectF(left, header.top(), countWidth, header.height());
        left = m_countRect.right() + kRowHeaderSpacing;
    }
    m_diffStatRect = QRectF();
    if (statWidth > 0) {
        m_diffStatRect = QRectF(left, header.top(), statWidth, header.height());
        left = m_diffStatRect.right() + kRowHeaderSpacing;
    }
    m_spinner = m_isRunning ? QRectF(left, cy - kRowSpinnerSide / 2, kRowSpinnerSide, kRowSpinnerSide) : QRectF();
}

bool ToolRowView::offersOutput() const
{
    const ChatItem &item = m_row.item;
    // The output opens in the run panel: offered only where the app mounts one.
    if (!ShellViewFactories::shared().runPanel)
        return false;
    // While the call has no result, its script's output is offered in any case. Once there is a
    // result, it is offered only when the input asked for the background.
    return m_headerKind != HeaderKind::board && item.script && !m_row.sessionID.isEmpty()
        && (!item.tool || !item.tool->result || BashToolText::asksForBackground(item.tool->input));
}

// Must agree with the trailing part of placeHeader(). The Bash header's width is needed before
// that method runs, so the buttons are counted here instead of reading their frames.
double ToolRowView::trailingRoom() const
{
    const int buttons = int(offersOutput()) + int(m_row.hasCopyMenu());
    // One button gives 22 + 4 = 26: with a right edge of 300 the header text ends at 274, the same
    // place placeHeader() reaches with 300 - 18 - 4 - 4.
    return buttons * (kButtonSide + 4) + kRowHeaderSpacing - 4;
}

// Lists what can be pressed, the small controls before the header row that holds them. The state
// given to paint() names targets by their index in this list, so an index means something only
// until the next layout.
void ToolRowView::buildTargets()
{
    m_targets.clear();
    if (!m_menuButton.isNull())
        m_targets << Target { { m_menuButton, QStringLiteral("More"), ButtonHelpText::text(ButtonHelp::toolMore),
                                  true },
            Action::copyMenu, m_row.item.id };
    if (!m_outputButton.isNull())
        m_targets << Target { { m_outputButton, QStringLiteral("Open output"),
                                  ButtonHelpText::text(ButtonHelp::toolOutputOpen), true },
            Action::openOutput, m_row.item.id };
    // The running line's buttons lie inside the header row: they answer before it.
    if (m_bash) {
        // The Bash header gives its button frames relative to itself, hence the move to its
        // origin. The index i is kept in the target, as run() hands it back to activate().
        const QList<BashElement::Button> buttons = m_bash->header.buttons();
        for (int i = 0; i < buttons.size(); ++i)
            m_targets << Target { { buttons[i].rect.translated(m_bashHeaderOrigin), buttons[i].name, buttons[i].help,
                                      bool(buttons[i].action) },
                Action::bashHeader, m_row.item.id, i };
    }
    // Speaks the title together with the state, for example "Read ~/a.ts, collapsed".
    if (m_row.hasToggle())
        m_targets << Target { { m_layout.headerRow, shownTitle() + QStringLiteral(", ") + accessibilityValue(),
                                  ButtonHelpText::text(ButtonHelp::toolCallHeader), true },
            Action::toggle, m_row.item.id };
    const QList<QRectF> &frames = m_images.frames();
    for (int i = 0; i < frames.size(); ++i)
        m_targets << Target { { frames[i], m_images.accessibleName(i, imageCache()),
                                  ButtonHelpText::text(ButtonHelp::showImage), true, {},
                                  ChatImagesRow::accessibleID(i) },
            Action::image, m_imagesItemID, i };
    if (m_bash) {
        for (const auto &call : m_bash->calls) {
            // As in the header, the frames are relative to the part. The call's id goes along with
            // the index, because each call counts its buttons from 0.
            const QList<BashElement::Button> buttons = call->details.buttons();
            for (int i = 0; i < buttons.size(); ++i)
                m_targets << Target { { buttons[i].rect.translated(call->origin), buttons[i].name, buttons[i].help,
                                          bool(buttons[i].action) },
                    Action::bashDetails, call->itemID, i };
        }
    }
    for (const auto &details : m_details) {
        // A null frame means that the call does not show this control. The same test guards the
        // input corner and the show-more button, while the output corner comes with the result
        // itself.
        if (!details->promptToggle().isNull())
            m_targets << Target { { details->promptToggle(), details->promptToggleTitle(), {}, true }, Action::prompt,
                details->itemID() };
        if (!details->inputPart().isNull())
            m_targets << Target { { details->inputCorner(), QStringLiteral("Copy input"), {}, true }, Action::copyInput,
                details->itemID() };
        if (const EditDiffView *diff = details->diff()) {
            if (const std::optional<QRectF> button = diff->showAllButton())
                m_targets << Target { { *button, diff->showAllTitle(), {}, true }, Action::showDiff,
                    details->itemID() };
        }
        if (const ToolResultView *result = details->result()) {
            if (!result->showMoreButton().isNull())
                m_targets << Target { { result->showMoreButton(), ToolResultView::showMoreTitle(result->hiddenCount()),
                                          {}, true },
                    Action::showMore, details->itemID() };
            m_targets << Target { { result->copyCorner(), QStringLiteral("Copy output"), {}, true }, Action::copyOutput,
                details->itemID() };
        }
    }
}

// Gives the title as drawn, so a long one ends up shortened. Before the first layout there is no
// drawn text and m_title is used.
QString ToolRowView::shownTitle() const
{
    if (m_bash && m_bash->header.commandText().text())
        return m_bash->header.commandText().text()->text();
    return m_titleText.text() ? m_titleText.text()->text() : m_title;
}

QString ToolRowView::accessibilityValue() const
{
    return (m_isError ? QStringLiteral("failed, ") : QString())
        + (m_isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
}

QString ToolRowView::accessibilityHint() const
{
    return m_isOpen ? QStringLiteral("Hides the details") : QStringLiteral("Shows the details");
}

QString ToolRowView::accessibleText() const
{
    // Takes the full title, unlike the header button's name, which uses the shortened one.
    QString text = m_title;
    if (!m_countText.isEmpty())
        text += u' ' + m_countText;
    text += QStringLiteral(", ") + accessibilityValue();
    // An open call reads its input and result as they show.
    const auto read = [&text](const QList<const ChatTextElement *> &parts) {
        for (const ChatTextElement *part : parts) {
            // A part without text adds no line, so the spoken text has no empty lines from it.
            if (part && part->text() && !part->text()->text().isEmpty())
                text += u'\n' + part->text()->text();
        }
    };
    if (m_bash) {
        for (const auto &call : m_bash->calls)
            read(call->details.texts());
    }
    for (const auto &details : m_details)
        read(details->texts());
    return text;
}

QString ToolRowView::findAnchor() const
{
    return QStringLiteral("find-c:") + m_row.item.id;
}

// Null for an id without a part, which is the case for a closed row, a Bash row or a call without
// a tool; callers have to test for it.
ToolCallDetails *ToolRowView::details(const QString &itemID) const
{
    for (const auto &details : m_details) {
        if (details->itemID() == itemID)
            return details.get();
    }
    return nullptr;
}

QList<CopyMenuItem> ToolRowView::copyMenuItems() const
{
    if (!m_row.hasCopyMenu())
        return {};
    const QList<ChatItem> calls = m_row.calls();
    QStringList ids;
    for (const ChatItem &call : calls)
        ids << call.id;
    QList<CopyMenuItem> items;
    const ToolRow row = m_row;
    for (const ToolCopyMenu::Entry &entry : ToolCopyMenu::entries(ids, m_row.isBash())) {
        // The entries are made from these ids, and indexOf() has to find each one, since at()
        // accepts no -1. If two calls had the same id, the first would be taken.
        const ChatItem call = calls.at(ids.indexOf(entry.itemID));
        // The action owns its row and call, so a menu left open still copies the same call after
        // the view was set to another row.
        items << CopyMenuItem { CopyMenuItem::Kind::action, entry.title, entry.symbol, true, false,
            [row, call, kind = entry.kind] { Clipboard::copyText(row.copyText(kind, call)); } };
    }
    return items;
}

// Carries out a press and tells whether the caller has to bring the view up to date. True stands
// for a change in the row's own flags, in the transient state or in the Background button; false
// means that nothing needs a new layout or that the session state now holds the change.
bool ToolRowView::run(const Target &target, Transient &transient, double nowMs)
{
    // Without a session id or a store no session state changes, so the row's own flags are what
    // the caller must show anew.
    const bool local = m_row.sessionID.isEmpty() || !m_row.store;
    switch (target.action) {
    case Action::toggle:
        m_row.toggle();
        return local;
    case Action::copyMenu:
        return false; // the cell opens the menu
    case Action::openOutput:
        if (m_env.shell && m_row.item.script) {
            SubagentPanelModel &panel = m_env.shell->subagents();
            panel.setSessionID(m_row.sessionID);
            panel.setOpenRunID(QStringLiteral("script:") + m_row.item.script->taskId);
        }
        return false;
    case Action::image: {
        // The index comes from a target, so it is checked against the images held now before it is
        // used.
        if (target.index < 0 || target.index >= m_images.images.size())
            return false;
        const ChatImage &image = m_images.images[target.index];
        // With a session the opened image is stored in the session state with the id of its call;
        // a local row presents it directly.
        if (!local)
            m_row.store->state(m_row.sessionID).setOpenedChatImage(OpenedChatImage { target.itemID, image });
        else
            ChatImageSheet::present(image, imageCache(), nullptr, {});
        return false;
    }
    case Action::copyInput:
    case Action::copyOutput: {
        const bool input = target.action == Action::copyInput;
        for (const ChatItem &call : m_row.calls()) {
            if (call.id != target.itemID)
                continue;
            Clipboard::copyText(m_row.copyText(input ? ToolCallCopy::Kind::command : ToolCallCopy::Kind::output, call));
            // The key has to be the one that shown() and paint() build, "input:" or "output:" and
            // the id, or the confirmation would not appear.
            transient.copies[(input ? QStringLiteral("input:") : QStringLiteral("output:")) + call.id].copied(nowMs);
            return false;
        }
        return false;
    }
    case Action::prompt:
        // remove() tells whether the id was in the set, so this one test folds an unfolded prompt
        // and unfolds a folded one.
        if (!transient.unfoldedPrompts.remove(target.itemID))
            transient.unfoldedPrompts.insert(target.itemID);
        return true;
    case Action::showMore:
    case Action::showDiff:
        // The result and the edit diff of a call share this state, so either button opens both in
        // full.
        m_row.setShowsAllLines(target.itemID, true);
        return local;
    case Action::bashHeader: {
        if (!m_bash)
            return false;
        // A press of Background changes no entry of the list (only the store's pending
        // moves): the row reads the button's state again itself.
        const QList<BashElement::Button> buttons = m_bash->header.buttons();
        // Worked out before activate(), since the action can change the header's buttons and the
        // index might then name another one.
        const bool moves = target.index >= 0 && target.index < buttons.size()
            && buttons[target.index].name == QLatin1String("Background");
        m_bash->header.activate(target.index);
        return moves;
    }
    case Action::bashDetails: {
        ToolBashLine::Call *call = m_bash ? m_bash->call(target.itemID) : nullptr;
        if (!call)
            return false;
        const QList<BashElement::Button> buttons = call->details.buttons();
        if (target.index >= 0 && target.index < buttons.size() && buttons[target.index].copies) {
            // A copy changes nothing but the button, which confirms it for a moment.
            call->details.activate(target.index);
            transient.copies[bashCopyKey(target.itemID, target.index)].copied(nowMs);
            // A new layout reads buttons() before paint() refills this list from the transient
            // copies, so the index is added here too, and only once.
            if (!call->details.copiedButtons.contains(target.index))
                call->details.copiedButtons.append(target.index);
            return true;
        }
        if (!local) {
            // The session state changes and the list rebuilds the row.
            call->details.activate(target.index);
            return false;
        }
        // For a local row only this flag matters to the layout. Showing all lines turns it from
        // false to true and returns true; a button that leaves it alone returns false.
        const bool before = m_row.localShowsAllLines;
        call->details.activate(target.index);
        return m_row.localShowsAllLines != before;
    }
    }
    return false;
}

// Gives the target's button as it reads at this moment. The target itself keeps its plain name, so
// a copy confirmation comes and goes without a new target list.
ChatRowCell::Button ToolRowView::shown(const Target &target, const Transient &transient, double nowMs)
{
    ChatRowCell::Button button = target.button;
    QString key;
    if (target.action == Action::copyInput)
        key = QStringLiteral("input:") + target.itemID;
    else if (target.action == Action::copyOutput)
        key = QStringLiteral("output:") + target.itemID;
    else if (target.action == Action::bashDetails)
        key = bashCopyKey(target.itemID, target.index);
    // Only run() enters confirmations, under these same keys, so a Bash button that does not copy
    // finds no entry and keeps its name.
    if (!key.isEmpty() && transient.copies.value(key).isShown(nowMs))
        button.name = BashElement::kCopiedName;
    return button;
}

// The order is a contract with paint(), which counts through the same parts to find the selected
// text. In a plain row the title is text 0 and the details follow; in a Bash row the header's
// texts come first.
QList<const ChatTextElement *> ToolRowView::texts() const
{
    if (m_bash) {
        QList<const ChatTextElement *> out = m_bash->header.texts();
        for (const auto &call : m_bash->calls)
            out += call->details.texts();
        return out;
    }
    QList<const ChatTextElement *> out { &m_titleText };
    for (const auto &details : m_details)
        out += details->texts();
    return out;
}

// Gives the call whose scrolling box holds the point, or an empty string; a result short enough to
// show without a scroller is passed over.
QString ToolRowView::scrollerAt(QPointF point) const
{
    for (const auto &details : m_details) {
        const ToolResultView *result = details->result();
        if (result && result->scroller() && result->scroller()->frame.contains(point))
            return details->itemID();
    }
    return {};
}

CappedResultScroller *ToolRowView::scroller(const QString &itemID)
{
    ToolCallDetails *d = details(itemID);
    return d && d->result() ? d->result()->scroller() : nullptr;
}

void ToolRowView::placeScrolled(const QString &itemID)
{
    if (ToolCallDetails *d = details(itemID); d && d->result())
        d->result()->placeScrolledContent();
}

bool ToolRowView::scrollSideways(QPointF point, double dx)
{
    for (const auto &details : m_details) {
        // The first result whose box holds the point answers alone, even when it has nothing to
        // scroll there.
        if (ToolResultView *result = details->result(); result && result->box().contains(point))
            return result->scrollSideways(point, dx);
    }
    return false;
}

// Paints from the last layout and the given state. The method is const, yet it writes hover,
// focus, selection and copy marks into the Bash parts just before painting each; they are reached
// through pointers, so the next paint has to set them all again.
void ToolRowView::paint(QPainter &painter, const PaintState &state) const
{
    const ChatCellEnvironment &env = m_env;
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    m_layout.paint(painter, env.isDark);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor tone = m_isError ? ChatCellStyle::color(env, PaletteColor::errorText) : secondary;
    const QColor muted = ChatCellStyle::color(env, PaletteColor::cardMutedText);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The index may be negative when nothing is hovered, or past the end of a list that has become
    // shorter, so it is checked before use here and in the lambdas below.
    if (state.hoveredTarget >= 0 && state.hoveredTarget < m_targets.size()
        && m_targets[state.hoveredTarget].action == Action::toggle) {
        QPainterPath path;
        path.addRoundedRect(m_layout.headerRow.adjusted(-4, 0, 4, 0), 6, 6);
        painter.fillPath(path, ChatCellStyle::color(env, PaletteColor::rowHover));
    }
    Symbols::paint(painter, m_icon, m_symbol, tone);
    // The index of a Bash part's button under the pointer or with the focus.
    const auto bashButton = [&](int target, Action action, const QString &itemID) {
        // Kind and call must both match, or a pointer over button 0 of one call would also light
        // button 0 of the others. -1 stands for no button.
        if (target < 0 || target >= m_targets.size() || m_targets[target].action != action
            || m_targets[target].itemID != itemID)
            return -1;
        return m_targets[target].index;
    };
    if (m_bash) {
        BashToolHeader &header = m_bash->header;
        header.hoveredButton = bashButton(state.pointerTarget, Action::bashHeader, m_row.item.id);
        header.focusedButton = bashButton(state.focusedTarget, Action::bashHeader, m_row.item.id);
        header.selectedText = state.selectedText;
        header.selectionStart = state.selectionStart;
        header.selectionLength = state.selectionLength;
        header.paint(painter, m_bashHeaderOrigin, state.nowMs);
    } else {
        m_titleText.paint(painter, colors,
            state.selectedText == 0 ? std::pair { state.selectionStart, state.selectionLength } : std::pair { 0, 0 });
    }
    if (!m_countRect.isNull()) {
        painter.setFont(m_font);
        painter.setPen(muted);
        painter.drawText(m_countRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_countText);
    }
    if (m_diffStat) {
        const QFontMetricsF metrics(m_font);
        // Centres the font's line in the frame and goes down by the ascent to the baseline: centre
        // 20, height 16 and ascent 12 give 20 - 8 + 12 = 24.
        const double baseline = m_diffStatRect.center().y() - metrics.height() / 2 + metrics.ascent();
        m_diffStat->paint(painter, QPointF(m_diffStatRect.left(), baseline), m_font, env.isDark);
    }
    if (!m_spinner.isNull()) {
        painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
        // One turn a second, in the sixteenths of a degree that drawArc() takes. At 250 ms the
        // angle is 90 and start is 1440; the minus sign below makes the arc of 270 degrees turn
        // clockwise.
        const int start = int(std::fmod(state.nowMs / 1000.0 * 360.0, 360.0) * 16);
        painter.drawArc(m_spinner.adjusted(1, 1, -1, -1), -start, 270 * 16);
    }
    const auto hovered = [&](Action action) {
        return state.hoveredTarget >= 0 && state.hoveredTarget < m_targets.size()
            && m_targets[state.hoveredTarget].action == action;
    };
    if (!m_menuButton.isNull())
        Symbols::paint(painter, m_menuButton.adjusted(2, 2, -2, -2), QStringLiteral("ellipsis.circle"),
            hovered(Action::copyMenu) ? colors.label : muted);
    if (!m_outputButton.isNull())
        Symbols::paint(painter, m_outputButton.adjusted(2, 2, -2, -2), QStringLiteral("text.alignleft"),
            hovered(Action::openOutput) ? colors.label : secondary);
    // Ends the header's pen, font and render hint, so the images and details below start from the
    // caller's painter state.
    painter.restore();

    if (!m_images.images.isEmpty()) {
        int hoveredImage = -1;
        if (hovered(Action::image))
            hoveredImage = m_targets[state.hoveredTarget].index;
        m_images.paint(painter, imageCache(), env.isDark, hoveredImage);
    }
    // The index in texts() of the next part's first text, 1 in a plain row because of the title.
    // With base 2 a selectedText of 3 becomes 1 inside the part; a negative result, or one past
    // the part's end, lies outside its texts.
    int base = 1;
    if (m_bash) {
        base = int(m_bash->header.texts().size());
        for (const auto &call : m_bash->calls) {
            BashToolDetails &d = call->details;
            d.hoveredButton = bashButton(state.pointerTarget, Action::bashDetails, call->itemID);
            d.focusedButton = bashButton(state.focusedTarget, Action::bashDetails, call->itemID);
            d.isHovered = state.pointer && call->frame().contains(*state.pointer);
            // Refilled at each paint from the transient copies, so a confirmation goes away with
            // the first paint after its time is over.
            d.copiedButtons.clear();
            if (state.transient) {
                const QList<BashElement::Button> buttons = d.buttons();
                for (int i = 0; i < buttons.size(); ++i) {
                    if (buttons[i].copies
                        && state.transient->copies.value(bashCopyKey(call->itemID, i)).isShown(state.nowMs))
                        d.copiedButtons.append(i);
                }
            }
            d.selectedText = state.selectedText - base;
            d.selectionStart = state.selectionStart;
            d.selectionLength = state.selectionLength;
            d.paint(painter, call->origin, state.nowMs);
            // Has to grow by exactly what the part adds in texts(), or the selection would be
            // drawn in the wrong part.
            base += int(d.texts().size());
        }
    }
    for (const auto &details : m_details) {
        ToolCallDetails::PaintState ds;
        ds.selectedText = state.selectedText - base;
        ds.selectionStart = state.selectionStart;
        ds.selectionLength = state.selectionLength;
        ds.pointer = state.pointer;
        ds.rowIsError = m_isError;
        const auto target = [&](Action action) {
            // The id is compared as well, since several open calls have the same kinds of button.
            return hovered(action) && m_targets[state.hoveredTarget].itemID == details->itemID();
        };
        ds.inputCornerHovered = target(Action::copyInput);
        ds.outputCornerHovered = target(Action::copyOutput);
        ds.moreHovered = target(Action::showMore);
        ds.diffMoreHovered = target(Action::showDiff);
        if (state.transient) {
            ds.inputCopied
                = state.transient->copies.value(QStringLiteral("input:") + details->itemID()).isShown(state.nowMs);
            ds.outputCopied
                = state.transient->copies.value(QStringLiteral("output:") + details->itemID()).isShown(state.nowMs);
        }
        details->paint(painter, env, ds);
        base += int(details->texts().size());
    }
    // Uses the lines made in the last layOut(), for which the footer's height was reserved; making
    // them anew here could give lines that no longer fit.
    if (m_footer)
        ChatCardFooterText::paint(painter, m_layout.footer, m_footerLines, env.isDark);
}

} // namespace halvery
