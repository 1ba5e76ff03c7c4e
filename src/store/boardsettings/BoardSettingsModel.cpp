/*
 * Turns store signals and user picks into requests for board configuration, and derives the shown
 * texts from the answers the store holds. A request leaves through ask() and send(); its answer
 * comes back as a change of the store's answer count, which runs answered(). That either settles
 * the first scope or checks whether the shown one must be asked for again. config() and the
 * captions read the store anew at each call, so changed() just tells listeners to read again.
 * Until a first fitting answer or a pick sets the scope, there is no configuration to show.
 */
#include "store/boardsettings/BoardSettingsModel.h"

#include "store/app/AppStore.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/session/SessionState.h"

#include <QtCore/QFileInfo>

namespace halvery {

BoardSettingsModel::BoardSettingsModel(AppStore &store, QString id, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_id(std::move(id))
{
    // Passing this as the context ends the connection together with the model. An answer goes
    // through answered(), which emits changed() itself. The other fields need no request: they
    // alter what isEditable() and projectRoot() return.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::boardConfigAnswerCount)
            answered();
        else if (field == AppStore::Field::connection || field == AppStore::Field::isReadOnly
            || field == AppStore::Field::sessions)
            Q_EMIT changed();
    });
}

void BoardSettingsModel::appear()
{
    // m_scope stays unset here, so the answer to this request can still lead pickFirstScope() to
    // the project scope.
    ask(BoardConfigScope::global);
}

void BoardSettingsModel::pickScope(BoardConfigScope scope)
{
    // An unset scope equals no value, so an explicit pick of All projects before the first answer
    // gets through, and then keeps pickFirstScope() from choosing another scope later.
    if (m_scope == scope)
        return;
    m_scope = scope;
    ask(scope);
    Q_EMIT changed();
}

void BoardSettingsModel::setOnPromptsPage(bool shown)
{
    if (m_onPromptsPage == shown)
        return;
    m_onPromptsPage = shown;
    // The flag must be set before this call, which does nothing while the prompts page is shown:
    // opening the page asks nothing, leaving it may ask again.
    reloadShownScope(true);
    Q_EMIT changed();
}

std::optional<QString> BoardSettingsModel::projectRoot() const
{
    if (!m_store)
        return std::nullopt;
    const std::optional<SessionInfo> info = m_store->state(m_id).info();
    if (!info)
        return std::nullopt;
    return info->cwd;
}

QString BoardSettingsModel::projectName() const
{
    const std::optional<QString> root = projectRoot();
    if (m_store) {
        const BoardConfigAnswers *answers = BoardConfigAnswers::find(*m_store);
        // Both scopes are tried whatever the sheet shows, the project's answer first. An answer
        // without a name falls through to the next, and then to the folder's own name.
        for (BoardConfigScope scope : { BoardConfigScope::project, BoardConfigScope::global }) {
            const BoardConfigAnswers::Answer *answer = answers ? answers->find(scope, root) : nullptr;
            if (answer && answer->config.projectName)
                return *answer->config.projectName;
        }
    }
    if (!root)
        return QStringLiteral("This project");
    // For the folder /home/me/app this gives "app".
    return QFileInfo(*root).fileName();
}

const BoardConfigAnswers::Answer *BoardSettingsModel::ownAnswer() const
{
    const BoardConfigAnswers *answers = m_store ? BoardConfigAnswers::find(*m_store) : nullptr;
    if (!answers || !m_scope)
        return nullptr;
    const std::optional<QString> root = projectRoot();
    // Without a known folder there is nothing to match answers against, so the scope's latest
    // answer stands in.
    if (!root)
        return answers->latest(*m_scope);
    if (const BoardConfigAnswers::Answer *answer = answers->find(*m_scope, root))
        return answer;
    // An answer that names no folder fits every folder.
    return answers->find(*m_scope, std::nullopt);
}

std::optional<BoardConfigView> BoardSettingsModel::config() const
{
    const BoardConfigAnswers::Answer *answer = ownAnswer();
    // Copies the configuration out, so the caller keeps no pointer into the stored answers.
    return answer ? std::optional(answer->config) : std::nullopt;
}

QString BoardSettingsModel::captionText() const
{
    // A scope not chosen yet takes this branch too, in line with pickerScope().
    if (m_scope != BoardConfigScope::project)
        return QStringLiteral("Applies to every project, unless a project sets its own.");
    const std::optional<QString> root = projectRoot();
    return QStringLiteral("Overrides for ") + (root ? FolderPathDisplay::tilde(*root) : projectName())
        + QStringLiteral(". Everything else follows All projects.");
}

bool BoardSettingsModel::isEditable() const
{
    return m_store && !m_store->isReadOnly() && m_store->connection().isOnline();
}

