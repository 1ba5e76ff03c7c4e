/*
 * Builds chat items as the JSON the server sends and feeds them, decoded, into a store, so that
 * tests can drive the run panel by messages alone. The item builders return plain objects, which a
 * test may alter before handing them over. PanelFixture decodes them, yields them through the
 * scripted source and drains it, so the store has taken them in when the call returns. Items are
 * tied together by ids: a child's parentToolUseId is the use id of its run, and a background task
 * names the use id of the call that started it.
 */
#pragma once

// Chat items and a store for the run panel's tests: subagent runs with their
// children, background scripts and a workflow, fed to a store over a scripted
// source in virtual time, with one window.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace halvery::test::runpanel {

// Tests compare sent messages as text with "S" in them, so a change here has to be made there too.
inline const QString kSession = QStringLiteral("S");
// In milliseconds, while the builders take `at` in seconds: at 2 means 1'700'000'002'000.
inline constexpr double kStart = 1'700'000'000'000.0;

// `input` is a string that holds JSON text, not a nested object.
inline QJsonObject toolOf(const QString &use, const QString &name, const QString &input = QStringLiteral("{}"))
{
    return { { QStringLiteral("useId"), use }, { QStringLiteral("name"), name }, { QStringLiteral("input"), input } };
}

// A subagent run item of call `use`, started `at` s after kStart.
inline QJsonObject runItem(const QString &use, const QString &state, double at, const QString &parent = {},
    const QString &title = QStringLiteral("Find the colour constants"), const QJsonObject &extra = {})
{
    QJsonObject run { { QStringLiteral("agentType"), QStringLiteral("Explore") }, { QStringLiteral("description"), title },
        { QStringLiteral("state"), state }, { QStringLiteral("startedAt"), kStart + at * 1000 },
        { QStringLiteral("toolCount"), 3 }, { QStringLiteral("totalUsd"), 0.12 } };
    // Extra keys go in after the defaults and so replace them where the names are equal. `endedAt`
    // is set later still and wins over an extra one in a finished run.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        run.insert(it.key(), it.value());
    // States other than running and waiting count as finished, which adds an end time 65 s after
    // the start and a tool result. A run at 1 ends at kStart + 66 s.
    const bool finished = state != QStringLiteral("running") && state != QStringLiteral("waiting");
    if (finished)
        run.insert(QStringLiteral("endedAt"), kStart + (at + 65) * 1000);
    QJsonObject tool = toolOf(use, QStringLiteral("Agent"),
        QStringLiteral("{\"prompt\":\"Find every colour constant in **src/ui** and list them.\"}"));
    if (finished)
        tool.insert(QStringLiteral("result"), QStringLiteral("Found 12 constants in 4 files."));
    // The item id is the use id with "i-" before it. Panels open by the use id ("a"), while rows
    // are named after the item id ("prompt:i-a").
    QJsonObject o { { QStringLiteral("id"), QString(QStringLiteral("i-") + use) }, { QStringLiteral("at"), kStart + at * 1000 },
        { QStringLiteral("kind"), QStringLiteral("tool") }, { QStringLiteral("text"), QStringLiteral("Explore the code") },
        { QStringLiteral("tool"), tool }, { QStringLiteral("subagent"), run } };
    // A top-level run has no parent key at all, rather than an empty one.
    if (!parent.isEmpty())
        o.insert(QStringLiteral("parentToolUseId"), parent);
    return o;
}

// `parent` is the use id of the run the text belongs to, without the "i-" of the run's item id.
inline QJsonObject textItem(const QString &id, const QString &parent, const QString &text, double at)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("at"), kStart + at * 1000 },
        { QStringLiteral("kind"), QStringLiteral("claude") }, { QStringLiteral("text"), text },
        { QStringLiteral("parentToolUseId"), parent } };
}

// Without a parent, so it belongs to the session's own chat and to no run.
inline QJsonObject promptItem(const QString &id, double at)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("at"), kStart + at * 1000 },
        { QStringLiteral("kind"), QStringLiteral("person") }, { QStringLiteral("text"), QStringLiteral("Go on") } };
}

inline QJsonObject toolItem(const QString &id, const QString &parent, const QString &name, const QString &input, double at)
{
    QJsonObject tool = toolOf(QStringLiteral("u-") + id, name, input);
    tool.insert(QStringLiteral("result"), QStringLiteral("ok"));
    return { { QStringLiteral("id"), id }, { QStringLiteral("at"), kStart + at * 1000 },
        { QStringLiteral("kind"), QStringLiteral("tool") }, { QStringLiteral("text"), QString() },
        { QStringLiteral("tool"), tool }, { QStringLiteral("parentToolUseId"), parent } };
}

// For task t1 the item id is i-t1 and the use id b-t1; a backgroundTask() for the script has to
// name b-t1 to match. `command` is put into JSON text as it stands, so it must not contain quotes
// or backslashes.
inline QJsonObject scriptItem(const QString &task, const QString &state, double at, const QString &command = QStringLiteral("npm test"))
{
    QJsonObject script { { QStringLiteral("taskId"), task }, { QStringLiteral("state"), state } };
    if (state != QStringLiteral("running")) {
        script.insert(QStringLiteral("endedAt"), kStart + (at + 20) * 1000);
        // Exit code 1 goes with "failed"; other finished states get 0.
        script.insert(QStringLiteral("exitCode"), state == QStringLiteral("failed") ? 1 : 0);
    }
    return { { QStringLiteral("id"), QString(QStringLiteral("i-") + task) }, { QStringLiteral("at"), kStart + at * 1000 },
        { QStringLiteral("kind"), QStringLiteral("tool") }, { QStringLiteral("text"), QString(QStringLiteral("Run ") + task) },
        { QStringLiteral("tool"), toolOf(QString(QStringLiteral("b-") + task), QStringLiteral("Bash"),
                                      QStringLiteral("{\"command\":\"%1\",\"run_in_background\":true}").arg(command)) },
        { QStringLiteral("script"), script } };
}

