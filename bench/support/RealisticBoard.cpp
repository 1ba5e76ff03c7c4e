// A realistic board: what an agent keeps on it over a long session. Each
// block is one or more segments: paragraphs and lists, sections with picks
// (lettered options, some with a body), nested sections and copy rows, copy
// boxes, command runs and pictures. Lines rise through the board as in its
// text.

#include "RealisticSessions.h"

namespace halvery::bench {

namespace {

// The check for empty text is needed because text[0] must not be touched on an empty string.
QString capitalizedWord(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

// Advances the caller's line by one for each item and each option body, so whatever comes after
// the list goes on from there. With picks the items are lettered "a." up to at most "d."; without,
// they are dashes, a fifth of them drawn as checks.
ListRun RealisticSessions::boardList(qint64 &line, bool picks)
{
    ListRunList list;
    const int count = picks ? between(2, 4) : between(2, 6);
    for (int i = 0; i < count; ++i) {
        ListItem item;
        item.line = line++;
        item.text = capitalizedWord(inlineMarks(words(between(3, 14))));
        if (picks) {
            const QString letter = QString(QChar(u'a' + i));
            item.marker = letter + QLatin1Char('.');
            item.isOrdered = true;
            item.isLettered = true;
            item.answer = letter;
            if (chance(30))
                item.inner = { ListRun { ListRunText { sentence(), line++, false } } };
        } else {
            item.marker = QStringLiteral("-");
            item.isCheck = chance(20);
        }
        item.source = item.marker + QLatin1Char(' ') + item.text;
        list.items.append(item);
    }
    if (picks && chance(70)) {
        ListHeading heading;
        heading.title = capitalizedWord(words(between(3, 8))) + QLatin1Char('?');
        // The heading sits on the line above the first item and doesn't advance the counter.
        // first() is valid because count is at least 2.
        heading.line = list.items.first().line - 1;
        list.items.first().heading = heading;
    }
    list.hasGapBefore = true;
    return ListRun { list };
}

// Out of 100 rolls, 50 give a paragraph, 20 a plain list, 15 picks, 7 a nested section and 8 a
// copy row. Inside a nested section the 7 go to copy rows as well.
QList<ListRun> RealisticSessions::boardRuns(qint64 &line, int depth)
{
    QList<ListRun> runs;
    const int count = between(1, 4);
    for (int i = 0; i < count; ++i) {
        const int roll = between(1, 100);
        if (roll <= 50) {
            runs.append(ListRun { ListRunText { paragraph(), line++, i > 0 } });
        } else if (roll <= 70) {
            runs.append(boardList(line, false));
        } else if (roll <= 85) {
            runs.append(boardList(line, true));
        } else if (roll <= 92 && depth == 0) {
            ListRunSection nested;
            nested.line = line++;
            nested.title = capitalizedWord(words(between(2, 5)));
            // Only depth 0 opens a nested section, so the recursion ends one level down.
            nested.runs = boardRuns(line, depth + 1);
            nested.hasGapBefore = true;
            runs.append(ListRun { nested });
        } else {
            runs.append(ListRun { ListRunCopy { line++, QStringLiteral("ctest -R ") + words(1), true } });
        }
        ++line;
    }
    return runs;
}

BoardView RealisticSessions::board(int blocks)
{
    BoardView out;
    out.id = QStringLiteral("board");
    out.path = QStringLiteral("/work/.claude/state/board/board.md");
    out.updatedAt = m_at;
    qint64 line = 0;
    out.progress = QStringLiteral("Step %1 of %2: ").arg(between(1, 4)).arg(5) + sentence() + QStringLiteral("\n\n")
        + sentence();
    line += 4;
    const int todos = between(4, 10);
    for (int i = 0; i < todos; ++i)
        out.todos.append(TodoItem { capitalizedWord(inlineMarks(words(between(3, 10)))),
            TodoState(between(0, 2)), line++ });
    ExtraResult tldr;
    tldr.state = ExtraRunState::done;
    tldr.isOpen = true;
    tldr.ageText = QStringLiteral("(%1m ago)").arg(between(1, 40));
    QString text = QStringLiteral("**Now:** ") + sentence() + QStringLiteral("\n\n## Done\n");
    // The count is drawn once, where i is set. Drawn in the condition, it would change on every
    // pass and use up more of the random sequence.
    for (int i = between(2, 4); i > 0; --i)
        text += QStringLiteral("- ") + sentence() + QLatin1Char('\n');
    text += QStringLiteral("\n## Next\n");
    for (int i = between(2, 4); i > 0; --i)
        text += QStringLiteral("- ") + sentence() + QLatin1Char('\n');
    tldr.text = text;
    // Cents are drawn from 10 up, so they have two digits without padding: $0.10 to $3.99.
    tldr.cost = QStringLiteral("$%1.%2").arg(between(0, 3)).arg(between(10, 99));
    out.extras = BoardExtras {};
    out.extras->tldr = tldr;
    for (int b = 0; b < blocks; ++b) {
        ++line;
        BoardBlock block;
        block.line = line;
        const int segments = between(1, 3);
        for (int s = 0; s < segments; ++s) {
            const int roll = between(1, 100);
            // Keeps the line the segment starts on, because boardRuns() and boardList() move line
            // on while the segment is being built.
            const qint64 at = line;
            if (roll <= 35) {
                block.segments.append(SegmentView { SegmentMarkdown { at, boardRuns(line, 0) } });
            } else if (roll <= 70) {
                ++line;
                // The title takes the line in at, and the step before this puts the first run on
                // the line below it. Braces evaluate from left to right, so the title is drawn
                // before the runs.
                SegmentSection section { at, capitalizedWord(words(between(2, 6))), boardRuns(line, 0) };
                block.segments.append(SegmentView { section });
            } else if (roll <= 80) {
                block.segments.append(SegmentView { SegmentMarkdown { at, { boardList(line, true) } } });
            } else if (roll <= 88) {
                block.segments.append(
                    SegmentView { SegmentCopy { line++, QStringLiteral("cmake --build build --target ") + words(1) } });
            } else if (roll <= 94) {
                block.segments.append(SegmentView { SegmentRun { line++, QStringLiteral("ctest -R ") + words(1) } });
            } else {
                block.segments.append(
                    SegmentView { SegmentMedia { line++, QStringLiteral("shots/%1.png").arg(b), sentence() } });
            }
        }
        out.blocks.append(block);
    }
    return out;
}

} // namespace halvery::bench