void BoardSettingsModel::set(const QString &key, const BoardConfigValue &value, const BoardConfigView &config)
{
    // The scope comes from the configuration that was edited, not from m_scope, so a change
    // belongs to the options it was made in. The last two members hold the values to set and the
    // keys to clear: set() fills the first, reset() the second.
    app_to_server::BoardConfigSet message { m_id, config.scope, {}, {} };
    message.values.insert(key, value);
    send(AppToServer { std::move(message) });
}

void BoardSettingsModel::reset(const QStringList &keys, const BoardConfigView &config)
{
    // With no keys the message would change nothing, so none is sent.
    if (keys.isEmpty())
        return;
    send(AppToServer { app_to_server::BoardConfigSet { m_id, config.scope, {}, keys } });
}

QStringList BoardSettingsModel::setKeys(const BoardConfigView &config)
{
    QStringList keys;
    for (const BoardConfigSetting &setting : config.settings) {
        if (setting.isSet)
            keys.append(setting.key);
    }
    return keys;
}

QString BoardSettingsModel::resetTitle(const BoardConfigView &config) const
{
    return config.scope == BoardConfigScope::global ? QStringLiteral("Reset all")
                                                    : QStringLiteral("Remove project overrides");
}

QString BoardSettingsModel::resetQuestion(const BoardConfigView &config) const
{
    if (config.scope == BoardConfigScope::global)
        return QStringLiteral("Reset every option to its default?");
    return QStringLiteral("Remove the overrides of ") + projectName() + QStringLiteral("?");
}

QString BoardSettingsModel::resetMessage(const BoardConfigView &config) const
{
    if (config.scope == BoardConfigScope::global)
        return QStringLiteral("Every option goes back to its default. Prompts and project overrides stay.");
    return QStringLiteral("Every option of ") + projectName() + QStringLiteral(" follows All projects again.");
}

QString BoardSettingsModel::groupTitle(const QString &group)
{
    if (group == QLatin1String("btw"))
        return QStringLiteral("Btw questions");
    if (group == QLatin1String("Summary"))
        return QStringLiteral("Side thread summary");
    if (group == QLatin1String("Passage"))
        return QStringLiteral("Passages");
    // A group without a special title is shown under its own name. The comparisons above are
    // case-sensitive, so "summary" would come through unchanged.
    return group;
}

void BoardSettingsModel::answered()
{
    // True means the project scope was just chosen and ask() already called for it; checking the
    // shown scope as well would send the same request twice.
    const bool asked = pickFirstScope();
    if (!asked)
        reloadShownScope(false);
    Q_EMIT changed();
}

bool BoardSettingsModel::pickFirstScope()
{
    if (m_scope || !m_store)
        return false;
    const std::optional<BoardConfigView> &held = m_store->boardConfig();
    // Only a global answer can settle the first scope: its override count tells whether the
    // project scope is worth showing.
    if (!held || held->scope == BoardConfigScope::project)
        return false;
    const std::optional<QString> root = projectRoot();
    // An answer about another folder says nothing about this project. When either folder is
    // unknown the answer is accepted.
    if (held->projectRoot && root && *held->projectRoot != *root)
        return false;
    // With 2 overrides and a known folder the sheet opens on the project scope; with 0, or no
    // folder, it stays on All projects. That case returns false, so that answered() still checks
    // whether the sheet has its own answer.
    if (held->projectOverrides > 0 && root) {
        m_scope = BoardConfigScope::project;
        ask(BoardConfigScope::project);
        return true;
    }
    m_scope = BoardConfigScope::global;
    return false;
}

// Asks again for the shown scope when the sheet's own answer is missing, or,
// after returning from the prompts page, when answers for something else came
// after it. Answers for other sheets never make a sheet ask while its own
// answer is there, so two sheets of one server settle.
void BoardSettingsModel::reloadShownScope(bool afterPageChange)
{
    if (m_onPromptsPage || !m_scope || !m_store || !m_store->boardConfig())
        return;
    const BoardConfigAnswers::Answer *own = ownAnswer();
    // With the own answer numbered 4 and the count at 6, returning from the prompts page asks
    // again, while an ordinary new answer does not. With the count at 4 neither does.
    if (own && (!afterPageChange || own->number == m_store->boardConfigAnswerCount()))
        return;
    ask(*m_scope);
}

void BoardSettingsModel::ask(BoardConfigScope scope)
{
    send(AppToServer { app_to_server::BoardConfigGet { m_id, scope } });
}

void BoardSettingsModel::send(const AppToServer &message)
{
    // One gate for requests and changes alike: when offline, read-only or without a store, the
    // message is dropped, not kept for later. The test also guards the pointer, since a QPointer
    // turns null when its object is destroyed.
    if (isEditable())
        m_store->send(message);
}

} // namespace halvery
