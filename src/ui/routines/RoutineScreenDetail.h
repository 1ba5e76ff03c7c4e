#pragma once

// The routine screen's detail pane: what the list selects. A run shows its
// result, sentence, session and the gate's command and output; a file its
// text as Markdown (or its note); a run-now in flight "Running..."; a
// loading indicator while the lists load; else "Nothing selected". The pane
// keeps which output streams ("stdout", "stderr") are expanded, by stream
// name, for as long as it lives, so it carries over from run to run.

#include "store/app/RoutineLoads.h"
#include "store/routines/RoutineSheetModel.h"
#include "wire/server/RoutineInfo.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace halvery {

class AppStore;

class RoutineScreenDetail final : public QScrollArea
{
    Q_OBJECT
public:
    enum class Shows { run, file, running, loading, nothing };

    static constexpr qsizetype kCutLength = 2000;

    explicit RoutineScreenDetail(AppStore &store, QWidget *parent = nullptr);

    void setContent(const RoutineInfo &routine, const RoutineSheetModel &model,
        std::optional<RoutineFilesLoad> filesLoad, std::optional<RoutineRunsLoad> runsLoad, double nowMs,
        const QTimeZone &zone);

    std::function<void(const QString &sessionID)> onOpenSession;

    [[nodiscard]] Shows shows() const { return m_shows; }
    [[nodiscard]] const QSet<QString> &expandedOutput() const { return m_expandedOutput; }
    void setExpanded(const QString &stream, bool expanded);

    // "Ran · scheduled · 09:05 (2 min ago)".
    [[nodiscard]] static QString statusLine(const RoutineRun &run, double nowMs, const QTimeZone &zone);
    // Whether a gate's output head shows the cut marker: exactly 2000 UTF-16 units.
    [[nodiscard]] static bool showsCutMarker(const QString &head) { return head.size() == kCutLength; }
    // Where a link of a routine file goes: web and mail links to the desktop,
    // others after asking, board command links nowhere.
    static void openLink(const QUrl &url, QWidget *parent);

private:
    void rebuild();
    void addRun(QVBoxLayout *column, const RoutineRun &run);
    void addFile(QVBoxLayout *column, const RoutineFile &file);
    void addGate(QVBoxLayout *column, const RoutineRun &run);

    AppStore &m_store;
    RoutineInfo m_routine;
    RoutineSheetModel m_model;
    std::optional<RoutineFilesLoad> m_filesLoad;
    std::optional<RoutineRunsLoad> m_runsLoad;
    double m_nowMs = 0;
    QTimeZone m_zone;
    QSet<QString> m_expandedOutput;
    Shows m_shows = Shows::nothing;
    bool m_built = false;
    // What the pane showed last, to rebuild only on change.
    QString m_shownKey;
};

} // namespace halvery
