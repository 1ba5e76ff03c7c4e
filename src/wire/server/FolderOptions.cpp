/*
 * Maps saved launch options and launch defaults to and from JSON. The options are optional
 * throughout, and FolderLaunchInfo reuses their table by flattening it, so a new option appears in
 * both records at once.
 */
#include "wire/server/FolderOptions.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::FolderOptions::wireFields()
{
    using namespace wire;
    using T = FolderOptions;
    return std::make_tuple(opt("model", &T::model), opt("permissionMode", &T::permissionMode),
        opt("effort", &T::effort), opt("settingSources", &T::settingSources), opt("mcpStrict", &T::mcpStrict),
        opt("mcpConfigs", &T::mcpConfigs), opt("rawArgs", &T::rawArgs), opt("board", &T::board));
}

auto halvery::FolderLaunchDefaults::wireFields()
{
    using namespace wire;
    using T = FolderLaunchDefaults;
    // Both values are required here, so defaults are either complete or, in FolderLaunchInfo,
    // absent as a whole.
    return std::make_tuple(req("model", &T::model), req("permissionMode", &T::permissionMode));
}

auto halvery::FolderLaunchInfo::wireFields()
{
    using namespace wire;
    using T = FolderLaunchInfo;
    // Because the options lie flat, no option may be named `launchDefaults` or `serverDefaults`.
    return std::make_tuple(
        flat(&T::options), opt("launchDefaults", &T::launchDefaults), opt("serverDefaults", &T::serverDefaults));
}

auto halvery::LaunchDefaultsSetting::wireFields()
{
    return std::make_tuple(wire::opt("permissionMode", &LaunchDefaultsSetting::permissionMode));
}

HALVERY_WIRE_CODEC(halvery::FolderOptions)
HALVERY_WIRE_CODEC(halvery::FolderLaunchDefaults)
HALVERY_WIRE_CODEC(halvery::FolderLaunchInfo)
HALVERY_WIRE_CODEC(halvery::LaunchDefaultsSetting)
