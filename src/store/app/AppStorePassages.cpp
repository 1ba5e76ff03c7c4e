// Requests about a selected board passage: the passage goes to the board,
// each board update steps the request, its effects become board presses and
// inputs, and a request that the board does not answer in time (while the
// session is awake) or that the server refuses fails with a line of text.

#include "store/app/AppStore.h"

#include "store/app/StoreHelpers.h"

namespace halvery {

// Replaces the session's current request, if any, with a fresh one. The selection message is sent
// before applyPassageRequest runs, so it precedes the presses and inputs that the first step may
// produce.
void AppStore::startPassageRequest(const QString &id, PassageRequest::Kind kind, const QString &text,
    const QString &sourceText, const std::optional<QString> &question)
{
    if (m_isReadOnly)
        return;
    SessionState &st = state(id);
    PassageRequest request;
    if (st.board() && st.board()->extras) {
        for (const BoardThread &thread : st.board()->extras->threads)
            request.knownThreadIDs.insert(thread.id);
    }
    request.kind = kind;
    request.text = text;
    request.sourceText = sourceText;
    request.question = question;
    // Only a non-expand request without a question begins in typing, where it stays until
    // sendPassageQuestion supplies one. An expand request, or one that already carries its
    // question, begins in starting.
    request.phase = kind != PassageRequest::Kind::expand && !question ? PassageRequest::Phase::typing
                                                                      : PassageRequest::Phase::starting;
    // Counting on from the replaced request retires its timer: a timer started for generation 4
    // finds 5 and does nothing.
    request.generation = st.passageRequest() ? st.passageRequest()->generation + 1 : 1;
    const auto listed = m_sessionByID.constFind(id);
    // A session that is not listed, or has no asleep flag, counts as awake, so the timeout can
    // start at once. For a sleeping session it waits until updatePassageWaking clears the flag.
    request.isWaking = listed != m_sessionByID.cend() && listed->asleep.value_or(false);
    request.startedAt = m_clock.nowMs();
    setPassageRequest(request, id);
    if (!m_isReadOnly)
        send(AppToServer { AppToServer::BoardSelection { id, text } });
    applyPassageRequest(id);
}

// Moves a request out of typing with its question. A second call finds the phase already changed
// and returns, so the same request takes one question only.
void AppStore::sendPassageQuestion(const QString &id, const QString &question)
{
    const QString trimmed = question.trimmed();
    if (m_isReadOnly || trimmed.isEmpty())
        return;
    SessionState *st = m_states.value(id);
    if (!st || !st->passageRequest())
        return;
    PassageRequest request = *st->passageRequest();
    if (request.kind == PassageRequest::Kind::expand || request.phase != PassageRequest::Phase::typing)
        return;
    request.phase = PassageRequest::Phase::starting;
    request.question = trimmed;
    // Without a new number setPassageRequest would take this for the same request stored again and
    // start no timer.
    ++request.generation;
    setPassageRequest(request, id);
    applyPassageRequest(id);
}

void AppStore::applyPassageRequest(const QString &id)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->passageRequest())
        return;
    const PassageRequest current = *st->passageRequest();
    const std::optional<BoardExtras> extras = st->board() ? st->board()->extras : std::nullopt;
    const PassageStep step = PassageRequest::advance(current, extras);
    // An empty step.request differs from the current one too, so it is stored and ends the
    // request. Storing comes before the effects, which are carried out even when the request did
    // not change.
    if (step.request != std::optional<PassageRequest>(current))
        setPassageRequest(step.request, id);
    carryOutPassageEffects(id, step.effects);
}

void AppStore::carryOutPassageEffects(const QString &id, const QList<PassageRequest::Effect> &effects)
{
    using Effect = PassageRequest::Effect;
    for (const Effect &effect : effects) {
        if (m_isReadOnly)
            continue;
        switch (effect.kind) {
        // The user already waits on the pending card: no effect is held for
        // the prompt-cache confirmation.
        case Effect::Kind::press:
            sendBoardPress(id, effect.key);
            break;
        case Effect::Kind::sendQuestion:
            sendExtraInput(id, effect.key, effect.question);
            break;
        case Effect::Kind::sendFollowUp:
            // A thread with the id 7 gives the key t-7-follow-up.
            sendExtraInput(id, QStringLiteral("t-") + effect.threadID + QStringLiteral("-follow-up"), effect.question);
            break;
        case Effect::Kind::clearPassage:
            send(AppToServer { AppToServer::BoardSelection { id, std::nullopt } });
            break;
        }
    }
}

