#pragma once

// The composer's context gauge: a 16-pt ring in a 28-pt button that fills
// clockwise from the top as the session's context fills the user's budget,
// green through amber to red, starting over on a red-tinted track once a
// whole budget is used. A click opens the usage popover under it (or runs
// the embedding view's handler). It re-reads the session when it changes
// and at least once a minute, on the store's clock.

#include "net/Clock.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppPreferences;
class AppStore;
class SessionState;

class ContextRing final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kFrame = 28;
    static constexpr int kGauge = 16;
    static constexpr double kStroke = 2.5;
    static constexpr qint64 kRefreshMs = 60'000;

    // `sessionID` none: an empty ring. The budget is read from `preferences`
    // (none: the app's) on every refresh.
    ContextRing(AppStore &store, std::optional<QString> sessionID, QWidget *parent = nullptr,
        std::shared_ptr<AppPreferences> preferences = nullptr);
    ~ContextRing() override;

    // Called on click in place of the ring's own popover.
    void setOnOpen(std::function<void()> onOpen) { m_onOpen = std::move(onOpen); }

    [[nodiscard]] const std::optional<ContextUsage> &context() const { return m_context; }
    [[nodiscard]] qint64 budgetTokens() const;
    [[nodiscard]] QWidget *popup() const { return m_popup; }
    // Re-reads the session and the budget and redraws.
    void refresh();

    // The gauge for a used share of the budget, centred in `rect`.
    static void paintGauge(QPainter &painter, const QRectF &rect, double share);

    QSize sizeHint() const override { return { kFrame, kFrame }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();
    void scheduleRefresh();

    QPointer<AppStore> m_store;
    std::shared_ptr<AppPreferences> m_preferences;
    std::optional<QString> m_sessionID;
    std::function<void()> m_onOpen;
    std::optional<ContextUsage> m_context;
    std::optional<qint64> m_cacheWriteTokens;
    QPointer<QWidget> m_popup;
    TimerHandle m_refresh;
};

} // namespace halvery
