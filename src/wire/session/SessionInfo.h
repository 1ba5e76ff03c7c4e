#pragma once

// The summary record of one session, with the enums and small records it
// carries, and the records that travel beside it (WaitingDue, AwakeState,
// SessionForkBoard).

#include "wire/session/PermissionRequest.h"
#include "wire/coding/WireCoding.h"

namespace halvery {

// ---------------------------------------------------------------- enums

// Lifecycle state of a session (tolerant).
enum class SessionStatus { starting, idle, queued, working, permission, ended, unknown };

// Permission mode of a session, a folder's launch options or a new session
// (tolerant). `default_` and `auto_` carry a trailing underscore because their
// names are C++ keywords; their raw strings are "default" and "auto".
enum class PermissionMode { default_, acceptEdits, bypassPermissions, plan, dontAsk, auto_, unknown };

// Reasoning effort, rising from low to max (tolerant).
enum class EffortLevel { low, medium, high, xhigh, max, unknown };

// Why an ended session ended (tolerant); `serverRestart` is "server-restart".
enum class EndedReason { stopped, serverRestart, error, unknown };

// How the last turn ended (tolerant).
enum class TurnEnd { waits, continues, unknown };

// A long-running activity under way (tolerant).
enum class SessionActivity { compacting, compactSummary, unknown };

// What the session needs from the user (strict; read leniently inside
// SessionInfo, where a bad value reads as absent).
enum class SessionAttention { permission, input, done };

// What runs in a background task (strict).
enum class BackgroundTaskKind { script, agent };

// What a fork does with the board (strict).
enum class SessionForkBoard { keep, keepAndSummarize };

} // namespace halvery

namespace halvery::wire {

template <> struct EnumInfo<SessionStatus>
{
    using E = SessionStatus;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::starting, "starting" }, EnumEntry<E> { E::idle, "idle" },
        EnumEntry<E> { E::queued, "queued" }, EnumEntry<E> { E::working, "working" },
        EnumEntry<E> { E::permission, "permission" }, EnumEntry<E> { E::ended, "ended" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<PermissionMode>
{
    using E = PermissionMode;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::default_, "default" },
        EnumEntry<E> { E::acceptEdits, "acceptEdits" }, EnumEntry<E> { E::bypassPermissions, "bypassPermissions" },
        EnumEntry<E> { E::plan, "plan" }, EnumEntry<E> { E::dontAsk, "dontAsk" }, EnumEntry<E> { E::auto_, "auto" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<EffortLevel>
{
    using E = EffortLevel;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::low, "low" }, EnumEntry<E> { E::medium, "medium" },
        EnumEntry<E> { E::high, "high" }, EnumEntry<E> { E::xhigh, "xhigh" }, EnumEntry<E> { E::max, "max" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<EndedReason>
{
    using E = EndedReason;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::stopped, "stopped" },
        EnumEntry<E> { E::serverRestart, "server-restart" }, EnumEntry<E> { E::error, "error" },
        EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<TurnEnd>
{
    using E = TurnEnd;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::waits, "waits" },
        EnumEntry<E> { E::continues, "continues" }, EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<SessionActivity>
{
    using E = SessionActivity;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries { EnumEntry<E> { E::compacting, "compacting" },
        EnumEntry<E> { E::compactSummary, "compactSummary" }, EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct EnumInfo<SessionAttention>
{
    using E = SessionAttention;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::permission, "permission" },
        EnumEntry<E> { E::input, "input" }, EnumEntry<E> { E::done, "done" } };
};

template <> struct EnumInfo<BackgroundTaskKind>
{
    using E = BackgroundTaskKind;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::script, "script" }, EnumEntry<E> { E::agent, "agent" } };
};

template <> struct EnumInfo<SessionForkBoard>
{
    using E = SessionForkBoard;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries { EnumEntry<E> { E::keep, "keep" },
        EnumEntry<E> { E::keepAndSummarize, "keepAndSummarize" } };
};

} // namespace halvery::wire

namespace halvery {

// ---------------------------------------------------------------- small records

// Use of the model's context window.
struct ContextUsage
{
    qint64 usedTokens = 0;
    qint64 windowTokens = 0;
    double percent = 0; // 0 to 100