void AppStore::setPassageRequest(const std::optional<PassageRequest> &request, const QString &id)
{
    SessionState &st = state(id);
    // Copied before the store, because the check below needs the generation that is about to be
    // overwritten.
    const std::optional<PassageRequest> previous = st.passageRequest();
    st.setPassageRequest(request);
    // A request stored again with the same generation keeps its running timer.
    if (request && request->isStartingOrWaiting() && !request->isWaking
        && (!previous || previous->generation != request->generation))
        startPassageTimeout(id);
}

void AppStore::startPassageTimeout(const QString &id)
{
    const SessionState *st = m_states.value(id);
    if (!st || !st->passageRequest() || !st->passageRequest()->isStartingOrWaiting() || st->passageRequest()->isWaking)
        return;
    // The callback compares this number with the one stored when it fires, and checks phase and
    // waking again, since all of them can change during the wait.
    const qint64 generation = st->passageRequest()->generation;
    QPointer<AppStore> self(this);
    // Not cancelled by hand: a change of generation retires it.
    m_timeoutChecks.add(m_clock.schedule(kPassageTimeoutMs, [self, id, generation] {
        if (!self)
            return;
        const SessionState *st = self->existingState(id);
        if (!st || !st->passageRequest())
            return;
        PassageRequest request = *st->passageRequest();
        if (request.generation != generation || !request.isStartingOrWaiting() || request.isWaking)
            return;
        request.fail(QStringLiteral("the board did not answer"));
        // The generation is unchanged here, so storing the failed request starts no further timer.
        self->setPassageRequest(request, id);
    }));
}

// Returns true only if a starting or waiting request was failed with the message. Full stops,
// spaces and newlines are cut from both ends but kept inside: " Board is closed.\n" becomes "Board
// is closed", and a message made only of them becomes empty.
bool AppStore::failWaitingPassageRequest(const QString &id, const QString &message)
{
    SessionState *st = m_states.value(id);
    if (!st || !st->passageRequest() || !st->passageRequest()->isStartingOrWaiting())
        return false;
    qsizetype start = 0;
    qsizetype end = message.size();
    auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' ') || c == QLatin1Char('\n'); };
    while (start < end && trimmable(message.at(start)))
        ++start;
    while (end > start && trimmable(message.at(end - 1)))
        --end;
    PassageRequest request = *st->passageRequest();
    request.fail(message.mid(start, end - start));
    setPassageRequest(request, id);
    return true;
}

// Keeps isWaking in step with the session summary; a missing asleep flag counts as awake.
void AppStore::updatePassageWaking(const SessionInfo &info, SessionState *st)
{
    if (!st || !st->passageRequest() || !st->passageRequest()->isStartingOrWaiting())
        return;
    PassageRequest request = *st->passageRequest();
    bool changed = false;
    if (info.asleep && *info.asleep != request.isWaking) {
        request.isWaking = *info.asleep;
        changed = true;
    } else if (!info.asleep && request.isWaking) {
        request.isWaking = false;
        // A request made before the session went live gets one fresh wait: startedAt 1000 with
        // liveSince 5000 passes here once, and isRearmedAfterWake stops later summaries from
        // extending the wait again.
        changed = true;
    } else if (!info.asleep.value_or(false) && !request.isRearmedAfterWake && info.liveSince
        && request.startedAt < *info.liveSince) {
        request.isRearmedAfterWake = true;
        changed = true;
    }
    if (!changed)
        return;
    // The new generation retires a running timer and lets setPassageRequest start another, which
    // it does only if the session is awake.
    ++request.generation;
    const QString id = info.id; // the summary may be the list's own entry
    setPassageRequest(request, id);
}

void AppStore::quotePassage(const QString &id, const QString &text)
{
    SessionState &st = state(id);
    const QString next = QuoteFormat::appending(text, st.draftText());
    // Text first, then the caret at its end, then the two request counters, so whoever reacts to a
    // counter finds the text and caret already in place.
    st.setDraftText(next);
    st.setDraftCaret(next.size());
    st.incrementDraftCaretRequest();
    st.incrementEditorFocusRequest();
}

} // namespace halvery
