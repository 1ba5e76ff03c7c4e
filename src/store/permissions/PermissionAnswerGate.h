#pragma once

// The one road by which an answer to a permission request leaves the app:
// the card's buttons, its keys and the composer's Ctrl+Return all come here.
// An answer names the request of the card the user acted on, and reaches
// the store only while that request is the one shown and has shown
// unchanged for half a second: a request that takes over the card (an older
// one arriving late, an in-place update of its input) is never answered by
// a press meant for what was there before. Allow of a placeholder (a
// request known only from the session summary, with no input yet) waits
// for the full request; Deny does not. GUI thread only.

#include "wire/session/PermissionRequest.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace halvery {

class AppStore;
class SessionState;

class PermissionAnswerGate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 500;

    PermissionAnswerGate(AppStore &store, QString sessionID, QObject *parent = nullptr);

    // The request shown now (the oldest pending one), if any.
    [[nodiscard]] const std::optional<PermissionRequest> &shown() const { return m_shown; }
    [[nodiscard]] static bool isPlaceholder(const PermissionRequest &request) { return request.input.isEmpty(); }
    // Whether the store takes answers at all (it is online).
    [[nodiscard]] bool isEnabled() const;

    enum class Outcome {
        sent,
        notShown, // another request is shown, or none
        settling, // the shown request changed less than kSettleMs ago
        placeholder, // Allow of a request whose input has not arrived
        readOnly,
        unsent, // the message could not be handed to the connection
    };
    Outcome answer(const QString &requestID, bool allow);

Q_SIGNALS:
    // The shown request changed: another one, an update of it, or none.
    void shownChanged();

private:
    void refresh();

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    std::optional<PermissionRequest> m_shown;
    qint64 m_shownSince = 0;
};

} // namespace halvery
