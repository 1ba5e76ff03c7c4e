/*
 * Reads the JSON input of a tool call in two ways: to find the file path it names, and to break it
 * into titled blocks for display. Each way looks in its own process-wide cache first and computes
 * from the input string on a miss. Blocks are cached in a compact form and expanded into
 * attributed text for each caller.
 */
#include "ui/tools/ToolDetailText.h"

#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::ToolDetailText {

namespace {

using SyntaxHighlighter::Language;

struct ContentField
{
    const char *tool;
    const char *key;
    const char *title;
};

// The order here is the order of the blocks on screen, so an Edit shows "Old" before "New". A tool
// without a row gets its whole input as one block.
constexpr ContentField kContentFields[] = {
    { "Write", "content", "Content" },
    { "Edit", "old_string", "Old" },
    { "Edit", "new_string", "New" },
};

// A function-local static is created on first use, and C++ makes that creation safe when several
// threads arrive at once.
ContentCache<QString, QString> &pathCache()
{
    static ContentCache<QString, QString> cache;
    return cache;
}

// A block as cached, its text compact.
struct StoredBlock
{
    QString title;
    ToolText::CompactHighlight text;
    bool isMarkdown = false;
};

ContentCache<QString, QList<StoredBlock>> &blocksCache()
{
    static ContentCache<QString, QList<StoredBlock>> cache;
    return cache;
}

std::optional<QString> computePath(const QString &input)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    if (document.isObject()) {
        const QJsonValue value = document.object().value(QLatin1String("file_path"));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    // Reached when the input is not a JSON object, such as one cut short. {"file_path":
    // "/a/b.txt", "content": "x still gives /a/b.txt, while a cut inside the path leaves no
    // closing quote and gives nothing, so half a path is never returned.
    static const QString marker = QStringLiteral("\"file_path\": \"");
    const qsizetype found = input.indexOf(marker);
    if (found < 0)
        return std::nullopt;
    const qsizetype start = found + marker.size();
    const qsizetype end = input.indexOf(u'"', start);
    if (end < 0)
        return std::nullopt;
    return input.mid(start, end - start);
}

StoredBlock highlightedBlock(const QString &title, const QString &text, std::optional<Language> language)
{
    ToolText::CompactHighlight highlighted(SyntaxHighlighter::highlight(text, language));
    highlighted.shareText(text);
    return StoredBlock { title, std::move(highlighted), false };
}

QList<StoredBlock> computeBlocks(const ToolCall &call)
{
    QList<const ContentField *> fields;
    for (const ContentField &field : kContentFields) {
        if (call.name == QLatin1String(field.tool))
            fields << &field;
    }
    // Tools without content fields skip the parse; the empty document is not an object, so they
    // take the same fallback as input that fails to parse.
    const QJsonDocument document = fields.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(call.input.toUtf8());
    if (!document.isObject())
        return { highlightedBlock(QStringLiteral("Input"), call.input, Language::json) };

    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QLatin1String("file_path"));
    const std::optional<Language> language
        = path.isString() ? SyntaxHighlighter::languageForPath(path.toString()) : std::nullopt;

    QList<StoredBlock> blocks;
    // Keys are removed from a copy, since the content fields are still read from the full object
    // below. An Edit that also has "replace_all" gives an "Input" block with that key alone, then
    // "Old" and "New".
    QJsonObject rest = object;
    rest.remove(QLatin1String("file_path"));
    for (const ContentField *field : std::as_const(fields))
        rest.remove(QLatin1String(field->key));
    // A Write with only a path and content has nothing left over here and gets no "Input" block.
    if (!rest.isEmpty()) {
        // Keys come out sorted and "/" unescaped; the last line feed is no content.
        QString json = QString::fromUtf8(QJsonDocument(rest).toJson(QJsonDocument::Indented));
        if (json.endsWith(u'\n'))
            json.chop(1);
        blocks << highlightedBlock(QStringLiteral("Input"), json, Language::json);
    }
    for (const ContentField *field : std::as_const(fields)) {
        const QJsonValue value = object.value(QLatin1String(field->key));
        if (!value.isString())
            continue;
        const QString title = QString::fromLatin1(field->title);
        // Only a field keyed "content" becomes a Markdown block, and it is stored without
        // highlighting. The old and new strings of an Edit to a Markdown file are still
        // highlighted as source.
        if (qstrcmp(field->key, "content") == 0 && language == Language::markdown)
            blocks << StoredBlock { title, ToolText::CompactHighlight({ value.toString(), {} }), true };
        else
            blocks << highlightedBlock(title, value.toString(), language);
    }
    return blocks;
}

} // namespace

std::optional<QString> filePath(const QString &input)
{
    if (std::optional<QString> cached = pathCache().cachedValue(input))
        return cached;
    std::optional<QString> path = computePath(input);
    if (!path)
        return std::nullopt;
    return pathCache().insertIfAbsent(input, *path);
}

QList<Block> inputBlocks(const ToolCall &call)
{
    // The tool name is part of the key because the same input gives different blocks for different
    // tools. The control character between them keeps the name "ab" with input "c" apart from "a"
    // with "bc".
    const QString key = call.name + QChar(0x1F) + call.input;
    const QList<StoredBlock> stored = blocksCache().value(key, [&] { return computeBlocks(call); });
    QList<Block> blocks;
    blocks.reserve(stored.size());
    for (const StoredBlock &block : stored)
        blocks << Block { block.title, block.text.attributed(), block.isMarkdown };
    return blocks;
}

} // namespace halvery::ToolDetailText
