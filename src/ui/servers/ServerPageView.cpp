/*
 * Shows and edits one configured server, looked up by its entry id in the hub each time it is
 * needed. The widgets are built once; after that seed() ties the page to the hub's current
 * connection object and fills the text fields, and refresh() redraws the rest from that
 * connection's store. Where both run, seeding goes first, because refresh() reads the address
 * field and the pairing view that seeding sets up. User changes go out through the hub or the
 * store. The two coroutines can resume after the page is gone, so each checks for that before
 * touching a member.
 */
#include "ui/servers/ServerPageView.h"

#include "net/Clock.h"
#include "net/ServerAddressInput.h"
#include "net/api/ServerHealthSummary.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerLights.h"
#include "store/hub/SessionCallerRows.h"
#include "store/hub/TailnetAddress.h"
#include "store/pairing/PairingModel.h"
#include "store/prefs/ServerSettings.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/UserToggle.h"
#include "ui/pairing/PairingSettingsView.h"
#include "ui/servers/CompactModelSettings.h"
#include "ui/servers/FormText.h"
#include "ui/servers/LaunchDefaultsForm.h"
#include "ui/servers/ModelProxyForm.h"
#include "wire/messages/AppToServer.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

QString platformWord(const std::optional<QString> &platform)
{
    // A server that has not said which system it runs on is on some computer.
    if (!platform)
        return QStringLiteral("computer");
    // A reported platform other than darwin, say linux, gives "server", so the remove footer then
    // reads "its sessions stay on that server".
    return *platform == QLatin1String("darwin") ? QStringLiteral("computer") : QStringLiteral("server");
}

TextTone toneOf(ServerLight light)
{
    switch (light) {
    case ServerLight::Online:
        return TextTone::green;
    case ServerLight::Offline:
        return TextTone::secondary;
    case ServerLight::NotPaired:
        return TextTone::caution;
    }
    // The switch has no default, so a compiler can warn when a light is added; this return covers
    // a value outside the named ones.
    return TextTone::secondary;
}

} // namespace

QString ServerPageView::keepAwakeTitle(const std::optional<QString> &platform)
{
    return QStringLiteral("Keep %1 awake").arg(platformWord(platform));
}

// refresh() shows this line only while the setting is on, so a false isHeld means "on, but not
// holding at the moment", not "off".
QString ServerPageView::keepAwakeCaption(bool isHeld, const std::optional<QString> &platform)
{
    return isHeld ? QStringLiteral("Holding the %1 awake now.").arg(platformWord(platform))
                  : QStringLiteral("Holds the %1 awake while a session is open.").arg(platformWord(platform));
}

