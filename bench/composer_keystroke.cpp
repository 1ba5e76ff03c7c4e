// One keystroke in the middle of a composer draft of 2 KB and of 200 KB, as
// the user types it: the key through the composer's key table and the text
// edit, the highlighter on the edited block, the draft written to the
// session state with its caret, the pane's rules, suggestions and last-sent
// line, the draft sync scheduled, the editor's height, and the repaint of
// the visible part (and, apart, without painting). Each iteration types one
// letter and deletes it again; the time is per keystroke (half an
// iteration). The draft is the shared generator's prompts one after another
// (paragraphs, sentences, fenced code), with a command or a mention to colour
// now and then. Bound: the worst keystroke's GUI-thread CPU within 16 ms (a
// frame), beside its anchor: the same keystroke in a bare QPlainTextEdit
// holding the same draft.

#include "BenchApplication.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerPane.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

QString draftOf(qsizetype bytes)
{
    bench::RealisticSessions generator(73);
    QString out;
    while (out.size() < bytes) {
        if (generator.chance(20))
            out += QStringLiteral("/review ");
        if (generator.chance(20))
            out += QStringLiteral("Ask @agent-helper about @src/parser.cpp first. ");
        out += generator.prompt() + QStringLiteral("\n\n");
    }
    out.truncate(bytes);
    return out;
}

// The caret inside a plain word in the middle of `text`.
int middleOfWord(const QString &text)
{
    qsizetype at = text.size() / 2;
    while (at < text.size()
        && !(
            text.at(at).isLetter() && text.at(at - 1).isLetter() && at + 1 < text.size() && text.at(at + 1).isLetter()))
        ++at;
    return int(at);
}

std::string label(const benchmark::State &state)
{
    return QStringLiteral("%1 KB draft, %2")
        .arg(state.range(0) / 1000)
        .arg(state.range(1) != 0 ? QStringLiteral("painted") : QStringLiteral("not painted"))
        .toStdString();
}

// Types a letter and deletes it on every iteration; the worst of the two
// keystrokes' CPU times over the measured iterations.
double typeAndDelete(benchmark::State &state, QWidget *editor)
{
    double worst = 0;
    for (auto _ : state) {
        for (const Qt::Key key : { Qt::Key_A, Qt::Key_Backspace }) {
            const double cpu = bench::threadCpuMs();
            QTest::keyClick(editor, key);
            QCoreApplication::processEvents();
            worst = std::max(worst, bench::threadCpuMs() - cpu);
        }
    }
    state.counters["us_per_keystroke"]
        = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_ms"] = worst;
    state.SetLabel(label(state));
    return worst;
}

std::string anchorName(const benchmark::State &state)
{
    return "bare text edit keystroke, " + label(state) + ", worst (cpu)";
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
    cursor.setPosition(middleOfWord(session.draftText()));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();

    const double worst = typeAndDelete(state, editor);
    bench::Verdicts::atMost(
        state, "composer keystroke, " + label(state) + ", worst (cpu)", worst, 16, "ms", { anchorName(state) });
}
BENCHMARK(keystroke)
    ->Args({ 2'000, 1 })
    ->Args({ 200'000, 1 })
    ->Args({ 2'000, 0 })
    ->Args({ 200'000, 0 })
    ->Unit(benchmark::kMicrosecond);

// The anchor: Qt's plain text edit with the same draft, at the composer's size.
void bareKeystroke(benchmark::State &state)
{
    bench::offscreenApplication();
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch(1);
    auto *editor = new QPlainTextEdit(&window);
    editor->setFixedHeight(200);
    layout->addWidget(editor);
    const QString draft = draftOf(state.range(0));
    editor->setPlainText(draft);
    if (state.range(1) != 0)
        window.show();
    QCoreApplication::processEvents();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(middleOfWord(draft));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();
    bench::Verdicts::anchor(anchorName(state), typeAndDelete(state, editor), "ms");
}
BENCHMARK(bareKeystroke)
    ->Args({ 2'000, 1 })
    ->Args({ 200'000, 1 })
    ->Args({ 2'000, 0 })
    ->Args({ 200'000, 0 })
    ->Unit(benchmark::kMicrosecond);

} // namespace
