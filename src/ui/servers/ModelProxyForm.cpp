/*
 * Edits the proxy's switch, base URL and two optional texts in the working copy held by m_edit.
 * Typing changes that copy and nothing else; Return or the switch calls save(), which checks the
 * URL before handing the write to m_edit. The changed hook of m_edit runs refresh(), which copies
 * the state back into the widgets and ends in refreshControls(). The switch is held back until
 * there is a URL to send to.
 */
#include "ui/servers/ModelProxyForm.h"

#include "store/app/AppStore.h"
#include "store/hub/TailnetAddress.h"
#include "store/newsession/StoreWorkspace.h"
#include "ui/kit/LaunchOptionRow.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/kit/UserToggle.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Puts back the switch alone, so the texts the user typed survive a failed or refused save.
// Without a saved copy the switch goes off.
void revertEnabled(ModelProxySetting &working, const std::optional<ModelProxySetting> &saved)
{
    working.enabled = saved && saved->enabled;
}

} // namespace

// An empty text passes, as it names no host. Otherwise a host is required: "proxy:8080" parses as
// a scheme called proxy with no host and is refused. With a host, https passes, http passes only
// for a loopback address, and other schemes fail.
bool ModelProxyForm::isAcceptableBaseURL(const QString &baseUrl)
{
    const QString trimmed = baseUrl.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && TailnetAddress::isLoopback(url));
}

// Shows which host the text really resolves to, leaving out port and path. The result is empty
// while the text has no valid host, and the callers hide the label then.
QString ModelProxyForm::hostLine(const QString &baseUrl)
{
    const QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return QStringLiteral("Host: ") + url.host();
}

ModelProxyForm::ModelProxyForm(QWidget *parent)
    : ServerSettingSection(QStringLiteral("Anthropic API proxy"), parent)
    , m_toggle(new QCheckBox(QStringLiteral("Send sessions through this proxy")))
    , m_fields(new QWidget)
{
    setObjectName(QStringLiteral("modelProxyForm"));
    m_toggle->setObjectName(QStringLiteral("anthropic-api-proxy"));
    formColumn()->addWidget(m_toggle);

    auto *grid = new QVBoxLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(LaunchOptionRow::kRowSpacing);
    formColumn()->addWidget(m_fields);
    // This row has to be added first, because the host line below is attached to the row at index
    // 0.
    m_baseUrl = fieldRow(QStringLiteral("base-url"), QStringLiteral("Base URL"),
        QString::fromLatin1(kBaseURLPlaceholder), false, &ModelProxySetting::baseUrl);
    m_host = formCaption(QString(), TextTone::secondary, m_fields);
    m_host->setObjectName(QStringLiteral("modelProxy.host"));
    // The cast holds because fieldRow() puts nothing but LaunchOptionRow widgets into this layout.
    static_cast<LaunchOptionRow *>(m_fields->layout()->itemAt(0)->widget())->addContent(m_host);
    m_startCommand = fieldRow(QStringLiteral("start-command"), QStringLiteral("Start command"),
        QStringLiteral("Optional"), true, &ModelProxySetting::startCommand);
    m_agentsFile = fieldRow(QStringLiteral("subagents-file"), QStringLiteral("Subagents file"),
        QStringLiteral("Optional, a JSON file"), true, &ModelProxySetting::agentsFile);

    formColumn()->addWidget(formCaption(
        QStringLiteral("Sessions started from the app send their model calls to this base URL instead of Anthropic. "
                       "The proxy receives the same login your sessions already use. If the proxy does not start or "
                       "answer, the session stops and says why."),
        TextTone::secondary, this));
    formColumn()->addWidget(formCaption(QStringLiteral("The start command, when set, runs before each session. The "
                                                       "subagents file, when set, is a JSON file of subagent "
                                                       "definitions those sessions get."),
        TextTone::secondary, this));
    formColumn()->addWidget(
        formCaption(QStringLiteral("Applies to sessions started after the change."), TextTone::secondary, this));
    formColumn()->addWidget(statusLine());

    // A click, Space and a screen reader's toggle alike.
    UserToggle::connect(m_toggle, this, [this](bool on) { setEnabledValue(on); });
    m_edit.changed = [this] { refresh(); };
    refresh();
}

// The member pointer says which text of the setting this row edits, so one handler serves all
// three rows. The row is appended to m_fields, and the caller keeps the returned editor.
QLineEdit *ModelProxyForm::fieldRow(const QString &key, const QString &title, const QString &placeholder,
    bool monospaced, QString ModelProxySetting::*field)
{
    auto *row = new LaunchOptionRow(title, QString(), m_fields);
    row->setObjectName(key + QStringLiteral(".row"));
    auto *edit = new QLineEdit;
    edit->setObjectName(key);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(title);
    edit->setFont(appFont(
        TextStyle::body, std::nullopt, monospaced ? std::optional<FontDesign>(FontDesign::monospaced) : std::nullopt));
    row->addContent(edit);
    m_fields->layout()->addWidget(row);
    // Typing edits the working copy only; Return saves it.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        // textEdited comes from typing and not from setText(), so refresh() filling the fields
        // does not end up here.
        if (!m_edit.setting)
            return;
        (*m_edit.setting).*field = text;
        m_host->setText(hostLine(m_edit.setting->baseUrl));
        m_host->setVisible(!m_host->text().isEmpty());
        // Typing or clearing the base URL can change whether the switch may be used.
        refreshControls();
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    return edit;
}

