#pragma once

// The side features of a board: tl;dr and tidy results, side-question
// threads, which actions the board offers now, and the outcome of the last
// passage lookup.

#include "wire/coding/WireCoding.h"

namespace halvery {

enum class ExtraRunState { running, done, failed, unknown };

enum class BoardSelectionMissReason { notFound, ambiguous };

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::ExtraRunState>
{
    using E = halvery::ExtraRunState;
    static constexpr EnumKind kind = EnumKind::Tolerant;
    static constexpr std::array entries = { EnumEntry<E> { E::running, "running" }, EnumEntry<E> { E::done, "done" },
        EnumEntry<E> { E::failed, "failed" }, EnumEntry<E> { E::unknown, "unknown" } };
};

template <> struct halvery::wire::EnumInfo<halvery::BoardSelectionMissReason>
{
    using E = halvery::BoardSelectionMissReason;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries
        = { EnumEntry<E> { E::notFound, "notFound" }, EnumEntry<E> { E::ambiguous, "ambiguous" } };
};

namespace halvery {

// A short remark shown with an extra's result.
struct ExtraResultNote
{
    QString text;
    bool isError = false;

    bool operator==(const ExtraResultNote &) const = default;

    static auto wireFields();
};

// The outcome of one extra: the tl;dr, the tidy, or a thread's summary.
struct ExtraResult
{
    ExtraRunState state = ExtraRunState::unknown;
    QString title;
    std::optional<QString> text;
    std::optional<QString> ageText;
    std::optional<QString> cost;
    bool isOpen = false;
    bool isStale = false;
    bool isRefreshing = false;
    std::optional<ExtraResultNote> note;

    bool operator==(const ExtraResult &) const = default;

    static auto wireFields();
};

// One question of a side-question thread and its answer.
struct ThreadAnswer
{
    qint64 index = 0;
    QString question;
    ExtraRunState state = ExtraRunState::unknown;
    std::optional<QString> text {};
    std::optional<QString> cost {};
    bool isOpen = false;

    bool operator==(const ThreadAnswer &) const = default;

    static auto wireFields();
};

// Where on the board a thread hangs.
struct ThreadAnchor
{
    qint64 block = 0;
    qint64 line = 0;

    bool operator==(const ThreadAnchor &) const = default;

    static auto wireFields();
};

// One side-question thread. `actions` holds complete press keys of the form
// "t-<id>-<action>".
struct BoardThread
{
    QString id;
    QString title;
    QList<ThreadAnswer> answers;
    bool canFollowUp = false;
    QStringList actions;
    std::optional<ExtraResult> summary;
    std::optional<ThreadAnchor> anchor;
    std::optional<QString> passage;

    bool operator==(const BoardThread &) const = default;

    // The press key of one of this thread's actions ("detail", "summary", ...).
    [[nodiscard]] QString actionKey(const QString &action) const
    {
        return QStringLiteral("t-") + id + QLatin1Char('-') + action;
    }
    [[nodiscard]] bool offers(const QString &action) const { return actions.contains(actionKey(action)); }

    static auto wireFields();
};

// The passage that the server located for the last selection.
struct BoardSelection
{
    QString text;
    bool hasAsk = false;

    bool operator==(const BoardSelection &) const = default;

    static auto wireFields();
};

// The passage that the server could not locate, and why.
struct BoardSelectionMiss
{
    QString text;
    BoardSelectionMissReason reason = BoardSelectionMissReason::notFound;

    bool operator==(const BoardSelectionMiss &) const = default;

    static auto wireFields();
};

struct BoardExtras
{
    std::optional<ExtraResult> tldr;
    std::optional<ExtraResult> tidy;
    QList<BoardThread> threads;
    bool canBtw = false;
    bool canTldr = false;
    bool canTidy = false;
    std::optional<BoardSelection> selection;
    std::optional<BoardSelectionMiss> selectionMiss;

    bool operator==(const BoardExtras &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ExtraResultNote)
HALVERY_WIRE_EXTERN(halvery::ExtraResult)
HALVERY_WIRE_EXTERN(halvery::ThreadAnswer)
HALVERY_WIRE_EXTERN(halvery::ThreadAnchor)
HALVERY_WIRE_EXTERN(halvery::BoardThread)
HALVERY_WIRE_EXTERN(halvery::BoardSelection)
HALVERY_WIRE_EXTERN(halvery::BoardSelectionMiss)
HALVERY_WIRE_EXTERN(halvery::BoardExtras)
