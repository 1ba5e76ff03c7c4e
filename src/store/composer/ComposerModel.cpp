/*
 * Works out what the composer of one session shows and does, from the draft and session info kept
 * in the session's state. The methods are const yet change the draft, because their writes go to
 * that state and the store; the object itself keeps just the dismissed draft and a memo of the
 * caret's line. send() passes through canSend(), handles app commands on the spot and gives other
 * drafts to the store. Suggestions are looked up at the caret, and accepting one rewrites text and
 * caret together. The history methods swap the draft for earlier prompts and bring the unsent text
 * back.
 */
#include "store/composer/ComposerModel.h"

#include "store/app/AppStore.h"
#include "store/composer/AppCommand.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/FolderCompletion.h"
#include "store/composer/LocalCommand.h"
#include "store/composer/MentionSource.h"
#include "store/composer/PromptHistory.h"
#include "store/composer/QueuedTakeBack.h"
#include "store/composer/SlashCompletion.h"
#include "store/shell/ShellState.h"

namespace halvery {

namespace {

constexpr char16_t kNothingToSend[] = u"Pick an answer or type a message";
constexpr char16_t kOffline[] = u"Offline: reconnect to the server to send";
constexpr char16_t kDefaultPlaceholder[] = u"Describe a task or ask a question";

// False as well while the info has not arrived, so this is not the opposite of canCompose(), which
// is false in that case too.
bool isEnded(const std::optional<SessionInfo> &info)
{
    return info && info->status == SessionStatus::ended;
}

// Trimmed of the Unicode white space and newline set.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && DraftCharacters::isWhitespaceScalar(text[begin].unicode()))
        ++begin;
    while (end > begin && DraftCharacters::isWhitespaceScalar(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// m_state is looked up with m_id because id has already been moved from. Members initialise in the
// order of their declaration, so m_store and m_id must be declared before m_state.
ComposerModel::ComposerModel(AppStore &store, QString id, std::optional<QString> dismissedDraft)
    : m_store(store)
    , m_id(std::move(id))
    , m_state(store.state(m_id))
    , m_dismissedDraft(std::move(dismissedDraft))
{
}

// ---------------------------------------------------------------- send rules

QString ComposerModel::trimmedText() const
{
    return trimmed(m_state.draftText());
}

// Uses the same whitespace test as trimmed(), so it is true exactly when trimmedText() is not
// empty, but it stops at the first visible character and builds no string.
bool ComposerModel::hasText() const
{
    const QString &text = m_state.draftText();
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return !DraftCharacters::isWhitespaceScalar(c.unicode()); });
}

bool ComposerModel::canCompose() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    return info && info->status != SessionStatus::ended;
}

bool ComposerModel::canSend() const
{
    // These conditions block sending whatever the draft holds; the return below then asks for at
    // least one pick, visible character, image or file.
    if (!canCompose() || m_store.isReadOnly() || imageConflictReason() || m_store.hasUploadingFiles(m_id)
        || AttachmentIntake::isPreparing(m_store, m_id))
        return false;
    return !m_state.draftPicks().isEmpty() || hasText() || !m_state.draftImages().isEmpty()
        || !m_state.draftFiles().isEmpty();
}

std::optional<MarkedText> ComposerModel::imageConflictReason() const
{
    const bool hasImages = !m_state.draftImages().isEmpty();
    // Picked answers lift the conflict: with a pick in the draft, a command word in the text does
    // not hold back the attachments.
    if ((!hasImages && m_state.draftFiles().isEmpty()) || !m_state.draftPicks().isEmpty())
        return std::nullopt;
    const std::optional<QString> word = LocalCommand::commandName(m_state.draftText());
    if (!word || !LocalCommand::imagelessNames().contains(*word))
        return std::nullopt;
    // With both images and files attached, the message speaks of images.
    return (hasImages ? MarkedText(u"Images can't go with /") : MarkedText(u"Files can't go with /"))
        + MarkedText::name(*word);
}

std::optional<MarkedText> ComposerModel::disabledReason() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    if (isEnded(info)) {
        // A session that ended without a stated reason falls to the default line. The end is
        // tested before the connection, so an ended session keeps its own reason while the store
        // is read-only.
        switch (info->endedReason.value_or(EndedReason::unknown)) {
        case EndedReason::serverRestart:
            return u"Session stopped (server restarted)";
        case EndedReason::error:
            if (info->error && !info->error->isEmpty())
                return u"Session failed: " + MarkedText::prose(*info->error);
            return u"Session failed";
        default:
            return u"Session stopped";
        }
    }
    if (m_store.isReadOnly())
        return kOffline;
    return std::nullopt;
}

