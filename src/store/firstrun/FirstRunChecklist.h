#pragma once

// The first-run checklist: whether this computer is ready to run sessions and
// reach them from a phone. It reads the server's setup status and paired
// devices (at the same time) and then the login item's state from its
// source, turns them into five rows, and while monitored reads them again
// one second after each refresh ends. It also records the answer to the
// usage-and-crash-report question. Every property signals only when its
// value changed. GUI thread only.

#include "net/Clock.h"
#include "net/api/PairingRecords.h"
#include "platform/LoginItemState.h"
#include "store/firstrun/ChecklistRow.h"
#include "store/firstrun/FirstRunStatusSource.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace halvery {

class ShareDiagnosticsConsent;

class FirstRunChecklist : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPollIntervalMs = 1000;

    // What sharing does on Linux: the counts go to the user's servers; no crash reports are sent.
    static inline const QString kShortConsent = QStringLiteral(
        "Sends daily counts (sessions, models, active time, and how often each Halvery feature is used) to your "
        "servers. Never sends prompts, replies, the names of your files or folders, or anything that identifies you. "
        "Halvery for Linux sends no crash reports.");
    static inline const QString kLongConsent = kShortConsent + QStringLiteral(" Settings > Privacy changes it.");

    // `consent` may be none (the checklist then has no consent to show); it
    // must outlive the checklist.
    FirstRunChecklist(std::shared_ptr<FirstRunStatusSource> source, ShareDiagnosticsConsent *consent, Clock &clock,
        QObject *parent = nullptr);
    ~FirstRunChecklist() override;

    [[nodiscard]] const QList<ChecklistRow> &rows() const { return m_rows; }
    [[nodiscard]] const std::optional<SetupStatus> &setup() const { return m_setup; }
    [[nodiscard]] const std::optional<QList<PairedDevice>> &devices() const { return m_devices; }
    [[nodiscard]] const std::optional<LoginItemState> &loginItem() const { return m_loginItem; }
    [[nodiscard]] ShareDiagnosticsConsent *consent() const { return m_consent; }
    // Every row done or not used.
    [[nodiscard]] bool isComplete() const;

    // The five rows for these statuses.
    [[nodiscard]] static QList<ChecklistRow> rows(const StatusRead<SetupStatus> &setup, LoginItemState loginItem,
        const StatusRead<QList<PairedDevice>> &devices, DiagnosticsAnswer diagnostics);
    [[nodiscard]] static ChecklistRow diagnosticsRow(DiagnosticsAnswer answer);
    [[nodiscard]] static QString title(ChecklistRowID id);

    // Reads the three statuses once and replaces the rows; every property
    // changes together, after both requests ended.
    QCoro::Task<void> refresh();
    // Starts the polling loop unless it runs; stopMonitoring() ends it.
    void startMonitoring();
    void stopMonitoring();
    [[nodiscard]] bool isMonitoring() const { return m_monitoring; }
    // Records the answer with the consent holder and updates its row at once.
    void answerDiagnostics(bool share);

Q_SIGNALS:
    void rowsChanged();
    void setupChanged();
    void devicesChanged();
    void loginItemChanged();

private:
    [[nodiscard]] DiagnosticsAnswer diagnosticsAnswer() const;
    void setRows(QList<ChecklistRow> rows);
    void poll(quint64 generation);

    std::shared_ptr<FirstRunStatusSource> m_source;
    ShareDiagnosticsConsent *m_consent;
    Clock &m_clock;
    QList<ChecklistRow> m_rows;
    std::optional<SetupStatus> m_setup;
    std::optional<QList<PairedDevice>> m_devices;
    std::optional<LoginItemState> m_loginItem;
    bool m_monitoring = false;
    quint64 m_generation = 0;
    TimerHandle m_pollTimer;
};

} // namespace halvery
