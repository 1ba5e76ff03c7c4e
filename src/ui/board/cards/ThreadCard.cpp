#include "ui/board/cards/ThreadCard.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "store/board/ExtraResultModel.h"
#include "store/board/ThreadActions.h"
#include "store/board/ThreadPlacement.h"
#include "ui/board/cards/SideCardPaint.h"
#include "ui/board/cards/ThreadFollowUpEditor.h"
#include "ui/board/cards/ThreadViewStates.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/SideChip.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace halvery {

namespace {

QString collapsed(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return QString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

std::function<void()> press(const BoardBlockPaint &paint, const QString &key)
{
    QPointer<AppStore> store(paint.env.store);
    return [store, id = paint.env.draw.id, key] {
        if (store)
            store->pressExtra(id, key);
    };
}

double answerBody(BoardBlockPaint &paint, QPointF origin, double width, const BoardThread &thread, const ThreadAnswer &answer)
{
    double h = 0;
    switch (sideAnswerPhase(answer.state)) {
    case SideAnswerPhase::running: {
        const bool expands = answer.index == 0 && thread.passage && answer.question.trimmed().isEmpty();
        h += SideCard::runningLine(paint, origin, width, expands ? QStringLiteral("Expanding…") : QStringLiteral("Answering…"));
        break;
    }
    case SideAnswerPhase::failed:
        h += SideCard::failureLine(paint, origin, width, answer.text.value_or(QStringLiteral("The answer failed")));
        break;
    case SideAnswerPhase::done:
        h += SideCard::answerText(paint, origin, width, answer.text.value_or(QString()));
        break;
    }
    if (answer.cost && !answer.cost->isEmpty()) {
        h += 4;
        h += SideCard::plainText(paint, QPointF(origin.x(), origin.y() + h), width, *answer.cost,
            paint.env.typography.font(TextStyle::footnote), paint.tertiary);
    }
    return h;
}

QList<SideCard::HeaderButton> answerButtons(const BoardBlockPaint &paint, const BoardThread &thread, qint64 n, bool running)
{
    return SideCard::answerButtons(running, SideCard::SideAnswerButtonLabels::answer(),
        press(paint, threadAnswerKey(thread.id, n, QStringLiteral("cancel"))),
        press(paint, threadAnswerKey(thread.id, n, QStringLiteral("again"))),
        press(paint, threadAnswerKey(thread.id, n, QStringLiteral("drop"))));
}

double summaryPreview(BoardBlockPaint &paint, QPointF origin, double width, const BoardThread &thread, const ExtraResult &summary)
{
    const ExtraKind kind = ExtraKind::threadSummary(thread.id);
    const ExtraResultModel model = ExtraResultModel::make(kind, summary);
    QString title = model.titleText();
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    const bool running = summary.state == ExtraRunState::running;
    const QList<SideCard::HeaderButton> buttons = SideCard::answerButtons(running, SideCard::SideAnswerButtonLabels::summary(),
        press(paint, kind.key(QStringLiteral("cancel"))), press(paint, kind.key(QStringLiteral("again"))),
        press(paint, kind.key(QStringLiteral("drop"))));
    const double buttonsWidth = buttons.size() * SideCard::kButtonSide + (buttons.size() - 1) * 4;
    const QFont titleFont = paint.env.typography.font(TextStyle::callout, FontWeight::semibold);
    const double titleHeight = SideCard::plainText(paint, origin, std::max(1.0, width - buttonsWidth - 8), title, titleFont, paint.ink);
    const double row = std::max(titleHeight, SideCard::kButtonSide);
    SideCard::headerButtons(paint, origin.x() + width, origin.y() + row / 2, buttons);
    double h = row + 4;
    const QPointF at(origin.x(), origin.y() + h);
    switch (sideAnswerPhase(summary.state)) {
    case SideAnswerPhase::failed:
        h += SideCard::failureLine(paint, at, width, summary.text.value_or(QString()));
        break;
    case SideAnswerPhase::running:
        h += SideCard::runningLine(paint, at, width, QStringLiteral("Summarizing…"));
        break;
    case SideAnswerPhase::done:
        h += SideCard::answerText(paint, at, width, summary.text.value_or(QString()));
        break;
    }
    if (summary.cost && !summary.cost->isEmpty()) {
        h += 4;
        h += SideCard::plainText(paint, QPointF(origin.x(), origin.y() + h), width, *summary.cost,
            paint.env.typography.font(TextStyle::footnote), paint.tertiary);
    }
    return h;
}

// The drawn follow-up field: the typed text or the placeholder, and the Ask chip.
double followUpField(BoardBlockPaint &paint, QPointF origin, double width, const BoardThread &thread,
    const std::function<void()> &changed)
{
    const QString id = paint.env.draw.id;
    const QString typed = ThreadViewStates::forSession(id).thread(thread.id).followUp;
    const QFont font = paint.env.typography.font(TextStyle::callout);
    const QFontMetricsF fm(font);
    const SideCard::Chip ask { QStringLiteral("Ask"), true, false, QStringLiteral("return"),
        ButtonHelpText::help(ButtonHelp::askThread), {}, !typed.trimmed().isEmpty() };
    const QSizeF chipSize = SideCard::chipSize(paint, ask);
    const double height = std::max(fm.height(), chipSize.height()) + 8;
    const QRectF box(origin, QSizeF(width, height));
    QColor line = paint.secondary;
    line.setAlphaF(0.3);
    paint.layout.paintStep([box, line, fill = AppPalette::system(SystemColor::controlBackground, paint.env.isDark)](QPainter &painter) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(path, fill);
        painter.setPen(QPen(line, 1));
        painter.drawPath(path);
        painter.restore();
    });
    const QRectF chipRect(box.right() - 8 - chipSize.width(), box.center().y() - chipSize.height() / 2, chipSize.width(),
        chipSize.height());
    const double textWidth = std::max(1.0, chipRect.left() - 8 - (box.left() + 8));
    const QString shown = fm.elidedText(typed.isEmpty() ? QStringLiteral("Ask a follow-up") : typed, Qt::ElideRight, textWidth);
    paint.layout.paintStep([shown, font, at = QPointF(box.left() + 8, box.center().y() - fm.height() / 2 + fm.ascent()),
                               ink = typed.isEmpty() ? paint.tertiary : paint.ink](QPainter &painter) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(at, shown);
    });
    QPointer<AppStore> store(paint.env.store);
    const QString threadID = thread.id;
    paint.layout.namedFrame(QStringLiteral("boardThreadField-") + threadID, box);
    const bool readOnly = SideCard::isStoreReadOnly(paint);
    const QRectF fieldRect(box.left(), box.top(), chipRect.left() - box.left(), box.height());
    const QString fieldName = QStringLiteral("Ask a follow-up");
    const QString fieldHint = QStringLiteral("Puts the cursor in the follow-up field");
    if (!readOnly) {
        // A click on the field, or a press from a screen reader, gives the keyboard to
        // the live field over it.
        paint.layout.pressTarget(
            fieldRect,
            [store, id, threadID, changed, boxWidth = box.width()](QRectF placed, QWidget *viewport) {
                if (!store || !viewport)
                    return;
                // Over the whole drawn box, the "Ask" chip included.
                placed.setWidth(boxWidth);
                ThreadFollowUpEditor::open(viewport, placed, *store, id, threadID, changed);
            },
            fieldName, QStringLiteral("board.thread.followUp"), fieldName, fieldHint);
    } else {
        paint.layout.disabledTarget(fieldRect, QStringLiteral("board.thread.followUp"), fieldName, fieldHint);
    }
    SideCard::Chip send = ask;
    send.action = [store, id, thread, changed] {
        if (!store)
            return;
        ThreadCard::sendFollowUp(*store, id, thread);
        if (changed)
            changed();
    };
    SideCard::chip(paint, chipRect, send);
    return height;
}

} // namespace

