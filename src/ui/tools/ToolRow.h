#pragma once

// The tool row of the chat: one tool call, or a line of identical calls, as a card whose
// header names the call and whose opened details show each call's input and result. The
// row is a value: the cells that draw it (ToolRowView) build it from their entry and
// compare it to skip work. Where its open and full-result states live depends on the
// session: without a session id they are the row's own flags; with one they are read from
// the context (or the session state) and always written to the session state.
//
// The static helpers need nothing of a row and are shared with other views and the copy
// texts.

#include "ui/chat/rows/ChatRowContext.h"
#include "ui/chat/rows/ChatRowCost.h"
#include "ui/tools/ToolCallCopy.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;

struct ToolRow
{
    ChatItem item;
    QList<ChatItem> repeats;
    bool sessionIsWorking = false;
    QString sessionID;
    bool isInFold = false;
    std::optional<ChatCardFooter> footer;
    std::optional<ChatRowContext> context;

    // Reached from the view around the row; no part of equality.
    AppStore *store = nullptr;
    // Used only without a session id; no part of equality.
    bool localIsExpanded = false;
    bool localShowsAllLines = false;

    bool operator==(const ToolRow &other) const
    {
        return item == other.item && repeats == other.repeats && sessionIsWorking == other.sessionIsWorking
            && sessionID == other.sessionID && isInFold == other.isInFold && footer == other.footer
            && context == other.context;
    }

    // The item, then its repeats.
    [[nodiscard]] QList<ChatItem> calls() const;
    [[nodiscard]] qsizetype callCount() const { return 1 + repeats.size(); }
    [[nodiscard]] bool hasToggle() const { return bool(item.tool); }

    [[nodiscard]] bool isExpanded() const;
    // Only the item's id is stored: the repeats open and close with it.
    void setExpanded(bool expanded);
    void toggle();
    // Some call failed.
    [[nodiscard]] bool isError() const;
    // The session works and some call has no result yet.
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] bool showsDetails() const { return isExpanded() && item.tool; }
    // Closed and without footer: the card's bottom inset is the small one.
    [[nodiscard]] bool isSingleLine() const { return !showsDetails() && !footer; }

    // Whether a call's result (and edit diff) shows every line.
    [[nodiscard]] bool showsAllLines(const QString &itemID) const;
    void setShowsAllLines(const QString &itemID, bool shown);

    // The first call with images; none when no call has any.
    [[nodiscard]] const ChatItem *imagesCall() const;
    // The header's copy menu exists while the row is open.
    [[nodiscard]] bool hasCopyMenu() const { return isExpanded() && item.tool; }
    [[nodiscard]] bool isBash() const { return item.tool && item.tool->name == QLatin1String("Bash"); }

    // The text of one kind for one call of the row, with the session's chat and title (the
    // row's own calls and no title without a session). Empty without a tool call.
    [[nodiscard]] QString copyText(ToolCallCopy::Kind kind, const ChatItem &call) const;

    // One header line for a call on a board file, listed in the opened card of a line of
    // board writes.
    struct BoardCallHeader
    {
        QString itemID;
        QString toolName;
        QString symbolName;
        bool operator==(const BoardCallHeader &) const = default;
    };

    // The symbol of a call: the warning triangle for a failed call, else by tool name
    // (compared exactly): terminal, document, magnifier, two people, or a wrench.
    [[nodiscard]] static QString symbolName(const std::optional<QString> &toolName, bool isError);

    // One header per call when the first call wrote a board file; empty otherwise.
    [[nodiscard]] static QList<BoardCallHeader> boardCallHeaders(const QList<ChatItem> &calls);

    // Whether a summary names a file of the agent's board state folder.
    [[nodiscard]] static bool isBoardWrite(const QString &summary);
    // The header's title: the call's summary, or, when the server sent none,
    // one made from the tool and its input ("Read ~/a.ts", "Grep todo in src",
    // "Explore: Find the tests"); an unknown tool shows its display name.
    [[nodiscard]] static QString headerTitle(const ChatItem &item);

    // The prompt a "Task" or "Agent" call hands to its subagent, unchanged (not trimmed);
    // none for other tools, without a prompt or when the prompt is only white space.
    [[nodiscard]] static std::optional<QString> agentPrompt(const ToolCall &call);

    // The item's cost ("<$0.01" below half a cent, else "$%.2f"): its costUsd, or without
    // one its subagent run's total; none when that is absent or not above 0.
    [[nodiscard]] static std::optional<QString> costText(const ChatItem &item);
};

} // namespace halvery
