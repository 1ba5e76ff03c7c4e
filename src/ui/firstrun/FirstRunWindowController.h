#pragma once

// The one "Set Up Halvery" window: a fixed 520 × 620 window with the
// desktop's own title bar, made at its first showing and kept for the life
// of the controller. It stands over the current main window as a dialog of
// it (the desktop keeps it above that window, WM_TRANSIENT_FOR on X11). A
// window manager centres it over the main window where that stands when the
// dialog maps; without one (offscreen, a bare X server) it is centred on it
// here once placed, inside the screen. While it shows it
// owns a checklist (polling once a second) for one server; showing it again
// while it is open keeps that checklist and only brings the window forward.
// Closing it (Done, Skip, Escape, Ctrl+W or the title bar) stops the polling
// and drops the checklist, so the next showing starts over.

#include "net/api/PairingRecords.h"
#include "store/firstrun/FirstRunChecklist.h"
#include "ui/firstrun/FirstRunChecklistView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace halvery {

class Clock;
class FirstRunStatusSource;
class PairingModel;
class ShareDiagnosticsConsent;

class FirstRunWindowController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Set Up Halvery");

    struct Services
    {
        Clock *clock = nullptr; // none: the system clock
        // The status source for a server's base URL.
        std::function<std::shared_ptr<FirstRunStatusSource>(const QUrl &)> makeSource;
        // Registers the login item when needed.
        std::function<QCoro::Task<void>()> registerLoginItem;
        std::function<void(const QUrl &)> openURL;
        QUrl downloadPage;
        std::optional<QUrl> privacyPolicy;
        // Whether the application is active now; none: never.
        std::function<bool()> isAppActive;
        // The main window the checklist stands over, as a window of its own
        // kept above it; none (or none given): a window of its own.
        std::function<QWidget *()> owner;
    };

    explicit FirstRunWindowController(Services services, QObject *parent = nullptr);
    ~FirstRunWindowController() override;

    // Shows the checklist of the server at `serverURL` (its pairing model
    // asks for codes; the consent may be none). Activates the window only
    // when `activating` and the app is active already.
    void show(const QUrl &serverURL, PairingModel *pairing, ShareDiagnosticsConsent *consent, bool activating);
    // Ends the showing and hides the window.
    void close();

    [[nodiscard]] QWidget *window() const { return m_window.data(); }
    [[nodiscard]] FirstRunChecklist *checklist() const { return m_checklist.data(); }
    [[nodiscard]] FirstRunChecklistView *view() const { return m_view; }
    [[nodiscard]] const QUrl &serverURL() const { return m_serverURL; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endShowing();
    void bringForward(bool activating);
    // Makes the window stand over `owner`: kept above it by the desktop.
    void makeTransientFor(QWidget *owner);
    // Makes it stand over `owner` and places it there, inside the screen's free area.
    void placeOver(QWidget *owner);
    // A main window the desktop has not placed yet (at the app's start it
    // opens with this one): it is centred over it again once it is placed
    // (shown on the screen), then left where it is.
    void followUntilPlaced(QWidget *owner);
    void stopFollowing();

    Services m_services;
    // Made at the first showing; owned, though a child of its main window
    // while it stands over one (and then gone with it).
    QPointer<QWidget> m_window;
    // The checklist of the current showing lives with its view (a child of
    // it), so a view closed from its own button goes with its checklist.
    QPointer<FirstRunChecklist> m_checklist;
    QPointer<FirstRunChecklistView> m_view;
    QPointer<PairingModel> m_pairing;
    QPointer<QWidget> m_unplacedOwner;
    QUrl m_serverURL;
};

} // namespace halvery
