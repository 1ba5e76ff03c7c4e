/*
 * Turns two inputs, a store and an active flag, into one automatic load per change of store and
 * base URL, and shows the outcome on one of three stacked pages. setStore() and setActive() both
 * end in reloadIfNeeded(), which compares the remembered key before calling the subclass's load().
 * The subclass passes its state to showState(), which picks the page and then has the controls
 * refreshed.
 */
#include "ui/servers/ServerSettingSection.h"

#include "store/app/AppStore.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

ServerSettingSection::ServerSettingSection(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_loading(new QWidget(m_stack))
    , m_retry(new RetryErrorRow(QString(), m_stack))
    , m_form(new QWidget(m_stack))
    , m_formColumn(new QVBoxLayout(m_form))
    , m_status(new SettingsSaveStatusLine(m_form))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(formHeader(title, this));
    layout->addWidget(m_stack);

    auto *loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addWidget(new SheetSpinner(16, m_loading));
    loading->addStretch();
    m_formColumn->setContentsMargins(0, 0, 0, 0);
    m_formColumn->setSpacing(8);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_retry);
    m_stack->addWidget(m_form);
    // Retry calls load() directly: the key already matches after a failed load, so
    // reloadIfNeeded() would do nothing.
    connect(m_retry, &RetryErrorRow::retry, this, [this] { load(); });
}

AppStore *ServerSettingSection::store() const
{
    return m_store;
}

void ServerSettingSection::setStore(AppStore *store)
{
    if (store == m_store)
        return;
    // Without this the previous store's read-only changes would go on refreshing the controls.
    disconnect(m_storeLink);
    m_store = store;
    if (store) {
        m_storeLink = connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::isReadOnly)
                refreshControls();
        });
    }
    reloadIfNeeded();
}

void ServerSettingSection::setActive(bool active)
{
    setVisible(active);
    if (active == m_active)
        return;
    m_active = active;
    reloadIfNeeded();
}

void ServerSettingSection::reloadIfNeeded()
{
    if (!m_active || !m_store)
        return;
    const std::pair<const AppStore *, QUrl> key { m_store.data(), m_store->baseURL() };
    if (m_loadedKey == key)
        return;
    // Recorded before load() starts, so hiding and showing the section during a load, or after a
    // failed one, does not start another.
    m_loadedKey = key;
    load();
}

// No store counts as read-only.
bool ServerSettingSection::isReadOnly() const
{
    return !m_store || m_store->isReadOnly();
}

void ServerSettingSection::showState(
    bool hasSetting, const std::optional<QString> &errorMessage, const std::optional<QString> &statusMessage)
{
    // A loaded setting wins over an error: the form stays and the error goes to its status line.
    // The retry page appears only when there is no setting to show.
    if (hasSetting) {
        m_stack->setCurrentWidget(m_form);
        m_status->setMessages(errorMessage, statusMessage);
    } else if (errorMessage) {
        m_retry->setMessage(*errorMessage);
        m_stack->setCurrentWidget(m_retry);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
    // The stack takes the height of the page shown, not of its tallest page.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        page->setSizePolicy(QSizePolicy::Preferred,
            page == m_stack->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_stack->adjustSize();
    refreshControls();
}

} // namespace halvery
