#include "store/routines/RoutineSheetModel.h"

#include "store/routines/RoutineRunGroups.h"

#include <algorithm>

namespace halvery {

size_t qHash(const RoutineSheetSelection &selection, size_t seed) noexcept
{
    return qHashMulti(seed, int(selection.kind), selection.fileName, selection.at);
}

RoutineSheetSelection RoutineSheetRow::selection() const
{
    switch (kind) {
    case Kind::file:
        return RoutineSheetSelection::file(file.name);
    case Kind::running:
        return RoutineSheetSelection::running();
    case Kind::run:
        return RoutineSheetSelection::run(run.at);
    case Kind::group:
        return RoutineSheetSelection::group(group.newestAt);
    }
    return RoutineSheetSelection::running();
}

namespace {

constexpr std::pair<RoutineSheetKey, const char *> kKeys[]
    = { { RoutineSheetKey::up, "up" }, { RoutineSheetKey::down, "down" }, { RoutineSheetKey::left, "left" },
          { RoutineSheetKey::right, "right" }, { RoutineSheetKey::returnKey, "return" } };

} // namespace

QString rawValue(RoutineSheetKey key)
{
    for (const auto &[k, raw] : kKeys) {
        if (k == key)
            return QLatin1String(raw);
    }
    return {};
}

std::optional<RoutineSheetKey> routineSheetKey(const QString &raw)
{
    for (const auto &[k, name] : kKeys) {
        if (raw == QLatin1String(name))
            return k;
    }
    return std::nullopt;
}

QList<RoutineSheetRow> RoutineSheetModel::rows() const
{
    QList<RoutineSheetRow> out;
    for (const RoutineFile &file : files) {
        RoutineSheetRow row;
        row.kind = RoutineSheetRow::Kind::file;
        row.file = file;
        row.fileName = MarkedText::name(file.name);
        out.append(std::move(row));
    }
    if (isRunning)
        out.append(RoutineSheetRow {});
    const QList<RoutineRunGroup> groups = RoutineRunGroups::make(runs);
    const auto runRow = [this](qsizetype i) {
        RoutineSheetRow row;
        row.kind = RoutineSheetRow::Kind::run;
        row.run = runs.at(i);
        row.index = i;
        return row;
    };
    qsizetype next = 0;
    for (qsizetype i = 0; i < runs.size();) {
        if (next < groups.size() && groups.at(next).begin == i) {
            const RoutineRunGroup &group = groups.at(next++);
            RoutineSheetRow row;
            row.kind = RoutineSheetRow::Kind::group;
            row.group = group;
            row.isOpen = openGroups.contains(group.newestAt);
            out.append(row);
            if (row.isOpen) {
                for (qsizetype j = group.begin; j < group.end; ++j)
                    out.append(runRow(j));
            }
            i = group.end;
        } else {
            out.append(runRow(i++));
        }
    }
    return out;
}

QList<RoutineSheetSelection> RoutineSheetModel::stops() const
{
    QList<RoutineSheetSelection> out;
    for (const RoutineSheetRow &row : rows())
        out.append(row.selection());
    return out;
}

RoutineSheetKeyResult RoutineSheetModel::press(RoutineSheetKey key)
{
    using Kind = RoutineSheetSelection::Kind;
    switch (key) {
    case RoutineSheetKey::up:
    case RoutineSheetKey::down: {
        const QList<RoutineSheetSelection> all = stops();
        if (all.isEmpty())
            return RoutineSheetKeyResult::handled();
        const qsizetype at = selection ? all.indexOf(*selection) : -1;
        if (at < 0)
            selection = all.first();
        else if (key == RoutineSheetKey::down)
            selection = all.at(std::min(at + 1, all.size() - 1));
        else
            selection = all.at(std::max<qsizetype>(at - 1, 0));
        return RoutineSheetKeyResult::handled();
    }
    case RoutineSheetKey::left:
        if (selection && selection->kind == Kind::run) {
            for (const RoutineRunGroup &group : RoutineRunGroups::make(runs)) {
                for (qsizetype j = group.begin; j < group.end; ++j) {
                    if (runs.at(j).at != selection->at)
                        continue;
                    if (!openGroups.contains(group.newestAt))
                        return RoutineSheetKeyResult::ignored();
                    openGroups.remove(group.newestAt);
                    selection = RoutineSheetSelection::group(group.newestAt);
                    return RoutineSheetKeyResult::handled();
                }
            }
            return RoutineSheetKeyResult::ignored();
        }
        if (selection && selection->kind == Kind::group && openGroups.remove(selection->at))
            return RoutineSheetKeyResult::handled();
        return RoutineSheetKeyResult::ignored();
    case RoutineSheetKey::right:
        if (selection && selection->kind == Kind::group && !openGroups.contains(selection->at)) {
            openGroups.insert(selection->at);
            return RoutineSheetKeyResult::handled();
        }
        return RoutineSheetKeyResult::ignored();
    case RoutineSheetKey::returnKey:
        if (selection && selection->kind == Kind::group) {
            if (!openGroups.remove(selection->at))
                openGroups.insert(selection->at);
            return RoutineSheetKeyResult::handled();
        }
        if (selection && selection->kind == Kind::run) {
            const auto run
                = std::find_if(runs.begin(), runs.end(), [this](const RoutineRun &r) { return r.at == selection->at; });
            if (run != runs.end() && run->result == RoutineRunResult::ran && run->sessionId
                && !run->sessionId->isEmpty())
                return RoutineSheetKeyResult::openSession(*run->sessionId);
        }
        return RoutineSheetKeyResult::ignored();
    }
    return RoutineSheetKeyResult::ignored();
}

void RoutineSheetModel::setRuns(QList<RoutineRun> newRuns)
{
    runs = std::move(newRuns);
    const QList<RoutineRunGroup> groups = RoutineRunGroups::make(runs);
    QSet<double> keys;
    for (const RoutineRunGroup &group : groups)
        keys.insert(group.newestAt);
    openGroups.intersect(keys);
    bool kept = false;
    if (selection) {
        switch (selection->kind) {
        case RoutineSheetSelection::Kind::run:
            kept = std::any_of(runs.begin(), runs.end(), [this](const RoutineRun &r) { return r.at == selection->at; });
            break;
        case RoutineSheetSelection::Kind::file:
            kept = std::any_of(
                files.begin(), files.end(), [this](const RoutineFile &f) { return f.name == selection->fileName; });
            break;
        case RoutineSheetSelection::Kind::group:
            kept = keys.contains(selection->at);
            break;
        case RoutineSheetSelection::Kind::running:
            kept = isRunning;
            break;
        }
    }
    if (!kept)
        selectFirst();
}

void RoutineSheetModel::selectFirst()
{
    if (!runs.isEmpty()) {
        const QList<RoutineRunGroup> groups = RoutineRunGroups::make(runs);
        if (!groups.isEmpty() && groups.first().begin == 0 && !openGroups.contains(groups.first().newestAt))
            selection = RoutineSheetSelection::group(groups.first().newestAt);
        else
            selection = RoutineSheetSelection::run(runs.first().at);
        return;
    }
    const auto main = std::find_if(
        files.begin(), files.end(), [](const RoutineFile &f) { return f.name == QLatin1String("routine.md"); });
    if (main != files.end())
        selection = RoutineSheetSelection::file(main->name);
    else if (!files.isEmpty())
        selection = RoutineSheetSelection::file(files.first().name);
    else
        selection.reset();
}

void RoutineSheetModel::finishRunNow(const RoutineRun &run)
{
    isRunning = false;
    auto at = std::find_if(runs.begin(), runs.end(), [&run](const RoutineRun &r) { return r.at == run.at; });
    qsizetype position = at - runs.begin();
    if (at == runs.end()) {
        runs.prepend(run);
        position = 0;
    }
    for (const RoutineRunGroup &group : RoutineRunGroups::make(runs)) {
        if (group.contains(position)) {
            openGroups.insert(group.newestAt);
            break;
        }
    }
    selection = RoutineSheetSelection::run(run.at);
}

} // namespace halvery