// One phase with one agent. `agentState` changes the agent alone: the phase and the run stay
// running. The agent opens as "workflow:<task>:<agentId>".
inline QJsonObject workflowItem(const QString &task, double at, qint64 toolCount, const QString &agentState = QStringLiteral("running"),
    const QString &agentId = QStringLiteral("ag1"))
{
    const double t = kStart + at * 1000;
    const QJsonArray phases { QJsonObject { { QStringLiteral("index"), 0 }, { QStringLiteral("title"), QStringLiteral("Review") },
        { QStringLiteral("state"), QStringLiteral("running") } } };
    QJsonObject agent { { QStringLiteral("index"), 0 }, { QStringLiteral("label"), QStringLiteral("Check accessibility") },
        { QStringLiteral("phaseIndex"), 0 }, { QStringLiteral("state"), agentState }, { QStringLiteral("startedAt"), t },
        { QStringLiteral("hasTranscript"), true }, { QStringLiteral("agentId"), agentId },
        { QStringLiteral("toolCount"), toolCount } };
    // An agent gets a duration once it is done or has failed, not while it runs.
    if (agentState == QStringLiteral("done") || agentState == QStringLiteral("failed"))
        agent.insert(QStringLiteral("durationMs"), 42000);
    const QJsonObject run { { QStringLiteral("taskId"), task }, { QStringLiteral("name"), QStringLiteral("Review the change") },
        { QStringLiteral("state"), QStringLiteral("running") }, { QStringLiteral("startedAt"), t },
        { QStringLiteral("phases"), phases }, { QStringLiteral("agents"), QJsonArray { agent } } };
    return { { QStringLiteral("id"), QString(QStringLiteral("i-") + task) }, { QStringLiteral("at"), t },
        { QStringLiteral("kind"), QStringLiteral("tool") }, { QStringLiteral("text"), QString() },
        { QStringLiteral("tool"), toolOf(QString(QStringLiteral("w-") + task), QStringLiteral("Workflow")) },
        { QStringLiteral("workflow"), run } };
}

inline BackgroundTask backgroundTask(const QString &id, BackgroundTaskKind kind, const QString &use)
{
    BackgroundTask t;
    t.taskId = id;
    t.kind = kind;
    t.description = id;
    t.toolUseId = use;
    t.startedAt = kStart;
    return t;
}

// A store with one working session and one window.
struct PanelFixture
{
    // The order matters: the window joins before the store starts, and the store is online before
    // the session arrives. Offline it would be read-only.
    explicit PanelFixture(AppStore::Config config = {})
        : f(std::move(config))
    {
        f.windows.add(&shell);
        f.store->start();
        f.goOnline();
        info = sampleInfo(kSession);
        info.status = SessionStatus::working;
        setInfo();
    }
    // Sends a session list with `info` as its one entry. Tests change `info`, for example its
    // background tasks, and call this to pass the change on.
    void setInfo()
    {
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
    }
    // The closing `true` sends the items as the whole chat; merge() passes false, so its items are
    // added to what is there.
    void chat(const QJsonArray &items)
    {
        QList<ChatItem> list;
        for (const QJsonValue &v : items)
            list.append(wire::decodeValue<ChatItem>(v.toObject()));
        f.source.yield(ServerToApp { ServerToApp::Chat { kSession, list, true } });
        f.drain();
    }
    // A session load that sends only the newest `items`: `earlierRows` rows
    // before them are not sent, but the runs among them are.
    void tail(const QJsonArray &items, qint64 earlierRows, const QJsonArray &runs)
    {
        f.source.yield(ServerToApp {
            ServerToApp::ChatTail { ChatTail { kSession, decoded(items), earlierRows, {}, decoded(runs) } } });
        f.drain();
    }
    // Streamed items, merged by id.
    void merge(const QJsonArray &items)
    {
        f.source.yield(ServerToApp { ServerToApp::Chat { kSession, decoded(items), false } });
        f.drain();
    }
    static QList<ChatItem> decoded(const QJsonArray &items)
    {
        QList<ChatItem> list;
        for (const QJsonValue &v : items)
            list.append(wire::decodeValue<ChatItem>(v.toObject()));
        return list;
    }
    // Without `reset` the text is appended to what is stored for the task: "one" and then "two"
    // are kept as both lines. `available` false reports that the output file is gone.
    void output(const QString &task, const QString &text, bool reset = false, bool truncated = false, bool available = true)
    {
        ScriptOutputChunk chunk { kSession, task, text, reset, truncated, available };
        f.source.yield(ServerToApp { ServerToApp::ScriptOutput { chunk } });
        f.drain();
    }
    SubagentPanelModel &model() { return shell.subagents(); }

    StoreFixture f;
    ShellState shell;
    // What the next setInfo() sends; a change made here does not reach the store until then.
    SessionInfo info;
};

} // namespace halvery::test::runpanel
