// One keystroke in the middle of a composer draft of 2 KB and of 200 KB, as
// the user types it: the key through the composer's key table and the text
// edit, the highlighter on the edited block, the draft written to the
// session state with its caret, the pane's rules, suggestions and last-sent
// line, the draft sync scheduled, the editor's height, and the repaint of
// the visible part (and, apart, without painting). Each iteration types one letter and deletes it again;
// the time is per keystroke (half an iteration). The draft holds commands
// and mentions to colour on every line.

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerPane.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

QString draftOf(qsizetype bytes)
{
    const QString line = QStringLiteral(
        "Please /review the parser in @src/parser.cpp and ask @agent-helper about the tokens, then run tests.\n");
    QString out;
    while (out.size() < bytes)
        out += line;
    out.truncate(bytes);
    return out;
}

void keystroke(benchmark::State &state)
{
    bench::offscreenApplication();
    StoreFixture f;
    f.store->start();
    f.goOnline();
    f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
    f.drain();
    ShellState shell;
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch(1);
    SessionState &session = f.store->state("s");
    session.setCommands({ CommandInfo { "review", "", "", std::nullopt } });
    session.setDraftText(draftOf(state.range(0)));
    auto *pane = new ComposerPane(*f.store, shell, "s", &window);
    layout->addWidget(pane);
    // Shown: the repaint of the visible lines is counted too; hidden: the
    // composer's own work and the text edit's, without painting.
    const bool shown = state.range(1) != 0;
    if (shown)
        window.show();
    QCoreApplication::processEvents();
    ComposerEditor *editor = pane->editor();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    // Inside a plain word in the middle: "Ple|ase".
    cursor.setPosition(int(session.draftText().indexOf(QStringLiteral("Please"), session.draftText().size() / 2) + 3));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_A);
        QCoreApplication::processEvents();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCoreApplication::processEvents();
    }
    state.counters["us_per_keystroke"]
        = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(QStringLiteral("%1 KB draft, %2")
                       .arg(state.range(0) / 1000)
                       .arg(shown ? QStringLiteral("painted") : QStringLiteral("not painted"))
                       .toStdString());
}
BENCHMARK(keystroke)
    ->Args({ 2'000, 1 })
    ->Args({ 200'000, 1 })
    ->Args({ 2'000, 0 })
    ->Args({ 200'000, 0 })
    ->Unit(benchmark::kMicrosecond);

} // namespace
