/*
 * Checks a feed for a newer build, downloads it, verifies it and swaps it in for the running
 * AppImage. start() has to run first, as it sets the key and the feed address. checkForUpdates()
 * leaves its find in m_item, which installUpdate() takes up; m_phase goes from idle to checking
 * and back, or through downloading to installing. Both are coroutines that may resume after the
 * updater is gone, so they test a QPointer after waiting.
 */
#include "app/updates/AppUpdater.h"

#include "app/updates/AppImageInstaller.h"
#include "app/updates/UpdateFetch.h"
#include "app/updates/UpdateSignature.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcUpdates, "quorvane.updates")
} // namespace

// m_clock reads m_config, not the parameter already moved from, so m_config has to be declared
// before it.
AppUpdater::AppUpdater(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_clock(m_config.clock ? *m_config.clock : Clock::system())
{
}

AppUpdater::~AppUpdater()
{
    m_nextCheck.cancel();
}

// Each early return leaves m_running false: no check is scheduled then, and a later call may try
// again.
void AppUpdater::start()
{
    if (m_running)
        return;
    if (m_config.appImagePath.isEmpty())
        return; // a package or source build: its package manager updates it
    m_key = UpdateSignature::publicKey(m_config.publicKey);
    if (m_key.isEmpty())
        return; // no key configured (or not a key): no self-update
    // Stays without a value when nothing is stored, which is not the same as a stored empty text.
    std::optional<QString> override;
    if (m_config.defaults && m_config.defaults->contains(kFeedURLKey))
        override = m_config.defaults->string(kFeedURLKey);
    m_feedURL = UpdateFeed::chosen(override, m_config.defaultFeedURL);
    m_running = true;
    if (automaticallyChecksForUpdates())
        scheduleCheck(0);
    Q_EMIT changed();
}

QString AppUpdater::currentVersion() const
{
    return UpdateVersion::current(m_config.shortVersion, m_config.build);
}

QString AppUpdater::statusText() const
{
    return UpdateStatusText::text(m_availableVersion, m_lastCheckMs, m_clock.nowMs());
}

QString AppUpdater::menuTitle() const
{
    if (m_availableVersion)
        return QStringLiteral("Update to ") + *m_availableVersion + QStringLiteral("…");
    return QStringLiteral("Check for Updates…");
}

// On unless the user turned it off: a missing store and a missing value both count as true.
bool AppUpdater::automaticallyChecksForUpdates() const
{
    return !m_config.defaults || m_config.defaults->boolean(kAutomaticChecksKey, true);
}

// The choice is stored even when the updater does not run; start() reads it later. Turning it on
// while running checks right away instead of a day later.
void AppUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_config.defaults)
        m_config.defaults->setValue(kAutomaticChecksKey, on);
    if (!m_running)
        return;
    if (on)
        scheduleCheck(0);
    else
        m_nextCheck.cancel();
    Q_EMIT changed();
}

void AppUpdater::scheduleCheck(qint64 delayMs)
{
    // At most one check is pending, however often this is called.
    m_nextCheck.cancel();
    QPointer<AppUpdater> self(this);
    m_nextCheck = m_clock.schedule(delayMs, [self] {
        // The setting is read again when the time comes; if it is off, the chain of daily checks
        // ends here.
        if (!self || !self->automaticallyChecksForUpdates())
            return;
        // The next one a day later, whatever this one finds.
        self->scheduleCheck(kCheckIntervalMs);
        // During a download, an open question or an install this round is skipped; the next one is
        // already scheduled.
        if (self->m_phase == Phase::idle)
            QCoro::connect(self->checkForUpdates(), self.data(), [] {});
    });
}

void AppUpdater::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

void AppUpdater::fail(const QString &text)
{
    qCWarning(lcUpdates, "%s", qUtf8Printable(text));
    // Set before the phase, so whoever listens to the change that setPhase() signals already sees
    // the error. The second signal is for a failure while already idle, where setPhase() stays
    // silent. An update found earlier stays on offer.
    m_lastError = text;
    setPhase(Phase::idle);
    Q_EMIT changed();
}

void AppUpdater::runMenuItem()
{
    if (!canCheckForUpdates())
        return;
    // Matches menuTitle(): m_item and m_availableVersion are set together by a check.
    if (m_item)
        QCoro::connect(installUpdate(), this, [] {});
    else
        QCoro::connect(checkForUpdates(), this, [] {});
}

