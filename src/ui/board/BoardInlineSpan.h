#pragma once

// Runs of inline board text: the visible text with its marks and link.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace halvery {

struct BoardInlineMarks
{
    enum : qint64 { bold = 1, italic = 2, code = 4, strikethrough = 8 };

    qint64 rawValue = 0;

    [[nodiscard]] bool contains(qint64 mark) const { return (rawValue & mark) == mark; }
    [[nodiscard]] bool isEmpty() const { return rawValue == 0; }
    bool operator==(const BoardInlineMarks &) const = default;
};

[[nodiscard]] inline size_t qHash(BoardInlineMarks marks, size_t seed = 0)
{
    return ::qHash(marks.rawValue, seed);
}

struct BoardInlineSpan
{
    QString text;
    BoardInlineMarks marks;
    std::optional<QUrl> link;
    QString linkWritten {}; // the link as written when its scheme is not in lower case

    bool operator==(const BoardInlineSpan &) const = default;
};

// The runs of an inline parse, in order, before adjacent runs are merged.
using BoardInlineParse = QList<BoardInlineSpan>;

// A searchable text of a board text and its find key.
struct BoardFindText
{
    QString key;
    QString text;

    bool operator==(const BoardFindText &) const = default;
};

} // namespace halvery