QString ComposerModel::sendTitle(qint64 pickCount, bool hasText)
{
    // Without picks the title is "Send", text or not. One pick with text gives "Send 1 answer and
    // note", three picks alone "Send 3 answers".
    if (pickCount < 1)
        return QStringLiteral("Send");
    QString title = QStringLiteral("Send %1 %2").arg(pickCount).arg(pickCount == 1 ? u"answer" : u"answers");
    if (hasText)
        title += QStringLiteral(" and note");
    return title;
}

QString ComposerModel::sendTitle() const
{
    return sendTitle(m_state.draftPicks().size(), hasText());
}

SendButtonKind ComposerModel::sendButtonKind() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    // While the session works, a pick, an image or visible text turns the button back to send;
    // blanks alone leave it at stop.
    const bool stops = info && info->status == SessionStatus::working && m_state.draftPicks().isEmpty()
        && m_state.draftImages().isEmpty() && !hasText();
    return stops ? SendButtonKind::stop : SendButtonKind::send;
}

// Does not look at the draft, so a working session can be interrupted even when the button shows
// send.
bool ComposerModel::canInterrupt() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    return info && info->status == SessionStatus::working && !m_store.isReadOnly();
}

bool ComposerModel::isFinished() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    return info && info->finishedAt && !info->archivedAt;
}

MarkedText ComposerModel::placeholder() const
{
    // Being offline is mentioned before being finished, since typing is still possible but sending
    // is not. The lines after this block serve an ended session and one whose info is not there
    // yet.
    if (canCompose()) {
        if (m_store.isReadOnly())
            return u"Offline: type now, it syncs when you reconnect";
        if (isFinished())
            return u"Finished: send a message to continue";
        return kDefaultPlaceholder;
    }
    if (isEnded(m_state.info()))
        return m_store.isReadOnly() ? MarkedText(kOffline) : MarkedText(u"Resume it from New Session > Past sessions");
    return disabledReason().value_or(kDefaultPlaceholder);
}

std::optional<MarkedText> ComposerModel::endedLine() const
{
    if (!isEnded(m_state.info()))
        return std::nullopt;
    return disabledReason().value_or(u"Session stopped");
}

std::optional<MarkedText> ComposerModel::folderMissingLine() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    if (!isEnded(info) || !info->folderMissing.value_or(false))
        return std::nullopt;
    return u"Folder " + MarkedText::name(info->cwd) + u" no longer exists on the computer";
}

bool ComposerModel::isLocalCommandDraft() const
{
    // With anything attached or picked, the text is not treated as a local command here, even if
    // its first word is one.
    if (!m_state.draftImages().isEmpty() || !m_state.draftFiles().isEmpty() || !m_state.draftPicks().isEmpty())
        return false;
    const std::optional<QString> word = LocalCommand::commandName(m_state.draftText());
    return word && LocalCommand::names().contains(*word);
}

