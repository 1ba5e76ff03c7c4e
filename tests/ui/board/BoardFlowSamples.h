/*
 * Gives tests a fixed starting point in two independent parts. FlowFixture brings its store online
 * and announces session "s" while it is constructed, so its state and cell environment can be used
 * at once. The block comes from free functions that need no store, and its line numbers and
 * answers are constant, so tests can name them.
 */
#pragma once

// A session store and a flowed block for the tests of board flowed text: a
// lead paragraph with a link, two options (the second with a command and a
// line of body), a plain item and a closing paragraph.

#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "wire/board/BoardView.h"

namespace halvery::test {

struct FlowFixture : StoreFixture
{
    FlowFixture()
        : StoreFixture(config())
    {
        // The order matters: the store is started and online before the session list is sent, and
        // drain() runs before a test gets the fixture.
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        drain();
    }
    // Static because it runs as an argument to the base constructor, before the members of this
    // object exist. Each call makes its own API object, so fixtures share none.
    static AppStore::Config config()
    {
        AppStore::Config c;
        c.api = std::make_shared<FakeSessionsAPI>();
        return c;
    }
    SessionState &state() { return store->state(QStringLiteral("s")); }
    BoardCellEnvironment env(bool dark = false)
    {
        // The environment holds plain pointers into this fixture and must not outlive it.
        BoardCellEnvironment e;
        e.store = store.get();
        e.state = &state();
        e.sessionID = QStringLiteral("s");
        e.draw.id = QStringLiteral("s");
        e.isDark = dark;
        return e;
    }
};

inline ListItem option(const QString &text, qint64 line, const QString &answer, bool isCheck = false)
{
    ListItem i;
    i.line = line;
    i.marker = QStringLiteral("%1.").arg(line - 2);
    i.isOrdered = true;
    i.text = text;
    i.answer = answer;
    i.isCheck = isCheck;
    return i;
}

inline BoardBlock flowBlock(bool checks = false)
{
    ListItem second = option(QStringLiteral("Run `npm test --watch` while editing"), 4, QStringLiteral("B"), checks);
    second.inner << ListRun { ListRunText { QStringLiteral("It reruns the *changed* suites only."), 5, false } };
    // No answer is set, which is what makes this a plain item and not an option.
    ListItem plain;
    plain.line = 7;
    plain.marker = QStringLiteral("-");
    plain.text = QStringLiteral("A plain note that wraps onto a second line when the column is narrow enough");
    BoardBlock b;
    b.line = 1;
    b.segments << SegmentView { SegmentMarkdown { 1,
        { ListRun { ListRunText { QStringLiteral("How should the suite run? See https://example.com/ci for the setup."),
              1, false } },
            ListRun { ListRunList { { option(QStringLiteral("Keep the **nightly** job"), 3, QStringLiteral("A"), checks),
                                        second },
                true } },
            ListRun { ListRunList { { plain }, true } },
            ListRun { ListRunText { QStringLiteral("Closing words."), 9, true } } } } };
    return b;
}

} // namespace halvery::test
