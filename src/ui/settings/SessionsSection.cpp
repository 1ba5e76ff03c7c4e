/*
 * Builds the sessions settings page and keeps it in step with what is stored. Edits are written to
 * SettingsPreferences or to the servers' stores, and sync() fills the controls from there. It runs
 * again when one of the two preference keys, the hub's connections or a store's hidden notices
 * change; on new connections the store links are renewed first. The budget is held in tokens but
 * edited in thousands, and shownBudget() and storedBudget() convert between the two.
 */
#include "ui/settings/SessionsSection.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"

#include <QtCore/QLocale>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

namespace {
const QList<qint64> kStandardMargins { 1, 2, 5, 10, 15, 30 };

// Without group separators a budget of 2000 reads "2000", not "2,000"; the rest follows the user's
// locale. Showing and parsing both go through this.
QLocale plainLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

QList<qint64> SessionsSection::cacheWarningMarginChoices(qint64 stored)
{
    if (kStandardMargins.contains(stored))
        return kStandardMargins;
    QList<qint64> choices = kStandardMargins;
    // A stored 7 gives 1, 2, 5, 7, 10, 15, 30, so sync() finds an entry to select for a value
    // outside the standard list.
    choices.append(stored);
    std::sort(choices.begin(), choices.end());
    return choices;
}

qint64 SessionsSection::shownBudget(qint64 storedTokens)
{
    // The division drops the remainder: 128500 tokens show as 128.
    return std::clamp(storedTokens, SettingsPreferences::kMinContextBudget, SettingsPreferences::kMaxContextBudget)
        / 1000;
}

qint64 SessionsSection::storedBudget(qint64 thousands)
{
    // Clamped before multiplying, so a huge typed number can't overflow: 5 becomes 10000 tokens,
    // 5000 becomes 2000000.
    return std::clamp<qint64>(thousands, 10, 2000) * 1000;
}

SessionsSection::SessionsSection(ServerHub &hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_margin(new QComboBox)
    , m_budget(new QLineEdit)
    , m_showNotices(new QPushButton(QStringLiteral("Show hidden notices again")))
{
    setObjectName(QStringLiteral("settings.sessions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsFormSection(QStringLiteral("Sessions"), QStringLiteral("sessions"), this);
    layout->addWidget(section);

    m_margin->setObjectName(QStringLiteral("cache-warning-margin.picker"));
    section->add(new SettingsFormRow(QStringLiteral("cache-warning-margin"), QStringLiteral("Cache warning margin"),
        m_margin));
    section->addCaption(QStringLiteral(
        "A waiting session's row warns this long before its 1-hour cache runs out (1 min for the 5-minute cache)."));
    // activated comes from a user's choice, not from code, so refilling the list in sync() writes
    // nothing back. The item's data holds the minutes; its text is for show.
    connect(m_margin, &QComboBox::activated, this, [this](int index) {
        SettingsPreferences::setInt(SettingsPreferences::kCacheWarningMarginKey, m_margin->itemData(index).toLongLong());
    });

    auto *budget = new QWidget;
    auto *budgetLine = new QHBoxLayout(budget);
    budgetLine->setContentsMargins(0, 0, 0, 0);
    budgetLine->setSpacing(6);
    m_budget->setObjectName(QStringLiteral("context-budget.field"));
    m_budget->setAccessibleName(QStringLiteral("Context budget"));
    m_budget->setFixedWidth(64);
    m_budget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    budgetLine->addWidget(m_budget);
    QLabel *unit = formCaption(QStringLiteral("k tokens"), TextTone::secondary, budget, false);
    unit->setTextInteractionFlags(Qt::NoTextInteraction);
    budgetLine->addWidget(unit);
    section->add(new SettingsFormRow(QStringLiteral("context-budget"), QStringLiteral("Context budget"), budget));
    section->addCaption(QStringLiteral(
        "The ring beside the message field fills to this many context tokens; past it the ring stays red and laps."));
    connect(m_budget, &QLineEdit::editingFinished, this, &SessionsSection::commitBudget);

    m_showNotices->setObjectName(QStringLiteral("show-hidden-notices"));
    m_showNotices->setAutoDefault(false);
    SettingsRowTag::tag(m_showNotices, QStringLiteral("show-hidden-notices"));
    auto *noticeLine = new QWidget;
    auto *noticeRow = new QHBoxLayout(noticeLine);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->addWidget(m_showNotices);
    noticeRow->addStretch(1);
    section->add(noticeLine);
    section->addCaption(QStringLiteral("Notices you closed with their Close button stay hidden on that server."));
    connect(m_showNotices, &QPushButton::clicked, this, &SessionsSection::showHiddenNotices);

    connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, this, [this](const QString &key) {
        if (key == SettingsPreferences::kCacheWarningMarginKey || key == SettingsPreferences::kContextBudgetKey)
            sync();
    });
    connect(&hub, &ServerHub::connectionsChanged, this, [this] {
        watchStores();
        sync();
    });
    watchStores();
    sync();
}

void SessionsSection::watchStores()
{
    // Old links go first: a store that is still connected would otherwise call sync() twice for
    // one change.
    for (const QMetaObject::Connection &link : std::as_const(m_storeLinks))
        disconnect(link);
    m_storeLinks.clear();
    if (!m_hub)
        return;
    for (ServerConnection *connection : m_hub->connections()) {
        m_storeLinks.append(connect(&connection->store(), &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::hiddenNoticeKinds)
                sync();
        }));
    }
}

void SessionsSection::sync()
{
    const qint64 margin = SettingsPreferences::cacheWarningMarginMinutes();
    {
        // Refilling moves the current index; the blocker keeps the signals of these steps inside.
        const QSignalBlocker block(m_margin);
        m_margin->clear();
        for (qint64 choice : cacheWarningMarginChoices(margin))
            m_margin->addItem(QString::number(choice) + QStringLiteral(" min"), QVariant::fromValue(choice));
        m_margin->setCurrentIndex(m_margin->findData(QVariant::fromValue(margin)));
    }
    // A field being edited keeps its text unless it is empty, so a change from elsewhere doesn't
    // overwrite half-typed digits.
    if (!m_budget->hasFocus() || m_budget->text().isEmpty())
        m_budget->setText(plainLocale().toString(shownBudget(SettingsPreferences::contextBudgetTokens())));
    bool anyHidden = false;
    if (m_hub) {
        for (ServerConnection *connection : m_hub->connections())
            anyHidden = anyHidden || !connection->store().hiddenNoticeKinds().isEmpty();
    }
    // One store with hidden notices is enough; without a hub the button is off.
    m_showNotices->setEnabled(anyHidden);
}

void SessionsSection::commitBudget()
{
    bool ok = false;
    const qint64 thousands = plainLocale().toLongLong(m_budget->text().trimmed(), &ok);
    // Text such as "abc", an empty field or a number too large for 64 bits leaves ok false and the
    // stored budget as it was.
    if (ok)
        SettingsPreferences::setInt(SettingsPreferences::kContextBudgetKey, storedBudget(thousands));
    // Written here because sync() skips a focused field. It shows what is stored: a typed 5 turns
    // into 10.
    m_budget->setText(plainLocale().toString(shownBudget(SettingsPreferences::contextBudgetTokens())));
}

void SessionsSection::showHiddenNotices()
{
    if (!m_hub)
        return;
    for (ServerConnection *connection : m_hub->connections()) {
        AppStore &store = connection->store();
        // The local store is cleared even when it is read-only; just the message to the server is
        // held back then.
        store.setHiddenNoticeKinds({});
        if (!store.isReadOnly())
            store.send(AppToServer { AppToServer::NoticesReset {} });
    }
}

} // namespace halvery