ServerPageView::ServerPageView(ServerHub &hub, Clock &clock, QString entryID, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_clock(clock)
    , m_entryID(std::move(entryID))
    , m_ports(ServerAddressInput::defaultPorts())
{
    setObjectName(QStringLiteral("serverPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 16, 20, 16);
    // Stands in for the form once the entry has left the hub's list; refresh() shows exactly one
    // of the two.
    m_removedPlaceholder = formCaption(
        QStringLiteral("Server Removed\nThis server is no longer in the list."), TextTone::secondary, this);
    m_removedPlaceholder->setObjectName(QStringLiteral("serverPage.removed"));
    m_removedPlaceholder->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_removedPlaceholder);
    // Must come before seed() and refresh(), which use the widgets made here without checking
    // them.
    build();
    connect(&m_hub, &ServerHub::connectionsChanged, this, [this] {
        seed();
        refresh();
    });
    // Peer states feed only the rows about other servers, so there is nothing to seed again.
    connect(&m_hub.peers(), &PeerSyncRunner::peerStatesChanged, this, &ServerPageView::refresh);
    // The signals above tell of later changes only; the first state has to be read here.
    seed();
    refresh();
}

ServerPageView::~ServerPageView() = default;

// Looked up afresh on each call because the hub may replace the object behind an entry. Null once
// the entry is gone, so callers check before use and do not keep the pointer across a co_await.
ServerConnection *ServerPageView::connection() const
{
    for (ServerConnection *c : m_hub.connections()) {
        if (c->entry().id == m_entryID)
            return c;
    }
    return nullptr;
}

bool ServerPageView::isRelayRouted() const
{
    const ServerConnection *c = connection();
    if (!c)
        return false;
    // An entry also counts as relayed without a relay record when its host ends in the placeholder
    // domain. Only the host is lowered, so the constant has to be lower case for the match to
    // work.
    return c->entry().relay.has_value()
        || c->entry().url.host().toLower().endsWith(QLatin1String(RelayRoute::kPlaceholderDomain));
}

std::optional<QString> ServerPageView::platform() const
{
    // What the live connection said in its hello wins over the health probe's answer. With
    // neither, the result is empty and the texts say "computer".
    if (const ServerConnection *c = connection(); c && c->store().hello() && c->store().hello()->platform)
        return c->store().hello()->platform;
    return m_healthPlatform;
}

void ServerPageView::build()
{
    // Parent of everything but the removed note, so hiding this one widget empties the page. Texts
    // that depend on the server start blank and are filled by refresh().
    m_form = new QWidget(this);
    auto *layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(formHeader(QStringLiteral("Server"), m_form));
    auto *fields = new QFormLayout;
    m_name = new QLineEdit(m_form);
    m_name->setObjectName(QStringLiteral("serverPage.name"));
    fields->addRow(formRowLabel(QStringLiteral("Name"), m_name), m_name);
    m_url = new QLineEdit(m_form);
    m_url->setObjectName(QStringLiteral("serverPage.url"));
    m_url->setPlaceholderText(ServerSettings::exampleAddressString());
    fields->addRow(formRowLabel(QStringLiteral("Server URL"), m_url), m_url);
    layout->addLayout(fields);
    m_relayLine = formCaption(QString(), TextTone::primary, m_form);
    m_relayLine->setObjectName(QStringLiteral("serverPage.relay"));
    layout->addWidget(m_relayLine);
    m_urlStatus = formCaption(QString(), TextTone::error, m_form);
    m_urlStatus->setObjectName(QStringLiteral("serverPage.urlStatus"));
    layout->addWidget(m_urlStatus);

    auto *statusRow = new QHBoxLayout;
    m_connectionText = formCaption(QString(), TextTone::secondary, m_form, false);
    m_connectionText->setObjectName(QStringLiteral("serverPage.connection"));
    m_light = formCaption(QString(), TextTone::secondary, m_form, false);
    m_light->setObjectName(QStringLiteral("serverPage.light"));
    m_reconnect = new QPushButton(QStringLiteral("Reconnect"), m_form);
    m_reconnect->setObjectName(QStringLiteral("serverPage.reconnect"));
    statusRow->addWidget(m_connectionText);
    statusRow->addStretch();
    statusRow->addWidget(m_light);
    statusRow->addWidget(m_reconnect);
    layout->addLayout(statusRow);
    layout->addWidget(formCaption(
        QStringLiteral("Changes here replace this app's saved URL for that server; the other servers keep theirs."),
        TextTone::secondary, m_form));

    m_sessions = new QWidget(m_form);
    auto *sessions = new QVBoxLayout(m_sessions);
    sessions->setContentsMargins(0, 8, 0, 0);
    sessions->addWidget(formHeader(QStringLiteral("Sessions"), m_sessions));
    m_keepAwake = new QCheckBox(m_sessions);
    m_keepAwake->setObjectName(QStringLiteral("serverPage.keepAwake"));
    sessions->addWidget(m_keepAwake);
    m_keepAwakeCaption = formCaption(QString(), TextTone::secondary, m_sessions);
    sessions->addWidget(m_keepAwakeCaption);
    m_summaries = new QCheckBox(QStringLiteral("Tool run summaries"), m_sessions);
    m_summaries->setObjectName(QStringLiteral("serverPage.summaries"));
    sessions->addWidget(m_summaries);
    sessions->addWidget(formCaption(QStringLiteral("Haiku writes one line on what each run of tool calls and each "
                                                   "subagent did. Each line is a Haiku call that counts against your "
                                                   "plan's usage limits. Off: no Haiku calls."),
        TextTone::secondary, m_sessions));
    layout->addWidget(m_sessions);

    m_callers = new QWidget(m_form);
    m_callersLayout = new QVBoxLayout(m_callers);
    m_callersLayout->setContentsMargins(0, 8, 0, 0);
    m_callersLayout->addWidget(formHeader(QStringLiteral("Sessions from other servers"), m_callers));
    layout->addWidget(m_callers);

    // An empty slot that keeps the pairing view's place in the column: seed() replaces that view
    // for each new connection, and appending it to the main layout would put it at the bottom.
    m_pairingSlot = new QVBoxLayout;
    m_pairingSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_pairingSlot);
    // The server's own settings, shown while paired.
    m_compactModel = new CompactModelSettings(m_form);
    // This section and the next two start without a store; seed() hands them one and refresh()
    // decides whether they are active.
    layout->addWidget(m_compactModel);
    m_launchDefaults = new LaunchDefaultsForm(m_form);
    layout->addWidget(m_launchDefaults);
    m_modelProxy = new ModelProxyForm(m_form);
    layout->addWidget(m_modelProxy);

    m_removeSection = new QWidget(m_form);
    auto *removeLayout = new QVBoxLayout(m_removeSection);
    removeLayout->setContentsMargins(0, 8, 0, 0);
    auto *removeButton = new QPushButton(QStringLiteral("Remove Server"), m_removeSection);
    removeButton->setObjectName(QStringLiteral("serverPage.remove"));
    removeLayout->addWidget(removeButton, 0, Qt::AlignLeft);
    m_removeFooter = formCaption(QString(), TextTone::secondary, m_removeSection);
    removeLayout->addWidget(m_removeFooter);
    layout->addWidget(m_removeSection);
    layout->addStretch();
    m_layout->addWidget(m_form);

    connect(m_name, &QLineEdit::returnPressed, this, &ServerPageView::rename);
    // Fires for setText() as well as for typing, so seed() and saveURL() also pass through here.
    // The last lookup's error spoke of the earlier text and is dropped with it.
    connect(m_url, &QLineEdit::textChanged, this, [this] {
        m_resolveError.reset();
        refresh();
    });
    // The returned task is discarded on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(m_url, &QLineEdit::returnPressed, this, [this] { saveURL(); });
    connect(m_reconnect, &QPushButton::clicked, this, [this] { saveURL(); });
    // The lambda keeps the button's checked flag from arriving as the confirmed argument.
    connect(removeButton, &QPushButton::clicked, this, [this] { remove(); });
    // The switches send, whichever way the user changes them; they move when
    // the server reports its new state.
    UserToggle::connect(m_keepAwake, this, [this](bool on) {
        if (ServerConnection *c = connection(); c && !c->store().isReadOnly())
            c->store().send(AppToServer { AppToServer::AwakeSet { on } });
        // Puts the box back to what the store still says, so a click that was not sent, as on a
        // read-only store, leaves no false tick.
        refresh();
    });
    UserToggle::connect(m_summaries, this, [this](bool on) {
        if (ServerConnection *c = connection(); c && !c->store().isReadOnly())
            c->store().send(AppToServer { AppToServer::ToolSummariesSet { on } });
        refresh();
    });
}

// Does two separate jobs: wiring, redone when the connection object changes, and the text fields,
// refilled when the entry's name or URL changes. Either can be needed without the other.
void ServerPageView::seed()
{
    ServerConnection *c = connection();
    if (!c)
        return;
    if (c != m_shown) {
        // A new connection (the hub rebuilds one when its URL changes): follow
        // its store and show its pairing.
        m_shown = c;
        // Without this, an old store that is still alive would go on triggering refreshes next to
        // the new one.
        disconnect(m_storeLink);
        m_storeLink = connect(&c->store(), &AppStore::changed, this, [this](AppStore::Field) { refresh(); });
        // The light reads the pairing model too: a token granted or refused changes it.
        for (const QMetaObject::Connection &link : std::as_const(m_pairingLinks))
            disconnect(link);
        m_pairingLinks.clear();
        // A connection may have no pairing model; the list of links then stays empty.
        if (PairingModel *pairing = c->pairing()) {
            for (auto signal : { &PairingModel::isPairedChanged, &PairingModel::needsPairingChanged })
                m_pairingLinks.append(connect(pairing, signal, this, &ServerPageView::refresh));
        }
        // Deleting the widget also takes it out of the slot's layout, so the new view is alone
        // there. On the first pass the pointer is null and this does nothing.
        delete m_pairing;
        m_pairing = new PairingSettingsView(c->store(), c->pairing(), c->entry(), m_clock, m_form);
        m_pairingSlot->addWidget(m_pairing);
        // The sections work on a pointer to the connection's store, so each new connection has to
        // pass its own along.
        m_compactModel->setStore(&c->store());
        m_launchDefaults->setStore(&c->store());
        m_modelProxy->setStore(&c->store());
    }
    // Compared before m_seededURL is overwritten below, since the answer is needed again at the
    // end. When neither value changed, the early return leaves the fields alone, so a hub signal
    // about another server does not wipe what the user is typing.
    const bool urlChanged = c->entry().url != m_seededURL;
    if (c->entry().name == m_seededName && !urlChanged)
        return;
    m_seededName = c->entry().name;
    m_seededURL = c->entry().url;
    m_name->setText(c->entry().name);
    m_name->setPlaceholderText(c->displayName());
    // A relayed entry's URL is not shown for editing: the field stays blank and hidden, and the
    // relay line takes its place.
    m_url->setText(isRelayRouted() ? QString() : c->entry().url.toString());
    if (urlChanged)
        probePlatform();
}

QCoro::Task<void> ServerPageView::probePlatform()
{
    // Numbers the probes so that only the latest counts. If the URL changes while probe 1 waits,
    // probe 2 starts; when 1 resumes, 1 is not 2 and its answer is dropped.
    const quint64 generation = ++m_probeGeneration;
    // The old answer belonged to the old URL, so it is forgotten even when no new probe follows.
    m_healthPlatform.reset();
    if (isRelayRouted() || !connection())
        co_return;
    // Lives in the coroutine's own frame, so it can still be read after the page is deleted.
    QPointer<ServerPageView> self(this);
    const std::optional<ServerHealthSummary> summary
        = co_await ServerHealthSummary::fetch(connection()->entry().url, ServerAddressInput::kProbeTimeoutMs, m_clock);
    // The pointer is tested first because m_probeGeneration is itself read through the page.
    if (!self || generation != m_probeGeneration)
        co_return;
    m_healthPlatform = summary ? summary->platform : std::nullopt;
    refresh();
}

QString ServerPageView::statusLine() const
{
    // Text that does not parse outranks a lookup error.
    if (!ServerAddressInput::parse(m_url->text()))
        return QStringLiteral("Enter a server address, for example %1.").arg(ServerSettings::exampleAddressString());
    return m_resolveError.value_or(QString());
}

// Redraws everything from current state and may run any number of times; it does not call seed(),
// so seeding can trigger it without a loop.
void ServerPageView::refresh()
{
    ServerConnection *c = connection();
    m_form->setVisible(c);
    m_removedPlaceholder->setVisible(!c);
    if (!c)
        return;
    AppStore &store = c->store();
    const std::optional<QString> plat = platform();
    const bool relay = isRelayRouted();
    const ServerLight light = lightOf(*c);
    const bool needsPairing = light == ServerLight::NotPaired;
    setWindowTitle(c->displayName());

    m_url->setVisible(!relay);
    m_relayLine->setVisible(relay);
    if (relay) {
        m_relayLine->setText(c->entry().relay
                ? QStringLiteral("Connected through the Halvery relay: ") + c->entry().relay->host
                : QStringLiteral("Connected through the Halvery relay"));
    }
    // The hidden address field is blank on a relayed server, and statusLine() would judge that
    // blank text.
    const QString status = relay ? QString() : statusLine();
    m_urlStatus->setText(status);
    m_urlStatus->setVisible(!status.isEmpty());
    const ConnectionState &state = store.connection();
    m_connectionText->setVisible(!relay);
    // The demo has no computer to reconnect to.
    m_reconnect->setVisible(!relay && !c->isDemo());
    // The demo stack is no computer: the page says so, as the demo banner does.
    if (c->isDemo()) {
        m_connectionText->setText(QStringLiteral("No computer connected"));
        m_light->setText(QStringLiteral("● Demo"));
        setTone(m_light, TextTone::secondary);
    } else {
        // A running lookup outranks the connection's state, which still describes the saved URL. A
        // state neither online nor offline reads as "Connecting".
        m_connectionText->setText(m_isResolving ? probingStatusText()
                : state.isOnline()              ? QStringLiteral("Connected")
                : state.isOffline()             ? QStringLiteral("Offline")
                                                : QStringLiteral("Connecting"));
        m_light->setText(QStringLiteral("● ") + lightText(light));
        setTone(m_light, toneOf(light));
    }
    // Governs the button only. Return in the address field bypasses it, so saveURL() repeats the
    // parse and lookup checks.
    m_reconnect->setEnabled(
        ServerAddressInput::parse(m_url->text()) && !m_isResolving && state.kind != ConnectionState::Kind::Connecting);

    if (m_pairing)
        m_pairing->setServerPlatform(plat);
    m_sessions->setVisible(!needsPairing);
    // The demo stack has no pairing; its sample settings show all the same.
    const bool showsSettings = !needsPairing || c->isDemo();
    m_compactModel->setActive(showsSettings);
    m_launchDefaults->setActive(showsSettings);
    m_modelProxy->setActive(showsSettings);
    // The store lists what the server lacks, so a name missing from the list means the feature is
    // there.
    const bool hasAwake = !store.unavailableFeatures().contains(QStringLiteral("keepAwake"));
    m_keepAwake->setVisible(hasAwake);
    m_keepAwake->setText(keepAwakeTitle(plat));
    // Until the server reports its awake state the box shows ticked but is disabled by the next
    // line. The summaries box, in the same situation, shows unticked.
    UserToggle::show(m_keepAwake, !store.awake() || store.awake()->isEnabled);
    m_keepAwake->setEnabled(store.awake() && !store.isReadOnly());
    const bool showsCaption = hasAwake && store.awake() && store.awake()->isEnabled;
    m_keepAwakeCaption->setVisible(showsCaption);
    if (showsCaption)
        m_keepAwakeCaption->setText(keepAwakeCaption(store.awake()->isHeld, plat));
    UserToggle::show(m_summaries, store.toolRunSummaries().value_or(false));
    // Tests whether a value was reported, not what it is: a reported false still leaves the box
    // usable.
    m_summaries->setEnabled(store.toolRunSummaries() && !store.isReadOnly());

    // Session callers, from the hub's peer states.
    const QList<SessionCallerRow> rows = needsPairing ? QList<SessionCallerRow>() : sessionCallerRows(m_hub, m_entryID);
    m_callers->setVisible(!rows.isEmpty());
    // Called for an empty list too, which is how the rows of callers that are gone get removed.
    showCallers(rows);

    // A server on this machine's loopback address gets no remove button.
    m_removeSection->setVisible(!TailnetAddress::isLoopback(c->entry().url));
    m_removeFooter->setText(
        QStringLiteral("It leaves this app's list; its sessions stay on that %1.").arg(platformWord(plat)));
}

void ServerPageView::showCallers(const QList<SessionCallerRow> &rows)
{
    QStringList listed;
    for (const SessionCallerRow &row : rows)
        listed.append(row.entryID);
    QStringList shown;
    for (const CallerControls &controls : std::as_const(m_callerControls))
        shown.append(controls.entryID);
    // Compares ids in order, so a mere reordering also rebuilds the rows. With the same ids in the
    // same order the widgets stay and only their texts and states are updated below.
    if (listed != shown) {
        // Other servers: other switches. Those that go may be the ones whose
        // change is being handled now: they leave the page at once and are
        // deleted later.
        for (const CallerControls &controls : std::as_const(m_callerControls)) {
            for (QWidget *widget :
                { static_cast<QWidget *>(controls.toggle), static_cast<QWidget *>(controls.caption) }) {
                m_callersLayout->removeWidget(widget);
                widget->setParent(nullptr);
                widget->deleteLater();
            }
        }
        // Emptied before the new rows go in, so that position i here matches position i in rows.
        m_callerControls.clear();
        for (const QString &caller : std::as_const(listed)) {
            CallerControls controls { caller, new QCheckBox(m_callers), nullptr };
            controls.caption = formCaption(QString(), TextTone::secondary, m_callers);
            // The hub asks the server and syncs; the switch moves when the
            // peer lists do.
            UserToggle::connect(controls.toggle, this, [this, caller](bool allowed) {
                // The first id is the server asking to start sessions, the last is this page's
                // server, where they would run. The lambda copies the id because the rows last
                // only for one refresh.
                m_hub.setSessionCaller(caller, allowed, m_entryID);
                refresh();
            });
            m_callersLayout->addWidget(controls.toggle);
            m_callersLayout->addWidget(controls.caption);
            m_callerControls.append(controls);
        }
    }
    // Both lists have the same length and order by now, so one index serves both.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SessionCallerRow &row = rows[i];
        const CallerControls &controls = m_callerControls[i];
        // The settings search finds the first by the section's key.
        const QString key
            = i == 0 ? QStringLiteral("sessions-from-other-servers") : QStringLiteral("session-caller-") + row.entryID;
        // The key depends on position, so it is set on each pass and not just when the row is
        // made.
        controls.toggle->setObjectName(key);
        SettingsRowTag::tag(controls.toggle, key);
        controls.toggle->setText(row.name + QStringLiteral(" can start sessions here"));
        UserToggle::show(controls.toggle, row.isOn);
        controls.toggle->setEnabled(row.isEnabled);
        controls.caption->setText(row.caption.value_or(QString()));
        controls.caption->setVisible(row.caption.has_value());
    }
}

