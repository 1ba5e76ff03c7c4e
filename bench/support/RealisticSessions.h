#pragma once

// Realistic sessions for the benchmarks, seeded and reproducible: the same
// seed gives the same chats and session lists on every machine.
//
// A chat runs in turns: a prompt (now and then with images), short replies
// between tool runs (Bash with build and test logs, Read with numbered file
// contents, Grep, Edit), and a closing reply of 1-4 KB of Markdown with
// headings, lists, tables, fenced code, quotes and links, carrying the turn's
// cost. Session lists hold 50, 200 or 500 summaries with varied titles,
// folders, states and times. A board holds a status text, todos, an open
// tl;dr and blocks of paragraphs, lists, sections with picks and nested
// sections, copy boxes, command runs and pictures.

#include "wire/board/BoardView.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace halvery::bench {

class RealisticSessions
{
public:
    explicit RealisticSessions(std::uint64_t seed = 49);

    // The first item's time; later items follow a few seconds apart.
    static constexpr double kStartAt = 1'760'000'000'000.0;

    // One closing reply of an agent: Markdown of about `bytes` UTF-16 units
    // (1-4 KB when 0), with a table, fenced code and lists.
    QString reply(int bytes = 0);
    // A short reply between tool runs: one or two sentences.
    QString interim();
    // A prompt of a person: one line to a few paragraphs.
    QString prompt();

    // Tool calls with their results, as a server reports them.
    ToolCall bashRun(); // a build, test or git run: 20-400 lines of output
    ToolCall readRun(); // a source file, numbered: 40-400 lines
    ToolCall grepRun();
    ToolCall editRun();
    // One of the above, mostly Bash and Read.
    ToolCall toolRun();

    // A chat of `items` items, ids "<prefix>-<n>" in order, times rising.
    QList<ChatItem> chat(int items, const QString &prefix = QStringLiteral("item"));
    // The items of one turn, ids "<prefix>-<n>" from `next` on.
    QList<ChatItem> turn(int &next, const QString &prefix = QStringLiteral("item"));

    // A session's board of `blocks` blocks (RealisticBoard.cpp).
    BoardView board(int blocks);

    // `count` listed sessions, ids "session-<n>", the newest first by updatedAt.
    QList<SessionInfo> sessions(int count);
    SessionInfo session(int index);

    // A number in [low, high].
    int between(int low, int high);
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T> const T &pick(const QList<T> &from) { return from.at(between(0, int(from.size()) - 1)); }

private:
    std::uint64_t next();
    QString words(int count);
    QString sentence();
    QString paragraph();
    QString inlineMarks(QString text);
    QString table();
    QString codeBlock();
    QString list(bool ordered);
    QString path();
    QString codeLine(int indent);
    QList<ListRun> boardRuns(qint64 &line, int depth);
    ListRun boardList(qint64 &line, bool picks);

    std::uint64_t m_state;
    double m_at = kStartAt;
};

} // namespace halvery::bench
