#pragma once

// "Compact summary model" on a server's settings page: the model that writes
// the summary behind Copy compact summary and Continue in a new session. It
// reads the server's setting when shown for a store and base URL, offers
// Haiku or Sonnet and writes a choice at once, one write at a time; the
// server's answer is what it shows. Nothing is kept on this computer.

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace halvery {

class AppStore;
class RetryErrorRow;

class CompactModelSettings : public QWidget
{
    Q_OBJECT
public:
    explicit CompactModelSettings(QWidget *parent = nullptr);

    // The server's store (none: nothing loads).
    void setStore(AppStore *store);
    // Whether the page shows the block; shown for a new store or base URL, it reads again.
    void setActive(bool active);

    // Reads the setting; a newer read drops this one's answer.
    QCoro::Task<void> reload();
    // Writes `value`; nothing while a write runs or the store is read-only.
    QCoro::Task<void> save(QString value);
    // The picker's choice: nothing when it is the shown value, else shown at once and written.
    void choose(const QString &value);

    [[nodiscard]] const std::optional<QString> &model() const { return m_model; }
    [[nodiscard]] const std::optional<QString> &loadError() const { return m_loadError; }
    [[nodiscard]] const std::optional<QString> &saveError() const { return m_saveError; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] QComboBox *picker() const { return m_picker; }
    [[nodiscard]] RetryErrorRow *retryRow() const { return m_retry; }
    [[nodiscard]] QLabel *saveErrorLabel() const { return m_saveErrorLabel; }
    [[nodiscard]] QWidget *loadingIndicator() const { return m_loading; }

Q_SIGNALS:
    // A read or write finished (tests wait on it).
    void settled();

private:
    void startLoad();
    void refresh();
    [[nodiscard]] bool isReadOnly() const;
    void applyLook();

    QPointer<AppStore> m_store;
    bool m_active = false;
    std::optional<std::pair<const AppStore *, QUrl>> m_loadedKey;
    quint64 m_generation = 0;
    std::optional<QString> m_model;
    std::optional<QString> m_loadError;
    std::optional<QString> m_saveError;
    bool m_isSaving = false;
    QMetaObject::Connection m_storeLink;

    QStackedWidget *m_stack;
    QWidget *m_loading;
    RetryErrorRow *m_retry;
    QWidget *m_form;
    QComboBox *m_picker;
    QLabel *m_title;
    QLabel *m_caption;
    QLabel *m_saveErrorLabel;
};

} // namespace halvery
