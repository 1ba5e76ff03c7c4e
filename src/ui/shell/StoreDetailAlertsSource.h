#pragma once

// What the alert cards over a window's detail read, taken from the window's
// store, its server's pairing, the window's selection and the app's demo
// mode; the cards' actions go back to them.

#include "ui/kit/DetailAlerts.h"

#include <QtCore/QPointer>

namespace halvery {

class AppController;
class AppStore;
class PairingModel;
class SessionState;
class ShellState;

class StoreDetailAlertsSource final : public DetailAlertsSource
{
    Q_OBJECT
public:
    StoreDetailAlertsSource(AppController &controller, AppStore &store, ShellState &shell, QObject *parent = nullptr);

    bool isReadOnly() const override;
    bool needsPairing() const override;
    std::optional<QDateTime> cachedAt() const override;
    bool isDemo() const override;
    std::optional<QString> lastError() const override;
    bool hasErrorRetry() const override;
    std::optional<QString> selectedID() const override;
    std::optional<QString> sessionError(const QString &sessionID) const override;
    void retry() override;
    void dismissError() override;
    void dismissSessionError(const QString &sessionID) override;
    void openServerSettings() override;
    void leaveDemo() override;

private:
    void followSelectedState();
    [[nodiscard]] PairingModel *pairing() const;

    AppController &m_controller;
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    QPointer<SessionState> m_followed;
};

} // namespace halvery
