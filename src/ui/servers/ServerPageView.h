#pragma once

// The page of one configured server: its name and address with the live
// status and "Reconnect", the two server switches (keep awake, tool-run
// summaries), which other servers may start sessions here, pairing, and
// removal from the app's list. The page finds its server in the hub on
// every update, so it follows renames, reconnects and removal.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace halvery {

class Clock;
struct SessionCallerRow;
class CompactModelSettings;
class LaunchDefaultsForm;
class ModelProxyForm;
class PairingSettingsView;
class ServerConnection;
class ServerHub;

class ServerPageView : public QWidget
{
    Q_OBJECT
public:
    using Answers = std::function<QCoro::Task<bool>(QUrl)>;

    ServerPageView(ServerHub &hub, Clock &clock, QString entryID, QWidget *parent = nullptr);
    ~ServerPageView() override;

    void setAnswers(Answers answers) { m_answers = std::move(answers); }
    void setProbePorts(QList<int> ports) { m_ports = std::move(ports); }

    [[nodiscard]] const QString &entryID() const { return m_entryID; }
    // Renames the entry to the trimmed name field (Return in the field).
    void rename();
    // Resolves the address field and saves it (Return, "Reconnect").
    QCoro::Task<void> saveURL();
    // Removes the server after the user confirms (or at once when
    // `confirmed`); the page then closes its window.
    void remove(bool confirmed = false);
    // The confirmation's message: longer when this is the last server.
    [[nodiscard]] QString removeMessage() const;
    [[nodiscard]] bool isResolving() const { return m_isResolving; }
    [[nodiscard]] QString statusLine() const;

    static QString keepAwakeTitle(const std::optional<QString> &platform);
    static QString keepAwakeCaption(bool isHeld, const std::optional<QString> &platform);

Q_SIGNALS:
    void removed();

private:
    [[nodiscard]] ServerConnection *connection() const;
    void build();
    void refresh();
    void seed();
    QCoro::Task<void> probePlatform();
    [[nodiscard]] bool isRelayRouted() const;
    [[nodiscard]] std::optional<QString> platform() const;
    void showCallers(const QList<SessionCallerRow> &rows);

    ServerHub &m_hub;
    Clock &m_clock;
    QString m_entryID;
    Answers m_answers;
    QList<int> m_ports;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_removedPlaceholder = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_relayLine = nullptr;
    QLabel *m_urlStatus = nullptr;
    QLabel *m_connectionText = nullptr;
    QLabel *m_light = nullptr;
    QPushButton *m_reconnect = nullptr;
    QWidget *m_sessions = nullptr;
    QCheckBox *m_keepAwake = nullptr;
    QLabel *m_keepAwakeCaption = nullptr;
    QCheckBox *m_summaries = nullptr;
    QWidget *m_callers = nullptr;
    QVBoxLayout *m_callersLayout = nullptr;
    // One switch and its caption per other server, in the rows' order; kept
    // while the same servers are listed, so an update leaves the keyboard
    // where it is.
    struct CallerControls
    {
        QString entryID;
        QCheckBox *toggle = nullptr;
        QLabel *caption = nullptr;
    };
    QList<CallerControls> m_callerControls;
    PairingSettingsView *m_pairing = nullptr;
    QWidget *m_removeSection = nullptr;
    QLabel *m_removeFooter = nullptr;
    QPointer<QMessageBox> m_removeQuestion;
    std::optional<QString> m_healthPlatform;
    std::optional<QString> m_resolveError;
    bool m_isResolving = false;
    QString m_seededName;
    QUrl m_seededURL;
    quint64 m_probeGeneration = 0;
    QPointer<ServerConnection> m_shown;
    QMetaObject::Connection m_storeLink;
    QList<QMetaObject::Connection> m_pairingLinks;
    QVBoxLayout *m_pairingSlot = nullptr;
    CompactModelSettings *m_compactModel = nullptr;
    LaunchDefaultsForm *m_launchDefaults = nullptr;
    ModelProxyForm *m_modelProxy = nullptr;
};

} // namespace halvery
