#pragma once

// What the routine screen's open-in menu shows, as a comparable value: the
// menu is rebuilt only when this changes. Pure.

#include "store/routines/RoutineSheetModel.h"
#include "wire/server/RoutineInfo.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct RoutineOpenMenu
{
    QString folder; // the folder of the routine's main file
    std::optional<QString> filePath; // the selected file, inside `folder`
    std::optional<QString> fileText; // the selected file's text
    bool isReadOnly = false;
    bool offersOpeners = true; // the server offers "openFolder"

    bool operator==(const RoutineOpenMenu &) const = default;

    // The file of the model's selection; none for any other selection and
    // for a name no listed file has.
    [[nodiscard]] static std::optional<RoutineFile> selectedFile(const RoutineSheetModel &model);
    // No file items for a name that would aim the request elsewhere: one
    // holding "/", ".", "..", or nothing.
    [[nodiscard]] static RoutineOpenMenu make(const RoutineInfo &routine, const std::optional<RoutineFile> &file,
        bool isReadOnly, const QSet<QString> &unavailable);
    // "routineOpen:<routine id>:<file name>" (nothing after the second colon
    // without a selected file).
    [[nodiscard]] static QString key(const QString &routineID, const std::optional<RoutineFile> &file);
};

} // namespace halvery
