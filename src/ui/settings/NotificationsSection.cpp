/*
 * Shows the hub's push rules as controls and sends each edit back as a complete rule set. A
 * handler copies the current rules from the hub, changes one part and calls save(); the hub's
 * revision signal then runs sync(), which redraws the controls. The muted folder list has a second
 * source, the sessions of every connection, so watchStores() also links the stores to
 * syncFolders(). Signals are blocked while stored values are put into the controls, which keeps a
 * redraw from turning into a save.
 */
#include "ui/settings/NotificationsSection.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/prefs/AppPreferences.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/sheets/SheetParts.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace halvery {

namespace {
// Minutes, with 0 as the choice that turns waiting notifications off.
const QList<qint64> kStandardDelays { 0, 1, 5, 10, 15, 30, 60 };
} // namespace

// For 7 the list is 7, 0, 1, 5, 10, 15, 30, 60; for 5 it is the standard list unchanged. Either
// way the current value is in it, which sync() relies on to select an entry.
QList<qint64> NotificationsSection::waitingNotifyChoices(qint64 current)
{
    if (kStandardDelays.contains(current))
        return kStandardDelays;
    return QList<qint64> { current } + kStandardDelays;
}

// Zero and negative values both read "Off", the same limit sync() uses to disable the kinds: -3
// gives "Off" and 1 gives "1 min".
QString NotificationsSection::delayLabel(qint64 minutes)
{
    return minutes < 1 ? QStringLiteral("Off") : QString::number(minutes) + QStringLiteral(" min");
}