void ServerPageView::rename()
{
    // Outer spaces are cut, so "  Studio " is sent as "Studio" and a blank field as an empty name.
    if (connection())
        m_hub.rename(m_entryID, m_name->text().trimmed());
}

// Looks up the typed address first and saves it only if something answered; a failure leaves the
// saved URL as it was and shows its reason under the field.
QCoro::Task<void> ServerPageView::saveURL()
{
    const std::optional<ServerAddressInput> address = ServerAddressInput::parse(m_url->text());
    // A second Return during a lookup ends here, so lookups do not overlap.
    if (!address || m_isResolving)
        co_return;
    QPointer<ServerPageView> self(this);
    // Set before the refresh so the button goes grey and the status shows the probing text while
    // the lookup waits.
    m_isResolving = true;
    m_resolveError.reset();
    refresh();
    // m_answers, when set, takes the place of the real health probe.
    const ServerAddressInput::Answers answers
        = m_answers ? ServerAddressInput::Answers(m_answers) : ServerAddressInput::healthProbe(m_clock);
    const ServerAddressInput::Resolution resolution = co_await ServerAddressInput::resolve(*address, answers, m_ports);
    if (!self)
        co_return;
    // Cleared before the field is rewritten below, because that rewrite runs refresh() straight
    // away.
    m_isResolving = false;
    if (const auto *error = std::get_if<ServerAddressError>(&resolution)) {
        m_resolveError = nothingAnsweredText(*error);
    } else if (connection()) {
        // The error case is ruled out above, so the result holds a URL. If the entry was removed
        // during the lookup, this branch is skipped and nothing is saved.
        const QUrl url = std::get<QUrl>(resolution);
        m_url->setText(url.toString());
        m_hub.setURL(m_entryID, url);
    }
    refresh();
}

