/*
 * Turns flags and requests in the shell state into open dialogs, and clears them again when the
 * dialogs close. sync() compares what wants() says with the dialogs held in m_sheets and opens or
 * rejects the difference; syncDialogs() does the same for the three confirmation boxes. Closing
 * runs back through the finished signal, which first forgets the dialog and then resets the
 * shell's state. That order matters, because resetting the state can lead into sync() or
 * syncDialogs() again, and these must find nothing left to close.
 */
#include "ui/shell/ShellSheets.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/shell/ShellState.h"
#include "store/shell/WhatsNewFlag.h"
#include "store/shell/window/CompactSheetModel.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/TitledSheet.h"
#include "ui/quickopen/QuickOpenActions.h"
#include "ui/shell/ShellDialogs.h"
#include "ui/shell/WindowChrome.h"

#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

namespace {
// The kinds that sync() goes through. A kind missing here would never open, and its value is also
// its index in m_sheets.
constexpr std::array kSheets { ShellSheet::newSession, ShellSheet::settings, ShellSheet::shortcuts,
    ShellSheet::quickOpen, ShellSheet::compact, ShellSheet::whatsNew };
} // namespace

ShellSheets::ShellSheets(AppController &controller, AppStore &store, ShellState &shell, QWidget *host)
    : QObject(host)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
    , m_host(host)
{
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::showsNewSession:
        case ShellState::Field::showsSettings:
        case ShellState::Field::showsShortcuts:
        case ShellState::Field::showsQuickOpen:
        case ShellState::Field::compactSheet:
            sync();
            break;
        case ShellState::Field::removeCandidates:
        case ShellState::Field::deleteArchivedScope:
        case ShellState::Field::bypassCandidate:
            syncDialogs();
            break;
        default:
            break;
        }
    });
    // The what's-new flag has a signal of its own, apart from ShellState::changed, so it is
    // connected separately.
    connect(&WhatsNewFlag::of(shell), &WhatsNewFlag::changed, this, &ShellSheets::sync);
    // Opens what the shell already asked for before these connections were made.
    sync();
    syncDialogs();
}

ShellSheets::~ShellSheets()
{
    for (QPointer<QDialog> &dialog : m_sheets) {
        if (dialog) {
            // Disconnected before deletion, so no signal of the dialog reaches this object while
            // it is being destroyed.
            dialog->disconnect(this);
            delete dialog.data();
        }
    }
    for (QPointer<QMessageBox> *box : { &m_remove, &m_archived, &m_bypass }) {
        if (*box) {
            (*box)->disconnect(this);
            delete box->data();
        }
    }
}

// ---------------------------------------------------------------- sheets

bool ShellSheets::wants(ShellSheet kind) const
{
    switch (kind) {
    case ShellSheet::newSession:
        return m_shell.showsNewSession();
    case ShellSheet::settings:
        return m_shell.showsSettings();
    case ShellSheet::shortcuts:
        return m_shell.showsShortcuts();
    case ShellSheet::quickOpen:
        return m_shell.showsQuickOpen();
    case ShellSheet::compact:
        return m_shell.compactSheet() != nullptr;
    case ShellSheet::whatsNew:
        return WhatsNewFlag::isShown(m_shell);
    }
    return false;
}

void ShellSheets::sync()
{
    // A new compact model replaces the shown sheet.
    if (QDialog *compact = m_sheets[size_t(ShellSheet::compact)];
        compact && m_shell.compactSheet() && m_compactShown != m_shell.compactSheet()) {
        // Without the disconnect, the old sheet's end could reach sheetClosed(), which would close
        // the new model. With the slot emptied, the loop below sees a wanted sheet without a
        // dialog and opens one for the new model.
        compact->disconnect(this);
        compact->deleteLater();
        m_sheets[size_t(ShellSheet::compact)] = nullptr;
    }
    for (ShellSheet kind : kSheets) {
        // A sheet closed by the user has already emptied its slot, so when its flag is cleared and
        // this runs again, neither branch applies.
        QDialog *dialog = m_sheets[size_t(kind)];
        if (wants(kind) && !dialog)
            openSheet(kind);
        else if (!wants(kind) && dialog)
            dialog->reject();
    }
}