NotificationsSection::NotificationsSection(ServerHub &hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_section(new SettingsFormSection(QStringLiteral("Notifications"), QStringLiteral("notifications"), this))
    , m_delay(new QComboBox)
{
    setObjectName(QStringLiteral("settings.notifications"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_delay->setObjectName(QStringLiteral("notify-when-a-session-waits.picker"));
    m_section->add(new SettingsFormRow(
        QStringLiteral("notify-when-a-session-waits"), QStringLiteral("Notify when a session waits"), m_delay));
    m_delayCaption = m_section->addCaption(QString());
    m_delayCaption->setObjectName(QStringLiteral("notify-when-a-session-waits.caption"));
    // QComboBox emits activated only for a choice made by the user, not when code sets the index.
    // Picking the entry already in force saves nothing.
    connect(m_delay, &QComboBox::activated, this, [this](int index) {
        if (!m_hub)
            return;
        // The rules are read afresh at each edit, not kept from the last redraw, so saving the
        // delay does not undo another setting changed meanwhile.
        PushRules rules = m_hub->notificationRules();
        const qint64 chosen = m_delay->itemData(index).toLongLong();
        if (rules.delayMinutes == chosen)
            return;
        rules.delayMinutes = chosen;
        save(rules);
    });

    const struct
    {
        PushRules::Kind kind;
        const char *title;
        const char *key;
    } kinds[] = {
        { PushRules::Kind::permission, "Permission requests", "notify-permission-requests" },
        { PushRules::Kind::input, "Picks and questions", "notify-picks-and-questions" },
        { PushRules::Kind::done, "Finished turns", "notify-finished-turns" },
    };
    for (const auto &k : kinds) {
        QCheckBox *toggle = m_section->addToggle(QString::fromUtf8(k.key), QString::fromUtf8(k.title));
        m_kinds.append({ k.kind, toggle });
        // Copied out because k refers to an array local to the constructor, which is gone when the
        // signal arrives.
        const PushRules::Kind kind = k.kind;
        connect(toggle, &QCheckBox::toggled, this, [this, kind](bool on) {
            if (m_hub)
                save(pushRulesSetting(m_hub->notificationRules(), kind, on));
        });
    }
    m_section->addCaption(QStringLiteral("Which waits notify you."));

    m_sound = m_section->addToggle(QStringLiteral("notify-sound"), QStringLiteral("Play sound"));
    m_section->addCaption(QStringLiteral("A notification plays a sound."));
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_hub)
            return;
        PushRules rules = m_hub->notificationRules();
        rules.sound = on;
        save(rules);
    });
    m_quiet = m_section->addToggle(
        QStringLiteral("notify-quiet-while-viewing"), QStringLiteral("Quiet while the session is on screen"));
    m_section->addCaption(QStringLiteral("A wait you have on screen with Halvery in front does not notify."));
    connect(m_quiet, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_hub)
            return;
        PushRules rules = m_hub->notificationRules();
        rules.quietWhileViewing = on;
        save(rules);
    });

    QLabel *mutedLabel = formCaption(QStringLiteral("Muted folders"), TextTone::secondary, nullptr, false);
    mutedLabel->setObjectName(QStringLiteral("muted-folders"));
    mutedLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    SettingsRowTag::tag(mutedLabel, QStringLiteral("muted-folders"));
    m_section->add(mutedLabel);
    // The folder rows are children of this widget, so syncFolders() can find their check boxes by
    // searching it alone.
    m_folders = new QWidget;
    m_folders->setObjectName(QStringLiteral("muted-folders.list"));
    m_folderLayout = new QVBoxLayout(m_folders);
    m_folderLayout->setContentsMargins(0, 0, 0, 0);
    m_folderLayout->setSpacing(4);
    m_section->add(m_folders);
    m_section->addCaption(QStringLiteral("Folders whose sessions never notify. They still show waiting in the app."));

    auto *testRow = new QWidget;
    testRow->setObjectName(QStringLiteral("send-test-notification.row"));
    auto *testLine = new QHBoxLayout(testRow);
    testLine->setContentsMargins(0, 0, 0, 0);
    testLine->setSpacing(8);
    m_test = new QPushButton(QStringLiteral("Send test notification"), testRow);
    m_test->setObjectName(QStringLiteral("send-test-notification"));
    m_test->setAutoDefault(false);
    SettingsRowTag::tag(m_test, QStringLiteral("send-test-notification"));
    testLine->addWidget(m_test);
    m_spinner = new SheetSpinner(14, testRow);
    m_spinner->setObjectName(QStringLiteral("send-test-notification.spinner"));
    m_spinner->hide();
    testLine->addWidget(m_spinner);
    testLine->addStretch(1);
    m_section->add(testRow);
    m_result = new SettingsSaveStatusLine;
    m_result->setObjectName(QStringLiteral("send-test-notification.result"));
    m_section->add(m_result);
    m_section->addCaption(QStringLiteral("Your server sends it to the devices that receive its push notifications. "
                                         "This computer shows waits as desktop notifications while Halvery runs; it "
                                         "receives no push notifications."));
    connect(m_test, &QPushButton::clicked, this, &NotificationsSection::sendTest);

    connect(&hub, &ServerHub::notificationRulesRevisionChanged, this, &NotificationsSection::sync);
    // A connection that comes or goes changes both the stores to watch and the folders to list, so
    // the links are renewed before the list is rebuilt.
    connect(&hub, &ServerHub::connectionsChanged, this, [this] {
        watchStores();
        syncFolders();
    });
    watchStores();
    // Runs last because sync() and syncFolders() use the controls made above without null checks.
    sync();
}

// Replaces all store links with one per current connection. Dropping the old ones first matters: a
// store that stays connected would otherwise be linked twice and run syncFolders() twice for each
// change.
void NotificationsSection::watchStores()
{
    for (const QMetaObject::Connection &link : std::as_const(m_storeLinks))
        disconnect(link);
    m_storeLinks.clear();
    if (!m_hub)
        return;
    for (ServerConnection *connection : m_hub->connections()) {
        m_storeLinks.append(connect(&connection->store(), &AppStore::changed, this, [this](AppStore::Field field) {
            // Only the session list can add or remove folders here, so changes to other fields are
            // skipped.
            if (field == AppStore::Field::sessions)
                syncFolders();
        }));
    }
}

// Leaves the controls alone; they are redrawn when the hub reports a new rules revision.
void NotificationsSection::save(const PushRules &rules)
{
    if (m_hub)
        m_hub->setNotificationRules(rules);
}

