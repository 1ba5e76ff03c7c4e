#pragma once

// A folder's saved launch options, the launch defaults that apply to it, and
// the server-wide default permission mode.

#include "wire/session/SessionInfo.h"

namespace halvery {

// Every field is optional: a folder that does not set one gets the server's
// default.
struct FolderOptions
{
    std::optional<QString> model;
    std::optional<PermissionMode> permissionMode;
    std::optional<EffortLevel> effort;
    std::optional<QString> settingSources;
    std::optional<bool> mcpStrict;
    std::optional<QStringList> mcpConfigs;
    std::optional<QStringList> rawArgs;
    std::optional<bool> board;

    bool operator==(const FolderOptions &) const = default;

    static auto wireFields();
};

// The model and permission mode that a new session gets.
struct FolderLaunchDefaults
{
    QString model;
    PermissionMode permissionMode = PermissionMode::unknown;

    bool operator==(const FolderLaunchDefaults &) const = default;

    static auto wireFields();
};

// What the client needs to show or prefill a folder's launch options: the
// options' keys stand flat in the object beside the two defaults. Only read.
struct FolderLaunchInfo
{
    FolderOptions options;
    std::optional<FolderLaunchDefaults> launchDefaults;
    std::optional<FolderLaunchDefaults> serverDefaults;

    bool operator==(const FolderLaunchInfo &) const = default;

    static auto wireFields();
};

// The server-wide launch default; absent means no server-wide choice.
struct LaunchDefaultsSetting
{
    std::optional<PermissionMode> permissionMode;

    bool operator==(const LaunchDefaultsSetting &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::FolderOptions)
HALVERY_WIRE_EXTERN(halvery::FolderLaunchDefaults)
HALVERY_WIRE_EXTERN(halvery::FolderLaunchInfo)
HALVERY_WIRE_EXTERN(halvery::LaunchDefaultsSetting)
