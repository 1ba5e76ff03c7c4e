/*
 * Holds one draft, made of a prompt key, the edited text and the original it is measured against,
 * and passes its changes through setDraft, which raises the signals. Leaving a clean draft happens
 * at once; leaving a dirty one parks the request in m_pendingLeave until answerLeave saves,
 * discards or cancels. Saves and restores go out through the store, and new configuration comes
 * back through its changed signal into followServer, which rebases the draft. The prompt list is
 * read from the store each time and not cached.
 */
#include "store/boardsettings/BoardPromptsModel.h"

#include "store/app/AppStore.h"

#include <QtCore/QTextBoundaryFinder>

namespace halvery {

BoardPromptsModel::BoardPromptsModel(AppStore &store, QString id, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_id(std::move(id))
{
    // The draft is rebased before changed goes out, so listeners read the new list and the
    // matching draft together. One configuration change can raise changed twice, once from
    // setDraft and once here.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::boardConfig)
            followServer();
        if (field == AppStore::Field::boardConfig || field == AppStore::Field::connection
            || field == AppStore::Field::isReadOnly)
            Q_EMIT changed();
    });
}

QList<BoardConfigSetting> BoardPromptsModel::prompts() const
{
    // The QPointer turns null when the store is destroyed, and the list is then empty, just as
    // before the first configuration.
    if (!m_store || !m_store->boardConfig())
        return {};
    return m_store->boardConfig()->prompts;
}

QList<BoardPromptsModel::Section> BoardPromptsModel::sections() const
{
    QList<Section> out;
    for (const BoardConfigSetting &prompt : prompts()) {
        const QString name = BoardSettingNames::prompt(prompt).section;
        // Sections stand in the order in which their first prompt appears, and a later prompt of a
        // known section joins it even when others lie between.
        auto it = std::find_if(out.begin(), out.end(), [&](const Section &s) { return s.name == name; });
        if (it == out.end())
            out.append(Section { name, { prompt } });
        else
            it->prompts.append(prompt);
    }
    return out;
}

std::optional<BoardConfigSetting> BoardPromptsModel::selected() const
{
    // The draft holds only the key, so the prompt is looked up in the current list. A key the
    // server no longer lists gives nothing while the draft itself stays.
    if (!m_draft.key)
        return std::nullopt;
    for (const BoardConfigSetting &prompt : prompts()) {
        if (prompt.key == *m_draft.key)
            return prompt;
    }
    return std::nullopt;
}

bool BoardPromptsModel::isEditable() const
{
    return m_store && !m_store->isReadOnly() && m_store->connection().isOnline();
}

QString BoardPromptsModel::promptText(const BoardConfigSetting &prompt)
{
    return prompt.value.kind == BoardConfigValue::Kind::text ? prompt.value.text : QString();
}

void BoardPromptsModel::appear()
{
    // Sets the baseline followServer compares with, even when a draft from an earlier showing is
    // kept by the return below.
    m_lastSelected = selected();
    if (m_draft.key)
        return;
    const QList<BoardConfigSetting> list = prompts();
    if (list.isEmpty())
        return;
    const QString text = promptText(list.first());
    setDraft({ list.first().key, text, text });
}

void BoardPromptsModel::disappear()
{
    Q_EMIT unsavedChanged(false);
}

void BoardPromptsModel::pick(const std::optional<QString> &key)
{
    // Clearing the selection or picking the edited prompt again leaves the draft alone, so it
    // raises no question.
    if (!key || key == m_draft.key)
        return;
    const PendingLeave leave { PendingLeave::Kind::select, *key };
    if (!m_draft.isDirty()) {
        perform(leave);
        return;
    }
    // Stored before the signals, so that a listener of leaveAsked already finds it in
    // pendingLeave().
    m_pendingLeave = leave;
    Q_EMIT leaveAsked();
    Q_EMIT changed();
}

void BoardPromptsModel::back()
{
    if (m_draft.isDirty()) {
        m_pendingLeave = PendingLeave { PendingLeave::Kind::back, {} };
        Q_EMIT leaveAsked();
        Q_EMIT changed();
        return;
    }
    m_pendingLeave.reset();
    Q_EMIT unsavedChanged(false);
    Q_EMIT leave();
}

void BoardPromptsModel::perform(const PendingLeave &leave)
{
    // The argument must not refer into m_pendingLeave, which is emptied here before the argument
    // is read; the callers pass local copies.
    m_pendingLeave.reset();
    if (leave.kind == PendingLeave::Kind::back) {
        Q_EMIT unsavedChanged(false);
        // The parameter hides the signal of the same name, hence the explicit this.
        Q_EMIT this->leave();
        return;
    }
    for (const BoardConfigSetting &prompt : prompts()) {
        if (prompt.key == leave.key) {
            const QString text = promptText(prompt);
            // Moves the baseline along with the selection; otherwise the next configuration would
            // look like a server change of this prompt.
            m_lastSelected = prompt;
            setDraft({ prompt.key, text, text });
            return;
        }
    }
    // The wanted prompt has left the list: the draft stays as it is, and listeners are told that
    // the question is closed.
    Q_EMIT changed();
}

void BoardPromptsModel::setDraft(BoardPromptDraft draft)
{
    if (draft == m_draft)
        return;
    // Compared before and after the assignment, so unsavedChanged marks only a switch: typing a
    // second character into a dirty draft raises changed alone.
    const bool wasDirty = m_draft.isDirty();
    m_draft = std::move(draft);
    if (m_draft.isDirty() != wasDirty)
        Q_EMIT unsavedChanged(m_draft.isDirty());
    Q_EMIT changed();
}

