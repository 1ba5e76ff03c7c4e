#pragma once

// The add-server form: an address (probed on the default ports when it has
// none) or a pairing link (paired through the relay), one status line with
// progress or the reason for a refusal, and "Add". Once a server is added
// the form reports it; its host shows that server's page next.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halvery {

class Clock;
class ServerConnection;
class ServerHub;
struct PairingOffer;

class AddServerView : public QWidget
{
    Q_OBJECT
public:
    // How an offer is paired; the default pairs through the hub's own relay
    // channels.
    using PairRelay = std::function<QCoro::Task<ServerConnection *>(PairingOffer)>;
    // Whether an address answers (the health probe by default).
    using Answers = std::function<QCoro::Task<bool>(QUrl)>;

    AddServerView(ServerHub &hub, Clock &clock, const std::optional<QString> &introCaption, QWidget *parent = nullptr);

    void setPairRelay(PairRelay pair) { m_pairRelay = std::move(pair); }
    void setAnswers(Answers answers) { m_answers = std::move(answers); }
    void setProbePorts(QList<int> ports) { m_ports = std::move(ports); }

    // The form's add action (the button and Return).
    QCoro::Task<void> add();

    [[nodiscard]] bool canAdd() const;
    [[nodiscard]] bool isResolving() const { return m_isResolving; }
    [[nodiscard]] bool isPairing() const { return m_isPairing; }
    // The status line's text; empty when there is none.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] const std::optional<QString> &addedEntryID() const { return m_addedEntryID; }

    static QString footerCaption();

Q_SIGNALS:
    // A server was added (by address or by pairing).
    void added(const QString &entryID);

private:
    QCoro::Task<void> pair(PairingOffer offer);
    void update();

    ServerHub &m_hub;
    Clock &m_clock;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QLabel *m_status;
    QPushButton *m_add;
    QWidget *m_spinner;
    QWidget *m_probeSpinner;
    PairRelay m_pairRelay;
    Answers m_answers;
    QList<int> m_ports;
    std::optional<QString> m_addedEntryID;
    std::optional<QString> m_addError;
    bool m_isResolving = false;
    bool m_isPairing = false;
};

} // namespace halvery