void ShellSheets::openSheet(ShellSheet kind)
{
    // Without a store there is nothing to build a sheet from. The slot stays empty, and a later
    // sync() tries again.
    if (!m_store)
        return;
    auto *dialog = new QDialog(m_host);
    const ShellViewFactories &factories = ShellViewFactories::shared();
    const ShellSlotContext context { m_controller, *m_store, m_shell, dialog };
    QWidget *made = factories.sheet ? factories.sheet(context, kind) : nullptr;
    if (auto *titled = qobject_cast<TitledSheet *>(made)) {
        // A titled sheet brings its own frame: it is the sheet's window.
        titled->setParent(m_host, titled->windowFlags());
        delete dialog;
        dialog = titled;
        dialog->setObjectName(ShellSlots::sheetName(kind));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // At least 480 by 360, and more where the sheet's minimum asks for it: a minimum of 600 by
        // 300 opens at 600 by 360.
        dialog->resize(dialog->minimumSize().expandedTo(QSize(480, 360)));
    } else {
        dialog->setObjectName(ShellSlots::sheetName(kind));
        // The palette is a bare panel without a title bar.
        if (kind == ShellSheet::quickOpen)
            dialog->setWindowFlag(Qt::FramelessWindowHint);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *body = ShellSlots::make(made, ShellSlots::sheetName(kind) + QStringLiteral(".body"), dialog);
        layout->addWidget(body);
        // The sheet's window is named by its body: its title bar and what a
        // screen reader says of the dialog.
        dialog->setWindowTitle(body->windowTitle());
        // The title is copied once above and followed here, so a body that changes its title later
        // renames the window too.
        connect(body, &QWidget::windowTitleChanged, dialog, &QWidget::setWindowTitle);
        if (kind == ShellSheet::quickOpen)
            layout->setSizeConstraint(QLayout::SetFixedSize); // follows the rows
        // A body without a layout or a hint of its own has an invalid size hint, and its dialog
        // opens at 640 by 480.
        dialog->resize(body->sizeHint().isValid() ? body->sizeHint().expandedTo(QSize(480, 360)) : QSize(640, 480));
    }
    m_sheets[size_t(kind)] = dialog;
    if (kind == ShellSheet::compact)
        m_compactShown = m_shell.compactSheet();
    if (kind == ShellSheet::quickOpen)
        placePalette(dialog);
    connect(dialog, &QDialog::finished, this, [this, kind, dialog] {
        // Acts only for the dialog still held in the slot; one that was replaced must not clear
        // its successor's entry or the shell's flag.
        if (m_sheets[size_t(kind)] != dialog)
            return;
        m_sheets[size_t(kind)] = nullptr;
        sheetClosed(kind);
    });
    SheetPresentation::open(dialog);
}

