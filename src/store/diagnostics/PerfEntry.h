#pragma once

// One line of the performance log: a main-thread stall, a burst of late
// frames or a system diagnostic, with the stack, what the window showed and
// the recent actions where the kind has them. Only written, never read.

#include "wire/coding/WireCoding.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// One frame of a stalled main thread.
struct PerfFrame
{
    QString image; // file name of the loaded image, "?" when none
    std::optional<QString> uuid; // the image's GNU build id in hex
    qint64 offset = 0; // address minus the image's load address (the address without an image)
    std::optional<QString> symbol; // nearest symbol at or below, raw

    bool operator==(const PerfFrame &) const = default;
    static auto wireFields();
};

// A recent action and how long before the event it happened.
struct PerfAction
{
    QString name;
    qint64 msAgo = 0;

    bool operator==(const PerfAction &) const = default;
    static auto wireFields();
};

// What the current window showed.
struct PerfContextSnapshot
{
    std::optional<QString> selectedSession;
    std::optional<QString> paneMode; // "chat", "both", "board"
    bool isWorking = false;
    qint64 chatItems = 0;
    qint64 boardBlocks = 0;

    bool operator==(const PerfContextSnapshot &) const = default;
    static auto wireFields();
};

enum class PerfEntryKind { stall, frames, metrickit };

struct PerfEntry
{
    using Kind = PerfEntryKind;

    Kind kind = Kind::stall;
    QString at; // ISO 8601 UTC with milliseconds and "Z"
    QString build;
    QString platform;
    std::optional<qint64> ms;
    std::optional<qint64> missedFrames;
    std::optional<QList<PerfFrame>> stack;
    std::optional<PerfContextSnapshot> context;
    std::optional<QList<PerfAction>> actions;
    std::optional<QString> diagnosticType;
    std::optional<QString> diagnostic;

    bool operator==(const PerfEntry &) const = default;
    static auto wireFields();

    // An entry of `kind` that began at `atMs` (ms since 1970), with this
    // build's number ("?" when unknown) and the platform filled in.
    [[nodiscard]] static PerfEntry make(Kind kind, double atMs);
    // 2026-03-01T09:15:02.250Z
    [[nodiscard]] static QString formatTime(double atMs);
    // The build number written into entries.
    [[nodiscard]] static QString buildNumber();
};

} // namespace halvery

template <> struct halvery::wire::EnumInfo<halvery::PerfEntryKind>
{
    using E = halvery::PerfEntryKind;
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array entries = { EnumEntry<E> { E::stall, "stall" }, EnumEntry<E> { E::frames, "frames" },
        EnumEntry<E> { E::metrickit, "metrickit" } };
};

HALVERY_WIRE_EXTERN(halvery::PerfFrame)
HALVERY_WIRE_EXTERN(halvery::PerfAction)
HALVERY_WIRE_EXTERN(halvery::PerfContextSnapshot)
HALVERY_WIRE_EXTERN(halvery::PerfEntry)
