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
    bool operator==(const PairBody &) const = default;
    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(
            req("code", &PairBody::code), req("name", &PairBody::name), req("platform", &PairBody::platform));
    }
};

struct RestoreBody
{
    QStringList ids;
    bool operator==(const RestoreBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("ids", &RestoreBody::ids)); }
};

struct RemoveFolderBody
{
    QString cwd;
    bool operator==(const RemoveFolderBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("cwd", &RemoveFolderBody::cwd)); }
};

struct RunBody
{
    QString command;
    bool operator==(const RunBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("command", &RunBody::command)); }
};

struct RoutineEnabledBody
{
    bool enabled = false;
    bool operator==(const RoutineEnabledBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("enabled", &RoutineEnabledBody::enabled)); }
};

struct OpenFolderBody
{
    QString path;
    QString editor;
    bool operator==(const OpenFolderBody &) const = default;
    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("path", &OpenFolderBody::path), req("editor", &OpenFolderBody::editor));
    }
};

struct SaveOptionsBody
{
    QString path;
    FolderOptions options;
    bool operator==(const SaveOptionsBody &) const = default;
    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("path", &SaveOptionsBody::path), req("options", &SaveOptionsBody::options));
    }
};

struct CompactAskBody
{
    std::optional<QString> instructions;
    bool operator==(const CompactAskBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::opt("instructions", &CompactAskBody::instructions)); }
};

// ---- reply wrappers (only decoded; every member required)

struct RoutineRunsBody
{
    QList<RoutineRun> runs;
    bool operator==(const RoutineRunsBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("runs", &RoutineRunsBody::runs)); }
};

struct RoutineRunBody
{
    RoutineRun run;
    bool operator==(const RoutineRunBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("run", &RoutineRunBody::run)); }
};

struct RoutineInfoBody
{
    RoutineInfo routine;
    bool operator==(const RoutineInfoBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("routine", &RoutineInfoBody::routine)); }
};

struct ClearedBody
{
    qint64 removed = 0;
    bool operator==(const ClearedBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("removed", &ClearedBody::removed)); }
};

struct RestoredBody
{
    qint64 restored = 0;
    bool operator==(const RestoredBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("restored", &RestoredBody::restored)); }
};

struct PeerGrantAnswer
{
    QString token;
    bool operator==(const PeerGrantAnswer &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("token", &PeerGrantAnswer::token)); }
};

struct WorkflowAgentChatBody
{
    QList<ChatItem> items;
    bool operator==(const WorkflowAgentChatBody &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("items", &WorkflowAgentChatBody::items)); }
};

} // namespace halvery::api