SideAnswerPhase ThreadCard::firstPhase(const BoardThread &thread)
{
    return thread.answers.isEmpty() ? SideAnswerPhase::done : sideAnswerPhase(thread.answers.first().state);
}

bool ThreadCard::isRunning(const BoardThread &thread)
{
    for (const ThreadAnswer &answer : thread.answers) {
        if (answer.state == ExtraRunState::running)
            return true;
    }
    return thread.summary && thread.summary->state == ExtraRunState::running;
}

bool ThreadCard::showsFirstBody(const BoardThread &thread, bool isFoldedWhileRunning)
{
    if (thread.answers.isEmpty())
        return false;
    if (firstPhase(thread) == SideAnswerPhase::running)
        return !isFoldedWhileRunning;
    return thread.answers.first().isOpen;
}

void ThreadCard::toggleFirst(AppStore &store, const QString &id, const BoardThread &thread)
{
    ThreadViewState &view = ThreadViewStates::forSession(id).thread(thread.id);
    if (firstPhase(thread) == SideAnswerPhase::running) {
        view.isFoldedWhileRunning = !view.isFoldedWhileRunning;
        return;
    }
    if (store.isReadOnly()) {
        logIgnoredBoardClick(QStringLiteral("fold"), QStringLiteral("the session is read-only"), id);
        return;
    }
    store.pressExtra(id, threadAnswerKey(thread.id, 0, QStringLiteral("toggle")));
}