    bool operator==(const ContextUsage &) const = default;

    static auto wireFields();
};

// A task that runs in the background of a session.
struct BackgroundTask
{
    QString taskId;
    BackgroundTaskKind kind = BackgroundTaskKind::script;
    QString description;
    std::optional<QString> toolUseId;
    std::optional<QString> parentTaskId;
    std::optional<double> startedAt;

    bool operator==(const BackgroundTask &) const = default;

    static auto wireFields();
};

// The routine that started a session.
struct RoutineSession
{
    QString id;
    QString name;

    bool operator==(const RoutineSession &) const = default;

    static auto wireFields();
};

// The server's signal that a waiting session is due for a notification. Its
// keys sit in the message object beside the message's type tag.
struct WaitingDue
{
    QString id;
    double waitingSince = 0;
    QString title;
    QString body;
    std::optional<QString> requestId;
    std::optional<QString> notificationId;

    bool operator==(const WaitingDue &) const = default;

    static auto wireFields();
};

// The server's keep-awake state.
struct AwakeState
{
    bool isEnabled = false;
    bool isHeld = false;

    bool operator==(const AwakeState &) const = default;

    static auto wireFields();
};

// ---------------------------------------------------------------- SessionInfo

// One session's summary, as the server keeps it and the client shows it
// everywhere. Identified by `id`. Times are ms since 1970.
struct SessionInfo
{
    QString id;
    QString sessionId;
    QString cwd;
    QString title;
    SessionStatus status = SessionStatus::unknown;
    QString model;
    PermissionMode permissionMode = PermissionMode::unknown;
    double createdAt = 0;
    double updatedAt = 0;
    std::optional<EndedReason> endedReason;
    std::optional<QString> error;
    std::optional<EffortLevel> effort;
    std::optional<double> costUsd;
    std::optional<qint64> cacheWriteTokens;
    std::optional<ContextUsage> context;
    std::optional<double> waitingSince;
    std::optional<QString> waitingReason;
    std::optional<QString> preview;
    std::optional<double> turnFailedAt;
    std::optional<double> workingSince;
    std::optional<double> seenBoardAt;
    std::optional<double> seenWaitSince;
    std::optional<double> boardUpdatedAt;
    std::optional<double> lastReplyAt;
    std::optional<double> cacheTouchedAt;
    std::optional<qint64> cacheTtlSeconds;
    std::optional<double> cacheRewriteUsd;
    std::optional<bool> noTurnYet;
    std::optional<bool> boardOff;
    std::optional<bool> backgroundTasksOff;
    std::optional<bool> folderMissing;
    std::optional<bool> asleep;
    std::optional<double> finishedAt;
    std::optional<double> archivedAt;
    std::optional<QString> sessionRef;
    std::optional<TurnEnd> turnEnd;
    std::optional<double> liveSince;
    std::optional<QString> agent;
    std::optional<qint64> openPicks;
    std::optional<qint64> openChecks;
    std::optional<QString> progress;
    std::optional<SessionActivity> activity;
    std::optional<PendingPermissionInfo> permission;
    std::optional<QList<BackgroundTask>> background;
    std::optional<SessionAttention> attention;
    std::optional<RoutineSession> routine;
    std::optional<bool> transcriptMissing;

    bool operator==(const SessionInfo &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ContextUsage)
HALVERY_WIRE_EXTERN(halvery::BackgroundTask)
HALVERY_WIRE_EXTERN(halvery::RoutineSession)
HALVERY_WIRE_EXTERN(halvery::WaitingDue)
HALVERY_WIRE_EXTERN(halvery::AwakeState)
HALVERY_WIRE_EXTERN(halvery::SessionInfo)