QCoro::Task<void> ModelProxyForm::load()
{
    AppStore *owner = store();
    if (!owner)
        co_return;
    // Named, not temporaries of the awaited call: the compiler destroys
    // temporaries of a co_await expression twice.
    const QPointer<AppStore> guard(owner);
    const QPointer<QObject> self(this);
    // Reports an unreachable server if the store has gone by the time this runs. The named call
    // object stays alive in the coroutine until the answer is in.
    ServerSettingEdit<ModelProxySetting>::Fetch fetch = [guard]() -> QCoro::Task<ModelProxySetting> {
        if (!guard)
            throw ServerError::unreachable();
        QCoro::Task<ModelProxySetting> call = workspaceOf(*guard)->modelProxy();
        co_return co_await std::move(call);
    };
    QCoro::Task<void> loading = m_edit.load(self, std::move(fetch));
    co_await std::move(loading);
}

// Changes the working copy and shows it before saving. If the base URL is then found unacceptable,
// save() refuses and passes revertEnabled along to undo the switch.
void ModelProxyForm::setEnabledValue(bool enabled)
{
    if (!m_edit.setting)
        return;
    // A save under way takes no other change: the switch shows the working value.
    if (m_edit.isSaving) {
        UserToggle::show(m_toggle, m_edit.setting->enabled);
        return;
    }
    m_edit.setting->enabled = enabled;
    refresh();
    save();
}

QCoro::Task<void> ModelProxyForm::save()
{
    // Return in a field comes straight here, so this is where a form that is not loaded, is busy
    // or is read-only turns the call away.
    if (!m_edit.setting || m_edit.isSaving || isReadOnly())
        co_return;
    // The proxy would receive the sessions' login: only over https, or
    // plain http to this machine.
    if (m_edit.setting->enabled && !isAcceptableBaseURL(m_edit.setting->baseUrl)) {
        m_edit.refuse(QString::fromLatin1(kInsecureURL), revertEnabled);
        co_return;
    }
    // Keeps the store the save began with, so a later change of the form's store does not redirect
    // the write.
    const QPointer<AppStore> guard(store());
    const QPointer<QObject> self(this);
    ServerSettingEdit<ModelProxySetting>::Send send
        = [guard](ModelProxySetting setting) -> QCoro::Task<ModelProxySetting> {
        if (!guard)
            throw ServerError::unreachable();
        QCoro::Task<ModelProxySetting> call = workspaceOf(*guard)->saveModelProxy(setting);
        co_return co_await std::move(call);
    };
    QCoro::Task<void> saving = m_edit.save(self, isReadOnly(), std::move(send), revertEnabled);
    co_await std::move(saving);
}

void ModelProxyForm::refresh()
{
    showState(m_edit.setting.has_value(), m_edit.errorMessage, m_edit.statusMessage);
    // Before the first load a default setting stands in, which leaves the widgets with its values
    // instead of older text.
    const ModelProxySetting shown = m_edit.setting.value_or(ModelProxySetting {});
    UserToggle::show(m_toggle, shown.enabled);
    // setText() moves the cursor to the end and drops the selection and undo history, so a field
    // that already holds the text is left untouched.
    const auto sync = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    sync(m_baseUrl, shown.baseUrl);
    sync(m_startCommand, shown.startCommand);
    sync(m_agentsFile, shown.agentsFile);
    m_host->setText(hostLine(shown.baseUrl));
    m_host->setVisible(!m_host->text().isEmpty());
    refreshControls();
}

void ModelProxyForm::refreshControls()
{
    // While a save is under way the form takes no change, yet the keyboard
    // stays where it is: a switch or field disabled under it would send the
    // focus on (down the page, out of the form) as Space or Return saves.
    const bool readOnly = isReadOnly();
    // Concerns turning on only. With the switch off and a blank URL, spaces included, it is
    // disabled; if it is already on with a blank URL it stays usable and can be turned off.
    const bool needsURL = m_edit.setting && !m_edit.setting->enabled && m_edit.setting->baseUrl.trimmed().isEmpty();
    m_toggle->setEnabled(m_edit.setting && !readOnly && !needsURL);
    // Does not depend on the switch, since the URL has to be typed before the switch becomes
    // available.
    m_fields->setEnabled(!readOnly);
    for (QLineEdit *edit : { m_baseUrl, m_startCommand, m_agentsFile })
        edit->setReadOnly(m_edit.isSaving);
}

} // namespace halvery
