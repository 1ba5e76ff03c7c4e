#include "ui/firstrun/FirstRunWindowController.h"

#include "net/Clock.h"
#include "platform/DesktopPlacement.h"
#include "store/firstrun/FirstRunChecklist.h"
#include "store/pairing/PairingModel.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace halvery {

namespace {
// A dialog-type window: X11 desktops get WM_TRANSIENT_FOR for a window of
// this type alone (not for a plain window, even one with a parent), and keep
// it over its main window, centred on it.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
} // namespace

FirstRunWindowController::FirstRunWindowController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

FirstRunWindowController::~FirstRunWindowController()
{
    if (m_checklist)
        m_checklist->stopMonitoring();
    delete m_window.data(); // the view and its checklist go with it
}

void FirstRunWindowController::show(
    const QUrl &serverURL, PairingModel *pairing, ShareDiagnosticsConsent *consent, bool activating)
{
    if (!m_window) {
        m_window = new QWidget(nullptr, kWindowFlags);
        m_window->setObjectName(QStringLiteral("firstRunWindow"));
        m_window->setWindowTitle(kTitle);
        m_window->setFixedSize(FirstRunChecklistView::kWidth, FirstRunChecklistView::kHeight);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_window->installEventFilter(this);
    }
    if (!m_checklist) {
        Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
        std::shared_ptr<FirstRunStatusSource> source = m_services.makeSource(serverURL);
        auto *checklist = new FirstRunChecklist(std::move(source), consent, clock);
        m_checklist = checklist;
        m_pairing = pairing;
        m_serverURL = serverURL;

        FirstRunChecklistView::Actions actions;
        actions.openURL = m_services.openURL;
        actions.downloadPage = m_services.downloadPage;
        actions.registerLoginItem = m_services.registerLoginItem;
        actions.privacyPolicy = m_services.privacyPolicy;
        QPointer<PairingModel> model(pairing);
        actions.requestCode = [model]() -> QCoro::Task<PairingCode> {
            if (!model)
                throw std::runtime_error("The server was removed.");
            co_return co_await model->requestCode();
        };
        QPointer<FirstRunWindowController> self(this);
        actions.close = [self] {
            if (self)
                self->close();
        };
        m_view = new FirstRunChecklistView(*checklist, std::move(actions), clock, m_window);
        checklist->setParent(m_view);
        m_window->layout()->addWidget(m_view);
        m_checklist->startMonitoring();
    }
    const bool shown = m_window->isVisible();
    if (!shown) {
        QWidget *owner = m_services.owner ? m_services.owner() : nullptr;
        QWidget *main = owner && owner->isWindow() ? owner : nullptr;
        if (main && DesktopPlacement::placesDialogs()) {
            // A window manager centres the dialog over its main window when
            // it maps it, where the main window stands by then. A place of
            // the app's own would pin the dialog where the app last knew the
            // main window: at the first start, before the window manager had
            // placed it, a report that can reach the app after the window
            // shows.
            makeTransientFor(main);
        } else {
            placeOver(main);
            followUntilPlaced(main);
        }
    }
    bringForward(activating);
}

void FirstRunWindowController::makeTransientFor(QWidget *owner)
{
    if (m_window->parentWidget() != owner) {
        // Still a window of its own; the parent makes it transient for the
        // main window (WM_TRANSIENT_FOR on X11), so it opens and stays above it.
        m_window->setParent(owner, kWindowFlags);
    }
}

void FirstRunWindowController::placeOver(QWidget *owner)
{
    makeTransientFor(owner);
    QScreen *screen = owner ? owner->screen() : m_window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The title bar the desktop adds: the main window's, as this one's is
    // not known before it is first shown.
    const QRect ownerFrame = owner ? owner->frameGeometry() : free;
    const QMargins frame = owner
        ? QMargins(owner->geometry().left() - ownerFrame.left(), owner->geometry().top() - ownerFrame.top(),
            ownerFrame.right() - owner->geometry().right(), ownerFrame.bottom() - owner->geometry().bottom())
        : QMargins();
    const QSize outer = m_window->size().grownBy(frame);
    // Centred over the main window (or the screen), then moved inside the
    // screen's free area; its top edge wins where it cannot fit.
    QPoint topLeft(ownerFrame.center().x() - outer.width() / 2, ownerFrame.center().y() - outer.height() / 2);
    topLeft.setX(std::max(free.left(), std::min(topLeft.x(), free.right() + 1 - outer.width())));
    topLeft.setY(std::max(free.top(), std::min(topLeft.y(), free.bottom() + 1 - outer.height())));
    m_window->move(topLeft);
}

void FirstRunWindowController::followUntilPlaced(QWidget *owner)
{
    stopFollowing();
    if (!owner || (owner->windowHandle() && owner->windowHandle()->isExposed()))
        return;
    m_unplacedOwner = owner;
    owner->installEventFilter(this);
    if (QWindow *handle = owner->windowHandle())
        handle->installEventFilter(this);
}

void FirstRunWindowController::stopFollowing()
{
    if (!m_unplacedOwner)
        return;
    m_unplacedOwner->removeEventFilter(this);
    if (QWindow *handle = m_unplacedOwner->windowHandle())
        handle->removeEventFilter(this);
    m_unplacedOwner.clear();
}

void FirstRunWindowController::bringForward(bool activating)
{
    const bool active = m_services.isAppActive && m_services.isAppActive();
    if (activating && active) {
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // Forward, but never taking the keyboard from another app.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window->show();
    m_window->raise();
}

void FirstRunWindowController::endShowing()
{
    if (!m_checklist)
        return;
    m_checklist->stopMonitoring();
    m_checklist.clear();
    // Later: this may run inside one of the view's own button clicks.
    if (m_view) {
        m_view->hide();
        m_window->layout()->removeWidget(m_view);
        m_view->deleteLater();
        m_view.clear();
    }
    stopFollowing();
    m_pairing.clear();
    m_serverURL.clear();
    Q_EMIT closed();
}

void FirstRunWindowController::close()
{
    endShowing();
    if (m_window)
        m_window->hide();
}

bool FirstRunWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The title bar's close button.
    if (watched == m_window && event->type() == QEvent::Close)
        endShowing();
    if (m_unplacedOwner && m_window && m_window->isVisible()) {
        QWidget *owner = m_unplacedOwner.data();
        if (watched == owner) {
            switch (event->type()) {
            case QEvent::Show:
                // Its native window exists from here: its exposure ends the following.
                if (QWindow *handle = owner->windowHandle())
                    handle->installEventFilter(this);
                break;
            case QEvent::Move:
            case QEvent::Resize:
                placeOver(owner); // where the desktop puts it
                break;
            default:
                break;
            }
        } else if (watched == owner->windowHandle() && event->type() == QEvent::Expose
            && owner->windowHandle()->isExposed()) {
            placeOver(owner);
            stopFollowing();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvery
