#pragma once

// The content of the "Set Up Halvery" window: an intro, the checklist's rows
// (title, badge, fix buttons, caption and the row's extra content: the
// sign-in command, the pairing code with its error, the privacy policy
// link), and a bottom bar whose "Done" (every row done or not used) or
// "Skip" answers Return. Escape and Ctrl+W close as well. The rows are made
// again whenever the checklist's rows, setup status or devices change.

#include "net/Clock.h"
#include "net/api/PairingRecords.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace halvery {

class FirstRunChecklist;
struct ChecklistRow;

class FirstRunChecklistView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 620;

    static inline const QString kIntro = QStringLiteral(
        "This computer runs your sessions and your phone reaches them through the Halvery relay. The checks below "
        "update on their own.");

    // What the fixes do outside the view.
    struct Actions
    {
        // Opens a web page in the desktop browser.
        std::function<void(const QUrl &)> openURL;
        // The session engine's download page ("Open Download Page").
        QUrl downloadPage;
        // Registers the login item when needed ("Start at Login"); the view
        // refreshes the checklist after it.
        std::function<QCoro::Task<void>()> registerLoginItem;
        // A new pairing code from the server ("Pair Phone").
        std::function<QCoro::Task<PairingCode>()> requestCode;
        // The privacy policy; none hides the link.
        std::optional<QUrl> privacyPolicy;
        // Done, Skip, Escape and Ctrl+W.
        std::function<void()> close;
    };

    FirstRunChecklistView(FirstRunChecklist &checklist, Actions actions, Clock &clock, QWidget *parent = nullptr);
    ~FirstRunChecklistView() override;

    [[nodiscard]] FirstRunChecklist &checklist() const { return m_checklist; }
    [[nodiscard]] QPushButton *closeButton() const { return m_closeButton; }
    [[nodiscard]] const std::optional<PairingCode> &pairCode() const { return m_pairCode; }
    [[nodiscard]] const std::optional<QString> &pairError() const { return m_pairError; }

    // "Pair Phone": asks for a code; a failure shows its text.
    QCoro::Task<void> requestPairingCode();
    // "Start at Login": registers the login item, then refreshes.
    QCoro::Task<void> startAtLogin();

private:
    void rebuild();
    [[nodiscard]] QWidget *makeRow(const ChecklistRow &row, QWidget *parent);
    [[nodiscard]] QWidget *belowFix(const ChecklistRow &row, QWidget *parent);
    void addFix(QLayout *line, const QString &name, const QString &title, std::function<void()> perform);
    void updateExpiry();

    FirstRunChecklist &m_checklist;
    Actions m_actions;
    Clock &m_clock;
    QWidget *m_section = nullptr;
    QFrame *m_divider = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPointer<QLabel> m_expiry;
    std::optional<PairingCode> m_pairCode;
    std::optional<QString> m_pairError;
    TimerHandle m_expiryTimer;
};

} // namespace halvery
