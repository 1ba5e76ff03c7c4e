#pragma once

// Value types held by a session's state: its own (paging requests, sends
// awaiting confirmation, board scroll requests, fold bookkeeping) and the
// small records of neighbouring features that it stores whole (panels,
// pickers, draft attachments, pending board deletes).

#include "wire/board/BoardTarget.h"
#include "wire/board/BoardView.h"
#include "wire/board/CommandRunState.h"
#include "wire/chat/ChatFile.h"
#include "wire/chat/ChatImage.h"
#include "wire/chat/ChatItem.h"
#include "wire/messages/AppToServer.h"
#include "wire/server/HooksListing.h"
#include "wire/server/McpServerInfo.h"
#include "wire/session/CommandInfo.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QCryptographicHash>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <algorithm>

#include <optional>
#include <variant>
#include <vector>

namespace halvery {

// ---------------------------------------------------------------- paging

// The request for earlier chat rows in flight: one page before an item, or all.
struct EarlierRequest
{
    struct Page
    {
        QString before;
        bool operator==(const Page &) const = default;
    };
    struct All
    {
        bool operator==(const All &) const = default;
    };
    std::variant<Page, All> value;

    [[nodiscard]] static EarlierRequest page(QString before) { return { Page { std::move(before) } }; }
    [[nodiscard]] static EarlierRequest all() { return { All {} }; }
    bool operator==(const EarlierRequest &) const = default;
};

// The send-to-background control of a running tool call.
enum class BackgroundButtonState { idle, working, hidden };

// What a working session is doing, derived from its chat.
struct WorkingActivity
{
    qint64 runningSubagents = 0;
    std::optional<double> lastPromptAt;
    std::optional<QString> openToolName;
    std::optional<double> openToolAt;
    bool isCompacting = false;
    std::optional<double> compactingAt;

    // The moment every working counter of the session counts from: the compaction's
    // start while compacting, else the last prompt (the turn), else the open tool's start;
    // none when that start is not known.
    [[nodiscard]] std::optional<double> workingSince() const
    {
        if (isCompacting)
            return compactingAt;
        if (lastPromptAt)
            return lastPromptAt;
        if (openToolName)
            return openToolAt;
        return std::nullopt;
    }

    bool operator==(const WorkingActivity &) const = default;
};

// One row of the grouped chat: a single item, a run of tool calls (two or
// more, or one with hidden items), or the tool call that started a subagent
// with that subagent's whole transcript (nested transcripts flattened in).
// Items are shared, never copied: lists are implicitly shared.
struct ChatRowModel
{
    enum class Kind { item, toolRun, subagentRun };
    Kind kind = Kind::item;
    // "run-" and the first item's id for a tool run; the item's id otherwise.
    QString id;
    // The item (item, subagentRun) or the run's items (toolRun).
    QList<ChatItem> items;
    // A subagent run's transcript; empty for the other kinds.
    QList<ChatItem> children;

    bool operator==(const ChatRowModel &) const = default;

    [[nodiscard]] bool isItem() const { return kind == Kind::item; }
    [[nodiscard]] bool isToolRun() const { return kind == Kind::toolRun; }
    [[nodiscard]] bool isSubagentRun() const { return kind == Kind::subagentRun; }
    // The item of an item or subagent row (the first item of a run).
    [[nodiscard]] const ChatItem &item() const { return items.first(); }
};

// ---------------------------------------------------------------- composer

struct DraftImage
{
    QString id;
    ImageMediaType mediaType = ImageMediaType::png;
    QString data; // base64, as the composer holds it
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;

    bool operator==(const DraftImage &) const = default;

