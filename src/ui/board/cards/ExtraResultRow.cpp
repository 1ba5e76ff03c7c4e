/*
 * Turns the state of an extra's run into a side card. A running result gets one stop button and a
 * running line, with no fold toggle; any other state gets a titled header with a toggle and two
 * buttons, and a body only while open. Buttons and toggle send a key built from the kind, with the
 * session id, to the store. Nothing here changes the result itself, so a new state shows only once
 * the card is laid out from a new result.
 */
#include "ui/board/cards/ExtraResultRow.h"

#include "store/app/AppStore.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>

namespace halvery {

SideCard::HeaderButton extraIconButton(const BoardBlockPaint &paint, const QString &key, const QString &systemImage,
    const QString &help, const QString &accessibilityLabel, std::optional<QColor> tint, Qt::Alignment glyphAlignment)
{
    // The handler keeps a pointer that turns null with the store, plus its own copies of id and
    // key, so a late click does nothing.
    QPointer<AppStore> store(paint.env.store);
    const QString id = paint.env.draw.id;
    return SideCard::HeaderButton { systemImage, help, accessibilityLabel, std::move(tint), glyphAlignment, true, true,
        [store, id, key] {
            if (store)
                store->pressExtra(id, key);
        } };
}

SideCard::HeaderButton extraRefreshSpinner(const QString &accessibilityLabel)
{
    // Sets no press handler; the fields not named here keep their defaults.
    SideCard::HeaderButton spinner;
    spinner.accessibilityLabel = accessibilityLabel;
    spinner.isSpinner = true;
    return spinner;
}

double ExtraResultRow::layOut(BoardBlockPaint &paint, QPointF origin, double width, const ExtraKind &kind, const ExtraResult &result)
{
    SideCard::Frame frame;
    frame.command = kind.command();
    // Handled first and returned from early: text, cost and the open flag are not read while a run
    // is in progress.
    if (result.state == ExtraRunState::running) {
        frame.title = kind.titleWord();
        frame.trailing = { extraIconButton(paint, kind.key(QStringLiteral("cancel")), QStringLiteral("xmark"),
            ButtonHelpText::help(ButtonHelp::sideCardStop), QStringLiteral("Stop ") + kind.titleWord(), std::nullopt,
            Qt::AlignRight) };
        return SideCard::frame(paint, origin, width, frame, [&](QPointF at, double w) {
            return SideCard::runningLine(paint, at, w, kind.runningText());
        });
    }
    const ExtraResultModel model = ExtraResultModel::make(kind, result);
    const QString title = model.titleText();
    frame.title = title;
    frame.isExpanded = result.isOpen;
    frame.toggleAccessibilityLabel = (result.isOpen ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + title;
    QPointer<AppStore> store(paint.env.store);
    const QString id = paint.env.draw.id;
    // A press does not flip `isOpen` here; it only sends the key, and the header keeps showing the
    // state it was laid out with.
    frame.onToggle = [store, id, key = kind.key(QStringLiteral("toggle"))] {
        if (store)
            store->pressExtra(id, key);
    };
    // A stale result tints only the Ask again button; Drop passes no tint.
    const std::optional<QColor> amber
        = result.isStale ? std::optional<QColor>(AppPalette::color(PaletteColor::amber, paint.env.isDark)) : std::nullopt;
    frame.trailing = {
        extraIconButton(paint, kind.key(QStringLiteral("again")), QStringLiteral("arrow.clockwise"),
            ButtonHelpText::help(ButtonHelp::sideCardAskAgain), QStringLiteral("Ask ") + kind.titleWord() + QStringLiteral(" again"),
            amber, Qt::AlignCenter),
        extraIconButton(paint, kind.key(QStringLiteral("drop")), QStringLiteral("xmark"),
            ButtonHelpText::help(ButtonHelp::sideCardDismiss), QStringLiteral("Drop ") + kind.titleWord(), std::nullopt,
            Qt::AlignCenter),
    };
    // Stays default-made for a folded card, so the frame gets no body to lay out.
    SideCard::Content content;
    if (result.isOpen) {
        // Captures by reference, so it is valid only during this function: the frame must call it
        // before returning and must not keep it.
        content = [&](QPointF at, double w) {
            double h = 0;
            // The same field holds the answer or, after a failure, the failure text; a missing one
            // is laid out as an empty string.
            const QString text = result.text.value_or(QString());
            if (result.state == ExtraRunState::failed)
                h += SideCard::failureLine(paint, at, w, text);
            else
                h += SideCard::answerText(paint, at, w, text);
            if (result.cost && !result.cost->isEmpty()) {
                // `h` is both the running height and the offset of the next part: after an answer
                // 40 high, the cost starts 44 below the top.
                h += 4;
                h += SideCard::plainText(paint, QPointF(at.x(), at.y() + h), w, *result.cost,
                    paint.env.typography.font(TextStyle::caption), paint.secondary);
            }
            return h;
        };
    }
    return SideCard::frame(paint, origin, width, frame, content);
}

ExtraResultElement::ExtraResultElement(ExtraKind kind, ExtraResult result, const BoardCellEnvironment &environment)
    : SideCardElement(environment)
    , m_kind(std::move(kind))
    , m_result(std::move(result))
{
}

void ExtraResultElement::install()
{
    BoardElements::install(BoardElements::kindOf<BoardListTidy>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged) {
            // The cast result is used without a check, relying on the registry to call this
            // factory only for the kind it is registered under.
            return std::make_unique<ExtraResultElement>(ExtraKind::tidy(), entry.as<BoardListTidy>()->result, environment);
        });
}

double ExtraResultElement::build(BoardBlockPaint &paint, double width)
{
    // The card starts at the row's top left, so its height is the height of the whole row.
    return ExtraResultRow::layOut(paint, QPointF(0, 0), width, m_kind, m_result);
}

} // namespace halvery