void BoardPromptsModel::setText(const QString &text)
{
    BoardPromptDraft draft = m_draft;
    draft.text = text;
    setDraft(std::move(draft));
}

void BoardPromptsModel::save()
{
    const std::optional<BoardConfigSetting> prompt = selected();
    // Only while online: a save that could not go out must not count as saved.
    if (!prompt || !m_draft.isDirty() || m_draft.isBlank() || !isEditable())
        return;
    send(*prompt, false);
    BoardPromptDraft draft = m_draft;
    // The sent text becomes the new original, which makes the draft clean without waiting for the
    // server.
    draft.original = draft.text;
    setDraft(std::move(draft));
}

void BoardPromptsModel::restore()
{
    const std::optional<BoardConfigSetting> prompt = selected();
    if (!prompt || !isEditable())
        return;
    send(*prompt, true);
    // Only the text changes here. With original "A" and default "D" the draft is dirty until the
    // server reports "D"; followServer then makes "D" the original too and the draft is clean.
    BoardPromptDraft draft = m_draft;
    draft.text
        = prompt->defaultValue.kind == BoardConfigValue::Kind::text ? prompt->defaultValue.text : QString();
    setDraft(std::move(draft));
}

void BoardPromptsModel::revert()
{
    BoardPromptDraft draft = m_draft;
    draft.text = draft.original;
    setDraft(std::move(draft));
}

void BoardPromptsModel::send(const BoardConfigSetting &prompt, bool restoring)
{
    // This also guarantees a live store for the call at the end, since isEditable is false without
    // one.
    if (!isEditable())
        return;
    app_to_server::BoardConfigSet message { m_id, BoardConfigScope::global, {}, {} };
    if (restoring)
        message.cleared.append(prompt.key);
    else
        message.values.insert(prompt.key, BoardConfigValue::fromText(m_draft.text));
    m_store->send(AppToServer { std::move(message) });
}

qsizetype BoardPromptsModel::graphemeCount(const QString &text, qsizetype utf16End)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype at = 0;
    // Steps from boundary to boundary until utf16End is reached, so an end inside a character
    // counts that character whole. For "e" with a combining accent and an end of 1, the first
    // boundary is 2 and the count is 1.
    while (at < utf16End) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        at = next;
        ++count;
    }
    return count;
}

qsizetype BoardPromptsModel::utf16Offset(const QString &text, qsizetype graphemes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    for (qsizetype i = 0; i < graphemes; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer characters than asked for. insert checks its range against the total
        // first and so does not meet this.
        if (next < 0)
            return -1;
        at = next;
    }
    return at;
}

BoardPromptsModel::Insertion BoardPromptsModel::insert(
    const QString &placeholder, const std::optional<QList<PromptTextRange>> &selection)
{
    const QString text = m_draft.text;
    if (selection && selection->size() == 1) {
        const PromptTextRange range = selection->first();
        const qsizetype total = graphemeCount(text, text.size());
        // A range that no longer fits the text falls through to appending. In "abc", the range 1
        // to 2 with placeholder "{x}" gives "a{x}c" and a caret at 1 + 3 = 4.
        if (range.from >= 0 && range.from <= range.to && range.to <= total) {
            const qsizetype from = utf16Offset(text, range.from);
            const qsizetype to = utf16Offset(text, range.to);
            QString updated = text;
            updated.replace(from, to - from, placeholder);
            setText(updated);
            return { updated, range.from + graphemeCount(placeholder, placeholder.size()) };
        }
    }
    setText(text + placeholder);
    return { m_draft.text, std::nullopt };
}

QString BoardPromptsModel::leaveQuestion() const
{
    const std::optional<BoardConfigSetting> prompt = selected();
    const QString name = prompt ? BoardSettingNames::prompt(*prompt).fullTitle : QStringLiteral("the prompt");
    return QStringLiteral("Save changes to ") + name + QStringLiteral("?");
}

bool BoardPromptsModel::leaveOffersSave() const
{
    return selected() && !m_draft.isBlank() && isEditable();
}

void BoardPromptsModel::answerLeave(LeaveAnswer answer)
{
    // Taken out before acting, so a second answer to the same question does nothing and perform
    // gets a copy of its own.
    const std::optional<PendingLeave> leave = std::exchange(m_pendingLeave, std::nullopt);
    if (!leave) {
        return;
    }
    switch (answer) {
    case LeaveAnswer::save:
        // The save may have become impossible while the question was open, for instance by going
        // offline. The question then closes and the edit stays.
        if (!leaveOffersSave())
            break;
        // Must come before perform, which replaces the draft with the text of the next prompt.
        save();
        perform(*leave);
        return;
    case LeaveAnswer::discard:
        perform(*leave);
        return;
    case LeaveAnswer::cancel:
        break;
    }
    Q_EMIT changed();
}

// A change of the edited prompt on the server: a clean draft follows it, a
// dirty one keeps the user's text, measured against the new text.
void BoardPromptsModel::followServer()
{
    const std::optional<BoardConfigSetting> now = selected();
    if (now == m_lastSelected)
        return;
    m_lastSelected = now;
    // When the prompt has left the list the draft is kept, so its text is not lost.
    if (!now || m_draft.key != now->key)
        return;
    const QString text = promptText(*now);
    BoardPromptDraft draft = m_draft;
    if (!draft.isDirty())
        draft.text = text;
    // Set after the dirty check above, which needs the old original. With text "B" over original
    // "A", a server text "C" leaves "B" dirty against "C", while a server text "B" makes the draft
    // clean.
    draft.original = text;
    setDraft(std::move(draft));
}

} // namespace halvery
