/*
 * Decides what the menu of a board passage offers and carries out the chosen action. The caller
 * passes in the flags and commands that shape the entries, and `perform` then either turns an
 * action into a store call or hands text to the caller's copy function. No state is kept between
 * calls.
 */
#include "ui/board/flow/BoardFlowPassages.h"

#include "net/text/GraphemeCut.h"
#include "store/app/AppStore.h"
#include "ui/board/BoardMarkdown.h"

namespace halvery {

namespace {

// A long command shown by its first 19 and last 20 user-perceived characters.
QString commandDisplay(const QString &command)
{
    QList<qsizetype> starts = GraphemeCut::boundaries(command);
    starts.removeLast();
    // Up to 40 characters the command shows whole. One of 41 becomes 19, the ellipsis and 20, so
    // the result never exceeds 40. Cutting at these starts keeps an emoji or accented letter in
    // one piece.
    if (starts.size() <= 40)
        return command;
    return command.left(starts.at(19)) + QChar(0x2026) + command.mid(starts.at(starts.size() - 20));
}

} // namespace

QList<PassageMenuEntry> BoardFlowPassages::passageMenuEntries(
    bool hasExtras, bool canAsk, bool isReadOnly, bool showsSuperAsk, const QStringList &commands)
{
    using Kind = PassageMenuAction::Kind;
    QList<PassageMenuEntry> out;
    // When read-only, this entry stays in the menu but disabled, while the requests below are left
    // out altogether.
    PassageMenuEntry quote { { Kind::quote, {} }, QStringLiteral("Quote in Message"), !isReadOnly, std::nullopt };
    out << quote;
    if (hasExtras && !isReadOnly) {
        out << PassageMenuEntry { { Kind::expand, {} }, QStringLiteral("Expand"), true, std::nullopt };
        if (showsSuperAsk)
            out << PassageMenuEntry { { Kind::superAsk, {} }, QStringLiteral("Super Ask About This..."), true,
                std::nullopt };
    }
    if (canAsk && !isReadOnly)
        out << PassageMenuEntry { { Kind::ask, {} }, QStringLiteral("Ask About This..."), true, std::nullopt };
    if (commands.size() == 1) {
        out << PassageMenuEntry { { Kind::copyCommand, commands.first() }, QStringLiteral("Copy Command"), true,
            std::nullopt };
    } else {
        // No commands add no entry. The label may be shortened, but the action carries the full
        // command.
        for (const QString &command : commands)
            out << PassageMenuEntry { { Kind::copyCommand, command },
                QStringLiteral("Copy Command: ") + commandDisplay(command), true, std::nullopt };
    }
    out << PassageMenuEntry { { Kind::copy, {} }, QStringLiteral("Copy"), true, std::nullopt };
    return out;
}

std::optional<QString> BoardFlowPassages::passageText(const BoardRow &row)
{
    if (const auto *paragraph = row.as<BoardRow::Paragraph>())
        return paragraph->text;
    if (const auto *item = row.as<BoardRow::Item>())
        return item->text;
    if (const auto *title = row.as<BoardRow::PickTitle>())
        return title->title;
    return std::nullopt;
}

// Only list items contribute commands; a paragraph or title gives an empty list even if it holds
// inline code.
std::optional<FlowPassage> BoardFlowPassages::passage(const BoardRow &row)
{
    const std::optional<QString> text = passageText(row);
    if (!text)
        return std::nullopt;
    const auto *item = row.as<BoardRow::Item>();
    return FlowPassage { *text, item ? BoardMarkdown::inlineCommands(item->text) : QStringList {} };
}

bool BoardFlowPassages::canExtras(const std::optional<BoardView> &board, bool isReadOnly)
{
    return board && board->extras && !isReadOnly;
}

bool BoardFlowPassages::canAsk(const std::optional<BoardView> &board, bool isReadOnly)
{
    // `canExtras` goes first because it proves that both the board and its extras are there to
    // dereference.
    return canExtras(board, isReadOnly) && board->extras->canBtw;
}

void BoardFlowPassages::perform(const PassageMenuAction &action, const QString &text,
    const std::optional<QString> &source, const std::optional<QString> &clickedPassageText, AppStore &store,
    const QString &sessionID, const std::function<void(const QString &)> &copy)
{
    // The first value that is set wins, even an empty string; the passage's own text is the last
    // resort.
    const QString sourceText = source ? *source : clickedPassageText ? *clickedPassageText : text;
    auto request = [&](PassageRequest::Kind kind) {
        store.startPassageRequest(sessionID, kind, text, sourceText, std::nullopt);
    };
    using K = PassageMenuAction::Kind;
    switch (action.kind) {
    case K::expand:
        request(PassageRequest::Kind::expand);
        break;
    case K::superAsk:
        request(PassageRequest::Kind::superAsk);
        break;
    case K::ask:
        request(PassageRequest::Kind::ask);
        break;
    case K::quote:
        store.quotePassage(sessionID, text);
        break;
    case K::copy:
        // Calling an empty `std::function` throws, so without a copy function the action does
        // nothing.
        if (copy)
            copy(text);
        break;
    case K::copyCommand:
        if (copy)
            copy(action.command);
        break;
    }
}

} // namespace halvery
