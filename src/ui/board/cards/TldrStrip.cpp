/*
 * Draws the tl;dr result as a side card: a header with its age, note and buttons, over either a
 * running line or a two-column grid of labels and values. What shows depends on two separate
 * flags, the result's own isOpen and the session's isTldrExpanded, and a header click changes one
 * or both. The element lays itself out again when the expanded flag changes or when the session
 * starts or stops working, because both feed the grid's rows. The build step hands the grid to
 * SideCard::frame as a callback.
 */
#include "ui/board/cards/TldrStrip.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "store/session/SessionFooterCaption.h"
#include "store/session/SessionState.h"
#include "ui/board/cards/ExtraResultRow.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

namespace {

QFont labelFont(const BoardBlockPaint &paint)
{
    return paint.env.typography.font(TextStyle::caption, FontWeight::semibold);
}

} // namespace

double TldrAnswerGrid::labelWidth(const BoardBlockPaint &paint)
{
    // The width of "Done" is the least the label column gets, so it does not shrink when the rows
    // shown have only shorter labels or none.
    return QFontMetricsF(labelFont(paint)).horizontalAdvance(QStringLiteral("Done"));
}

double TldrAnswerGrid::layOut(BoardBlockPaint &paint, QPointF origin, double width, const ExtraResultModel &model,
    bool isExpanded, bool isSessionWorking)
{
    const QList<TldrAnswerRow> rows = model.answerRows(isExpanded, isSessionWorking);
    const QFont label = labelFont(paint);
    const QFontMetricsF lm(label);
    double column = labelWidth(paint);
    for (const TldrAnswerRow &row : rows)
        column = std::max(column, lm.horizontalAdvance(row.label));
    const double valueX = origin.x() + column + 8;
    // Kept at 1 or more for very narrow cards: with width 40 and a 36 wide column the values start
    // at 44, which would leave -4.
    const double valueWidth = std::max(1.0, origin.x() + width - valueX);
    const QFont costFont = paint.env.typography.font(TextStyle::caption);
    const bool old = model.isOld();
    double y = origin.y();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TldrAnswerRow &row = rows.at(i);
        y += paint.env.boardTypography.spacing(row.gap);
        // A cost row has no label and no find anchor, and spans the value column in the secondary
        // colour.
        if (row.kind == TldrAnswerRow::Kind::cost) {
            const BoardInlineText cost = paint.text(row.markdown, costFont, valueWidth, false);
            paint.layout.text(cost, QPointF(valueX, y), paint.secondary);
            y += cost.height;
            continue;
        }
        QColor ink = paint.ink;
        // A failure stays red even when the result is old; only other rows fade to the secondary
        // colour.
        if (row.kind == TldrAnswerRow::Kind::failure)
            ink = paint.red;
        else if (old)
            ink = paint.secondary;
        const BoardInlineText value = paint.text(row.markdown, paint.bodyFont, valueWidth);
        // Both cells sit on the first baseline of the value.
        const QFontMetricsF vm(paint.bodyFont);
        // Lines up baselines, not tops, since the two fonts differ in size. With y 100 and ascents
        // of 12 for the value and 10 for the label, labelY is 102 and the label's baseline 112,
        // the same as the value's.
        const double labelY = y + vm.ascent() - lm.ascent();
        if (!row.label.isEmpty()) {
            const QString text = row.label;
            paint.layout.paintStep([text, label, at = QPointF(origin.x(), labelY + lm.ascent()), ink = paint.secondary](
                                       QPainter &painter) {
                painter.setFont(label);
                painter.setPen(ink);
                painter.drawText(at, text);
            });
        }
        // The key counts every row, cost rows included, so a value after a cost row in second
        // place is "b:tldr:2". The anchor and the find matches must use the same key.
        const QString key = QStringLiteral("b:tldr:") + QString::number(i);
        paint.layout.anchor(QStringLiteral("find-") + key, y);
        paint.layout.text(value, QPointF(valueX, y), ink, paint.findMatches(value.plain, key));
        y += value.height;
    }
    return y - origin.y();
}

TldrStripElement::TldrStripElement(ExtraResult result, const BoardCellEnvironment &environment, BoardElementChanged changed)
    : SideCardElement(environment, std::move(changed))
    , m_result(std::move(result))
{
    if (SessionState *state = environment.state) {
        // The connection is bound to m_context, so it ends with that object and the captured
        // `this` is not called afterwards. Changes to info or turnOpen are compared with the
        // working flag noted by build, so those that leave it as it was cost no new layout.
        QObject::connect(state, &SessionState::changed, &m_context, [this, state](SessionState::Field field) {
            if (field == SessionState::Field::isTldrExpanded)
                relayout();
            else if ((field == SessionState::Field::info || field == SessionState::Field::turnOpen)
                && SessionFooterCaption::isWorking(*state) != m_isWorking)
                relayout();
        });
    }
}

bool TldrStripElement::folds(const ExtraResultModel &model)
{
    // An open result with nothing more to show does not fold; a closed one does, even without a
    // rest, since it can still be opened.
    return model.result.state != ExtraRunState::running && (model.hasRest() || !model.result.isOpen);
}

bool TldrStripElement::isBodyExpanded(const ExtraResult &result, bool isTldrExpanded)
{
    // The local flag alone is not enough: a finished result that is closed counts as collapsed
    // even while isTldrExpanded is true. A running one ignores isOpen.
    return isTldrExpanded && (result.state == ExtraRunState::running || result.isOpen);
}

