/*
 * Turns the window's activation, and the hiding of popups and sheets it owns, into a request for
 * the composer's editor to take focus. The event filter sorts out which events count and passes
 * them to schedule, whose zero timer runs the static restore. That checks its conditions one by
 * one and, when none stops it, raises the selected session's focus request on one more turn of the
 * event loop. ensure keeps one instance in a window property and gives it the current store on
 * each call; without a store nothing is restored.
 */
#include "ui/composer/ComposerFocusRestorer.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/kit/SheetPresentation.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace halvery {

namespace {

// A null widget gives false, because each cast of null yields null. A read-only field cannot take
// typing, so it does not keep the keyboard from the composer.
bool isEditableText(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

// A sheet of the window, shown now.
bool hasSheet(const QWidget *window)
{
    const auto children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(), [](const QWidget *child) {
        return child->isVisible() && SheetPresentation::isSheet(child);
    });
}

const char *const kProperty = "halvery.composerFocusRestorer";

} // namespace

ComposerFocusRestorer::ComposerFocusRestorer(QWidget *window, ShellState &shell)
    : QObject(window)
    , m_window(window)
    , m_shell(&shell)
{
    setObjectName(QStringLiteral("composer.focusRestorer"));
    // One filter on the application sees the window's own activation and its
    // dialogs and popups hiding.
    qApp->installEventFilter(this);
}

ComposerFocusRestorer::~ComposerFocusRestorer() = default;

void ComposerFocusRestorer::setStore(AppStore *store)
{
    m_store = store;
}

ComposerFocusRestorer &ComposerFocusRestorer::ensure(QWidget *window, ShellState &shell, AppStore &store)
{
    // An unset property converts to null, so the first call goes on to create the restorer.
    auto *restorer = window->property(kProperty).value<ComposerFocusRestorer *>();
    if (!restorer || restorer->m_shell != &shell) {
        // Deleting the old restorer also removes its application filter and its pending timer, so
        // a window given another shell never reacts twice.
        delete restorer;
        restorer = new ComposerFocusRestorer(window, shell);
        window->setProperty(kProperty, QVariant::fromValue(restorer));
    }
    restorer->setStore(&store);
    return *restorer;
}

bool ComposerFocusRestorer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        if (type == QEvent::WindowActivate)
            schedule(Trigger::windowBecameKey);
        return false;
    }
    // The filter sees the events of the whole application, so the cheap tests come first, and the
    // widget check must precede the static_cast.
    if (type != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || !m_window)
        return false;
    // A submenu whose parent is another popup resolves to that popup here, not to the window, and
    // so does not count.
    const QWidget *owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    if (owner != m_window)
        return false;
    if (widget->windowType() == Qt::Popup)
        schedule(Trigger::popoverClosed);
    else if (SheetPresentation::isSheet(widget))
        schedule(Trigger::sheetEnded);
    return false;
}

void ComposerFocusRestorer::schedule(Trigger trigger)
{
    QPointer<ComposerFocusRestorer> self(this);
    // The hide is still under way when the filter runs; the timer lets it finish before restore
    // looks at focus and sheets.
    QTimer::singleShot(0, this, [self, trigger] {
        if (self && self->m_shell)
            restore(self->m_store, *self->m_shell, self->m_window, trigger);
    });
}

void ComposerFocusRestorer::restore(AppStore *store, ShellState &shell, QWidget *window, Trigger)
{
    if (!window || !store)
        return;
    const std::optional<QString> selected = shell.selectedID();
    if (!selected)
        return;
    SessionState *state = store->existingState(*selected);
    if (!state || !state->info())
        return;
    if (shell.isComposerFocused())
        return;
    // This is the window's remembered focus child, so the composer's own field can turn up here
    // while the shell says it is not focused. It is exempt by name, or it would block its own
    // restore.
    const QWidget *focused = window->focusWidget();
    if (focused && focused->objectName() != QLatin1String("composer.field") && isEditableText(focused)
        && focused->isVisible())
        return;
    if (hasSheet(window))
        return;
    if (state->rewindPicker())
        return;
    QPointer<SessionState> guarded(state);
    QTimer::singleShot(0, state, [guarded] {
        if (guarded)
            guarded->incrementEditorFocusRequest();
    });
}

} // namespace halvery