void ThreadCard::sendFollowUp(AppStore &store, const QString &id, const BoardThread &thread)
{
    ThreadViewState &view = ThreadViewStates::forSession(id).thread(thread.id);
    const QString text = view.followUp.trimmed();
    if (text.isEmpty() || store.isReadOnly())
        return;
    const QString key = threadFollowUpKey(thread.id);
    // A send held for the prompt-cache confirmation keeps its text until it goes out.
    if (store.holdForCacheConfirmation(id, PendingSend { PendingSend::BoardExtra { key, text } }))
        return;
    store.sendExtraInput(id, key, text);
    ThreadViewStates::forSession(id).thread(thread.id).followUp.clear();
}

void ThreadCard::observe(AppStore &store, const QString &id, const BoardThread &thread)
{
    ThreadViewState &view = ThreadViewStates::forSession(id).thread(thread.id);
    const SideAnswerPhase now = firstPhase(thread);
    const std::optional<SideAnswerPhase> before = view.lastFirstPhase;
    view.lastFirstPhase = now;
    if (!before || *before != SideAnswerPhase::running || now == SideAnswerPhase::running)
        return;
    const bool folded = view.isFoldedWhileRunning;
    view.isFoldedWhileRunning = false;
    if (folded && !thread.answers.isEmpty() && thread.answers.first().isOpen && !store.isReadOnly())
        store.pressExtra(id, threadAnswerKey(thread.id, 0, QStringLiteral("toggle")));
}

