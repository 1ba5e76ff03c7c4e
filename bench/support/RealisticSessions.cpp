/*
 * Makes up chats, tool output and session lists from a seed, without reading anything from
 * outside. Text grows from small to large: vocabulary words become marked-up sentences, then
 * paragraphs, lists, tables and code blocks, which a reply joins into Markdown. A turn puts a
 * prompt, some tool calls and a closing reply in order, and a chat is as many turns as it needs.
 * All calls on one object share the generator's state and a clock that moves forward with each
 * chat item. What a call returns therefore depends on the calls before it, and one more draw
 * anywhere changes everything drawn later.
 */
#include "RealisticSessions.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace halvery::bench {

namespace {

const QStringList &vocabulary()
{
    // Each piece but the last ends in a space; without it the words on both sides of a join would
    // run together. The split happens once, on the first call.
    static const QStringList words = QStringLiteral(
        "the parser tokenizer input buffer test build cache layout width row column table header field value "
        "request response server client socket frame message queue update session chat reply prompt tool "
        "result error warning line file folder path module function method class struct member pointer "
        "reference copy move index map list vector string text font metric height offset scroll view paint "
        "event timer signal slot thread worker lock mutex state model store record summary drain batch "
        "apply sort order filter search match range span block paragraph heading list item code fence quote "
        "link image attachment cost token context window limit budget frame pixel band viewport overscan "
        "because when while after before since until unless so then also only still already again "
        "reads writes keeps drops adds removes moves checks returns throws calls passes fails builds runs "
        "small large long short first last next previous whole empty stale fresh cached shared local remote")
                                          .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words;
}

const QStringList &projects()
{
    static const QStringList names { QStringLiteral("halvery"), QStringLiteral("parser-kit"),
        QStringLiteral("billing-service"), QStringLiteral("infra"), QStringLiteral("mobile-app"),
        QStringLiteral("docs-site"), QStringLiteral("data-pipeline"), QStringLiteral("auth-gateway"),
        QStringLiteral("render-engine"), QStringLiteral("cli-tools"), QStringLiteral("search-index"),
        QStringLiteral("payments") };
    return names;
}

const QStringList &folders()
{
    static const QStringList names { QStringLiteral("src"), QStringLiteral("src/core"), QStringLiteral("src/net"),
        QStringLiteral("src/ui/chat"), QStringLiteral("tests"), QStringLiteral("lib"), QStringLiteral("pkg/server"),
        QStringLiteral("internal/store"), QStringLiteral("app/models"), QStringLiteral("scripts") };
    return names;
}

// Besides file names, these serve as build targets, test names and identifiers in code lines, so a
// hyphen in one would read as a minus sign there.
const QStringList &stems()
{
    static const QStringList names { QStringLiteral("parser"), QStringLiteral("tokenizer"),
        QStringLiteral("session_store"), QStringLiteral("chat_view"), QStringLiteral("layout_cache"),
        QStringLiteral("socket"), QStringLiteral("config"), QStringLiteral("handlers"), QStringLiteral("router"),
        QStringLiteral("migrations"), QStringLiteral("metrics"), QStringLiteral("scheduler") };
    return names;
}

const QStringList &extensions()
{
    static const QStringList names { QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("py"),
        QStringLiteral("ts"), QStringLiteral("go"), QStringLiteral("rs") };
    return names;
}

const QStringList &languages()
{
    // The empty last entry gives a fence without a language.
    static const QStringList names { QStringLiteral("cpp"), QStringLiteral("bash"), QStringLiteral("python"),
        QStringLiteral("ts"), QStringLiteral("diff"), QString() };
    return names;
}

// A sentence that opens with a mark, such as "**parser**", keeps its small letter, because
// upper-casing an asterisk changes nothing.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Escapes quotes, backslashes and newlines, which covers the text generated here. Other control
// characters, such as tabs, pass through as they are, so a generator that starts to emit them
// needs another case.
QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // JSON strings can't hold a raw newline, so a backslash and an n go out instead, and
        // continue skips the character itself.
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

// The multiplier is odd, so different seeds always give different states. The added constant keeps
// seed 0 from starting at state 0.
RealisticSessions::RealisticSessions(std::uint64_t seed)
    : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
{
}

// splitmix64: the same sequence everywhere, unlike the standard distributions.
std::uint64_t RealisticSessions::next()
{
    // Only this line changes the state; the steps below mix a copy. The step is odd, so the state
    // passes through all 2^64 values before it repeats, and the unsigned overflow is well defined.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Both ends are included: between(2, 6) takes the remainder by 5, 0 to 4, and adds 2. An empty or
// one-value range returns low without drawing, so it doesn't move the sequence on.
int RealisticSessions::between(int low, int high)
{
    if (high <= low)
        return low;
    return low + int(next() % std::uint64_t(high - low + 1));
}

QString RealisticSessions::words(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(pick(vocabulary()));
    return out.join(QLatin1Char(' '));
}

QString RealisticSessions::path()
{
    return pick(folders()) + QLatin1Char('/') + pick(stems()) + QLatin1Char('.') + pick(extensions());
}

// Each word has 3 chances in 40 of a mark: bold, italic, or code with "()" added. Marks go around
// single words, so they never overlap or stay open.
QString RealisticSessions::inlineMarks(QString text)
{
    QStringList parts = text.split(QLatin1Char(' '));
    for (QString &part : parts) {
        const int roll = between(1, 40);
        if (roll == 1)
            part = QStringLiteral("**") + part + QStringLiteral("**");
        else if (roll == 2)
            part = QLatin1Char('*') + part + QLatin1Char('*');
        else if (roll == 3)
            part = QLatin1Char('`') + part + QStringLiteral("()`");
    }
    return parts.join(QLatin1Char(' '));
}

QString RealisticSessions::sentence()
{
    QString text = capitalized(inlineMarks(words(between(6, 22))));
    // The path and the link are added after inlineMarks() has run, so no mark can land inside them
    // and break the Markdown.
    if (chance(12))
        text += QStringLiteral(" in `%1`").arg(path());
    if (chance(6))
        text += QStringLiteral(" (see [the report](https://example.com/issues/%1))").arg(between(100, 9999));
    return text + (chance(10) ? QStringLiteral("?") : QStringLiteral("."));
}

QString RealisticSessions::paragraph()
{
    QStringList out;
    const int count = between(1, 4);
    for (int i = 0; i < count; ++i)
        out.append(sentence());
    return out.join(QLatin1Char(' '));
}

QString RealisticSessions::list(bool ordered)
{
    QString out;
    const int count = between(2, 7);
    for (int i = 0; i < count; ++i) {
        out += ordered ? QStringLiteral("%1. ").arg(i + 1) : QStringLiteral("- ");
        out += capitalized(inlineMarks(words(between(3, 16))));
        out += QLatin1Char('\n');
        if (chance(20)) {
            // Three spaces are the width of "1. ", so the nested bullets belong to the item above
            // in a numbered list as well as in a dashed one. With at most 7 items the numbers stay
            // at one digit.
            const int nested = between(1, 3);
            for (int j = 0; j < nested; ++j)
                out += QStringLiteral("   - ") + inlineMarks(words(between(2, 10))) + QLatin1Char('\n');
        }
    }
    return out;
}

// The header, the delimiter row and each body row have the same number of cells; if the first two
// differed, Markdown would not take it as a table. No cell text contains a pipe, which would split
// the cell.
QString RealisticSessions::table()
{
    const int columns = between(2, 5);
    const int rows = between(2, 10);
    QString out = QStringLiteral("|");
    for (int c = 0; c < columns; ++c)
        out += QLatin1Char(' ') + capitalized(words(between(1, 2))) + QStringLiteral(" |");
    out += QStringLiteral("\n|");
    // The first column is never right-aligned, and it skips the draw too.
    for (int c = 0; c < columns; ++c)
        out += c > 0 && chance(30) ? QStringLiteral("---:|") : QStringLiteral("---|");
    out += QLatin1Char('\n');
    for (int r = 0; r < rows; ++r) {
        out += QLatin1Char('|');
        for (int c = 0; c < columns; ++c) {
            QString cell;
            // A quarter of the cells are paths, a quarter numbers and half a few words, so column
            // widths vary a lot.
            switch (between(0, 3)) {
            case 0:
                cell = QStringLiteral("`%1`").arg(path());
                break;
            case 1:
                cell = QString::number(between(0, 50000));
                break;
            default:
                cell = inlineMarks(words(between(1, 7)));
                break;
            }
            out += QLatin1Char(' ') + cell + QStringLiteral(" |");
        }
        out += QLatin1Char('\n');
    }
    return out;
}

// Each line is drawn on its own, so braces need not balance and names need not be declared. It
// looks like code but doesn't parse as a program.
QString RealisticSessions::codeLine(int indent)
{
    const QString pad(indent * 4, QLatin1Char(' '));
    switch (between(0, 6)) {
    case 0:
        return pad + QStringLiteral("if (%1.%2() && %3 > %4) {").arg(pick(stems()), pick(vocabulary()),
                         pick(vocabulary()), QString::number(between(0, 64)));
    case 1:
        return pad + QStringLiteral("const auto %1 = %2(%3, %4);").arg(pick(vocabulary()), pick(stems()),
                         pick(vocabulary()), QString::number(between(0, 4096)));
    case 2:
        return pad + QStringLiteral("// %1").arg(words(between(3, 10)));
    case 3:
        return pad + QStringLiteral("return %1->%2;").arg(pick(vocabulary()), pick(vocabulary()));
    case 4:
        // The s after %2 is plain text and makes the range a plural: "line" gives "lines".
        return pad + QStringLiteral("for (const auto &%1 : %2s) {").arg(pick(vocabulary()), pick(vocabulary()));
    case 5:
        return pad + QStringLiteral("%1.append(%2);").arg(pick(vocabulary()), pick(vocabulary()));
    default:
        return pad + QStringLiteral("}");
    }
}

// No code line contains a backtick, so the block can't close its own fence early.
QString RealisticSessions::codeBlock()
{
    QString out = QStringLiteral("```") + pick(languages()) + QLatin1Char('\n');
    const int lines = between(4, 30);
    for (int i = 0; i < lines; ++i)
        out += codeLine(between(0, 3)) + QLatin1Char('\n');
    return out + QStringLiteral("```\n");
}

// The size is a floor: blocks are added until the text reaches it, and the last one may carry it
// well past. Zero or less draws a size from 1024 to 4096.
QString RealisticSessions::reply(int bytes)
{
    const int target = bytes > 0 ? bytes : between(1024, 4096);
    QStringList blocks;
    blocks.append(paragraph());
    bool hadTable = false;
    bool hadCode = false;
    qsizetype size = blocks.first().size();
    while (size < target) {
        QString block;
        // Every reply of some length has a table and a code block.
        if (size > target / 3 && !hadTable) {
            // With a target of 3,000, the first block begun after 1,000 characters is this table,
            // and the first begun after 1,500 is code, unless the table is still due. The flags
            // note only these two, so the switch may add more of both.
            block = table();
            hadTable = true;
        } else if (size > target / 2 && !hadCode) {
            block = codeBlock();
            hadCode = true;
        } else {
            switch (between(0, 9)) {
            case 0:
                block = QStringLiteral("## ") + capitalized(words(between(2, 5)));
                break;
            case 1:
            case 2:
                block = list(chance(40));
                break;
            case 3:
                block = QStringLiteral("> ") + sentence();
                break;
            case 4:
                block = codeBlock();
                break;
            case 5:
                block = table();
                break;
            default:
                block = paragraph();
                break;
            }
        }
        // The 2 is the empty line that join() puts between blocks, so size is exactly the length
        // of the joined text.
        size += block.size() + 2;
        blocks.append(block);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString RealisticSessions::interim()
{
    return between(0, 2) == 0 ? sentence() + QLatin1Char(' ') + sentence() : sentence();
}

// One prompt in six is two paragraphs, one in six has a short code block, and the rest are a
// single sentence.
QString RealisticSessions::prompt()
{
    switch (between(0, 5)) {
    case 0:
        return paragraph() + QStringLiteral("\n\n") + paragraph();
    case 1:
        return sentence() + QStringLiteral("\n\n```\n") + codeLine(0) + QLatin1Char('\n') + codeLine(1)
            + QStringLiteral("\n```");
    default:
        return sentence();
    }
}

// Builds, tests and diffs are equally likely, each with 20 to 400 lines of output. This is the
// longest text a tool call gets, along with that of readRun().
ToolCall RealisticSessions::bashRun()
{
    ToolCall call;
    call.name = QStringLiteral("Bash");
    QString command;
    QString output;
    const int lines = between(20, 400);
    switch (between(0, 2)) {
    case 0:
        command = QStringLiteral("cmake --build build -j 8 --target %1").arg(pick(stems()));
        for (int i = 0; i < lines; ++i)
            output += QStringLiteral("[%1/%2] Building CXX object %3.o\n").arg(i + 1).arg(lines).arg(path());
        break;
    case 1:
        command = QStringLiteral("ctest --output-on-failure -R %1").arg(pick(stems()));
        output = QStringLiteral("Test project /home/dev/build\n");
        // Failures come at fixed places, tests 6, 23, 40 and so on. Even the shortest run of 20
        // lines has one.
        for (int i = 0; i < lines; ++i)
            output += QStringLiteral("%1/%2 Test #%1: %3_%4 ..........   %5 sec\n")
                          .arg(i + 1)
                          .arg(lines)
                          .arg(pick(stems()), pick(vocabulary()),
                              i % 17 == 5 ? QStringLiteral("***Failed    0.%1").arg(between(10, 99))
                                          : QStringLiteral("Passed    0.%1").arg(between(10, 99)));
        break;
    default:
        command = QStringLiteral("git diff -- %1").arg(path());
        for (int i = 0; i < lines; ++i) {
            const int roll = between(0, 5);
            // One line in six is removed, one in six added, and the other four are context.
            output += (roll == 0 ? QStringLiteral("-") : roll == 1 ? QStringLiteral("+") : QStringLiteral(" "))
                + codeLine(between(0, 2)) + QLatin1Char('\n');
        }
        break;
    }
    // The values are escaped before they go in, and arg() with several strings fills the places in
    // one pass, so a percent sign in a value would not be taken for a place.
    call.input = QStringLiteral("{\"command\":\"%1\",\"description\":\"%2\"}")
                     .arg(jsonString(command), jsonString(capitalized(words(between(2, 6)))));
    call.result = output;
    // Drawn apart from the output, so it doesn't follow from the failures in the text.
    call.isError = chance(8);
    return call;
}

ToolCall RealisticSessions::readRun()
{
    ToolCall call;
    call.name = QStringLiteral("Read");
    call.input = QStringLiteral("{\"file_path\":\"/home/dev/%1/%2\"}").arg(pick(projects()), path());
    QString output;
    const int lines = between(40, 400);
    int indent = 0;
    for (int i = 0; i < lines; ++i) {
        // The indent moves by at most one level per line and stays from 0 to 3, so the file drifts
        // in and out as code does instead of jumping.
        indent = std::clamp(indent + between(-1, 1), 0, 3);
        // The line number is right-aligned to six characters, so the arrows line up.
        output += QStringLiteral("%1\u2192%2\n").arg(i + 1, 6).arg(codeLine(indent));
    }
    call.result = output;
    call.isError = false;
    return call;
}

ToolCall RealisticSessions::grepRun()
{
    ToolCall call;
    call.name = QStringLiteral("Grep");
    call.input = QStringLiteral("{\"pattern\":\"%1\",\"path\":\"%2\"}").arg(pick(vocabulary()), pick(folders()));
    QString output;
    const int lines = between(3, 60);
    // Lines are drawn without regard to the pattern, so a hit need not contain it.
    for (int i = 0; i < lines; ++i)
        output += QStringLiteral("%1:%2:%3\n").arg(path()).arg(between(1, 900)).arg(codeLine(1));
    call.result = output;
    call.isError = false;
    return call;
}

ToolCall RealisticSessions::editRun()
{
    ToolCall call;
    call.name = QStringLiteral("Edit");
    // The code has newlines in it and must go through jsonString(). The project and path are made
    // of plain names and need no escaping. The new text is one line longer than the old.
    call.input = QStringLiteral("{\"file_path\":\"/home/dev/%1/%2\",\"old_string\":\"%3\",\"new_string\":\"%4\"}")
                     .arg(pick(projects()), path(), jsonString(codeLine(1) + QLatin1Char('\n') + codeLine(2)),
                         jsonString(codeLine(1) + QLatin1Char('\n') + codeLine(2) + QLatin1Char('\n') + codeLine(2)));
    call.result = QStringLiteral("The file has been updated.");
    call.isError = false;
    return call;
}

// Of ten rolls, 0 to 3 give Bash, 4 to 6 Read, 7 and 8 Grep, and 9 Edit, so long outputs are the
// common case.
ToolCall RealisticSessions::toolRun()
{
    const int roll = between(0, 9);
    if (roll < 4)
        return bashRun();
    if (roll < 7)
        return readRun();
    if (roll < 9)
        return grepRun();
    return editRun();
}

// Gives one person item, up to six steps of tool calls, and a closing reply that carries the cost.
// The counter belongs to the caller and runs on through all turns, which keeps ids unique within a
// chat. Its name hides the generator's next() in here.
QList<ChatItem> RealisticSessions::turn(int &next, const QString &prefix)
{
    QList<ChatItem> out;
    // Takes the current id and time and then moves both on, so items have to be made in the order
    // they appear in the chat.
    const auto make = [&](ChatItemKind kind) {
        ChatItem item;
        item.id = QStringLiteral("%1-%2").arg(prefix).arg(next++);
        item.at = m_at;
        item.kind = kind;
        m_at += between(500, 20000);
        return item;
    };
    // Read before the person item uses the number, so it is unique to the turn. If next is 12, the
    // steps are "msg_12_0", "msg_12_1" and so on, and the closing reply is "msg_12_end".
    const QString messageBase = QStringLiteral("msg_%1_").arg(next);
    ChatItem person = make(ChatItemKind::person);
    person.text = prompt();
    if (chance(8)) {
        QList<ChatImage> images;
        const int count = between(1, 3);
        for (int i = 0; i < count; ++i)
            images.append(ChatImage { QStringLiteral("img-%1-%2").arg(person.id).arg(i),
                i % 2 ? ImageMediaType::jpeg : ImageMediaType::png });
        person.images = images;
    }
    out.append(person);
    const int steps = between(0, 6);
    for (int s = 0; s < steps; ++s) {
        // The text and the tool calls of a step share this id, which marks them as parts of one
        // message.
        const QString messageId = messageBase + QString::number(s);
        if (chance(60)) {
            ChatItem say = make(ChatItemKind::claude);
            say.text = interim();
            say.messageId = messageId;
            out.append(say);
        }
        const int calls = chance(25) ? between(2, 3) : 1;
        for (int c = 0; c < calls; ++c) {
            ChatItem tool = make(ChatItemKind::tool);
            ToolCall call = toolRun();
            call.useId = QStringLiteral("toolu_%1").arg(tool.id);
            // The clock moves on by 500 to 20,000 for each item, while a result may take up to
            // 30,000, so a result can arrive after the next item has started.
            call.resultAt = tool.at + between(100, 30000);
            tool.tool = call;
            tool.messageId = messageId;
            out.append(tool);
        }
    }
    ChatItem closing = make(ChatItemKind::claude);
    closing.text = reply();
    closing.messageId = messageBase + QStringLiteral("end");
    TurnCost cost;
    // Dividing by 10000.0 keeps the fraction: the cost runs from $0.0001 to $0.40.
    cost.totalUsd = between(1, 4000) / 10000.0;
    cost.inputTokens = between(100, 5000);
    cost.outputTokens = between(100, 4000);
    cost.cacheReadTokens = between(1000, 150000);
    closing.cost = cost;
    closing.workedMs = between(2000, 600000);
    out.append(closing);
    return out;
}

// Adds whole turns and then cuts to the exact count, so the chat may stop in the middle of a turn,
// without a closing reply. The clock keeps the time of the items cut off. Every turn has at least
// two items, so the loop ends; zero items gives an empty list.
QList<ChatItem> RealisticSessions::chat(int items, const QString &prefix)
{
    QList<ChatItem> out;
    out.reserve(items + 16);
    int next = 0;
    while (out.size() < items)
        out.append(turn(next, prefix));
    out.resize(items);
    return out;
}

SessionInfo RealisticSessions::session(int index)
{
    SessionInfo info;
    info.id = QStringLiteral("session-%1").arg(index);
    // Shaped like a UUID, with the two middle groups fixed. The masks keep the values to 4 and 12
    // hex digits; the field width pads short numbers but would not cut long ones.
    info.sessionId = QStringLiteral("%1-%2-4a1c-9e7b-%3")
                         .arg(quint32(next()), 8, 16, QLatin1Char('0'))
                         .arg(quint32(next() & 0xffff), 4, 16, QLatin1Char('0'))
                         .arg(quint64(next() & 0xffffffffffffull), 12, 16, QLatin1Char('0'));
    const QString project = pick(projects());
    info.cwd = QStringLiteral("/home/dev/") + project;
    info.title = capitalized(words(between(2, 9)));
    // Repeats act as weights: three of the eight entries are idle and two are ended.
    static const QList<SessionStatus> statuses { SessionStatus::idle, SessionStatus::idle, SessionStatus::idle,
        SessionStatus::working, SessionStatus::permission, SessionStatus::ended, SessionStatus::ended,
        SessionStatus::queued };
    info.status = pick(statuses);
    static const QStringList models { QStringLiteral("opus"), QStringLiteral("sonnet"), QStringLiteral("haiku") };
    info.model = pick(models);
    info.permissionMode = chance(70) ? PermissionMode::default_ : PermissionMode::acceptEdits;
    // Spread over the last month, a few minutes apart on average.
    info.createdAt = kStartAt - double(index) * 600'000.0 - between(0, 3'600'000);
    info.updatedAt = info.createdAt + between(60'000, 7'200'000);
    info.costUsd = between(0, 2500) / 100.0;
    info.preview = sentence();
    ContextUsage context;
    context.usedTokens = between(2000, 190000);
    context.windowTokens = 200000;
    // Computed from the two counts so the three agree: 50,000 of 200,000 tokens gives 25.
    context.percent = 100.0 * double(context.usedTokens) / double(context.windowTokens);
    info.context = context;
    // Never earlier than createdAt, since updatedAt is at least 60,000 after it and at most that
    // much is taken off.
    info.lastReplyAt = info.updatedAt - between(0, 60'000);
    // This and the two fields below are set only for the status they go with. A new status in the
    // list above may need its own.
    if (info.status == SessionStatus::working)
        info.workingSince = info.updatedAt - between(1000, 300'000);
    if (info.status == SessionStatus::ended)
        info.endedReason = EndedReason::stopped;
    if (info.status == SessionStatus::permission)
        info.attention = SessionAttention::permission;
    // The first number is at most 5 and the second at least 5, so the checks done never exceed the
    // total.
    if (chance(15))
        info.progress = QStringLiteral("%1 of %2 checks").arg(between(0, 5)).arg(between(5, 12));
    return info;
}

// Sorted by last update, newest first, so the ids in the result are out of order. The comparison
// has to stay strict, as std::sort requires, and sessions with equal times may come in either
// order.
QList<SessionInfo> RealisticSessions::sessions(int count)
{
    QList<SessionInfo> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(session(i));
    std::sort(out.begin(), out.end(),
        [](const SessionInfo &a, const SessionInfo &b) { return a.updatedAt > b.updatedAt; });
    return out;
}

} // namespace halvery::bench
