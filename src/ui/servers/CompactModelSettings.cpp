/*
 * Shows and writes one server setting through the store's workspace, with the widget state derived
 * in refresh() from m_model, m_loadError and m_saveError. setStore() and setActive() decide when a
 * read is due and go through startLoad() to reload(). A pick runs through choose(), which shows it
 * at once, and save(), which replaces it with the server's answer or, on failure, reads the
 * setting again. Reads are numbered by m_generation so that a late answer cannot overwrite a newer
 * one.
 */
#include "ui/servers/CompactModelSettings.h"

#include "net/ServerError.h"
#include "store/app/AppStore.h"
#include "store/newsession/StoreWorkspace.h"
#include "ui/kit/RetryErrorRow.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

// The pages take m_stack as parent and the controls take m_form, so the initialisers depend on the
// header declaring m_stack first and m_form ahead of its controls.
CompactModelSettings::CompactModelSettings(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_loading(new QWidget(m_stack))
    , m_retry(new RetryErrorRow(QString(), m_stack))
    , m_form(new QWidget(m_stack))
    , m_picker(new QComboBox(m_form))
    , m_title(new QLabel(QStringLiteral("Compact summary model"), m_form))
    , m_caption(
          formCaption(QStringLiteral("Writes the summary behind Copy compact summary and Continue in a new session."),
              TextTone::secondary, m_form))
    , m_saveErrorLabel(formCaption(QString(), TextTone::red, m_form))
{
    setObjectName(QStringLiteral("compactModel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_stack);

    auto *loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addWidget(new SheetSpinner(16, m_loading));
    loading->addStretch();
    m_retry->setObjectName(QStringLiteral("compactModel.retry"));

    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QWidget(m_form);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("compactModel.title"));
    line->addWidget(m_title);
    line->addStretch(1);
    m_picker->setObjectName(QStringLiteral("compactModel.picker"));
    m_picker->setAccessibleName(m_title->text());
    m_picker->addItem(QStringLiteral("Haiku"), QStringLiteral("haiku"));
    m_picker->addItem(QStringLiteral("Sonnet"), QStringLiteral("sonnet"));
    line->addWidget(m_picker);
    SettingsRowTag::tag(row, QStringLiteral("compact-summary-model"));
    column->addWidget(row);
    m_caption->setObjectName(QStringLiteral("compactModel.caption"));
    m_caption->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(m_caption);
    m_saveErrorLabel->setObjectName(QStringLiteral("compactModel.saveError"));
    column->addWidget(m_saveErrorLabel);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_retry);
    m_stack->addWidget(m_form);

    // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so refresh()
    // can move the picker without starting a save.
    connect(m_picker, &QComboBox::activated, this, [this](int index) { choose(m_picker->itemData(index).toString()); });
    connect(m_retry, &RetryErrorRow::retry, this, &CompactModelSettings::startLoad);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &CompactModelSettings::applyLook);
    applyLook();
    refresh();
}

// The same store again is a no-op; a changed base URL on it is noticed by setActive() instead.
// While the block is inactive the new store is only remembered.
void CompactModelSettings::setStore(AppStore *store)
{
    if (store == m_store)
        return;
    disconnect(m_storeLink);
    m_store = store;
    if (store) {
        m_storeLink = connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::isReadOnly)
                refresh();
        });
    }
    if (m_active && m_store) {
        // Recorded here too, so the next setActive(true) does not repeat the read just started.
        m_loadedKey = std::pair<const AppStore *, QUrl> { m_store.data(), m_store->baseURL() };
        startLoad();
    }
}

void CompactModelSettings::setActive(bool active)
{
    setVisible(active);
    m_active = active;
    if (!active || !m_store)
        return;
    // The store pointer in the key is only compared, not followed. Hiding and showing the block
    // for the same store and URL gives an equal key and no new read; a new base URL gives a
    // different one. The key is kept before the answer arrives, so a failed read is repeated by
    // the retry row, not by showing the block again.
    const std::pair<const AppStore *, QUrl> key { m_store.data(), m_store->baseURL() };
    if (m_loadedKey == key)
        return;
    m_loadedKey = key;
    startLoad();
}

// Clears the save error as well, which reload() leaves alone because save() calls it with an error
// that must stay visible.
void CompactModelSettings::startLoad()
{
    m_loadError.reset();
    m_saveError.reset();
    refresh();
    reload();
}

