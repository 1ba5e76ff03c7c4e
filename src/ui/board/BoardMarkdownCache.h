#pragma once

// The process-wide memo of inline board parses and spans. Two maps under one
// lock; values are computed outside it, and a map that reaches its capacity
// is emptied whole before the next store.

#include "ui/board/BoardInlineSpan.h"

#include <QtCore/QHash>

#include <functional>
#include <mutex>

namespace halvery {

class BoardMarkdownCache
{
public:
    using Parse = std::function<std::optional<BoardInlineParse>(const QString &)>;

    static constexpr qsizetype capacity = 2000;

    // `parse` stands in for the inline parser (tests count its calls).
    explicit BoardMarkdownCache(Parse parse = {});

    static BoardMarkdownCache &shared();

    // Safe from any thread.
    [[nodiscard]] std::optional<BoardInlineParse> parseInline(const QString &text);
    [[nodiscard]] QList<BoardInlineSpan> inlineSpans(const QString &text);

    [[nodiscard]] qsizetype parsedCount() const;
    [[nodiscard]] qsizetype spansCount() const;

private:
    Parse m_parse;
    mutable std::mutex m_mutex;
    QHash<QString, std::optional<BoardInlineParse>> m_parsed;
    QHash<QString, QList<BoardInlineSpan>> m_spans;
};

} // namespace halvery
