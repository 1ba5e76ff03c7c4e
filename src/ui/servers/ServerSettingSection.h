#pragma once

// A section of a server's settings page whose value lives on the server
// (the launch defaults, the model proxy): a header, then a small spinner
// while loading, the error with "Try again" when the load failed, or the
// loaded form. The page hands it the server's store; the section loads once
// it is shown for a store and base URL it has not loaded (the page shows it
// only while paired), and again when either changes.

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace halvery {

class AppStore;
class RetryErrorRow;
class SettingsSaveStatusLine;

class ServerSettingSection : public QWidget
{
    Q_OBJECT
public:
    [[nodiscard]] AppStore *store() const;
    // The server's store (none: the section shows nothing loaded).
    void setStore(AppStore *store);
    // Whether the page shows the section; the first time it is shown for
    // a store and base URL, it loads.
    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }
    // Loads again (the retry row's action).
    virtual QCoro::Task<void> load() = 0;

protected:
    ServerSettingSection(const QString &title, QWidget *parent);

    // The loaded form's column; subclasses fill it.
    [[nodiscard]] QVBoxLayout *formColumn() const { return m_formColumn; }
    [[nodiscard]] SettingsSaveStatusLine *statusLine() const { return m_status; }
    [[nodiscard]] bool isReadOnly() const;
    // Shows loading, the failed load or the form, from the subclass's state.
    void showState(bool hasSetting, const std::optional<QString> &errorMessage,
        const std::optional<QString> &statusMessage);
    // Enables the controls from the subclass's state and the store.
    virtual void refreshControls() = 0;

private:
    void reloadIfNeeded();

    QPointer<AppStore> m_store;
    QMetaObject::Connection m_storeLink;
    bool m_active = false;
    std::optional<std::pair<const AppStore *, QUrl>> m_loadedKey;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    RetryErrorRow *m_retry;
    QWidget *m_form;
    QVBoxLayout *m_formColumn;
    SettingsSaveStatusLine *m_status;
};

} // namespace halvery
