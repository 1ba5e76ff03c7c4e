#pragma once

// The updates page: the app's version, "Check for Updates…" (or "Update to
// X…" once a check found one; disabled while a check cannot start), when the
// last check happened, and the daily check switch. It follows the updater's
// changes; the relative time is worked out when the page redraws.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace halvery {

class UpdaterControls;

class UpdatesSettings : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatesSettings(UpdaterControls &updater, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *versionLabel() const { return m_version; }
    [[nodiscard]] QPushButton *checkButton() const { return m_check; }
    [[nodiscard]] QLabel *statusLine() const { return m_status; }
    [[nodiscard]] QCheckBox *dailySwitch() const { return m_daily; }

private:
    void refresh();

    QPointer<UpdaterControls> m_updater;
    QLabel *m_version;
    QPushButton *m_check;
    QLabel *m_status;
    QCheckBox *m_daily;
};

} // namespace halvery