MarkedText ComposerModel::sendHelp(const QString &returnDisplay) const
{
    // A draft that can be sent shows the button's title with the shortcut, such as "Send 2 answers
    // (Return)"; an empty returnDisplay leaves out the brackets. Otherwise the reason is given,
    // with being read-only ahead of an attachment conflict.
    if (canSend()) {
        return MarkedText::name(
            returnDisplay.isEmpty() ? sendTitle() : sendTitle() + QStringLiteral(" (") + returnDisplay + u')');
    }
    if (m_store.isReadOnly()) {
        if (const std::optional<MarkedText> reason = disabledReason())
            return *reason;
    }
    const std::optional<MarkedText> reason = canCompose() ? imageConflictReason() : disabledReason();
    return reason.value_or(kNothingToSend);
}

// The caret is counted in DraftCharacters' characters, not UTF-16 units, so this places it at the
// end. The caret request is raised last, once text and caret are both in the state.
void ComposerModel::showDraft(const QString &text) const
{
    m_state.setDraftText(text);
    m_state.setDraftCaret(DraftCharacters::countOf(text));
    m_state.incrementDraftCaretRequest();
}

// Like showDraft(), but for completions, where the caret may belong in the middle of the text. The
// caret must be in the same character count.
void ComposerModel::writeDraft(const QString &text, qint64 caret) const
{
    m_state.setDraftText(text);
    m_state.setDraftCaret(caret);
    m_state.incrementDraftCaretRequest();
}

void ComposerModel::send() const
{
    if (!canSend())
        return;
    const QList<Pick> picks = m_state.draftPicks();
    const QString text = trimmedText();
    const QList<DraftImage> images = m_state.draftImages();
    if (m_store.hasUploadingFiles(m_id) || AttachmentIntake::isPreparing(m_store, m_id))
        return;
    // Picks count as attachments here, so the parser is told about them as well as about images
    // and files.
    const bool hasAttachments = !picks.isEmpty() || !images.isEmpty() || !m_state.draftFiles().isEmpty();
    if (const std::optional<AppCommand> command = app_command::parse(text, hasAttachments)) {
        if (*command == AppCommand::mcp)
            m_store.openMCPServers(m_id);
        else
            m_store.openHooks(m_id);
        // The words after the command stay in the draft: nothing typed is lost.
        const DraftCharacters characters(text);
        // The text is trimmed, so the command starts at character 0 and its word ends here. From
        // "/name some words" the draft keeps "some words"; a command alone leaves it empty.
        const qsizetype wordEnd = characters.wordEnd(0);
        const QString rest = trimmed(characters.mid(wordEnd, characters.count()));
        // What remains is no longer a recalled prompt, so the walk through the history ends before
        // the new draft is shown.
        m_state.setHistoryIndex(std::nullopt);
        showDraft(rest);
        m_store.draftEdited(m_id);
        return;
    }
    QList<ChatFile> files;
    // A draft file that has no ChatFile yet is passed over, because the prompt carries ChatFile
    // values.
    for (const DraftFile &draftFile : m_state.draftFiles()) {
        if (draftFile.file)
            files.append(*draftFile.file);
    }
    SendCall::Prompt prompt { picks, text, images, files };
    // Tells the store that the prompt came from the draft. This method does not clear the draft
    // itself on this path.
    prompt.fromDraft = true;
    m_store.deliver(SendCall { std::move(prompt) }, m_id, false);
}

void ComposerModel::interrupt() const
{
    if (canInterrupt())
        m_store.send(AppToServer { AppToServer::Interrupt { m_id } });
}

// ---------------------------------------------------------------- confirmations

bool ComposerModel::hasConfirmation() const
{
    return m_state.pendingCacheSend().has_value() || m_state.pendingModelEffortChange().has_value();
}

// Answers one question per call, the cache send first. cancelConfirmation() uses the same order,
// so both act on the same question when two are pending. The result says whether there was one.
bool ComposerModel::confirmConfirmation() const
{
    if (m_state.pendingCacheSend()) {
        m_store.confirmCacheSend(m_id);
        return true;
    }
    if (m_state.pendingModelEffortChange()) {
        confirmModelEffortChange();
        return true;
    }
    return false;
}

