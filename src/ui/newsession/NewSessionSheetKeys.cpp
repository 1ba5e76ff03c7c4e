// The new-session sheet's keyboard: entering and leaving the folder column,
// the arrow keys and Return on its stops (the selection follows the focus),
// and typing from the column back into the search field.

#include "store/newsession/FolderBrowserModel.h"
#include "store/newsession/NewSessionKeyboardModel.h"
#include "store/newsession/TypedFolderModel.h"
#include "store/newsession/TypedFolderPath.h"
#include "store/shell/ShellState.h"
#include "ui/newsession/FolderColumnView.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace halvery {

namespace {

// The stops where gaining focus also picks the folder. The path bar is left out although it has a
// folder: moving onto it keeps the current pick, and only run starts its folder.
bool takesFolder(const NewSessionStop &stop)
{
    return stop.kind == NewSessionStop::Kind::typedPath || stop.kind == NewSessionStop::Kind::recent
        || stop.kind == NewSessionStop::Kind::browse;
}

// Letters, digits, punctuation, symbols and the space.
bool isTypedCharacter(QChar c)
{
    // Keys such as Escape and Backspace can carry control characters as their text; these fail
    // every test here, while "a", "/" and "~" pass.
    return c == u' ' || c.isLetterOrNumber() || c.isPunct() || c.isSymbol();
}

} // namespace

// Collects what the column offers right now, from the same sources that decide which recents are
// shown. enterList and press call it anew each time, so the stops keep up with filtering, loading
// and browsing. With 8 recents and no query it holds 5 recent paths and showsMore.
NewSessionStopInput NewSessionSheet::stopInput() const
{
    NewSessionStopInput input;
    input.showsScratch = true;
    input.showsRoutine = true;
    if (const FolderEntry *found = m_typed->found())
        input.typedPath = found->path;
    for (const FolderEntry &folder : shownRecentFolders())
        input.recents.append(folder.path);
    input.showsMore = hiddenRecentCount() > 0;
    if (!m_browser->trail().isEmpty())
        input.browsePath = m_browser->currentPath();
    for (const FolderEntry &folder : m_browser->entries())
        input.browseRows.append(folder.path);
    return input;
}

// Turns a stop back into its folder and returns a copy, which stays valid when picking it sets off
// a rebuild. The result is empty for stops without a folder and for a path that has left its list
// since the stop was made.
std::optional<FolderEntry> NewSessionSheet::folderEntry(const NewSessionStop &stop) const
{
    switch (stop.kind) {
    case NewSessionStop::Kind::typedPath:
        if (const FolderEntry *found = m_typed->found())
            return *found;
        return std::nullopt;
    case NewSessionStop::Kind::recent:
        if (AppStore *store = pickedStore()) {
            // Looks through all recents, not only the shown ones, so the lookup does not depend on
            // the filter or the limit.
            for (const FolderEntry &folder : store->recentFolders()) {
                if (folder.path == stop.path)
                    return folder;
            }
        }
        return std::nullopt;
    case NewSessionStop::Kind::pathBar:
        if (m_browser->trail().isEmpty())
            return std::nullopt;
        return m_browser->trail().last();
    case NewSessionStop::Kind::browse:
        for (const FolderEntry &folder : m_browser->entries()) {
            if (folder.path == stop.path)
                return folder;
        }
        return std::nullopt;
    case NewSessionStop::Kind::scratch:
    case NewSessionStop::Kind::routine:
    case NewSessionStop::Kind::showMore:
        return std::nullopt;
    }
    return std::nullopt;
}

// Returns false and changes nothing when there is no stop to enter at.
bool NewSessionSheet::enterList()
{
    const QList<NewSessionStop> stops = NewSessionKeyboard::stops(stopInput());
    const std::optional<FolderEntry> &picked = m_shell.newSessionFolder();
    const std::optional<NewSessionStop> entry = NewSessionKeyboard::entryStop(stops,
        picked ? std::optional<QString>(picked->path) : std::nullopt, TypedFolderPath::trimmedBlanks(searchText()));
    if (!entry)
        return false;
    m_keyboard->setFocusedStop(entry);
    // The model is told before the widget gets the focus, so the column's own focusChanged report
    // finds the state already set.
    m_keyboard->setListHasFocus(true);
    m_column->setFocus();
    if (takesFolder(*entry)) {
        if (const std::optional<FolderEntry> folder = folderEntry(*entry))
            pick(folder);
    }
    return true;
}

