#pragma once

// "Anthropic API proxy" on a server's settings page: whether sessions the
// app starts send their model calls through a proxy, its base URL, a start
// command and a subagents file. The toggle and Return in a field save the
// whole working copy; typing alone saves nothing. A base URL receives the
// sessions' login, so one that is neither https nor http to this machine is
// never sent while the proxy is on.

#include "net/api/ApiRecords.h"
#include "store/newsession/ServerSettingEdit.h"
#include "ui/servers/ServerSettingSection.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace halvery {

class ModelProxyForm final : public ServerSettingSection
{
    Q_OBJECT
public:
    static constexpr const char *kBaseURLPlaceholder = "https://proxy.example.com";
    static constexpr const char *kInsecureURL = "The base URL must use https.";

    explicit ModelProxyForm(QWidget *parent = nullptr);

    [[nodiscard]] const ServerSettingEdit<ModelProxySetting> &edit() const { return m_edit; }
    QCoro::Task<void> load() override;
    QCoro::Task<void> save();
    void setEnabledValue(bool enabled);

    // Whether a base URL may receive the login: empty, https with a host,
    // or http to this machine.
    [[nodiscard]] static bool isAcceptableBaseURL(const QString &baseUrl);
    // The host under the field ("Host: proxy.example.com"), or nothing.
    [[nodiscard]] static QString hostLine(const QString &baseUrl);

protected:
    void refreshControls() override;

private:
    QLineEdit *fieldRow(const QString &key, const QString &title, const QString &placeholder, bool monospaced,
        QString ModelProxySetting::*field);
    void refresh();

    ServerSettingEdit<ModelProxySetting> m_edit;
    QCheckBox *m_toggle;
    QWidget *m_fields;
    QLineEdit *m_baseUrl = nullptr;
    QLineEdit *m_startCommand = nullptr;
    QLineEdit *m_agentsFile = nullptr;
    QLabel *m_host = nullptr;
};

} // namespace halvery
