#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

class QSpacerItem;
class QVBoxLayout;

namespace halvery {

class AlertCard;

// What the banners above a session's detail read of one server's store, its pairing,
// the window's selection and the app's demo mode, and the actions they offer. The app
// adapts its store, shell state and controller to it.
class DetailAlertsSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isReadOnly() const = 0;
    [[nodiscard]] virtual bool needsPairing() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> cachedAt() const = 0;
    [[nodiscard]] virtual bool isDemo() const = 0;
    [[nodiscard]] virtual std::optional<QString> lastError() const = 0;
    [[nodiscard]] virtual bool hasErrorRetry() const = 0;
    [[nodiscard]] virtual std::optional<QString> selectedID() const = 0;
    [[nodiscard]] virtual std::optional<QString> sessionError(const QString &sessionID) const = 0;

    virtual void retry() = 0;
    // Cancels the pending error-clear task and clears the error and its retry.
    virtual void dismissError() = 0;
    virtual void dismissSessionError(const QString &sessionID) = 0;
    // Opens the settings window on this server's page (also when already shown).
    virtual void openServerSettings() = 0;
    virtual void leaveDemo() = 0;

Q_SIGNALS:
    void changed();
};

class MemoryDetailAlertsSource final : public DetailAlertsSource
{
    Q_OBJECT
public:
    using DetailAlertsSource::DetailAlertsSource;

    bool isReadOnly() const override { return readOnly; }
    bool needsPairing() const override { return pairing; }
    std::optional<QDateTime> cachedAt() const override { return cached; }
    bool isDemo() const override { return demo; }
    std::optional<QString> lastError() const override { return error; }
    bool hasErrorRetry() const override { return errorRetry; }
    std::optional<QString> selectedID() const override { return selected; }
    std::optional<QString> sessionError(const QString &id) const override
    {
        return id == selected ? selectedSessionError : std::nullopt;
    }
    void retry() override { ++retries; }
    void dismissError() override
    {
        error.reset();
        errorRetry = false;
        Q_EMIT changed();
    }
    void dismissSessionError(const QString &id) override
    {
        dismissedSessionErrors << id;
        if (id == selected)
            selectedSessionError.reset();
        Q_EMIT changed();
    }
    void openServerSettings() override { ++settingsOpened; }
    void leaveDemo() override
    {
        demo = false;
        Q_EMIT changed();
    }
    void touch() { Q_EMIT changed(); }

    bool readOnly = false;
    bool pairing = false;
    std::optional<QDateTime> cached;
    bool demo = false;
    std::optional<QString> error;
    bool errorRetry = false;
    std::optional<QString> selected;
    std::optional<QString> selectedSessionError;
    int retries = 0;
    int settingsOpened = 0;
    QStringList dismissedSessionErrors;
};

// The offline banner's texts.
namespace OfflineBannerText {
[[nodiscard]] bool shows(const DetailAlertsSource &source);
[[nodiscard]] QString symbol(const DetailAlertsSource &source);
[[nodiscard]] QString message(const DetailAlertsSource &source);
// Empty: no hover help.
[[nodiscard]] QString help(const DetailAlertsSource &source, const QDateTime &now);
// "5 minutes ago", "yesterday", ...
[[nodiscard]] QString relative(const QDateTime &date, const QDateTime &now);
} // namespace OfflineBannerText

// The stack of banners above a session's detail, in this fixed order: offline, demo,
// server error, selected session's error. Several can show at once.
class DetailAlerts : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kDemoMessage = QStringLiteral("Demo: sample sessions, no computer connected");

    explicit DetailAlerts(DetailAlertsSource *source, QWidget *parent = nullptr);
    ~DetailAlerts() override;

    // Whether the stack shows at least one banner; the window root places it only then.
    [[nodiscard]] static bool shows(const DetailAlertsSource &source);

    [[nodiscard]] AlertCard *offlineBanner() const { return m_offline; }
    [[nodiscard]] AlertCard *demoBanner() const { return m_demo; }
    // The window's column frame under which a session screen reports where
    // its errors float over the panes, so a list under them keeps its rows
    // clear of them.
    static inline const QString kFloatingErrorsFrame = QStringLiteral("floatingErrors");
    [[nodiscard]] AlertCard *serverErrorCard() const { return m_serverError; }
    [[nodiscard]] AlertCard *sessionErrorCard() const { return m_sessionError; }

    void rebuild();

    // Error cards float (a shadow under them) for a stack laid over the
    // content: errors arrive late, after an action, and must not move what
    // lies under the pointer.
    void setErrorsFloat(bool floating);
    // Floating errors stand this far below the lasting banners, so the
    // controls at the top of the content stay in view and take the pointer.
    void setErrorsOffset(int offset);
    // Room kept free at the leading edge, beyond the banners' own margin
    // (a control of the window lies over the top-leading corner).
    void setLeadingClearance(int clearance);
    [[nodiscard]] int errorsOffset() const { return m_errorsOffset; }
    // The height at `width` of the banners that stand for a lasting state
    // (offline, demo), which come first: the room kept for them above the
    // content. 0 without them.
    [[nodiscard]] int steadyHeight(int width) const;

protected:
    bool event(QEvent *event) override;

private:
    // The room left free above the floating errors lets the pointer through.
    void updateMask();
    // The gap stands before the first error card while there is an offset.
    void placeErrorsGap();

    // What the banners show; a change that leaves it as it is keeps them.
    struct Shown
    {
        std::optional<QStringList> offline; // symbol, message, help
        bool demo = false;
        std::optional<std::pair<QString, bool>> serverError; // message, whether it retries
        std::optional<std::pair<QString, QString>> sessionError; // session, message
        bool operator==(const Shown &) const = default;
    };
    [[nodiscard]] Shown shownNow() const;

    DetailAlertsSource *m_source;
    QVBoxLayout *m_layout;
    bool m_errorsFloat = false;
    int m_errorsOffset = 0;
    QSpacerItem *m_errorsGap;
    std::optional<Shown> m_shown;
    AlertCard *m_offline = nullptr;
    AlertCard *m_demo = nullptr;
    AlertCard *m_serverError = nullptr;
    AlertCard *m_sessionError = nullptr;
};

} // namespace halvery