QCoro::Task<void> AppUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        co_return;
    QPointer<AppUpdater> self(this);
    setPhase(Phase::checking);
    // No download runs now: what one left behind when the app was ended
    // mid-way goes.
    UpdateFetch::removeLeftDownloads(m_config.appImagePath);
    QList<AppcastItem> items;
    // A failed fetch and an unreadable feed end the same way: m_item and the time of the last
    // check keep their old values.
    try {
        const QByteArray feed
            = co_await UpdateFetch::get(m_feedURL, Appcast::kMaximumFeedBytes, kFeedTimeoutMs, m_clock);
        items = Appcast::parse(feed);
    } catch (const std::exception &e) {
        if (self)
            self->fail(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    // Only addresses that may be fetched count.
    items.removeIf([](const AppcastItem &item) { return !UpdateFeed::isAllowed(item.url); });
    // An empty result also withdraws what an earlier check had offered.
    m_item = Appcast::newest(items, m_config.build);
    m_availableVersion = m_item ? std::optional<QString>(m_item->shortVersion) : std::nullopt;
    m_lastCheckMs = m_clock.nowMs();
    m_lastError.reset();
    setPhase(Phase::idle);
    Q_EMIT changed();
}

QCoro::Task<void> AppUpdater::installUpdate()
{
    if (!canCheckForUpdates() || !m_item)
        co_return;
    QPointer<AppUpdater> self(this);
    // A copy in the coroutine's own frame, since the member may go with the updater while the
    // download is awaited.
    const AppcastItem item = *m_item;
    setPhase(Phase::downloading);
    // Shared, because the answer to the question below may come after this coroutine has ended.
    std::shared_ptr<UpdateDownload> download;
    try {
        download
            = co_await UpdateFetch::download(item.url, m_config.appImagePath, item.length, kDownloadTimeoutMs, m_clock);
    } catch (const std::exception &e) {
        if (self)
            self->fail(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    // Nothing replaces the app before the artifact is known to be the signed
    // one, of the build the signature names, and newer than this one.
    if (download->size != item.length) {
        fail(QStringLiteral("The downloaded update has the wrong length; it was discarded."));
        co_return;
    }
    // Made from the size and hash of the download, with the build the feed names: a change to any
    // of the three no longer fits the signature.
    const QByteArray signedStatement = UpdateSignature::statement(item.build, download->size, download->sha256);
    if (!UpdateSignature::verify(signedStatement, item.signature, m_key)) {
        fail(QStringLiteral("The downloaded update is not signed by Halvery's key; it was discarded."));
        co_return;
    }
    // A valid signature does not make a build newer: an older one, or the same one (compares as
    // 0), is refused here.
    if (UpdateVersion::compare(item.build, m_config.build) <= 0) {
        fail(QStringLiteral("The downloaded update is not newer than this version; it was discarded."));
        co_return;
    }

    // Installing restarts the local server, which ends its sessions: ask
    // first when there are some, or when the server cannot say.
    std::optional<qint64> live;
    // With no health callback, or no answer from it, `live` stays empty, which is not the same as
    // zero sessions.
    if (m_config.health) {
        const std::optional<EmbeddedServerHealth> health = co_await m_config.health();
        if (!self)
            co_return;
        if (health)
            live = health->live;
    }
    if (const std::optional<UpdateInstallPrompt> prompt = UpdateInstallPrompt::text(live)) {
        // A question is due but nobody can ask it: the update is not installed, and the file goes
        // with the last pointer to it.
        if (!m_config.confirm) {
            setPhase(Phase::idle);
            co_return;
        }
        // The question holds only the downloaded file (removed with it); its
        // answer counts while this updater lives and still waits for it.
        m_config.confirm(*prompt, [self, build = item.build, download](bool install) mutable {
            // The phase stays at downloading while the question is open, which keeps scheduled
            // checks away.
            if (!self || self->m_phase != Phase::downloading)
                return;
            if (!install) {
                download.reset(); // "Later": the app stays as it was
                self->setPhase(Phase::idle);
                return;
            }
            // Stored before the replacement, which may end in quitting the app.
            if (self->m_config.defaults)
                self->m_config.defaults->setValue(kConfirmedBuildKey, build);
            self->replaceAndRelaunch(*download);
        });
        co_return;
    }
    replaceAndRelaunch(*download);
}

// The order matters: replace the file, let go of it, start the waiting command, then quit. That
// command starts the new file only once this process has ended.
void AppUpdater::replaceAndRelaunch(UpdateDownload &download)
{
    setPhase(Phase::installing);
    QString error;
    if (!AppImageInstaller::install(m_config.appImagePath, download.path(), &error)) {
        fail(QStringLiteral("Could not replace the app: ") + error);
        return;
    }
    // Only after the rename: when that fails, the download still holds its file and removes it.
    download.release();
    // The new file is already in place, so without a relaunch this process simply runs on and does
    // not quit.
    if (!m_config.relaunch || !m_config.relaunch(m_config.appImagePath)) {
        fail(QStringLiteral("The update is installed; it starts the next time you open Halvery."));
        return;
    }
    if (m_config.quit)
        m_config.quit();
}

} // namespace halvery
