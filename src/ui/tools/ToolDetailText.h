#pragma once

// What a tool call was given: the file path its input names, and the input of calls shown
// as code turned into titled, highlighted detail blocks. Both are cached per input; safe
// on any thread (the chat list prepares rows off the GUI thread).

#include "ui/markdown/AttributedText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ToolCall;

namespace ToolDetailText {

// One detail block: "Input", or a content field lifted out of the input ("Content" of a
// Write, "Old" and "New" of an Edit). Markdown blocks carry plain text for the Markdown
// view; the others are highlighted in the file's language.
struct Block
{
    QString title;
    AttributedText text;
    bool isMarkdown = false;
    bool operator==(const Block &) const = default;
};

// The "file_path" string of the input. A complete JSON object answers alone (no path
// when the key is missing or not a string); an input that no longer parses (cut by the
// server) is searched for `"file_path": "` and the characters up to the next quote.
// Found paths are cached; a missing path is computed again on every call.
[[nodiscard]] std::optional<QString> filePath(const QString &input);

// The input as detail blocks: the other keys as an "Input" block of pretty-printed JSON,
// then the tool's content fields in order; any other tool, or an input that is not a
// JSON object, gives one "Input" block of the whole input highlighted as JSON.
[[nodiscard]] QList<Block> inputBlocks(const ToolCall &call);

} // namespace ToolDetailText

} // namespace halvery
