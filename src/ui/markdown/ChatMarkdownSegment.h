#pragma once

// A rendered Markdown text as a column of pieces: flowed text, code blocks,
// tables and rules, each numbered against the plain text of the whole.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace halvery {

struct ChatMarkdownCodeBlock
{
    int index = 0;
    std::optional<QString> language;
    QString code;
    AttributedTextPtr highlighted;
    // The code as the text wrote it, when what shows marks hidden characters
    // in it: what a copy takes.
    std::optional<QString> written;

    [[nodiscard]] const QString &copyText() const { return written ? *written : code; }

    bool operator==(const ChatMarkdownCodeBlock &other) const;
};

struct ChatMarkdownTable
{
    enum class Alignment { leading, center, trailing };

    QList<Alignment> alignments;
    QList<AttributedTextPtr> header;
    QList<QList<AttributedTextPtr>> rows;

    [[nodiscard]] QString plainText() const;
    bool operator==(const ChatMarkdownTable &other) const;
};

struct ChatMarkdownSegment
{
    struct Text
    {
        AttributedTextPtr text;
    };
    struct Code
    {
        ChatMarkdownCodeBlock block;
    };
    struct Table
    {
        ChatMarkdownTable table;
    };
    struct Rule
    {
    };
    using Variant = std::variant<Text, Code, Table, Rule>;

    Variant value;
    int utf16Offset = 0;

    [[nodiscard]] const Text *text() const { return std::get_if<Text>(&value); }
    [[nodiscard]] const Code *code() const { return std::get_if<Code>(&value); }
    [[nodiscard]] const Table *table() const { return std::get_if<Table>(&value); }
    [[nodiscard]] bool isRule() const { return std::holds_alternative<Rule>(value); }
    // The segment's piece of the rendering's plain text.
    [[nodiscard]] QString piece() const;

    bool operator==(const ChatMarkdownSegment &other) const;
};

struct ChatMarkdownRendering
{
    QList<ChatMarkdownSegment> segments;
    QString plainText;
    int codeBlockCount = 0;
    int linkCount = 0;

    bool operator==(const ChatMarkdownRendering &) const = default;
};

// Two shared texts are equal when their characters and attributes are.
[[nodiscard]] bool sameText(const AttributedTextPtr &a, const AttributedTextPtr &b);

namespace ChatMarkdownRenderer {
// Numbers the walker's segments against the plain text and counts links and code blocks.
[[nodiscard]] ChatMarkdownRendering rendering(const QList<ChatMarkdownSegment> &segments);
[[nodiscard]] int links(const AttributedText &text);
} // namespace ChatMarkdownRenderer

} // namespace halvery