QCoro::Task<void> CompactModelSettings::reload()
{
    // If one read takes number 1 and a second starts before it ends, the first finds 2 in
    // m_generation and drops its answer without emitting settled. Counting up before the store
    // check means a call without a store also outdates a running read.
    const quint64 generation = ++m_generation;
    m_loadError.reset();
    refresh();
    if (!m_store)
        co_return;
    const QPointer<CompactModelSettings> self(this);
    std::optional<QString> answer;
    QString failure;
    try {
        QCoro::Task<QString> call = workspaceOf(*m_store)->compactModel();
        answer = co_await std::move(call);
    } catch (...) {
        failure = userFacingMessage(std::current_exception());
    }
    // self is tested first because m_generation is a member and cannot be read once the widget is
    // gone.
    if (!self || generation != m_generation)
        co_return;
    if (answer) {
        m_model = answer;
    } else {
        m_loadError = failure;
        // refresh() prefers a model over a load error, so the model has to go for the retry row to
        // appear.
        m_model.reset();
    }
    refresh();
    Q_EMIT settled();
}

// A refused call returns without emitting settled.
QCoro::Task<void> CompactModelSettings::save(QString value)
{
    if (m_isSaving || isReadOnly() || !m_store)
        co_return;
    m_isSaving = true;
    m_saveError.reset();
    refresh();
    const QPointer<CompactModelSettings> self(this);
    std::optional<QString> answer;
    QString failure;
    try {
        QCoro::Task<QString> call = workspaceOf(*m_store)->saveCompactModel(value);
        answer = co_await std::move(call);
    } catch (...) {
        failure = userFacingMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (answer) {
        // The server's answer wins over the local choice.
        m_model = answer;
    } else {
        m_saveError = failure;
        // The value on screen was never confirmed, so the server is asked what it holds.
        // m_isSaving stays true meanwhile, which keeps choose() from taking another pick. A reread
        // that runs to its end emits settled itself, so a failed save can emit it twice, the first
        // time with isSaving() still true.
        QCoro::Task<void> reading = reload();
        co_await std::move(reading);
        // The reread was another wait, so the widget may have gone since the check above.
        if (!self)
            co_return;
    }
    m_isSaving = false;
    refresh();
    Q_EMIT settled();
}

void CompactModelSettings::choose(const QString &value)
{
    if (m_model == value)
        return;
    // A save under way takes no other choice: the picker shows the model being saved.
    if (m_isSaving) {
        // The combo box has already moved to the refused entry; this puts it back.
        refresh();
        return;
    }
    m_model = value;
    refresh();
    save(value);
}

// No store counts as read-only, so the picker is disabled until there is one.
bool CompactModelSettings::isReadOnly() const
{
    return !m_store || m_store->isReadOnly();
}

// A model wins over a load error, and with neither the spinner page shows.
void CompactModelSettings::refresh()
{
    if (m_model) {
        m_stack->setCurrentWidget(m_form);
        // findData() gives -1 for a model that is not among the entries, which leaves the picker
        // blank instead of showing a wrong one.
        m_picker->setCurrentIndex(m_picker->findData(*m_model));
        // Not while a save is under way (choose() refuses then): a picker
        // disabled under the keyboard would send the focus on as the arrow
        // keys choose.
        m_picker->setEnabled(!isReadOnly());
        m_saveErrorLabel->setText(m_saveError.value_or(QString()));
        m_saveErrorLabel->setVisible(m_saveError.has_value());
    } else if (m_loadError) {
        m_retry->setMessage(*m_loadError);
        m_stack->setCurrentWidget(m_retry);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
    // A stacked widget sizes itself for its largest page. Pages with an ignored policy drop out of
    // that, so the block is only as high as the page it shows.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        page->setSizePolicy(
            QSizePolicy::Preferred, page == m_stack->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_stack->adjustSize();
}

// Captions from formCaption() follow a look change in colour only, so their fonts are set again
// here.
void CompactModelSettings::applyLook()
{
    m_title->setFont(appFont(TextStyle::body));
    m_caption->setFont(appFont(TextStyle::caption));
    m_saveErrorLabel->setFont(appFont(TextStyle::caption));
}

} // namespace halvery