// The palette sits over the upper part of its window, centred across it, as
// a command palette does; the window manager is not left to place a bare
// frameless panel (some put it at the screen's corner).
void ShellSheets::placePalette(QDialog *dialog) const
{
    const QWidget *window = m_host ? m_host->window() : nullptr;
    if (!window)
        return;
    // The size must be settled before the position is computed from it.
    dialog->adjustSize();
    const QRect host = window->geometry();
    const QSize size = dialog->size();
    // For a window at (100, 50) that is 1200 by 900 and a palette 600 wide, x is 699 - 300 = 399.
    // A sixth of the height is 150, so y is 200 unless kPaletteTopGap is larger than 150.
    QPoint at(host.center().x() - size.width() / 2, host.top() + std::max(kPaletteTopGap, host.height() / 6));
    if (const QScreen *screen = window->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the palette is
        // wider than the screen, since std::clamp needs its bounds in order. The palette then
        // starts at the left edge. The next line does the same for the height.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    dialog->move(at);
}

void ShellSheets::sheetClosed(ShellSheet kind)
{
    switch (kind) {
    case ShellSheet::newSession: {
        m_shell.setShowsNewSession(false);
        m_shell.setIsNewSessionSheetUp(false);
        // A session started while the sheet was up opens now, through the
        // store of the server it was started on.
        const std::optional<QString> id = m_shell.pendingOpen();
        const std::optional<QString> server = m_shell.pendingOpenServer();
        if (!id || !server)
            return;
        // Both values are cleared before the session is selected, so the pending open is used
        // once, even if select() leads to another change of the shell.
        m_shell.setPendingOpen(std::nullopt);
        m_shell.setPendingOpenServer(std::nullopt);
        AppStore *store = m_store;
        // With no connection for that server, the window's own store is used, and nothing is
        // selected if that store is gone as well.
        if (ServerConnection *c = m_controller.connection(*server))
            store = &c->store();
        if (store)
            store->select(*id, m_shell);
        return;
    }
    case ShellSheet::settings:
        m_shell.setShowsSettings(false);
        return;
    case ShellSheet::shortcuts:
        m_shell.setShowsShortcuts(false);
        return;
    case ShellSheet::quickOpen:
        // The flag goes down before the pending command runs, so the command finds the palette
        // closed and can open a sheet itself.
        m_shell.setShowsQuickOpen(false);
        // Before the controller is built the command is dropped, and neither the hub nor a
        // selected store is asked for.
        if (!m_controller.isBuilt()) {
            m_shell.setQuickOpenPending(std::nullopt);
            return;
        }
        QuickOpenActions::runPending(
            m_controller.hub(), m_controller.selectedStore(&m_shell), m_shell, ShellViewFactories::shared().runCommand);
        return;
    case ShellSheet::compact:
        // Forgetting the shown model lets sync() treat the next one as new.
        m_compactShown = nullptr;
        m_shell.closeCompactSheet();
        return;
    case ShellSheet::whatsNew:
        WhatsNewFlag::of(m_shell).setShown(false);
        return;
    }
}

// ---------------------------------------------------------------- confirmations

QMessageBox *ShellSheets::makeDialog(const QString &title, const QString &message, const QString &confirm,
    std::function<void()> onConfirm, std::function<void()> onGone)
{
    auto *box = new QMessageBox(m_host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    QPushButton *confirmButton = box->addButton(confirm, QMessageBox::DestructiveRole);
    confirmButton->setObjectName(QStringLiteral("dialog.confirm"));
    QPushButton *cancel = box->addButton(ShellDialogs::kCancelButton, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("dialog.cancel"));
    // Cancel is both the default and the Escape button, so neither Return on a fresh box nor
    // Escape confirms a destructive action.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Wide enough for the window manager to show the whole title: a message
    // box sizes itself to its text, and a title cut mid-word reads badly.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        // An item of no height in a new last row, spanning the grid's columns, so it widens the
        // box without making it taller.
        grid->addItem(new QSpacerItem(WindowChrome::titleBarWidth(*box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(box, &QMessageBox::finished, this,
        [box, confirmButton, onConfirm = std::move(onConfirm), onGone = std::move(onGone)] {
            // A box closed by reject() from syncDialogs() has not had its confirm button clicked,
            // so it counts as cancelled.
            const bool confirmed = box->clickedButton() == confirmButton;
            // onGone runs first and clears the request in the shell. onConfirm works from copies
            // captured when the box was made, so it does not need that request any more, and the
            // shell is already clean if it changes something.
            onGone();
            if (confirmed)
                onConfirm();
        });
    SheetPresentation::open(box);
    return box;
}

void ShellSheets::syncDialogs()
{
    if (!m_store)
        return;
    QPointer<AppStore> store = m_store;
    ShellState *shell = &m_shell;

    const QList<SessionInfo> candidates = m_shell.removeCandidates();
    // The ids and the title come from the same list when the box opens. While it is up, a
    // different list that is not empty leaves it alone, so the count shown and the sessions
    // deleted agree.
    if (!candidates.isEmpty() && !m_remove) {
        QStringList ids;
        for (const SessionInfo &info : candidates)
            ids.append(info.id);
        m_remove = makeDialog(
            ShellDialogs::removeTitle(candidates.size()), ShellDialogs::removeMessage(candidates.size()),
            ShellDialogs::kRemoveButton,
            [store, shell, ids] {
                if (!store)
                    return;
                // The task runs on after the dialog; the window leaves its
                // multi-selection once the store has the answer.
                QPointer<ShellState> window(shell);
                // The store is the context of the connection, so the callback is dropped if the
                // store goes away. The window can close before the answer arrives, hence its own
                // QPointer.
                QCoro::connect(store->deleteSessions(ids), store.data(), [window](const QStringList &) {
                    if (!window)
                        return;
                    window->setIsSelectingSessions(false);
                    SessionSelection selection;
                    // The selection shrinks to the session the window shows, so the deleted ones
                    // do not stay selected.
                    selection.collapse(window->selectedKey());
                    window->setSessionSelection(selection);
                });
            },
            [this] {
                m_remove = nullptr;
                m_shell.setRemoveCandidates({});
            });
        m_remove->setObjectName(QStringLiteral("dialog.deleteSessions"));
    } else if (candidates.isEmpty() && m_remove) {
        m_remove->reject();
    }

    const std::optional<DeleteArchivedScope> scope = m_shell.deleteArchivedScope();
    if (scope && !m_archived) {
        m_archived = makeDialog(
            ShellDialogs::archivedDeleteTitle(*scope, m_store->sessions()), ShellDialogs::archivedDeleteMessage(),
            ShellDialogs::kArchivedDeleteButton,
            [store, scope] {
                if (!store)
                    return;
                // The folder decides between the two overloads: one folder's archived sessions, or
                // those of the whole store. The scope is a copy, so it is still valid after onGone
                // has reset the one in the shell.
                if (const QString *folder = scope->folderPath())
                    QCoro::connect(store->deleteArchived(*folder), store.data(), [] {});
                else
                    QCoro::connect(store->deleteArchived(), store.data(), [] {});
            },
            [this] {
                m_archived = nullptr;
                m_shell.setDeleteArchivedScope(std::nullopt);
            });
        m_archived->setObjectName(QStringLiteral("dialog.deleteArchived"));
    } else if (!scope && m_archived) {
        m_archived->reject();
    }

    const std::optional<SessionInfo> bypass = m_shell.bypassCandidate();
    if (bypass && !m_bypass) {
        // Only the id is kept, because the candidate in the shell is reset before the confirmed
        // action runs.
        const QString id = bypass->id;
        m_bypass = makeDialog(
            ShellDialogs::kBypassTitle, ShellDialogs::kBypassMessage, ShellDialogs::kBypassButton,
            [store, id] {
                if (store)
                    store->setPermissionMode(id, PermissionMode::bypassPermissions);
            },
            [this] {
                m_bypass = nullptr;
                m_shell.setBypassCandidate(std::nullopt);
            });
        m_bypass->setObjectName(QStringLiteral("dialog.bypassPermissions"));
    } else if (!bypass && m_bypass) {
        // The request was withdrawn elsewhere while the box was up. Rejecting it runs onGone,
        // which empties m_bypass, and the permission mode stays as it was.
        m_bypass->reject();
    }
}

} // namespace halvery
