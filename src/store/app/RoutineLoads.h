#pragma once

// What the routines screen shows of a routine's on-demand requests: the
// outcome of its last run-now request and the load state of its file and
// run lists.

#include "wire/server/RoutineInfo.h"
#include "wire/server/RoutineRun.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <variant>

namespace halvery {

// A run-now request's outcome: the run the server started, or a message.
struct RoutineRunOutcome
{
    std::variant<RoutineRun, QString> value;

    static RoutineRunOutcome finished(RoutineRun run) { return { std::move(run) }; }
    static RoutineRunOutcome failed(QString message) { return { std::move(message) }; }
    [[nodiscard]] bool isFinished() const { return std::holds_alternative<RoutineRun>(value); }
    [[nodiscard]] const RoutineRun *run() const { return std::get_if<RoutineRun>(&value); }
    [[nodiscard]] const QString *message() const { return std::get_if<QString>(&value); }
    bool operator==(const RoutineRunOutcome &) const = default;
};

// A list loaded on demand: loading, loaded with its items, or failed with a
// message. No entry at all means never loaded (or cleared).
template <class Item> struct RoutineLoad
{
    enum class Kind { loading, loaded, failed };
    Kind kind = Kind::loading;
    QList<Item> items;
    QString message;

    static RoutineLoad loadingState() { return {}; }
    static RoutineLoad loadedState(QList<Item> items) { return { Kind::loaded, std::move(items), {} }; }
    static RoutineLoad failedState(QString message) { return { Kind::failed, {}, std::move(message) }; }
    bool operator==(const RoutineLoad &) const = default;
};

using RoutineFilesLoad = RoutineLoad<RoutineFile>;
using RoutineRunsLoad = RoutineLoad<RoutineRun>;

} // namespace halvery
