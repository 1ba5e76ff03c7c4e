#pragma once

// The texts the board settings sheet shows for the server's board options and
// prompts: option titles, the section and titles of each prompt, labels of
// choice values, why an option has no effect now, values as shown, and the
// label of the reset action. Keys this catalog does not list take their texts
// from the server's own name for the option.

#include "wire/board/BoardConfigView.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

namespace BoardSettingNames {

struct Prompt
{
    QString section;
    QString title;
    QString fullTitle;
    bool operator==(const Prompt &) const = default;
};

[[nodiscard]] QString title(const BoardConfigSetting &setting);
[[nodiscard]] Prompt prompt(const BoardConfigSetting &setting);
[[nodiscard]] QString choice(const QString &raw);
[[nodiscard]] std::optional<QString> unusedReason(const BoardConfigSetting &setting);
[[nodiscard]] QString value(const BoardConfigValue &value, const BoardConfigSetting &setting);
// A whole number toward zero; one that is not finite or past the signed 64-bit
// range shows as QString::number writes it.
[[nodiscard]] QString wholeNumber(double x);
[[nodiscard]] QString reset(const BoardConfigSetting &setting, BoardConfigScope scope);

} // namespace BoardSettingNames

} // namespace halvery
