#pragma once

// The board's focusable elements in reading order: the status line, the
// todos, and per block its own stop followed by its sections, options, list
// items, command runs, media and copy boxes. Each stop names the board element
// that deleting it removes, which is also how focus follows it across updates.

#include "store/board/BoardListEntry.h"
#include "wire/board/BoardTarget.h"
#include "wire/board/BoardView.h"

#include <QtCore/QSet>

#include <optional>

namespace halvery {

struct BoardFocusTarget
{
    enum class Kind { block, pick, check, item, todo, status, section, run, media, copyBox };
    Kind kind = Kind::status;
    qint64 number = 0; // block index or line; 0 for the other kinds
    QString text; // answer or section title; empty for the other kinds

    bool operator==(const BoardFocusTarget &) const = default;

    [[nodiscard]] static BoardFocusTarget block(qint64 index) { return { Kind::block, index, {} }; }
    [[nodiscard]] static BoardFocusTarget pick(const QString &answer) { return { Kind::pick, 0, answer }; }
    [[nodiscard]] static BoardFocusTarget check(const QString &answer) { return { Kind::check, 0, answer }; }
    [[nodiscard]] static BoardFocusTarget item(qint64 line) { return { Kind::item, line, {} }; }
    [[nodiscard]] static BoardFocusTarget todo(qint64 line) { return { Kind::todo, line, {} }; }
    [[nodiscard]] static BoardFocusTarget status() { return { Kind::status, 0, {} }; }
    [[nodiscard]] static BoardFocusTarget section(const QString &title) { return { Kind::section, 0, title }; }
    [[nodiscard]] static BoardFocusTarget run(qint64 line) { return { Kind::run, line, {} }; }
    [[nodiscard]] static BoardFocusTarget media(qint64 line) { return { Kind::media, line, {} }; }
    [[nodiscard]] static BoardFocusTarget copyBox(qint64 line) { return { Kind::copyBox, line, {} }; }
};

[[nodiscard]] inline size_t qHash(const BoardFocusTarget &target, size_t seed = 0)
{
    return qHashMulti(seed, int(target.kind), target.number, target.text);
}

struct BoardFocusStop
{
    BoardFocusTarget target;
    QString label;
    std::optional<QString> sectionTitle; // the section that directly holds the element
    std::optional<QString> copyMarkdown; // a copy box's whole text
    BoardTarget deleteTarget;

    bool operator==(const BoardFocusStop &) const = default;
};

// Every stop of the board in order; none for a board with problems.
[[nodiscard]] QList<BoardFocusStop> boardFocusOrder(const BoardView &board, const QSet<QString> &collapsed);
// The stops of one block, its own stop first.
[[nodiscard]] QList<BoardFocusStop> boardFocusStops(qint64 blockIndex, const BoardBlock &block, const QSet<QString> &collapsed);
// The label of a block: that of its first segment that gives one, else empty.
[[nodiscard]] QString boardBlockLabel(const BoardBlock &block);
// The index of the list entry that shows the target: the todos entry for a
// todo, none for the status line, else the first block entry listing it.
[[nodiscard]] std::optional<qsizetype> boardEntryIndex(
    const BoardFocusTarget &target, const QList<BoardListEntry> &entries, const QSet<QString> &collapsed);

} // namespace halvery
