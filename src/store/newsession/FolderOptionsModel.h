#pragma once

// A folder's launch options as the options form edits them: built from the
// server's record and turned back into one for saving, such that a model
// nobody changed saves exactly the record it was built from (an absent flag
// left at its default stays absent, a settings-source text whose switches
// end as they began is sent back as it was).

#include "wire/server/FolderOptions.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct FolderOptionsModel
{
    std::optional<QString> model;
    std::optional<PermissionMode> permissionMode;
    std::optional<EffortLevel> effort;
    bool isUserSourceOn = true;
    bool isProjectSourceOn = true;
    bool isLocalSourceOn = true;
    bool isMCPStrict = false;
    bool isBoardOn = true;
    std::optional<QStringList> mcpConfigs;
    std::optional<QStringList> rawArgs;
    // The record the model was built from; editing never changes it.
    FolderOptions original;

    FolderOptionsModel() = default;
    explicit FolderOptionsModel(const FolderOptions &options);

    bool operator==(const FolderOptionsModel &) const = default;

    // The record to send when saving.
    [[nodiscard]] FolderOptions makeOptions() const;

    // The model aliases the pickers offer (LaunchChoices::knownModels()).
    [[nodiscard]] static const QStringList &knownModels();
    // "user", "project", "local": the known sources, in the order written.
    [[nodiscard]] static const QStringList &settingSourceOrder();

    // The sources a settingSources text turns on: all three when absent;
    // else the comma-separated names, spaces and tabs trimmed, empty pieces
    // dropped, case kept, unknown names kept.
    [[nodiscard]] static QSet<QString> enabledSources(const std::optional<QString> &settingSources);

private:
    [[nodiscard]] QSet<QString> currentSources() const;
    [[nodiscard]] std::optional<QString> settingSourcesValue() const;
};

} // namespace halvery