QString ServerPageView::removeMessage() const
{
    // The page's own server is still in the list when this is asked, so a count of 1 means it is
    // the last one.
    return m_hub.connections().size() == 1
        ? QStringLiteral("This app stops showing that server and its sessions. It shows the Add Server screen next; "
                         "pair again from there to bring the server back.")
        : QStringLiteral(
            "This app stops showing that server and its sessions; pair again from Add Server to bring it back.");
}

// Runs twice for one removal: the first call asks, and the answer calls again with confirmed set.
// The connection is looked up each time, so an entry that went away in between ends it quietly.
void ServerPageView::remove(bool confirmed)
{
    ServerConnection *c = connection();
    if (!c)
        return;
    if (confirmed) {
        m_hub.remove(m_entryID);
        // The dialog around the page closes on this signal.
        Q_EMIT removed();
        return;
    }
    // One question at a time: further clicks do nothing while it is open.
    if (m_removeQuestion)
        return;
    // A sheet over the page's window; the answer comes back while the page lives.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove %1?").arg(c->displayName()),
        removeMessage(), QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("serverPage.confirmRemove"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Replaces the text given to the constructor: the question becomes the main line and the
    // explanation moves to the smaller text below it.
    box->setText(QStringLiteral("Remove %1?").arg(c->displayName()));
    box->setInformativeText(removeMessage());
    QPushButton *removeButton = box->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    removeButton->setObjectName(QStringLiteral("serverPage.confirmRemove.remove"));
    box->button(QMessageBox::Cancel)->setObjectName(QStringLiteral("serverPage.confirmRemove.cancel"));
    // Return picks Cancel, so removing takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    // Having the page as context drops this connection if the page goes first. The clicked button
    // is compared because a custom button's result code is not one of the standard ones.
    connect(box, &QMessageBox::finished, this, [this, box, removeButton] {
        if (box->clickedButton() == removeButton)
            remove(true);
    });
    m_removeQuestion = box;
    SheetPresentation::open(box);
}

} // namespace halvery