double ThreadCard::layOut(BoardBlockPaint &paint, QPointF origin, double width, const BoardThread &thread,
    const std::function<void()> &changed)
{
    const QString id = paint.env.draw.id;
    if (paint.env.store)
        observe(*paint.env.store, id, thread);
    const ThreadViewState view = ThreadViewStates::forSession(id).thread(thread.id);
    const bool hasAnswers = !thread.answers.isEmpty();
    const bool firstShown = showsFirstBody(thread, view.isFoldedWhileRunning);

    SideCard::Frame frame;
    frame.title = threadCardTitle(thread);
    if (hasAnswers)
        frame.isExpanded = firstShown;
    frame.frameName = QStringLiteral("boardThreadCard-") + thread.id;
    frame.command = BoardActionCommand::btw;
    QPointer<AppStore> store(paint.env.store);
    frame.onToggle = [store, id, thread, changed] {
        if (!store)
            return;
        ThreadCard::toggleFirst(*store, id, thread);
        if (changed)
            changed();
    };
    if (hasAnswers)
        frame.trailing = answerButtons(paint, thread, 0, firstPhase(thread) == SideAnswerPhase::running);
    double height = SideCard::frame(paint, origin, width, frame, [&](QPointF at, double w) {
        double y = at.y();
        bool first = true;
        const auto gap = [&] {
            if (!first)
                y += SideCard::kBodySpacing;
            first = false;
        };
        if (hasAnswers && thread.passage && !thread.answers.first().question.trimmed().isEmpty()) {
            gap();
            y += SideCard::plainText(paint, QPointF(at.x(), y), w, collapsed(thread.answers.first().question),
                paint.env.typography.font(TextStyle::callout), paint.secondary);
        }
        if (thread.summary) {
            gap();
            y += summaryPreview(paint, QPointF(at.x(), y), w, thread, *thread.summary);
        } else {
            if (hasAnswers && firstShown) {
                gap();
                const double body = answerBody(paint, QPointF(at.x(), y), w, thread, thread.answers.first());
                paint.layout.namedFrame(QStringLiteral("boardThreadBody-") + thread.id, QRectF(at.x(), y, w, body));
                y += body;
            }
            for (qsizetype i = 1; i < thread.answers.size(); ++i) {
                const ThreadAnswer &answer = thread.answers.at(i);
                gap();
                const double dividerY = y;
                paint.layout.paintStep([dividerY, x = at.x(), w, ink = AppPalette::system(SystemColor::separator, paint.env.isDark)](
                                           QPainter &painter) { painter.fillRect(QRectF(x, dividerY, w, 1), ink); });
                y += 1 + 4;
                const QList<SideCard::HeaderButton> buttons
                    = answerButtons(paint, thread, answer.index, answer.state == ExtraRunState::running);
                const double buttonsWidth = buttons.size() * SideCard::kButtonSide + (buttons.size() - 1) * 4;
                const double question = SideCard::plainText(paint, QPointF(at.x(), y), std::max(1.0, w - buttonsWidth - 8),
                    collapsed(answer.question), paint.env.typography.font(TextStyle::callout, FontWeight::semibold), paint.ink);
                SideCard::headerButtons(paint, at.x() + w, y + SideCard::kButtonSide / 2, buttons);
                y += std::max(question, SideCard::kButtonSide) + 4;
                y += answerBody(paint, QPointF(at.x(), y), w, thread, answer);
            }
        }
        if (!isRunning(thread)) {
            if (!thread.summary && thread.canFollowUp) {
                gap();
                y += followUpField(paint, QPointF(at.x(), y), w, thread, changed);
            }
            const QList<ThreadActionButton> buttons = thread.summary ? threadSummaryButtons(thread.id, thread.actions)
                                                                     : threadActionButtons(thread.id, thread.actions);
            if (!buttons.isEmpty()) {
                QList<SideCard::Chip> chips;
                for (const ThreadActionButton &button : buttons)
                    chips.append({ button.label, false, false, {}, button.help(), press(paint, button.key) });
                gap();
                y += SideCard::chipFlow(paint, QPointF(at.x(), y), w, chips, 4);
            }
        }
        return y - at.y();
    });
    return height;
}

double ThreadStack::layOut(BoardBlockPaint &paint, QPointF origin, double width, const QList<BoardThread> &threads,
    const std::function<void()> &changed)
{
    double y = origin.y();
    for (qsizetype i = 0; i < threads.size(); ++i) {
        if (i > 0)
            y += ThreadCard::kStackSpacing;
        y += ThreadCard::layOut(paint, QPointF(origin.x(), y), width, threads.at(i), changed);
    }
    return y - origin.y();
}

ThreadListElement::ThreadListElement(QList<BoardThread> threads, const BoardCellEnvironment &environment, BoardElementChanged changed)
    : SideCardElement(environment, std::move(changed))
    , m_threads(std::move(threads))
{
}

void ThreadListElement::install()
{
    BoardElements::install(BoardElements::kindOf<BoardListThreads>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed) {
            return std::make_unique<ThreadListElement>(entry.as<BoardListThreads>()->threads, environment, std::move(changed));
        });
}

double ThreadListElement::build(BoardBlockPaint &paint, double width)
{
    if (m_threads.isEmpty())
        return 0;
    return ThreadStack::layOut(paint, QPointF(0, 0), width, m_threads, relayoutLater());
}

} // namespace halvery