// Redraws the whole page from one copy of the hub's rules. Once the hub is gone the controls keep
// what they last showed.
void NotificationsSection::sync()
{
    if (!m_hub)
        return;
    const PushRules rules = m_hub->notificationRules();
    {
        // Clearing and refilling the box moves its current index, so its signals stay blocked
        // until the stored delay is selected again.
        const QSignalBlocker block(m_delay);
        m_delay->clear();
        for (qint64 choice : waitingNotifyChoices(rules.delayMinutes))
            m_delay->addItem(delayLabel(choice), QVariant::fromValue(choice));
        m_delay->setCurrentIndex(m_delay->findData(QVariant::fromValue(rules.delayMinutes)));
    }
    // While off, the kind switches are disabled but keep their checks, so the stored choices
    // remain visible. Sound and quiet stay editable.
    const bool off = rules.delayMinutes < 1;
    m_delayCaption->setText(off ? QStringLiteral("Waiting notifications are off on this device.")
                                : QStringLiteral("Notifies after a session has waited on you this long."));
    for (const auto &[kind, toggle] : std::as_const(m_kinds)) {
        const QSignalBlocker block(toggle);
        // The last arm takes every kind other than permission and input. A kind added to the
        // constructor's table needs an arm of its own here, or its switch would show the value of
        // done.
        toggle->setChecked(kind == PushRules::Kind::permission ? rules.permission
                : kind == PushRules::Kind::input               ? rules.input
                                                               : rules.done);
        toggle->setEnabled(!off);
    }
    {
        const QSignalBlocker block(m_sound);
        m_sound->setChecked(rules.sound);
    }
    {
        const QSignalBlocker block(m_quiet);
        m_quiet->setChecked(rules.quietWhileViewing);
    }
    // The muted folders are part of the same rules, so a new revision can change their checks too.
    syncFolders();
}

