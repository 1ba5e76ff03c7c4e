/*
 * Fills and paints a small "More" button whose menu acts on a routine's folder and, where there is
 * one, a selected file. The owner hands setSource a function that yields a RoutineOpenMenu, and
 * the host calls back with a value, which sets the tooltip and passes through fillMenu into plain
 * action entries. The actions copy what they need from that value, so they outlive it. The store
 * is held weakly throughout, both by the button and by the file actions.
 */
#include "ui/routines/RoutineOpenMenuButton.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/sidebar/FolderEditor.h"
#include "ui/kit/ActionMenu.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/MenuButtonAccess.h"
#include "ui/kit/Symbols.h"
#include "ui/sidebar/FolderMenuItems.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

namespace halvery {

RoutineOpenMenuButton::RoutineOpenMenuButton(AppStore &store, QWidget *parent)
    : QToolButton(parent)
    , m_store(&store)
    , m_menu(new QMenu(this))
{
    // An instant pop-up before anything names it: its interface is made then.
    MenuButtonAccess::install();
    setPopupMode(QToolButton::InstantPopup);
    setObjectName(QStringLiteral("routineSheet.openIn"));
    setAccessibleName(QStringLiteral("More"));
    m_menu->setObjectName(QStringLiteral("routineSheet.openInMenu"));
    setMenu(m_menu);
    setAutoRaise(true);
    setFixedSize(24, 24);
    setFocusPolicy(Qt::TabFocus);
    // The callback reads m_copy and m_store when it runs, so a writer set after construction is
    // still used at the next fill. With the store gone the tooltip still changes, but the entries
    // stay as they were.
    m_host
        = std::make_unique<StillMenuHost<RoutineOpenMenu>>(m_menu, [this](QMenu *menu, const RoutineOpenMenu &value) {
              setToolTip(HiddenMarks::revealed(FolderPathDisplay::tilde(value.folder)));
              if (m_store)
                  fillMenu(menu, value, *m_store, m_copy);
          });
}

RoutineOpenMenuButton::~RoutineOpenMenuButton() = default;

void RoutineOpenMenuButton::setSource(const QString &key, std::function<RoutineOpenMenu()> source)
{
    m_host->setSource(key, std::move(source));
}

// Does nothing while the host has no model yet.
void RoutineOpenMenuButton::invalidate()
{
    if (auto *model = m_host->model())
        model->invalidate();
}

// Static and free of the button's state, so the same entries can be put in a menu that has no
// button. An empty value, with no openers and no file, gives an empty list.
void RoutineOpenMenuButton::fillMenu(
    QMenu *menu, const RoutineOpenMenu &value, AppStore &store, const ClipboardWriter &copy)
{
    QList<ActionMenuEntry> entries;
    if (value.offersOpeners)
        for (FolderEditor editor : FolderEditors::all())
            entries.append(FolderMenuItems::editorEntry(value.folder, editor, store));
    if (value.filePath) {
        // The line is added only after folder entries, so a menu with just file entries does not
        // begin with a separator.
        if (value.offersOpeners)
            entries.append(ActionMenuEntry::separator());
        QPointer<AppStore> storeRef(&store);
        auto fileEntry = [&](const QString &title, const QString &image, FolderEditor editor) {
            ActionMenuEntry item;
            item.title = title;
            item.systemImage = image;
            item.isEnabled = !value.isReadOnly;
            // Copied out because the action can run long after `value` has gone.
            const QString path = *value.filePath;
            item.action = [path, editor, storeRef] { FolderEditorActions::open(path, editor, storeRef); };
            entries.append(item);
        };
        fileEntry(QStringLiteral("Show in File Manager"), QStringLiteral("folder"), FolderEditor::finder);
        fileEntry(QStringLiteral("Open in Zed"), QStringLiteral("square.and.arrow.up.on.square"), FolderEditor::zed);
        fileEntry(
            QStringLiteral("Open in VS Code"), QStringLiteral("square.and.arrow.up.on.square"), FolderEditor::vscode);
        // Copying does not depend on isReadOnly, unlike the three entries above.
        if (value.fileText) {
            ActionMenuEntry item;
            item.title = QStringLiteral("Copy File Text");
            item.systemImage = QStringLiteral("doc.on.doc");
            const QString text = *value.fileText;
            // The writer is captured by value at fill time. A later setClipboardWriter does not
            // reach entries that already exist.
            item.action = [text, copy] {
                if (copy)
                    copy(text);
                else
                    Clipboard::copyText(text);
            };
            entries.append(item);
        }
    }
    ActionMenu::fill(*menu, entries, QStringLiteral("routineSheet.openIn."));
}

void RoutineOpenMenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    QColor ink = AppPalette::system(SystemColor::secondaryLabel, dark);
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.45);
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.5);
    // The inset leaves a 13-point symbol in the 24-point button (24 - 2 * 5.5).
    Symbols::paint(p, QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5), QStringLiteral("ellipsis.circle"), ink);
    // A 2-point pen centred 1 point inside the edge keeps the whole ring within the button.
    if (hasFocus()) {
        p.setPen(QPen(AppLook::current().accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

} // namespace halvery