    // The id of an image from its base64 text: the lowercase hexadecimal
    // SHA-256 of the text's UTF-8 bytes.
    [[nodiscard]] static QString imageID(const QString &base64)
    {
        return QString::fromLatin1(QCryptographicHash::hash(base64.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
};

struct DraftFile
{
    QString id;
    QString name;
    qint64 size = 0;
    std::optional<ChatFile> file; // absent while uploading

    bool operator==(const DraftFile &) const = default;
};

// What a send carries: a prompt with its attachments, or a slash command.
struct SendCall
{
    struct Prompt
    {
        QList<Pick> picks;
        QString text;
        QList<DraftImage> images;
        QList<ChatFile> files;
        // Sent from elsewhere than the composer (a retry): the draft is the
        // user's and stays as it is when the prompt goes out.
        bool keepsDraft = false;
        // Made of the composer's draft (its Send, a board pick): held for the
        // cache confirmation, it goes out as the draft stands when confirmed.
        bool fromDraft = false;
        bool operator==(const Prompt &) const = default;
    };
    struct Command
    {
        QString text;
        bool operator==(const Command &) const = default;
    };
    std::variant<Prompt, Command> kind;

    bool operator==(const SendCall &) const = default;
};

struct ModelEffortChange
{
    std::variant<QString, EffortLevel> value; // a model, or an effort
    bool operator==(const ModelEffortChange &) const = default;
};

enum class OptionsPopover { modelChoices, effortChoices };

struct RewindPicker
{
    struct Row
    {
        QString itemID;
        QString text;
        std::optional<double> at;
        bool hasBoardSnapshot = false;
        bool operator==(const Row &) const = default;
    };
    QList<Row> rows;
    qint64 highlightedIndex = 0;

    // Moves the highlight by a signed amount, clamped to the list (the current index is
    // clamped first; an empty list puts it at 0). The highlight never wraps.
    void step(qint64 by)
    {
        if (rows.isEmpty()) {
            highlightedIndex = 0;
            return;
        }
        const qint64 last = rows.size() - 1;
        const qint64 current = std::clamp<qint64>(highlightedIndex, 0, last);
        // Saturate: a huge step lands on an end instead of overflowing.
        const qint64 room = by < 0 ? -current : last - current;
        highlightedIndex = current + (by < 0 ? std::max(by, room) : std::min(by, room));
    }
    bool operator==(const RewindPicker &) const = default;

    // A picker over the chat's own prompts (not queued, removed or from a
    // subagent), newest first; nothing when there is none.
    [[nodiscard]] static std::optional<RewindPicker> fromChat(const QList<ChatItem> &chat);
    // Whether a chat item is a prompt a picker lists: the user's own (kind person, not
    // from a subagent), neither queued nor removed.
    [[nodiscard]] static bool isListed(const ChatItem &item);
    // Whether the item is one of the prompts a picker over this chat lists.
    [[nodiscard]] static bool canRewind(const QString &itemID, const QList<ChatItem> &chat);
    // The row's first non-blank line, trimmed; "(image)" when there is none.
    [[nodiscard]] static QString title(const Row &row);
};

// ---------------------------------------------------------------- sends awaiting confirmation

// A send parked until the user confirms a prompt-cache rewrite.
struct PendingSend
{
    using Prompt = SendCall::Prompt;
    using Command = SendCall::Command;
    // A board extra: a press when `text` is absent, its text input otherwise.
    struct BoardExtra
    {
        QString key;
        std::optional<QString> text;
        bool operator==(const BoardExtra &) const = default;
    };
    std::variant<Prompt, Command, BoardExtra> value;

    bool operator==(const PendingSend &) const = default;
};

// The last send delivered and not yet echoed in the chat.
struct UnconfirmedSend
{
    SendCall call;
    double sentAt = 0;
    std::optional<QString> newestPersonIDAtSend;

    bool operator==(const UnconfirmedSend &) const = default;
};

// The preview of a send on its way.
struct PendingSendPreview
{
    QString text;
    double sentAt = 0;
    std::optional<QString> newestPersonIDAtSend;

    bool operator==(const PendingSendPreview &) const = default;

    // The id of the newest own prompt: the last person item that belongs to
    // no subagent and is not removed.
    [[nodiscard]] static std::optional<QString> newestPersonID(const QList<ChatItem> &chat);
};

// ---------------------------------------------------------------- board

struct BoardScrollRequest
{
    enum class Target { top, bottom };
    Target target = Target::top;
    qint64 serial = 0;

    bool operator==(const BoardScrollRequest &) const = default;
};

// A delete sent to the server and not yet reflected in its board.
struct BoardPendingDelete
{
    BoardTarget target;
    BoardView boardAtDelete;
    double startedAt = 0;

    bool operator==(const BoardPendingDelete &) const = default;
};

struct OpenedBoardMedia
{
    qint64 line = 0;
    QString path;
    QString caption;
    bool operator==(const OpenedBoardMedia &) const = default;
};

struct OpenedChatImage
{
    QString itemID;
    ChatImage image;
    bool operator==(const OpenedChatImage &) const = default;
};

struct PassageStep;

// An expand, super-ask or ask request about a board passage: the passage
// goes to the board, the board locates it, then the action is pressed or
// the question sent, and the request ends when the answer thread shows up.
struct PassageRequest
{
    enum class Kind { expand, superAsk, ask };
    // Where the request stands; `failureLine` is set exactly in `failed`.
    enum class Phase { failed, starting, typing, waiting };
    struct Effect
    {
        enum class Kind { press, sendQuestion, sendFollowUp, clearPassage };
        Kind kind = Kind::clearPassage;
        QString key; // press, sendQuestion
        QString question; // sendQuestion, sendFollowUp
        QString threadID; // sendFollowUp

        static Effect press(QString key) { return { Kind::press, std::move(key), {}, {} }; }
        static Effect sendQuestion(QString key, QString question)
        {
            return { Kind::sendQuestion, std::move(key), std::move(question), {} };
        }
        static Effect sendFollowUp(QString threadID, QString question)
        {
            return { Kind::sendFollowUp, {}, std::move(question), std::move(threadID) };
        }
        static Effect clearPassage() { return {}; }
        bool operator==(const Effect &) const = default;
    };
    Kind kind = Kind::expand;
    QString text;
    QString sourceText;
    Phase phase = Phase::starting;
    QString failureText; // the whole line shown while `failed`
    std::optional<QString> question;
    bool isQuestionSent = false;
    QSet<QString> knownThreadIDs;
    qint64 generation = 0;
    bool isWaking = false;
    double startedAt = 0; // ms since 1970
    bool isRearmedAfterWake = false;
    std::optional<QString> followUpThreadID;
    qint64 followUpAnswerCount = 0;

    bool operator==(const PassageRequest &) const = default;

    [[nodiscard]] bool isStartingOrWaiting() const { return phase == Phase::starting || phase == Phase::waiting; }
    // Moves to `failed` with the line for `reason` (one generation on).
    void fail(const QString &reason);

    // One step against the board's extras: the request to keep (none when
    // it is finished) and what the store is to do, in order.
    [[nodiscard]] static PassageStep advance(const PassageRequest &request, const std::optional<BoardExtras> &extras);
    // "Expand"/"Super Ask"/"Ask" + " did not start: " + reason + ".".
    [[nodiscard]] static QString failureLine(Kind kind, const QString &reason);
};

struct PassageStep
{
    std::optional<PassageRequest> request;
    QList<PassageRequest::Effect> effects;
};

// Whether the board's copy of a passage is the same passage: equal after
// collapsing every run of whitespace, and not blank.
[[nodiscard]] bool passageMatches(const std::optional<QString> &selected, const QString &text);

// ---------------------------------------------------------------- panels

struct MCPServersState
{
    bool isShown = false;
    std::optional<QList<McpServerInfo>> servers;
    bool isLoading = false;
    QSet<QString> reconnecting;
    QHash<QString, QString> reconnectErrors;
    std::optional<QString> failure;

    bool operator==(const MCPServersState &) const = default;

    // A fresh list is due: the sheet is shown, waits for nothing, and one
    // of the listed servers is still connecting.
    [[nodiscard]] bool needsRefresh() const
    {
        return isShown && !isLoading && reconnecting.isEmpty() && servers
            && std::any_of(servers->cbegin(), servers->cend(),
                [](const McpServerInfo &server) { return server.status == McpServerState::pending; });
    }
};

struct HooksListingState
{
    bool isShown = false;
    std::optional<HooksListing> listing;
    bool isLoading = false;
    std::optional<QString> failure;
    std::optional<QString> expandedRow;

    bool operator==(const HooksListingState &) const = default;
};

// ---------------------------------------------------------------- fold bookkeeping

struct ChatDetailIDs
{
    QStringList runs;
    QStringList rows;
    QStringList results;
    QStringList hidden;
    bool operator==(const ChatDetailIDs &) const = default;
};

} // namespace halvery
