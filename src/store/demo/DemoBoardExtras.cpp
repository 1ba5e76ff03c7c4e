/*
 * Answers board presses and inputs by editing one stored BoardExtras, with canned texts.
 * Slow-looking work takes two steps: press() or input() stores an entry in the running state, and
 * finishRunning() later replaces it with a finished one built from the same question. The tl;dr,
 * summaries and the "detail" and "session" answers skip the first step and are done at once. Keys
 * are tried from the most specific to the most general, with thread keys last. select() sets the
 * passage and anchor that a later press or input turns into a thread.
 */
#include "store/demo/DemoBoardExtras.h"

namespace halvery {

namespace {

// The text is only a default. setTidyText() can replace it once finishRunning() has stored this
// result, because it writes to a done tidy only.
ExtraResult tidyResult()
{
    ExtraResult r;
    r.state = ExtraRunState::done;
    r.title = QStringLiteral("Tidied the board");
    r.text = QStringLiteral("Nothing to remove: the board is tidy.");
    r.ageText = QStringLiteral("now");
    r.cost = QStringLiteral("$0.002");
    r.isOpen = true;
    return r;
}

} // namespace

DemoBoardExtras::DemoBoardExtras(BoardExtras base)
    : m_extras(std::move(base))
{
}

ExtraResult DemoBoardExtras::tldr()
{
    ExtraResult r;
    r.state = ExtraRunState::done;
    r.title = QStringLiteral("tl;dr");
    r.ageText = QStringLiteral("5s ago");
    r.cost = QStringLiteral("$0.001");
    r.text = QStringLiteral("Adding the dark mode toggle to the settings page.\n\n**Done:**\n- Read the config\n\n"
                            "**Next:**\n- Write the tests\n- Commit");
    return r;
}

// Keeps the index and question it is given, so the result can take the place of a running or older
// answer and still be found by the same key. It always comes back open, even if the answer it
// replaces was folded.
ThreadAnswer DemoBoardExtras::answerTo(qint64 index, const QString &question)
{
    ThreadAnswer a;
    a.index = index;
    a.question = question;
    a.state = ExtraRunState::done;
    a.text = QStringLiteral("In the demo a fork of the session answers here. Asked: *%1*").arg(question);
    a.cost = QStringLiteral("$0.003");
    a.isOpen = true;
    return a;
}

// Text and cost stay unset while it runs. Index and question are all finishRunning() needs to
// build the finished answer.
ThreadAnswer DemoBoardExtras::runningAnswer(qint64 index, const QString &question)
{
    ThreadAnswer a;
    a.index = index;
    a.question = question;
    a.state = ExtraRunState::running;
    a.isOpen = true;
    return a;
}

void DemoBoardExtras::select(const std::optional<QString> &text, qsizetype found, std::optional<ThreadAnchor> at)
{
    // All three go first, so a selection and a miss are never set together and an old anchor
    // cannot end up on a thread about a new passage.
    m_extras.selection.reset();
    m_extras.selectionMiss.reset();
    m_selectionAnchor.reset();
    if (!text)
        return;
    if (found == 1) {
        m_extras.selection = BoardSelection { *text, true };
        m_selectionAnchor = at;
        return;
    }
    // Only an exact count of one gives a selection. A passage found 0 times is notFound; one found
    // 3 times is ambiguous, as nothing tells which place was meant.
    m_extras.selectionMiss = BoardSelectionMiss { *text,
        found == 0 ? BoardSelectionMissReason::notFound : BoardSelectionMissReason::ambiguous };
}

void DemoBoardExtras::addThread(const QString &title, const QString &question, const std::optional<QString> &passage,
    const std::optional<ThreadAnchor> &anchor)
{
    BoardThread thread;
    // The counter only goes up, so an id is not used twice: after demo-thread-1 and demo-thread-2,
    // dropping the first still makes the next one demo-thread-3.
    thread.id = QStringLiteral("demo-thread-%1").arg(++m_threads);
    thread.title = title;
    thread.answers = { runningAnswer(0, question) };
    thread.canFollowUp = true;
    thread.passage = passage;
    thread.anchor = anchor;
    // These words are the ones pressThread() compares with; a word added here needs a branch
    // there, or its press returns false.
    for (const char *action : { "detail", "session", "add", "summary" })
        thread.actions.append(thread.actionKey(QLatin1String(action)));
    m_extras.threads.append(thread);
}

bool DemoBoardExtras::press(const QString &key)
{
    // Must come before the "explain-" prefix below, which would read this key as the tl;dr action
    // "selection" and refuse it.
    if (key == QLatin1String("explain-selection")) {
        // The selected passage explained in a thread of its own.
        if (!m_extras.selection)
            return false;
        const QString passage = m_extras.selection->text;
        addThread(passage, QStringLiteral("Explain this passage"), passage, m_selectionAnchor);
        return true;
    }
    // No running step here: the tl;dr is finished at once, and canTldr stays off until the tl;dr
    // is dropped.
    if (key == QLatin1String("explain")) {
        m_extras.tldr = tldr();
        m_extras.canTldr = false;
        return true;
    }
    if (key.startsWith(QLatin1String("explain-"))) {
        if (!m_extras.tldr)
            return false; // nothing to act on yet
        // "explain-" is 8 characters long, so "explain-again" leaves "again".
        const QString action = key.mid(8);
        if (action == QLatin1String("again")) {
            // The new result brings its own isOpen, so the fold state is saved and put back: a
            // folded tl;dr stays folded when asked again.
            const bool open = m_extras.tldr->isOpen;
            m_extras.tldr = tldr();
            m_extras.tldr->ageText = QStringLiteral("now");
            m_extras.tldr->isOpen = open;
        } else if (action == QLatin1String("toggle")) {
            m_extras.tldr->isOpen = !m_extras.tldr->isOpen;
        } else if (action == QLatin1String("drop") || action == QLatin1String("cancel")) {
            // Dropping the result also turns canTldr back on, so the tl;dr can be asked for
            // afresh.
            m_extras.tldr.reset();
            m_extras.canTldr = true;
        } else {
            return false;
        }
        return true;
    }
    // "cleanup-again" is matched here, ahead of the "cleanup-" prefix, whose branch knows no
    // "again". A press during a run just stores a new running entry, as there is one tidy at a
    // time.
    if (key == QLatin1String("cleanup") || key == QLatin1String("cleanup-again")) {
        // It runs first; finishRunning() brings the report.
        ExtraResult running;
        running.state = ExtraRunState::running;
        running.title = QStringLiteral("tidy board");
        running.isOpen = true;
        m_extras.tidy = running;
        return true;
    }
    if (key.startsWith(QLatin1String("cleanup-"))) {
        if (!m_extras.tidy)
            return false;
        // "cleanup-" has 8 characters as well, so "cleanup-drop" leaves "drop".
        const QString action = key.mid(8);
        if (action == QLatin1String("toggle"))
            m_extras.tidy->isOpen = !m_extras.tidy->isOpen;
        else if (action == QLatin1String("drop") || action == QLatin1String("cancel"))
            m_extras.tidy.reset();
        else
            return false;
        return true;
    }
    if (const auto thread = threadKey(key))
        return pressThread(thread->first, thread->second);
    return false;
}

bool DemoBoardExtras::isRunning() const
{
    // The tidy and the thread answers are the only entries that presses and inputs here put in the
    // running state, so the tl;dr and the summaries are not looked at.
    if (m_extras.tidy && m_extras.tidy->state == ExtraRunState::running)
        return true;
    for (const BoardThread &thread : m_extras.threads) {
        for (const ThreadAnswer &answer : thread.answers) {
            if (answer.state == ExtraRunState::running)
                return true;
        }
    }
    return false;
}

bool DemoBoardExtras::finishRunning()
{
    bool changed = false;
    if (m_extras.tidy && m_extras.tidy->state == ExtraRunState::running) {
        // From here on the tidy counts as done, which setTidyText() requires; a report text set
        // before this step would be ignored.
        m_extras.tidy = tidyResult();
        changed = true;
    }
    for (BoardThread &thread : m_extras.threads) {
        for (ThreadAnswer &answer : thread.answers) {
            if (answer.state != ExtraRunState::running)
                continue;
            // Replaced in place, so the order and indexes of the answers stay as they were and
            // keys naming them still match.
            answer = answerTo(answer.index, answer.question);
            changed = true;
        }
    }
    return changed;
}

void DemoBoardExtras::setTidyText(const QString &text)
{
    if (m_extras.tidy && m_extras.tidy->state == ExtraRunState::done)
        m_extras.tidy->text = text;
}

bool DemoBoardExtras::input(const QString &key, const QString &text)
{
    // Blank text is refused before the key is looked at. Trimming serves this test only: the
    // thread keeps the text as it was typed.
    if (text.trimmed().isEmpty())
        return false;
    if (key == QLatin1String("btw-input") || key == QLatin1String("super-btw-input")) {
        addThread(text, text, std::nullopt);
        return true;
    }
    if (key == QLatin1String("passage-question") || key == QLatin1String("super-passage-question")) {
        // A question about the selected passage.
        if (!m_extras.selection)
            return false;
        // The selection is left in place, so further questions about the same passage each get a
        // thread of their own.
        addThread(text, text, m_extras.selection->text, m_selectionAnchor);
        return true;
    }
    if (const auto thread = threadKey(key); thread && thread->second == QLatin1String("follow-up")) {
        BoardThread &t = m_extras.threads[thread->first];
        // One past the last index rather than the number of answers: with indexes 0 and 2 left
        // after a drop, the next is 3, while the count would give 2 a second time.
        t.answers.append(runningAnswer(t.answers.isEmpty() ? 0 : t.answers.last().index + 1, text));
        return true;
    }
    return false;
}

std::optional<std::pair<qsizetype, QString>> DemoBoardExtras::threadKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_extras.threads.size(); ++i) {
        // The closing dash is part of the prefix so that one id cannot match the start of another:
        // "t-demo-thread-1-" does not fit "t-demo-thread-10-detail". The position returned holds
        // only until the thread list changes.
        const QString prefix = QStringLiteral("t-") + m_extras.threads.at(i).id + QLatin1Char('-');
        if (key.startsWith(prefix))
            return std::pair { i, key.mid(prefix.size()) };
    }
    return std::nullopt;
}

