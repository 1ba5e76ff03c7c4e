// Stepping a passage request against what the board reports about it.

#include "store/session/SessionStateTypes.h"

namespace halvery {

namespace {

const QString kExpandKey = QStringLiteral("explain-selection");
const QString kAskKey = QStringLiteral("passage-question");
const QString kSuperAskKey = QStringLiteral("super-passage-question");

// Leading space is dropped because a space is only noted once there is output, and trailing space
// because a noted one is written only before the next character: " a \n b " becomes "a b".
QString normalized(const QString &text)
{
    // Every run of Unicode whitespace (line breaks included) becomes one space.
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

QString kindName(PassageRequest::Kind kind)
{
    switch (kind) {
    case PassageRequest::Kind::expand:
        return QStringLiteral("Expand");
    case PassageRequest::Kind::superAsk:
        return QStringLiteral("Super Ask");
    case PassageRequest::Kind::ask:
        return QStringLiteral("Ask");
    }
    return {};
}

} // namespace

// Compares with whitespace evened out, so a passage matches even if its line breaks differ. A
// blank text matches nothing, not even another blank one.
bool passageMatches(const std::optional<QString> &selected, const QString &text)
{
    if (!selected)
        return false;
    const QString wanted = normalized(text);
    return !wanted.isEmpty() && normalized(*selected) == wanted;
}

QString PassageRequest::failureLine(Kind kind, const QString &reason)
{
    return kindName(kind) + QStringLiteral(" did not start: ") + reason + QLatin1Char('.');
}

// Like each phase change in advance(), this raises generation.
void PassageRequest::fail(const QString &reason)
{
    phase = Phase::failed;
    failureText = failureLine(kind, reason);
    ++generation;
}

// Works on a copy: the result holds the next request, or none when it is finished, plus the
// effects the caller has to carry out. Without a board report, or while the user is still typing,
// nothing moves.
PassageStep PassageRequest::advance(const PassageRequest &request, const std::optional<BoardExtras> &extras)
{
    const PassageStep unchanged { request, {} };
    const PassageStep finished { std::nullopt, { Effect::clearPassage() } };
    if (!extras || request.phase == Phase::typing)
        return unchanged;

    // A passage thread whose id was not known to the request ends it. This holds after a failure
    // too, so a thread that turns up late still clears the failed request.
    if (request.phase == Phase::waiting || request.phase == Phase::failed) {
        for (const BoardThread &thread : extras->threads) {
            if (!request.knownThreadIDs.contains(thread.id) && thread.passage)
                return finished;
        }
    }
    // A follow-up adds to a thread that is already known, so the check above can't see it; a grown
    // answer count does. If the thread had 2 answers when the question was sent, the third
    // finishes the request.
    if (request.phase == Phase::waiting) {
        if (request.followUpThreadID) {
            for (const BoardThread &thread : extras->threads) {
                if (thread.id == *request.followUpThreadID) {
                    if (thread.answers.size() > request.followUpAnswerCount)
                        return finished;
                    break;
                }
            }
        }
        return unchanged;
    }
    if (request.phase == Phase::failed)
        return unchanged;

    // starting
    const bool isAsk = request.kind != Kind::expand;
    // isQuestionSent keeps a question from being sent again when later reports step the request
    // once more.
    const bool canSendQuestion = isAsk && request.question && !request.isQuestionSent;
    // A known thread on the same passage that takes follow-ups is preferred to opening a new one,
    // so this runs before the miss and the selection are looked at. Expand is finished by such a
    // thread, since it has nothing to ask.
    for (const BoardThread &thread : extras->threads) {
        if (!request.knownThreadIDs.contains(thread.id) || !thread.canFollowUp || !passageMatches(thread.passage, request.text))
            continue;
        if (request.kind == Kind::expand)
            return finished;
        // With no question to send yet, the request stays as it is and a reported miss is not
        // considered.
        if (!canSendQuestion)
            return unchanged;
        PassageRequest next = request;
        next.phase = Phase::waiting;
        next.isQuestionSent = true;
        next.followUpThreadID = thread.id;
        // The count is taken before the follow-up goes out, as the mark the waiting phase compares
        // against.
        next.followUpAnswerCount = thread.answers.size();
        ++next.generation;
        return { next, { Effect::sendFollowUp(thread.id, *request.question) } };
    }
    // The text is compared so that a miss reported for another passage does not fail this request.
    if (extras->selectionMiss && passageMatches(extras->selectionMiss->text, request.text)) {
        PassageRequest next = request;
        next.fail(extras->selectionMiss->reason == BoardSelectionMissReason::ambiguous
                ? QStringLiteral("this passage is in more than one block; select a longer part")
                : QStringLiteral("the board could not find this passage"));
        return { next, {} };
    }
    // The board has confirmed this very passage as its selection, so the action can go out. Expand
    // needs only a key press; the asks also need a question and a selection that offers asking,
    // and otherwise stay in the starting phase for a later report.
    if (extras->selection && passageMatches(extras->selection->text, request.text)) {
        if (request.kind == Kind::expand) {
            PassageRequest next = request;
            next.phase = Phase::waiting;
            ++next.generation;
            return { next, { Effect::press(kExpandKey) } };
        }
        if (canSendQuestion && extras->selection->hasAsk) {
            PassageRequest next = request;
            next.phase = Phase::waiting;
            next.isQuestionSent = true;
            ++next.generation;
            const QString &key = request.kind == Kind::superAsk ? kSuperAskKey : kAskKey;
            return { next, { Effect::sendQuestion(key, *request.question) } };
        }
    }
    return unchanged;
}

} // namespace halvery