// Sessions in /b, /a and /b with /c muted give /a, /b, /c. Muted folders are included so that one
// without any session left still has a switch to unmute it.
QStringList NotificationsSection::mutedFolderPaths() const
{
    QStringList paths;
    if (!m_hub)
        return paths;
    for (ServerConnection *connection : m_hub->connections()) {
        for (const SessionInfo &session : connection->store().sessions())
            paths.append(session.cwd);
    }
    paths += m_hub->notificationRules().mutedFolders;
    // Runs after both sources are joined, so an empty folder or a repeat from either one is
    // dropped.
    paths.removeAll(QString());
    paths.removeDuplicates();
    // Gives the list a fixed order whatever the order of servers and sessions; syncFolders()
    // compares lists element by element and would rebuild the rows on a mere reordering. The
    // comparison is case-sensitive, so /B comes before /a.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Works in two steps: the rows are rebuilt only when the list of paths differs from the one shown,
// then the checks are set on every call. Muting a folder that has a session leaves the paths
// alone, so its row survives and only the check is refreshed.
void NotificationsSection::syncFolders()
{
    if (!m_hub)
        return;
    const QStringList paths = mutedFolderPaths();
    const QStringList muted = m_hub->notificationRules().mutedFolders;
    // m_shownFolders starts without a value, which differs even from an empty list. The first call
    // therefore always builds something, if only the placeholder text.
    if (paths != m_shownFolders) {
        m_shownFolders = paths;
        // A toggle may be rebuilding its own list from its signal: the old rows go later.
        while (QLayoutItem *item = m_folderLayout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // deleteLater() leaves the widget a child of m_folders until control returns to
                // the event loop. Hiding it keeps it from being drawn over the new rows, and
                // clearing the names keeps the search at the end of this method from finding old
                // check boxes.
                w->hide();
                w->setObjectName(QString());
                for (QCheckBox *box : w->findChildren<QCheckBox *>())
                    box->setObjectName(QString());
                w->deleteLater();
            }
            // takeAt() hands the layout item to the caller, and deleting it does not delete the
            // widget it held.
            delete item;
        }
        if (paths.isEmpty()) {
            QLabel *empty = settingsCaptionText(
                QStringLiteral("The folders of the sessions on your servers appear here."), m_folders);
            empty->setObjectName(QStringLiteral("muted-folders.empty"));
            m_folderLayout->addWidget(empty);
        }
        for (const QString &path : paths) {
            auto *line = new QWidget(m_folders);
            line->setObjectName(QStringLiteral("muted-folder"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(16, 0, 0, 0);
            auto *toggle = new QCheckBox(line);
            toggle->setObjectName(QStringLiteral("muted-folder.toggle"));
            // Holds the path exactly as stored, not the shortened and marked text of the label,
            // because it is compared with mutedFolders below.
            toggle->setProperty("folderPath", path);
            // The folder comes from the server: its hidden characters show as
            // marks. However long, the path asks for no more width than the
            // page has (cut in its middle), so the page stays within its window.
            const MarkedText shownPath = MarkedText::name(FolderPathDisplay::tilde(path));
            toggle->setAccessibleName(shownPath.shown());
            auto *label = new MarkedTextLabel(line);
            label->setElideMode(Qt::ElideMiddle);
            label->setMarkedText(shownPath);
            label->setObjectName(QStringLiteral("muted-folder.label"));
            selectableByPointer(label);
            row->addWidget(toggle);
            row->addWidget(label, 1);
            m_folderLayout->addWidget(line);
            connect(toggle, &QCheckBox::toggled, this, [this, path](bool on) {
                if (!m_hub)
                    return;
                PushRules rules = m_hub->notificationRules();
                // Muting adds the path only if it is absent, and unmuting removes every copy, so a
                // list that already holds repeats is still cleared in one click.
                if (on) {
                    if (!rules.mutedFolders.contains(path))
                        rules.mutedFolders.append(path);
                } else {
                    rules.mutedFolders.removeAll(path);
                }
                save(rules);
            });
        }
    }
    for (QCheckBox *toggle : m_folders->findChildren<QCheckBox *>(QStringLiteral("muted-folder.toggle"))) {
        // Setting the check must not emit toggled, which would save the rules again from within a
        // redraw.
        const QSignalBlocker block(toggle);
        toggle->setChecked(muted.contains(toggle->property("folderPath").toString()));
    }
}

// Allows one test at a time: m_isSending is set before the request starts and cleared when its
// outcome arrives. The previous outcome and message are cleared first, so an old result is not
// taken for the new one.
void NotificationsSection::sendTest()
{
    if (m_isSending || !m_hub)
        return;
    m_isSending = true;
    m_outcome.reset();
    m_test->setEnabled(false);
    m_spinner->show();
    m_result->setMessages(std::nullopt, std::nullopt);
    // The hub records the outcome whatever becomes of the page; the page
    // shows it only while it is still there.
    QPointer<NotificationsSection> self(this);
    // The lambda captures nothing and takes its pointers as parameters, because a coroutine copies
    // its parameters into its own frame while captures live in the lambda object, which is gone
    // once sendTest() returns.
    auto task = [](QPointer<ServerHub> hub, QPointer<NotificationsSection> page) -> QCoro::Task<void> {
        const PushTestOutcome outcome = co_await hub->sendPushTest(kTestTimeoutMs);
        // The page can be closed during the wait; its QPointer is then null and no member may be
        // touched.
        if (!page)
            co_return;
        page->m_outcome = outcome;
        page->m_isSending = false;
        page->m_test->setEnabled(true);
        page->m_spinner->hide();
        if (outcome.isSent())
            page->m_result->setMessages(std::nullopt, QStringLiteral("Sent through ") + outcome.text());
        else
            page->m_result->setMessages(outcome.text(), std::nullopt);
    };
    // The hub is the context object, not the page, so closing the page does not break this
    // connection. The callback is empty because the coroutine updates the page itself.
    QCoro::connect(task(m_hub, self), m_hub.data(), [] {});
}

} // namespace halvery
