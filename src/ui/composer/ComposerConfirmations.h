#pragma once

// The composer's held actions as cards, the cache card first: a send that
// would re-write an expired prompt cache, and a model or effort change.
// The cards follow the session's state; Return and Escape in the editor act
// on the first card through ComposerModel.

#include "ui/composer/ConfirmationCard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace halvery {

class AppStore;
class SessionState;
class ShellState;

class ComposerConfirmations final : public QWidget
{
    Q_OBJECT
public:
    ComposerConfirmations(AppStore &store, ShellState &shell, QString id, QWidget *parent = nullptr);

    [[nodiscard]] ConfirmationCard *cacheCard() const { return m_cacheCard; }
    [[nodiscard]] ConfirmationCard *changeCard() const { return m_changeCard; }

private:
    void refresh();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QString m_id;
    QPointer<SessionState> m_state;
    QVBoxLayout *m_layout = nullptr;
    QPointer<ConfirmationCard> m_cacheCard;
    QPointer<ConfirmationCard> m_changeCard;
};

} // namespace halvery
