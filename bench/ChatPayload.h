#pragma once

// The chat payload the wire benchmarks decode: items of a coding session
// (a prompt, a reply with Markdown and a cost, two tool calls with input and
// output, in turn), every text unique to its item.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::bench {

inline QJsonObject chatJson(int i)
{
    const double at = 1700000000000.0 + i * 150.5;
    QJsonObject o { { "id", QStringLiteral("item-%1").arg(i) }, { "at", at },
        { "messageId", QStringLiteral("msg_%1").arg(i / 4) } };
    switch (i % 4) {
    case 0:
        o.insert("kind", "person");
        o.insert("text", QStringLiteral("Please look at the failing parser test %1 and fix it.").arg(i));
        break;
    case 1:
        o.insert("kind", "claude");
        o.insert("text",
            QStringLiteral(
                "I'll start by reading the parser and the test %1.\n\n```cpp\nint parse(const char *s);\n```\n"
                "The test fails because the tokenizer drops the last token.")
                .arg(i));
        o.insert("cost",
            QJsonObject { { "totalUsd", 0.0421 }, { "contextUsd", 0.03 }, { "cacheWriteUsd", 0.01 },
                { "outputUsd", 0.0021 }, { "inputTokens", 1200 }, { "outputTokens", 340 }, { "cacheReadTokens", 45000 },
                { "cacheWriteTokens", 800 } });
        o.insert("workedMs", 12500);
        break;
    default:
        o.insert("kind", "tool");
        o.insert("text", "");
        o.insert("tool",
            QJsonObject { { "useId", QStringLiteral("toolu_%1").arg(i) }, { "name", "Bash" },
                { "input", QStringLiteral(R"({"command":"ctest -R parser_%1"})").arg(i) },
                { "result", QStringLiteral("Test project /build\n1/1 Test #%1: parser ... Passed\n").arg(i) },
                { "isError", false }, { "resultAt", at + 2000.25 } });
        break;
    }
    return o;
}

// A JSON array of `count` such items, compact.
inline QByteArray chatArrayJson(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(chatJson(i));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace halvery::bench