// Works out one key's outcome from the current stops and carries it out. True means that the key
// was used up; false lets eventFilter decide what becomes of it.
bool NewSessionSheet::press(NewSessionKey key)
{
    const QList<NewSessionStop> stops = NewSessionKeyboard::stops(stopInput());
    const NewSessionKeyOutcome outcome
        = NewSessionKeyboard::press(key, m_keyboard->focusedStop(), stops, !m_browser->trail().isEmpty());
    using O = NewSessionKeyOutcome;
    if (const auto *focus = std::get_if<O::Focus>(&outcome.value)) {
        m_keyboard->setFocusedStop(focus->stop);
        if (takesFolder(focus->stop)) {
            if (const std::optional<FolderEntry> folder = folderEntry(focus->stop))
                pick(folder);
        }
        return true;
    }
    if (const auto *descend = std::get_if<O::Descend>(&outcome.value)) {
        for (const FolderEntry &folder : m_browser->entries()) {
            if (folder.path == descend->path) {
                // Copied before descend, because folder refers into the browser's own entries and
                // descending changes the browser. The return below also ends the loop before it
                // could step through a changed list. The entered folder becomes the pick, and
                // focus moves to the path bar.
                const FolderEntry entered = folder;
                m_browser->descend(entered);
                pick(entered);
                m_keyboard->setFocusedStop(NewSessionStop::pathBar(entered.path));
                return true;
            }
        }
        return false;
    }
    if (const auto *runStop = std::get_if<O::Run>(&outcome.value)) {
        run(runStop->stop);
        return true;
    }
    if (std::holds_alternative<O::LeaveList>(outcome.value)) {
        // leaveList keeps the focused stop, so it is cleared here for the column to show none once
        // the search field has the focus.
        m_keyboard->setFocusedStop(std::nullopt);
        leaveList();
        return true;
    }
    if (std::holds_alternative<O::LeaveBrowseFolder>(outcome.value)) {
        leaveBrowseFolder();
        return true;
    }
    return false;
}

void NewSessionSheet::leaveList()
{
    // The change signal reaches refreshFooter, which makes Start the default button again, so
    // Return works from the search field.
    m_keyboard->setListHasFocus(false);
    m_search->lineEdit()->setFocus();
}

void NewSessionSheet::focusRow(const NewSessionStop &stop)
{
    m_keyboard->setFocusedStop(stop);
    m_column->setFocus();
    // On a stop that takes no folder, such as scratch, the earlier pick stays as it was.
    if (takesFolder(stop)) {
        if (const std::optional<FolderEntry> folder = folderEntry(stop))
            pick(folder);
    }
}

void NewSessionSheet::run(const NewSessionStop &stop)
{
    AppStore *store = pickedStore();
    // Without a store, or with a read-only one, no kind of stop does anything, showMore included.
    if (!store || store->isReadOnly())
        return;
    switch (stop.kind) {
    case NewSessionStop::Kind::scratch:
        startScratch();
        return;
    case NewSessionStop::Kind::routine:
        startRoutine();
        return;
    case NewSessionStop::Kind::showMore:
        expandRecents();
        return;
    case NewSessionStop::Kind::typedPath:
    case NewSessionStop::Kind::recent:
    case NewSessionStop::Kind::pathBar:
    case NewSessionStop::Kind::browse:
        // Starts the stop's own folder, not the one picked in the shell state. The two can differ
        // on the path bar, where focus alone does not pick. A folder that can no longer be found
        // starts nothing.
        if (const std::optional<FolderEntry> folder = folderEntry(stop)) {
            start(folder->path,
                AppStore::StartChoices { m_shell.newSessionModel(), m_shell.newSessionPermissionMode(),
                    m_shell.newSessionEffort(), m_shell.newSessionAgent() },
                std::nullopt);
        }
        return;
    }
}

void NewSessionSheet::leaveBrowseFolder()
{
    // With three folders on the trail this asks for level 2, one step up from the current folder.
    leaveBrowserToLevel(m_browser->trail().size() - 1);
}

bool NewSessionSheet::typeIntoSearch(const QString &text, Qt::KeyboardModifiers modifiers)
{
    // Shift is not in the mask, so capitals and shifted symbols still count as typing, while Ctrl,
    // Alt and Meta combinations are left to shortcuts.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (text.isEmpty() || !isTypedCharacter(text.front()))
        return false;
    // The character goes at the end of the query, wherever the field's cursor was, and the changed
    // query filters the rows.
    setSearchText(searchText() + text.front());
    m_keyboard->setFocusedStop(std::nullopt);
    leaveList();
    // Puts the cursor behind the new character with nothing selected, so the next key continues
    // the text instead of replacing it.
    m_search->lineEdit()->end(false);
    return true;
}

bool NewSessionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_column || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad bit is dropped because the keypad's Enter carries it, as do the arrow keys on
    // macOS; they would otherwise fail the no-modifier test below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    std::optional<NewSessionKey> mapped;
    // With a modifier held nothing is mapped and the key goes to typeIntoSearch. Shift with an
    // arrow yields no text there, so it ends up unhandled.
    if (modifiers == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_Up:
            mapped = NewSessionKey::up;
            break;
        case Qt::Key_Down:
            mapped = NewSessionKey::down;
            break;
        case Qt::Key_Left:
            mapped = NewSessionKey::left;
            break;
        case Qt::Key_Right:
            mapped = NewSessionKey::right;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            mapped = NewSessionKey::enter;
            break;
        default:
            break;
        }
    }
    bool handled = false;
    if (mapped)
        handled = press(*mapped);
    else
        handled = typeIntoSearch(key->text(), key->modifiers());
    if (handled)
        return true;
    // Return the list does not take goes nowhere: Start answers it only
    // while the list lacks the focus.
    if (mapped == NewSessionKey::enter)
        return true;
    // The key goes on to the column and from there to its parents, which is how Escape reaches the
    // dialog.
    return false;
}

} // namespace halvery
