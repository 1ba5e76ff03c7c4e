#pragma once

// What the routine screen of a window shows of one routine and how its keys
// move through it: the routine's files, a run-now request in flight, its runs
// with neighbouring skipped or busy runs folded into groups, the groups shown
// open and the selected row. A value kept in the window's shell state and
// replaced by the empty model whenever the shown routine changes.

#include "net/text/MarkedText.h"
#include "store/routines/RoutineRunGroup.h"
#include "wire/server/FolderEntry.h"
#include "wire/server/RoutineRun.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// A row named by what stays the same while the lists are rebuilt.
struct RoutineSheetSelection
{
    enum class Kind { file, running, run, group };
    Kind kind = Kind::running;
    QString fileName; // file
    double at = 0; // run: the run's time; group: its newest run's time

    [[nodiscard]] static RoutineSheetSelection file(QString name) { return { Kind::file, std::move(name), 0 }; }
    [[nodiscard]] static RoutineSheetSelection running() { return { Kind::running, {}, 0 }; }
    [[nodiscard]] static RoutineSheetSelection run(double at) { return { Kind::run, {}, at }; }
    [[nodiscard]] static RoutineSheetSelection group(double newestAt) { return { Kind::group, {}, newestAt }; }

    bool operator==(const RoutineSheetSelection &) const = default;
};

[[nodiscard]] size_t qHash(const RoutineSheetSelection &selection, size_t seed = 0) noexcept;

// One visible row.
struct RoutineSheetRow
{
    enum class Kind { file, running, run, group };
    Kind kind = Kind::running;
    RoutineFile file; // file
    MarkedText fileName; // file: its name as the list shows it, hidden characters as marks
    RoutineRun run; // run
    qsizetype index = 0; // run: its position among the runs
    RoutineRunGroup group; // group
    bool isOpen = false; // group

    bool operator==(const RoutineSheetRow &) const = default;

    [[nodiscard]] RoutineSheetSelection selection() const;
};

// The keys the list understands; "up", "down", "left", "right", "return".
enum class RoutineSheetKey { up, down, left, right, returnKey };

[[nodiscard]] QString rawValue(RoutineSheetKey key);
// None for any other text.
[[nodiscard]] std::optional<RoutineSheetKey> routineSheetKey(const QString &raw);

// What a key press did.
struct RoutineSheetKeyResult
{
    enum class Kind { handled, ignored, openSession };
    Kind kind = Kind::ignored;
    QString sessionID; // openSession

    [[nodiscard]] static RoutineSheetKeyResult handled() { return { Kind::handled, {} }; }
    [[nodiscard]] static RoutineSheetKeyResult ignored() { return { Kind::ignored, {} }; }
    [[nodiscard]] static RoutineSheetKeyResult openSession(QString id) { return { Kind::openSession, std::move(id) }; }

    bool operator==(const RoutineSheetKeyResult &) const = default;
};

struct RoutineSheetModel
{
    QList<RoutineRun> runs; // as loaded; the first is the newest
    QList<RoutineFile> files; // as loaded
    bool isRunning = false; // a run-now request is in flight
    QSet<double> openGroups; // the keys (newestAt) of the groups shown open
    std::optional<RoutineSheetSelection> selection;

    bool operator==(const RoutineSheetModel &) const = default;

    // The visible rows in order: files, the running row, then the runs with
    // each group's line (and its runs while open).
    [[nodiscard]] QList<RoutineSheetRow> rows() const;
    // The selections of the rows, in the same order.
    [[nodiscard]] QList<RoutineSheetSelection> stops() const;

    RoutineSheetKeyResult press(RoutineSheetKey key);
    // New runs: groups that are gone are no longer open; a selection that names
    // nothing any more gives way to the first row.
    void setRuns(QList<RoutineRun> runs);
    // The newest run (its group while closed), else "routine.md", else the first file.
    void selectFirst();
    // A run-now request ended with this run: it is listed (first when new), its
    // group opens, and it is selected.
    void finishRunNow(const RoutineRun &run);
};

} // namespace halvery