bool ComposerModel::cancelConfirmation() const
{
    if (m_state.pendingCacheSend()) {
        m_state.setPendingCacheSend(std::nullopt);
        return true;
    }
    if (m_state.pendingModelEffortChange()) {
        m_state.setPendingModelEffortChange(std::nullopt);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- suggestions

bool ComposerModel::isDismissed() const
{
    // Compares the whole text, so an edit brings the suggestions back and returning to the exact
    // dismissed text hides them again.
    return m_dismissedDraft && *m_dismissedDraft == m_state.draftText();
}

// Finds the line that holds the caret, so the token lookups need not go through a long draft. No
// value means that the caller must use the full lookup, not that there is no token. The result is
// kept for the same draft buffer and caret.
const std::optional<ComposerModel::CaretLine> &ComposerModel::caretLine() const
{
    const QString &draft = m_state.draftText();
    const std::optional<qint64> caret = m_state.draftCaret();
    // Equal strings that share their data compare at once.
    if (m_caretLine && m_caretLine->caret == caret && m_caretLine->draft.constData() == draft.constData()
        && m_caretLine->draft.size() == draft.size())
        return m_caretLine->line;
    // Stored without a line first, so the early returns below are remembered too and a repeated
    // call does not test the text again.
    m_caretLine = CaretLineMemo { draft, caret, std::nullopt };
    const qsizetype unit = std::clamp<qsizetype>(caret.value_or(draft.size()), 0, draft.size());
    // The caret counts characters while the string is indexed in UTF-16 units. The two agree just
    // when the text before the caret is plain; what follows the caret does not matter.
    if (!DraftCharacters::isPlain(QStringView(draft).first(unit)))
        return m_caretLine->line;
    if (caret && *caret > unit)
        return m_caretLine->line; // beyond a text of wide characters: let the full lookup decide
    // For "ab\ncd/e" with the caret at 5, the break at 2 gives start 3, the line "cd/e" and a
    // caret of 2 within it. At unit 0 the search must be skipped, because lastIndexOf takes -1 to
    // mean the end of the string.
    const qsizetype start = unit > 0 ? draft.lastIndexOf(u'\n', unit - 1) + 1 : 0;
    qsizetype end = draft.indexOf(u'\n', unit);
    if (end < 0)
        end = draft.size();
    m_caretLine->line = CaretLine { draft.mid(start, end - start), qint64(unit - start), qint64(start) };
    return m_caretLine->line;
}

std::optional<FolderToken> ComposerModel::folderTokenAtCaret() const
{
    const QString &draft = m_state.draftText();
    // A folder token needs a draft that begins with "/", so this cheap test spares other drafts
    // the lookup.
    if (!draft.startsWith(u'/'))
        return std::nullopt;
    if (const std::optional<CaretLine> &line = caretLine()) {
        // The value lies on the first line.
        if (line->start > 0)
            return std::nullopt;
        return folderToken(line->text, line->caret);
    }
    return folderToken(draft, m_state.draftCaret());
}

std::optional<MentionToken> ComposerModel::mentionTokenAtCaret() const
{
    if (!m_state.draftText().contains(u'@'))
        return std::nullopt;
    if (const std::optional<CaretLine> &line = caretLine()) {
        std::optional<MentionToken> token = mentionToken(line->text, line->caret);
        if (token) {
            // The token was found in the line alone, so its range is moved back to draft
            // positions: 2 to 5 in a line starting at 10 becomes 12 to 15. The line start can
            // serve as a character count because the text before it is plain.
            token->range.start += line->start;
            token->range.end += line->start;
        }
        return token;
    }
    return mentionToken(m_state.draftText(), m_state.draftCaret());
}

QList<CommandInfo> ComposerModel::slashMatchesAtCaret() const
{
    if (!m_state.draftText().contains(u'/'))
        return {};
    // The matches carry no positions, so unlike a mention's range they need no shift back to the
    // draft.
    if (const std::optional<CaretLine> &line = caretLine())
        return slashMatches(line->text, line->caret, m_state.commands());
    return slashMatches(m_state.draftText(), m_state.draftCaret(), m_state.commands());
}

bool ComposerModel::hasFolderToken() const
{
    return folderTokenAtCaret().has_value();
}

QList<ComposerSuggestion> ComposerModel::suggestions() const
{
    if (isDismissed())
        return {};
    const QString &draft = m_state.draftText();
    const std::optional<qint64> caret = m_state.draftCaret();
    // The kinds exclude each other in this order: folder, mention, command. A folder token that
    // matches no folder gives an empty list; it does not fall through to the other kinds.
    if (folderTokenAtCaret()) {
        QList<ComposerSuggestion> out;
        for (const FolderEntry &folder : folderMatches(draft, caret, m_store.recentFolders()))
            out.append(folder);
        return out;
    }
    if (const std::optional<MentionToken> token = mentionTokenAtCaret()) {
        const std::optional<SessionInfo> &info = m_state.info();
        // Mentions are looked up by the session's folder, which is unknown without info.
        if (!info)
            return {};
        const MentionSource &mentions = m_store.mentions();
        const QString &cwd = info->cwd;
        const QList<SessionMention> sessions = MentionMatching::sessionMentions(
            m_store.sessions(), mentions.pastSessionsByFolder().value(cwd), cwd, m_id);
        return MentionMatching::suggestions(
            *token, mentions.files(cwd, token->query), mentions.agentsByFolder().value(cwd), sessions);
    }
    QList<ComposerSuggestion> out;
    for (const CommandInfo &command : slashMatchesAtCaret())
        out.append(command);
    return out;
}

QList<CommandInfo> ComposerModel::matches() const
{
    if (isDismissed() || hasFolderToken())
        return {};
    return slashMatchesAtCaret();
}

// Takes no account of a dismissal; refreshFolderSuggestionsIfNeeded() tests that itself before it
// asks.
std::optional<MentionToken> ComposerModel::mention() const
{
    if (hasFolderToken())
        return std::nullopt;
    return mentionTokenAtCaret();
}

void ComposerModel::moveHighlight(qint64 delta) const
{
    const qint64 n = suggestions().size();
    if (n == 0)
        return;
    // The list may have become shorter since the highlight was stored, so it is brought into range
    // before moving.
    const qint64 current = std::clamp<qint64>(m_state.highlightedSuggestion(), 0, n - 1);
    // The sign of % follows the dividend in C++, hence the added n. With five rows, moving up from
    // row 0 gives (-1 + 5) % 5 = 4, the last row.
    m_state.setHighlightedSuggestion(((current + delta) % n + n) % n);
}

void ComposerModel::acceptHighlighted() const
{
    const QList<ComposerSuggestion> rows = suggestions();
    if (rows.isEmpty())
        return;
    acceptSuggestion(rows.at(std::clamp<qint64>(m_state.highlightedSuggestion(), 0, rows.size() - 1)));
}

void ComposerModel::acceptSuggestion(const ComposerSuggestion &entry) const
{
    if (const CommandInfo *command = entry.command())
        accept(*command);
    else if (const FolderEntry *folder = entry.folder())
        accept(*folder);
    else
        acceptMention(entry);
}

void ComposerModel::accept(const CommandInfo &command) const
{
    const QString draft = m_state.draftText();
    const std::optional<qint64> caret = m_state.draftCaret();
    // Both values are worked out from the old draft and caret before writeDraft() stores either of
    // them.
    writeDraft(slashCompletionText(command, draft, caret), slashCompletionCaret(command, draft, caret));
}

void ComposerModel::accept(const FolderEntry &folder) const
{
    const QString draft = m_state.draftText();
    const std::optional<qint64> caret = m_state.draftCaret();
    writeDraft(folderCompletionText(folder, draft, caret), folderCompletionCaret(folder, draft, caret));
}

void ComposerModel::acceptMention(const ComposerSuggestion &entry) const
{
    // The qualifier is needed: inside this member, the plain name would find the member itself and
    // not the free function.
    const MentionAcceptance accepted = halvery::acceptMention(entry, m_state.draftText(), m_state.draftCaret());
    writeDraft(accepted.text, accepted.caret);
}

// Takes one step per call: close open suggestions, else move the focus to the session list, else,
// with the sidebar hidden, report that the editor is to be left.
ComposerEscape ComposerModel::escape(ShellState &shell) const
{
    if (!suggestions().isEmpty()) {
        ShellState::SuggestionDrafts drafts = shell.dismissedSuggestionDrafts();
        // The dismissal is stored in the window's state under this session's id, with the text it
        // applies to. This object's own m_dismissedDraft, set at construction, stays as it was.
        drafts.insert(m_id, m_state.draftText());
        shell.setDismissedSuggestionDrafts(std::move(drafts));
        return ComposerEscape::dismissedSuggestions;
    }
    if (!shell.isSidebarShown())
        return ComposerEscape::leaveEditor;
    shell.requestSessionListFocus();
    shell.setFocusRingsFromKeyboard(true);
    return ComposerEscape::focusSessionList;
}

void ComposerModel::refreshFolderSuggestionsIfNeeded() const
{
    if (hasFolderToken()) {
        m_store.refreshRecentFoldersIfStale();
        return;
    }
    const std::optional<SessionInfo> &info = m_state.info();
    if (!info)
        return;
    // A dismissed draft is treated as having no token, so its mention lookup is closed below
    // instead of refreshed.
    const std::optional<MentionToken> token = isDismissed() ? std::nullopt : mention();
    MentionSource &mentions = m_store.mentions();
    if (!token) {
        mentions.closeToken(m_id);
        return;
    }
    mentions.refresh(info->cwd, token->query, token->range.start, m_id);
}

MentionVocabulary ComposerModel::mentionVocabulary() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    if (!info)
        return MentionVocabulary::empty();
    const MentionSource &mentions = m_store.mentions();
    const QString &cwd = info->cwd;
    MentionVocabulary vocabulary;
    // Agent names and session prefixes are lower-cased because isKnownMention() and
    // isKnownSession() lower-case what was typed before looking it up.
    for (const AgentEntry &agent : mentions.agentsByFolder().value(cwd))
        vocabulary.agentNames.insert(agent.name.toLower());
    for (const SessionMention &session :
        MentionMatching::sessionMentions(m_store.sessions(), mentions.pastSessionsByFolder().value(cwd), cwd, m_id))
        vocabulary.sessionPrefixes.insert(session.id.first(std::min<qsizetype>(4, session.id.size())).toLower());
    // Normalised in the same way as the typed path, so "src" and "src/" match on either side.
    for (const QString &path : mentions.knownPathsByFolder().value(cwd))
        vocabulary.paths.insert(normalizedPath(path));
    return vocabulary;
}

// ---------------------------------------------------------------- history

bool ComposerModel::takeBackQueuedPrompts() const
{
    return QueuedTakeBack::takeBack(m_store, m_id, !suggestions().isEmpty());
}

// Returns true when it changed something. Queued prompts are taken back first, before the test
// whether the session can take a message; after that, open suggestions or a caret below the first
// line stop the recall.
bool ComposerModel::recallOlderPrompt(const CaretRowTest &caretRow) const
{
    if (takeBackQueuedPrompts())
        return true;
    if (!canCompose() || !suggestions().isEmpty())
        return false;
    const QString draft = m_state.draftText();
    const DraftCharacters characters(draft);
    const qsizetype caret = characters.caret(m_state.draftCaret());
    // A line break before the caret means that it is not on the first line. The caret is converted
    // to UTF-16 units first, since the view is cut by those.
    if (QStringView(draft).first(characters.utf16(caret)).contains(u'\n'))
        return false;
    // The text test knows line breaks alone; this callback can refuse for a caret that a wrapped
    // line puts on a lower row. Without a callback the recall goes on.
    if (caretRow && caretRow(false) == false)
        return false;
    const QStringList prompts = PromptHistory::prompts(m_state.chat(), m_state.earlierPrompts());
    const std::optional<qint64> index = m_state.historyIndex();
    // A walk starts anew when there is none, when its index no longer fits the list, or when the
    // recalled prompt was edited. Index 1 with a draft that differs from prompts[1] is thus a new
    // start, with the edited text as the draft to return to.
    const bool fresh = !index || *index < 0 || *index >= prompts.size() || prompts.at(*index) != draft;
    const std::optional<qint64> older = PromptHistory::olderIndex(fresh ? std::nullopt : index, draft, prompts);
    if (!older)
        return false;
    // Saved at the start of a walk alone; saving at each step would replace the user's own text
    // with a recalled prompt.
    if (fresh)
        m_state.setHistoryDraft(draft);
    m_state.setHistoryIndex(*older);
    showDraft(prompts.at(*older));
    return true;
}

bool ComposerModel::recallNewerPrompt(const CaretRowTest &caretRow) const
{
    const std::optional<qint64> index = m_state.historyIndex();
    if (!canCompose() || !index || !suggestions().isEmpty())
        return false;
    const QString draft = m_state.draftText();
    const DraftCharacters characters(draft);
    const qsizetype caret = characters.caret(m_state.draftCaret());
    // The mirror of the older direction: a line break after the caret means that it is not on the
    // last line.
    if (QStringView(draft).mid(characters.utf16(caret)).contains(u'\n'))
        return false;
    if (caretRow && caretRow(true) == false)
        return false;
    const QStringList prompts = PromptHistory::prompts(m_state.chat(), m_state.earlierPrompts());
    // Smaller indexes are newer prompts. An unedited walk goes from 2 to 1 to 0, and the next step
    // restores the saved draft and ends it.
    if (*index >= 0 && *index < prompts.size() && prompts.at(*index) == draft) {
        if (*index > 0) {
            m_state.setHistoryIndex(*index - 1);
            showDraft(prompts.at(*index - 1));
        } else {
            const QString saved = m_state.historyDraft();
            m_state.setHistoryIndex(std::nullopt);
            showDraft(saved);
            m_state.setHistoryDraft(QString());
        }
        return true;
    }
    // The recalled prompt was edited or the list changed under the index. The current text stays
    // as the draft, the walk and its saved text are dropped, and false reports that nothing was
    // recalled.
    m_state.setHistoryIndex(std::nullopt);
    m_state.setHistoryDraft(QString());
    return false;
}

// ---------------------------------------------------------------- last sent

std::optional<LastSentPreview> ComposerModel::lastSent() const
{
    if (!canCompose())
        return std::nullopt;
    return LastSentPreview::latest(m_state.chat(), m_state.earlierPrompts(), m_state.pendingSend());
}

bool ComposerModel::canExpandLastSent() const
{
    // Tests for an empty draft, not for missing visible text, so a single blank is enough to rule
    // out expanding.
    if (!m_state.draftText().isEmpty())
        return false;
    const std::optional<LastSentPreview> preview = lastSent();
    return preview && preview->isCut();
}

void ComposerModel::toggleLastSentExpanded() const
{
    // Unlike canExpandLastSent(), this does not ask whether the preview is cut; any preview will
    // do, as long as the draft is empty.
    if (!m_state.draftText().isEmpty() || !lastSent())
        return;
    m_state.setIsLastSentExpanded(!m_state.isLastSentExpanded());
}

} // namespace halvery
