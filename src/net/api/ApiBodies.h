/*
 * Declares plain structs that each stand for one JSON object exchanged with the server. Each pairs
 * its data with a memberwise comparison and a key table that is only declared here and defined in
 * the source file. Code that includes this header relies on the extern macros at the end for the
 * conversion.
 */
#pragma once

// Request bodies and one-member reply wrappers of the server's HTTP API,
// private to ServerClient (StartBody and RoutineFilesBody live with the wire
// records).

#include "wire/chat/ChatItem.h"
#include "wire/server/RoutineInfo.h"
#include "wire/server/RoutineRun.h"
#include "wire/server/FolderOptions.h"

namespace halvery::api {

// ---- request bodies (only encoded)

struct PairBody
{
    QString code;
    QString name;
    QString platform;
    // Compares all members, so one added later is included by itself, provided its type can be
    // compared.
    bool operator==(const PairBody &) const = default;
    // The return type is deduced from a body that is not in this header, so a file that includes
    // only the header cannot call it.
    static auto wireFields();
};

struct RestoreBody
{
    QStringList ids;
    bool operator==(const RestoreBody &) const = default;
    static auto wireFields();
};

struct RemoveFolderBody
{
    QString cwd;
    bool operator==(const RemoveFolderBody &) const = default;
    static auto wireFields();
};

struct RunBody
{
    QString command;
    bool operator==(const RunBody &) const = default;
    static auto wireFields();
};

struct RoutineEnabledBody
{
    // A plain bool has no value until it is set, so it is given one here.
    bool enabled = false;
    bool operator==(const RoutineEnabledBody &) const = default;
    static auto wireFields();
};

struct OpenFolderBody
{
    QString path;
    QString editor;
    bool operator==(const OpenFolderBody &) const = default;
    static auto wireFields();
};

struct SaveOptionsBody
{
    QString path;
    // The defaulted comparison below works only while FolderOptions has an equality operator of
    // its own.
    FolderOptions options;
    bool operator==(const SaveOptionsBody &) const = default;
    static auto wireFields();
};

struct CompactAskBody
{
    // No instructions and empty instructions are different states, and two bodies that differ only
    // in this compare unequal.
    std::optional<QString> instructions;
    bool operator==(const CompactAskBody &) const = default;
    static auto wireFields();
};

// ---- reply wrappers (only decoded; every member required)

struct RoutineRunsBody
{
    QList<RoutineRun> runs;
    bool operator==(const RoutineRunsBody &) const = default;
    static auto wireFields();
};

struct RoutineRunBody
{
    RoutineRun run;
    bool operator==(const RoutineRunBody &) const = default;
    static auto wireFields();
};

struct RoutineInfoBody
{
    RoutineInfo routine;
    bool operator==(const RoutineInfoBody &) const = default;
    static auto wireFields();
};

struct ClearedBody
{
    // Given a start value for the same reason as a bool: unlike a QString or QList, a plain
    // integer does not begin empty.
    qint64 removed = 0;
    bool operator==(const ClearedBody &) const = default;
    static auto wireFields();
};

struct RestoredBody
{
    qint64 restored = 0;
    bool operator==(const RestoredBody &) const = default;
    static auto wireFields();
};

struct PeerGrantAnswer
{
    QString token;
    bool operator==(const PeerGrantAnswer &) const = default;
    static auto wireFields();
};

struct WorkflowAgentChatBody
{
    QList<ChatItem> items;
    bool operator==(const WorkflowAgentChatBody &) const = default;
    static auto wireFields();
};

} // namespace halvery::api

// Placed outside the namespace, with full names. A new record needs a line here, its table, and a
// matching codec line in the source file.
HALVERY_WIRE_EXTERN(halvery::api::PairBody)
HALVERY_WIRE_EXTERN(halvery::api::RestoreBody)
HALVERY_WIRE_EXTERN(halvery::api::RemoveFolderBody)
HALVERY_WIRE_EXTERN(halvery::api::RunBody)
HALVERY_WIRE_EXTERN(halvery::api::RoutineEnabledBody)
HALVERY_WIRE_EXTERN(halvery::api::OpenFolderBody)
HALVERY_WIRE_EXTERN(halvery::api::SaveOptionsBody)
HALVERY_WIRE_EXTERN(halvery::api::CompactAskBody)
HALVERY_WIRE_EXTERN(halvery::api::RoutineRunsBody)
HALVERY_WIRE_EXTERN(halvery::api::RoutineRunBody)
HALVERY_WIRE_EXTERN(halvery::api::RoutineInfoBody)
HALVERY_WIRE_EXTERN(halvery::api::ClearedBody)
HALVERY_WIRE_EXTERN(halvery::api::RestoredBody)
HALVERY_WIRE_EXTERN(halvery::api::PeerGrantAnswer)
HALVERY_WIRE_EXTERN(halvery::api::WorkflowAgentChatBody)
