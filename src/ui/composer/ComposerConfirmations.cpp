/*
 * Turns the session's two pending actions into cards. A change of either one, or of the session
 * info the cache message is built from, makes refresh() throw both cards away and build those
 * still needed. The buttons do not touch the cards: they confirm through the store or
 * ComposerModel, or clear the pending value in the state, and the state's signal brings the cards
 * up to date.
 */
#include "ui/composer/ComposerConfirmations.h"

#include "store/app/AppStore.h"
#include "store/app/CacheWarning.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/composer/SessionModelExtras.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "ui/composer/ConfirmationCard.h"

#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
const QString kChangeMessage = QStringLiteral(
    "The next turn re-writes the whole conversation to the prompt cache (a cache write, billed above a cache "
    "read). Later changes in this session go through without asking.");
} // namespace

ComposerConfirmations::ComposerConfirmations(AppStore &store, ShellState &shell, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("composer.confirmations"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        using F = SessionState::Field;
        if (field == F::pendingCacheSend || field == F::pendingModelEffortChange || field == F::info)
            refresh();
    });
    refresh();
}

void ComposerConfirmations::refresh()
{
    if (!m_state || !m_store)
        return;
    // Rebuilt when what they show changes: the cards are small.
    delete m_cacheCard;
    // Both pointers read null after the deletes, and the visibility test at the end relies on
    // that: a card that is not rebuilt counts as absent.
    delete m_changeCard;
    // The callbacks capture these weak copies and the id rather than this widget, and each checks
    // its pointer before acting.
    QPointer<AppStore> store = m_store;
    QPointer<ShellState> shell = m_shell;
    QPointer<SessionState> state = m_state;
    const QString id = m_id;
    if (const std::optional<PendingSend> &held = m_state->pendingCacheSend()) {
        std::optional<QString> message;
        // Without session info the card still appears, only without a message. A held send that
        // carries a board extra gets the message for that extra's key instead of the general one.
        if (const std::optional<SessionInfo> &info = m_state->info()) {
            const auto *extra = std::get_if<PendingSend::BoardExtra>(&held->value);
            message = extra ? SessionModelExtras::confirmationMessage(extra->key, *info)
                            : CacheWarning::sendConfirmationMessage(*info);
        }
        ConfirmationCard::Inputs inputs { QStringLiteral("Cache expired"), message, QStringLiteral("Send"),
            QStringLiteral("cache-confirmation"),
            [store, id] {
                if (store)
                    store->confirmCacheSend(id);
            },
            [state] {
                if (state)
                    state->setPendingCacheSend(std::nullopt);
            },
            QStringLiteral("Continue in a new session"),
            [state, shell, id] {
                // The held send is dropped before the sheet opens, so it cannot be confirmed
                // afterwards from a card left behind the sheet.
                if (state)
                    state->setPendingCacheSend(std::nullopt);
                if (shell)
                    shell->openCompactSheet(id, CompactAction::continueInNewSession, QString());
            } };
        m_cacheCard = new ConfirmationCard(std::move(inputs), this);
        m_layout->addWidget(m_cacheCard);
    }
    // Independent of the cache card: both can be pending at once, and the order of adding puts
    // this one below.
    if (const std::optional<ModelEffortChange> &change = m_state->pendingModelEffortChange()) {
        ConfirmationCard::Inputs inputs { ModelEffortChoices::confirmationTitle(*change).shown(), kChangeMessage,
            QStringLiteral("Change"), QStringLiteral("model-effort-confirmation"),
            [store, id] {
                if (store)
                    ComposerModel(*store, id).confirmModelEffortChange();
            },
            [state] {
                if (state)
                    state->setPendingModelEffortChange(std::nullopt);
            },
            std::nullopt, {} };
        // Unlike the cache card, this one offers no third choice.
        m_changeCard = new ConfirmationCard(std::move(inputs), this);
        m_layout->addWidget(m_changeCard);
    }
    const bool shows = m_cacheCard || m_changeCard;
    // The 8 px gap below belongs to the cards; with none, the margin is zero and the widget hides,
    // so it takes no room in the composer.
    m_layout->setContentsMargins(0, 0, 0, shows ? 8 : 0);
    setVisible(shows);
}

} // namespace halvery
