#pragma once

#include "wire/chat/ChatFile.h"
#include "wire/chat/ChatImage.h"
#include "wire/chat/RunSummary.h"
#include "wire/chat/ScriptRun.h"
#include "wire/chat/SubagentRun.h"
#include "wire/session/TurnCost.h"
#include "wire/chat/WorkflowRun.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// What a chat item is (tolerant).
enum class ChatItemKind { person, claude, tool, notice, unknown };

// A notice's level (strict); "error" marks an error notice.
enum class ChatNoticeLevel { error };

// How a turn ended (strict). Readers treat an absent outcome as `worked`.
enum class ChatItemTurnOutcome { worked, interrupted, failed };

// What kind of hidden item this is (tolerant).
enum class ChatHiddenKind {
    reminder,
    promptNote,
    compactionSummary,
    localCommand,
    rename,
    thinking,
    endTurn,
    attachment,
    systemPrompt,
    endTurnRefusal,
    taskNotification,
    compactionContinuation,
    stopHookFeedback,
    unknown
};

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<ChatItemKind>
{
    using E = ChatItemKind;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::person, "person" }, EnumEntry<E> { E::claude, "claude" },
        EnumEntry<E> { E::tool, "tool" }, EnumEntry<E> { E::notice, "notice" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<ChatNoticeLevel>
{
    using E = ChatNoticeLevel;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::error, "error" } };
};

template <> struct EnumInfo<ChatItemTurnOutcome>
{
    using E = ChatItemTurnOutcome;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::worked, "worked" },
        EnumEntry<E> { E::interrupted, "interrupted" }, EnumEntry<E> { E::failed, "failed" } };
};

template <> struct EnumInfo<ChatHiddenKind>
{
    using E = ChatHiddenKind;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::reminder, "reminder" },
        EnumEntry<E> { E::promptNote, "promptNote" }, EnumEntry<E> { E::compactionSummary, "compactionSummary" },
        EnumEntry<E> { E::localCommand, "localCommand" }, EnumEntry<E> { E::rename, "rename" },
        EnumEntry<E> { E::thinking, "thinking" }, EnumEntry<E> { E::endTurn, "endTurn" },
        EnumEntry<E> { E::attachment, "attachment" }, EnumEntry<E> { E::systemPrompt, "systemPrompt" },
        EnumEntry<E> { E::endTurnRefusal, "endTurnRefusal" }, EnumEntry<E> { E::taskNotification, "taskNotification" },
        EnumEntry<E> { E::compactionContinuation, "compactionContinuation" },
        EnumEntry<E> { E::stopHookFeedback, "stopHookFeedback" }, EnumEntry<E> { E::unknown, "unknown" } };
};

} // namespace halvery::wire

namespace halvery {

// The tool call of a `tool` item.
struct ToolCall
{
    QString useId; // items of a subagent started by this call name it in parentToolUseId
    QString name;
    QString input; // a JSON object written out as text; may be cut short
    std::optional<QString> result; // absent while the call runs
    std::optional<bool> isError;
    std::optional<qint64> inputCutAt; // characters after which `input` was cut
    std::optional<qint64> resultCutAt; // characters after which `result` was cut
    std::optional<double> resultAt; // ms since 1970
    std::optional<QString> resultPath; // server-side file holding the full result
    std::optional<QString> inputPath; // server-side file holding the full input

    bool operator==(const ToolCall &) const = default;

    [[nodiscard]] bool isRunning() const { return !result.has_value(); }

    // resultAt minus the `at` of the call's item, in ms; nothing while the
    // result time is unknown.
    [[nodiscard]] std::optional<double> durationMs(double itemAt) const
    {
        if (!resultAt)
            return std::nullopt;
        return *resultAt - itemAt;
    }

    static auto wireFields();
};

// One entry of a session's chat: a prompt, a reply, a tool call or a notice.
// Identified by `id`; an update arrives as an item with the same id.
// A present false or empty array is kept and written back; only absent
// values are left out.
//
// A long session holds tens of thousands of items, so the members that most
// items lack are kept out of line (SharedOptional: one pointer when absent,
// shared between copies); they read and write like std::optional.
struct ChatItem
{
    QString id;
    double at = 0; // ms since 1970
    ChatItemKind kind = ChatItemKind::unknown;
    QString text;
    SharedOptional<ToolCall> tool;
    SharedOptional<TurnCost> cost; // the whole turn's cost
    std::optional<qint64> workedMs;
    std::optional<ChatItemTurnOutcome> turnOutcome;
    SharedOptional<QList<ChatImage>> images;
    SharedOptional<QList<ChatFile>> files;
    std::optional<QString> parentToolUseId; // on items of a subagent's own transcript
    SharedOptional<QString> sender; // on a relayed notice
    std::optional<QString> messageId; // the model call that produced the item
    SharedOptional<SubagentRun> subagent;
    std::optional<bool> queued;
    std::optional<bool> removed;
    std::optional<ChatNoticeLevel> level;
    std::optional<bool> hasBoardSnapshot;
    std::optional<double> costUsd;
    SharedOptional<WorkflowRun> workflow;
    SharedOptional<ScriptRun> script;
    SharedOptional<RunSummary> runSummary;
    SharedOptional<QString> sentBy; // "server": sent by the server after a restart
    SharedOptional<TurnCost> callCost; // the cost of the model call that produced the item
    std::optional<ChatHiddenKind> hidden;
    SharedOptional<QString> attachmentType;
    std::optional<bool> showsFullText;

    bool operator==(const ChatItem &) const = default;

    // A notice whose level is error.
    [[nodiscard]] bool isErrorNotice() const { return kind == ChatItemKind::notice && level == ChatNoticeLevel::error; }

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ToolCall)
HALVERY_WIRE_EXTERN(halvery::ChatItem)
// Every member moves with its bytes: lists of items grow by reallocation.
Q_DECLARE_TYPEINFO(halvery::ChatItem, Q_RELOCATABLE_TYPE);