bool TldrStripElement::showsBody(const ExtraResult &result)
{
    return result.state != ExtraRunState::running && result.text && !result.text->isEmpty();
}

void TldrStripElement::headerTap(AppStore &store, const QString &id, const ExtraResult &result)
{
    if (result.state == ExtraRunState::running)
        return;
    SessionState &state = store.state(id);
    // An open result folds and unfolds purely in the session's view state, so this also works when
    // read-only. Opening a closed one needs a press through the store, which is why the read-only
    // check comes only after this branch.
    if (result.isOpen) {
        if (ExtraResultModel::make(ExtraKind::tldr(), result).hasRest())
            state.setIsTldrExpanded(!state.isTldrExpanded());
        return;
    }
    if (store.isReadOnly()) {
        logIgnoredBoardClick(QStringLiteral("fold"), QStringLiteral("the session is read-only"), id);
        return;
    }
    store.pressExtra(id, ExtraKind::tldr().key(QStringLiteral("toggle")));
    // Set along with the press because the body expands only when both flags hold; otherwise the
    // result could open still collapsed.
    state.setIsTldrExpanded(true);
}

void TldrStripElement::install()
{
    BoardElements::install(BoardElements::kindOf<BoardListTldr>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed) {
            return std::make_unique<TldrStripElement>(entry.as<BoardListTldr>()->result, environment, std::move(changed));
        });
}

double TldrStripElement::build(BoardBlockPaint &paint, double width)
{
    const ExtraKind kind = ExtraKind::tldr();
    const ExtraResultModel model = ExtraResultModel::make(kind, m_result);
    const bool running = m_result.state == ExtraRunState::running;
    SessionState *state = m_environment.state;
    // Without a session state the card is drawn expanded.
    const bool tldrExpanded = state ? state->isTldrExpanded() : true;
    const bool bodyExpanded = isBodyExpanded(m_result, tldrExpanded);

    SideCard::Frame frame;
    frame.title = QStringLiteral("tl;dr");
    if (folds(model))
        frame.isExpanded = bodyExpanded;
    frame.toggleAccessibilityLabel = QStringLiteral("tl;dr");
    frame.command = BoardActionCommand::tldr;
    QPointer<AppStore> store(m_environment.store);
    const QString id = m_environment.draw.id;
    // Runs on a later click, after build has returned, so it holds its own copies of the id and
    // result and a guarded store pointer.
    frame.onToggle = [store, id, result = m_result] {
        if (store)
            headerTap(*store, id, result);
    };
    if (!running) {
        QString age = model.normalisedAge();
        // Drops the four characters of " ago", so "5m ago" becomes "5m"; an age without that
        // ending is kept whole.
        if (age.endsWith(QLatin1String(" ago")))
            age.chop(4);
        if (!age.isEmpty())
            frame.titleDetail.append({ age, paint.env.typography.font(TextStyle::caption), paint.tertiary });
        if (m_result.note)
            frame.titleDetail.append({ m_result.note->text, paint.env.typography.font(TextStyle::caption),
                m_result.note->isError ? paint.red : paint.secondary });
        // While an answer is being refreshed the spinner takes the place of the ask-again button,
        // so it cannot be pressed twice. A stale result tints the button amber.
        frame.trailing.append(m_result.isRefreshing
                ? extraRefreshSpinner(QStringLiteral("Asking tl;dr again"))
                : extraIconButton(paint, QStringLiteral("explain-again"), QStringLiteral("arrow.clockwise"),
                      ButtonHelpText::help(ButtonHelp::sideCardAskAgain), QStringLiteral("Ask tl;dr again"),
                      m_result.isStale ? std::optional<QColor>(AppPalette::color(PaletteColor::amber, paint.env.isDark))
                                       : std::nullopt,
                      Qt::AlignCenter));
        frame.trailing.append(extraIconButton(paint, kind.key(QStringLiteral("drop")), QStringLiteral("xmark"),
            ButtonHelpText::help(ButtonHelp::sideCardDismiss), QStringLiteral("Drop tl;dr"), std::nullopt, Qt::AlignRight));
    } else {
        frame.trailing.append(extraIconButton(paint, kind.key(QStringLiteral("cancel")), QStringLiteral("xmark"),
            ButtonHelpText::help(ButtonHelp::sideCardStop), QStringLiteral("Stop tl;dr"), std::nullopt, Qt::AlignRight));
    }
    SideCard::Content content;
    if (running) {
        // Both content callbacks refer to locals of build, so they are valid only until it
        // returns. A finished result without text sets neither, leaving the content empty.
        content = [&](QPointF at, double w) { return SideCard::runningLine(paint, at, w, kind.runningText()); };
    } else if (showsBody(m_result)) {
        const bool working = state && SessionFooterCaption::isWorking(*state);
        // Noted for the comparison in the constructor's handler; it must be the same value the
        // grid is laid out with.
        m_isWorking = working;
        content = [&, working](QPointF at, double w) {
            return TldrAnswerGrid::layOut(paint, at, w, model, bodyExpanded, working);
        };
    }
    return SideCard::frame(paint, QPointF(0, 0), width, frame, content);
}

} // namespace halvery