bool DemoBoardExtras::pressThread(qsizetype index, const QString &rest)
{
    BoardThread &thread = m_extras.threads[index];
    if (rest == QLatin1String("detail") || rest == QLatin1String("session")) {
        // Both are answered at once, unlike a follow-up typed by the user, which runs first.
        const QString question
            = rest == QLatin1String("detail") ? QStringLiteral("More detail") : QStringLiteral("Session model");
        thread.answers.append(answerTo(thread.answers.isEmpty() ? 0 : thread.answers.last().index + 1, question));
        return true;
    }
    if (rest == QLatin1String("add") || rest == QLatin1String("summary-add")) {
        // `thread` refers into this list and is no longer valid after the removal, so nothing may
        // use it before the return.
        m_extras.threads.removeAt(index); // written into the board, the thread is done
        return true;
    }
    if (rest == QLatin1String("summary") || rest == QLatin1String("summary-again")
        || rest == QLatin1String("summary-sonnet")) {
        ExtraResult summary;
        summary.state = ExtraRunState::done;
        summary.title = QStringLiteral("short version");
        summary.text = rest == QLatin1String("summary-sonnet") ? QStringLiteral("Shorter still, by another model.")
                                                               : QStringLiteral("The short version of this thread.");
        summary.isOpen = true;
        thread.summary = summary;
        // The plain "summary" action gives way to the two that act on a finished summary. The
        // offers() test keeps them from being listed twice when a summary is made again.
        thread.actions.removeAll(thread.actionKey(QStringLiteral("summary")));
        for (const char *action : { "summary-add", "summary-sonnet" }) {
            if (!thread.offers(QLatin1String(action)))
                thread.actions.append(thread.actionKey(QLatin1String(action)));
        }
        return true;
    }
    if (rest == QLatin1String("summary-drop") || rest == QLatin1String("summary-cancel")) {
        thread.summary.reset();
        return true;
    }
    // "<n>-<action>": n is 0 for the first answer, else an answer's index.
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // "2-toggle" splits into 2 and "toggle". Without a dash left() returns the whole text, so the
    // dash is tested along with the number; a word such as "foo-bar" fails because "foo" is no
    // number.
    bool ok = false;
    const qint64 n = rest.left(dash).toLongLong(&ok);
    if (dash < 0 || !ok || thread.answers.isEmpty())
        return false;
    qsizetype at = -1;
    // 0 means the first position, whatever index is stored there. Later answers are searched by
    // index, since drops leave gaps: with indexes 0 and 2, "2-drop" acts on position 1.
    if (n == 0) {
        at = 0;
    } else {
        for (qsizetype i = 1; i < thread.answers.size(); ++i) {
            if (thread.answers.at(i).index == n)
                at = i;
        }
    }
    if (at < 0)
        return false;
    const QString action = rest.mid(dash + 1);
    ThreadAnswer &answer = thread.answers[at];
    if (action == QLatin1String("toggle")) {
        answer.isOpen = !answer.isOpen;
    } else if (action == QLatin1String("again")) {
        // Finished at once, without a running step. answerTo() always sets a text, which makes the
        // dereference on the next line valid.
        answer = answerTo(answer.index, answer.question);
        answer.text = *answer.text + QStringLiteral(" (asked again)");
    } else if (action == QLatin1String("drop") || action == QLatin1String("cancel")) {
        // The first answer carries the thread, so dropping it takes the follow-ups along. Either
        // removal leaves `answer` invalid, and the first one `thread` too.
        if (at == 0)
            m_extras.threads.removeAt(index);
        else
            thread.answers.removeAt(at);
    } else {
        return false;
    }
    return true;
}

void DemoBoardExtras::moveAnchors(const QList<qint64> &places)
{
    // With places {0, -1, 1}, an anchor on block 2 moves to 1, one on block 1 is cleared and one
    // on block 0 stays. An anchor outside the list is left alone, which is how an empty list moves
    // nothing.
    const auto moved = [&places](std::optional<ThreadAnchor> &anchor) {
        if (!anchor || anchor->block < 0 || anchor->block >= places.size())
            return;
        if (places.at(anchor->block) < 0)
            anchor.reset();
        else
            anchor->block = places.at(anchor->block);
    };
    for (BoardThread &thread : m_extras.threads)
        moved(thread.anchor);
    // The pending selection moves too, so a thread started from it later lands on the right block.
    moved(m_selectionAnchor);
}

} // namespace halvery
