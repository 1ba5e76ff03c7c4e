#pragma once

// The notifications page: when a waiting session notifies, which kinds of
// waits, sound, quiet while on screen, muted folders and a test
// notification. The rules live in the hub's preferences only: every change
// is one ServerHub::setNotificationRules with the whole new rules, and the
// page follows the hub's revision. The test notification outlives the page:
// the hub records its outcome, the page shows it only while it exists.

#include "store/app/PushTestOutcome.h"
#include "wire/server/PushRules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace halvery {

class ServerHub;
class SettingsFormSection;
class SettingsSaveStatusLine;
class SheetSpinner;

class NotificationsSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kTestTimeoutMs = 10'000;

    explicit NotificationsSection(ServerHub &hub, QWidget *parent = nullptr);

    // The delay choices: the standard ones, after the current value when it is not one of them.
    [[nodiscard]] static QList<qint64> waitingNotifyChoices(qint64 current);
    // "Off" below 1, else "<n> min".
    [[nodiscard]] static QString delayLabel(qint64 minutes);
    // Every session folder of every server, then the muted ones: unique, non-empty, sorted.
    [[nodiscard]] QStringList mutedFolderPaths() const;
    [[nodiscard]] bool isSendingPushTest() const { return m_isSending; }
    [[nodiscard]] const std::optional<PushTestOutcome> &pushTestOutcome() const { return m_outcome; }
    void sendTest();

private:
    void sync();
    void syncFolders();
    void save(const PushRules &rules);
    void watchStores();

    QPointer<ServerHub> m_hub;
    SettingsFormSection *m_section;
    QComboBox *m_delay;
    QLabel *m_delayCaption;
    QList<QPair<PushRules::Kind, QCheckBox *>> m_kinds;
    QCheckBox *m_sound;
    QCheckBox *m_quiet;
    QWidget *m_folders;
    QVBoxLayout *m_folderLayout;
    std::optional<QStringList> m_shownFolders;
    QPushButton *m_test;
    SheetSpinner *m_spinner;
    SettingsSaveStatusLine *m_result;
    bool m_isSending = false;
    std::optional<PushTestOutcome> m_outcome;
    QList<QMetaObject::Connection> m_storeLinks;
};

} // namespace halvery
