#pragma once

#include "net/Clock.h"
#include "store/app/NoticeKind.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace halvery {

enum class NoticeLevel { info, error };

struct NoticeAction
{
    QString title;
    bool isUndo = false;
    std::function<void()> perform;
};

struct AppNotice
{
    QUuid id;
    QString message;
    std::optional<NoticeAction> action;
    NoticeLevel level = NoticeLevel::info;
    double createdAt = 0; // ms since 1970
    std::optional<NoticeKind> kind;
};

// The notices of one server: at most one shown notice, the last notice that offered an
// undo, the kinds the user has hidden. A server's store owns one.
class NoticeCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kTrashUndoLifetimeMs = 600'000;

    // displayDurationMs: how long an info notice stays (the live stores use 8 s); none keeps
    // notices until they are closed.
    explicit NoticeCenter(
        Clock &clock, std::optional<qint64> displayDurationMs = std::nullopt, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<AppNotice> &notice() const { return m_notice; }
    [[nodiscard]] const std::optional<AppNotice> &hiddenNotice() const { return m_hiddenNotice; }
    [[nodiscard]] const std::optional<AppNotice> &lastUndo() const { return m_lastUndo; }
    [[nodiscard]] std::optional<double> lastUndoExpiresAt() const { return m_lastUndoExpiresAt; }
    [[nodiscard]] const QSet<NoticeKind> &hiddenNoticeKinds() const { return m_hiddenKinds; }
    void setHiddenNoticeKinds(const QSet<NoticeKind> &kinds) { m_hiddenKinds = kinds; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    [[nodiscard]] std::optional<qint64> displayDurationMs() const { return m_displayDurationMs; }

    void showNotice(const QString &message, std::optional<NoticeAction> action = std::nullopt,
        NoticeLevel level = NoticeLevel::info, std::optional<NoticeKind> kind = std::nullopt);
    // Dismisses the shown notice; closing an info notice of a kind hides that kind from now on.
    void closeNotice();
    // The last undo while it is still valid, and only when it is an undo.
    [[nodiscard]] std::optional<AppNotice> liveUndo() const;
    // Runs the live undo; false when there is none.
    bool undoNotice();
    // Takes the notice (shown or hidden) away; the undo stays on offer.
    void dismiss();

Q_SIGNALS:
    void noticeChanged();
    // The user hid a kind; the store tells the server (not while read-only).
    void hideKindRequested(NoticeKind kind);

private:
    Clock &m_clock;
    std::optional<qint64> m_displayDurationMs;
    std::optional<AppNotice> m_notice;
    std::optional<AppNotice> m_hiddenNotice;
    std::optional<AppNotice> m_lastUndo;
    std::optional<double> m_lastUndoExpiresAt;
    QSet<NoticeKind> m_hiddenKinds;
    bool m_readOnly = false;
    TimerHandle m_clearTimer;
};

} // namespace halvery
