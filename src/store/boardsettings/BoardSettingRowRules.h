#pragma once

// The rules of one board option's row, apart from its widgets: which keys are
// drawn indented or described, the entries of a choice, the number field's
// prompt, unit and draft, and what committing a typed number does.

#include "wire/board/BoardConfigView.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery::BoardSettingRowRules {

// Drawn 18 points in: the options that depend on another one.
[[nodiscard]] bool isSubOption(const QString &key);
// Shown with their description under the row.
[[nodiscard]] bool isDescribed(const QString &key);
// The description, then the reason the option has no effect now, one a line.
[[nodiscard]] QString help(const BoardConfigSetting &setting);

// The server's choices, the current text value first when it is not among them.
[[nodiscard]] QStringList entries(const BoardConfigSetting &setting);
// The entry's label, " (default)" after the default's.
[[nodiscard]] QString entryLabel(const BoardConfigSetting &setting, const QString &raw);
// The raw value the picker shows; empty for none.
[[nodiscard]] QString shownChoice(const BoardConfigSetting &setting);
// What picking `raw` sends: nothing when it repeats the option's own value.
[[nodiscard]] std::optional<BoardConfigValue> pick(const BoardConfigSetting &setting, const QString &raw);
[[nodiscard]] bool shownFlag(const BoardConfigSetting &setting);

// The grey prompt of the number field: the inherited number, if any.
[[nodiscard]] QString placeholder(const BoardConfigSetting &setting);
// "tokens", "s" or nothing, by the key's ending.
[[nodiscard]] QString unit(const QString &key);
// The field's text after a synchronisation: the option's own number, else empty.
[[nodiscard]] QString syncedDraft(const BoardConfigSetting &setting);

struct NumberCommit
{
    enum class Action { none, reset, set, sync };
    Action action = Action::none;
    double value = 0; // for set
    std::optional<QString> problem; // the message under the row afterwards
    bool operator==(const NumberCommit &) const = default;
};
// Committing the field's text `draft` in `scope`.
[[nodiscard]] NumberCommit commitNumber(
    const QString &draft, const BoardConfigSetting &setting, BoardConfigScope scope);

} // namespace halvery::BoardSettingRowRules
