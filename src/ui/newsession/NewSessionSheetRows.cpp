// The folder column's rows, built from the sheet's state, and what a click
// on them does.

#include "store/newsession/FolderBrowserModel.h"
#include "store/newsession/NewSessionKeyboardModel.h"
#include "store/newsession/NewSessionStart.h"
#include "store/newsession/TypedFolderModel.h"
#include "store/shell/ShellState.h"
#include "ui/newsession/FolderColumnView.h"
#include "ui/newsession/NewSessionSheet.h"

namespace halvery {

namespace {

using Row = FolderColumnRow;

// These keys travel in the subtitle of a retry row, and clicked() reads them back to tell which
// load to start again. It tests only for kRecentRetry, so a retry row with another key reloads the
// browser.
const QString kRecentRetry = QStringLiteral("recent");
const QString kBrowseRetry = QStringLiteral("browse");

Row header(const QString &title, bool spinner = false)
{
    Row row;
    row.kind = Row::Kind::header;
    row.title = title;
    row.showsSpinner = spinner;
    return row;
}

Row caption(const QString &text, bool isError)
{
    Row row;
    row.kind = Row::Kind::caption;
    row.title = text;
    row.isError = isError;
    return row;
}

// The subtitle holds the key here, not text to read; the message itself goes into the title.
Row retry(const QString &text, const QString &which)
{
    Row row;
    row.kind = Row::Kind::retry;
    row.title = text;
    row.subtitle = which;
    return row;
}

} // namespace

// Builds the whole list anew from the current state and hands it over in one call, so no row is
// patched in place. The order is fixed: the two shortcuts, the typed path, the recent folders,
// then the browser.
void NewSessionSheet::rebuildRows()
{
    AppStore *store = pickedStore();
    // Having no store counts as read-only, which disables both shortcuts while the folder rows
    // stay as they are.
    const bool readOnly = !store || store->isReadOnly();
    const std::optional<NewSessionStop> &focused = m_keyboard->focusedStop();
    const std::optional<FolderEntry> &picked = m_shell.newSessionFolder();
    QList<Row> rows;

    const auto shortcut = [&](const NewSessionStop &stop, const QString &title, const QString &symbol) {
        Row row;
        row.kind = Row::Kind::shortcut;
        row.stop = stop;
        row.title = title;
        row.subtitle = NewSessionStart::kScratchFolder;
        row.symbol = symbol;
        // An empty focus equals no stop, so without a focused stop no row is marked.
        row.isFocused = focused == stop;
        row.isEnabled = !readOnly;
        rows.append(row);
    };
    shortcut(NewSessionStop::scratch(), QStringLiteral("Start without a folder"),
        QStringLiteral("folder.badge.questionmark"));
    shortcut(NewSessionStop::routine(), QStringLiteral("New Routine"), QStringLiteral("repeat"));

    const auto folderRow = [&](const FolderEntry &folder, const NewSessionStop &stop, bool showsPath,
                               bool showsChevron, bool selected) {
        Row row;
        row.kind = Row::Kind::folder;
        row.stop = stop;
        row.setFolder(folder);
        row.showsPath = showsPath;
        row.showsChevron = showsChevron;
        row.isSelected = selected;
        row.isFocused = focused == stop;
        rows.append(row);
    };

    const TypedFolderModel::State &typed = m_typed->state();
    // Idle adds nothing, not even the header; each other state gets the header and then its own
    // row.
    if (!std::holds_alternative<TypedFolderModel::Idle>(typed)) {
        rows.append(header(QStringLiteral("Use path")));
        if (std::holds_alternative<TypedFolderModel::Loading>(typed)) {
            Row row;
            row.kind = Row::Kind::progress;
            rows.append(row);
        } else if (const auto *found = std::get_if<TypedFolderModel::Found>(&typed)) {
            folderRow(found->entry, NewSessionStop::typedPath(found->entry.path), true, false,
                picked == found->entry);
        } else if (const auto *failed = std::get_if<TypedFolderModel::Failed>(&typed)) {
            rows.append(caption(failed->message, true));
        }
    }

    // A failed load takes the place of the recent folders, even if the store still holds some.
    // With neither an error nor folders the section is left out, header included.
    if (m_errorMessage) {
        rows.append(header(QStringLiteral("Recent")));
        rows.append(retry(*m_errorMessage, kRecentRetry));
    } else if (store && !store->recentFolders().isEmpty()) {
        rows.append(header(QStringLiteral("Recent")));
        const QList<FolderEntry> shown = shownRecentFolders();
        for (const FolderEntry &folder : shown)
            folderRow(folder, NewSessionStop::recent(folder.path), true, false, picked == folder);
        // The store has recent folders at this point, so an empty list means that none of them
        // passed the filter, not that there are none.
        if (shown.isEmpty())
            rows.append(caption(QStringLiteral("No recent folders match"), false));
        if (const qsizetype hidden = hiddenRecentCount(); hidden > 0) {
            Row row;
            row.kind = Row::Kind::showMore;
            row.stop = NewSessionStop::showMore();
            row.title = QStringLiteral("Show more (%1)").arg(hidden);
            row.isFocused = focused == row.stop;
            rows.append(row);
        }
    }

    // While the browser loads, the spinner sits in this header, and the "No folders here" text
    // below is held back until loading ends.
    rows.append(header(QStringLiteral("Browse"), m_browser->isLoading()));
    Row bar;
    bar.kind = Row::Kind::pathBar;
    // The root crumb comes before the trail, so there is one crumb more than there are folders: a
    // trail of a, b gives ~, a, b. Level 0 is then the root and level 2 the folder now open.
    bar.crumbs.append(MarkedText(u"~"));
    for (const FolderEntry &folder : m_browser->trail())
        bar.crumbs.append(MarkedText::name(folder.name));
    // At the root the bar gets no stop and so cannot show the focus.
    if (!m_browser->trail().isEmpty()) {
        bar.stop = NewSessionStop::pathBar(m_browser->currentPath());
        bar.isFocused = focused == bar.stop;
    }
    rows.append(bar);
    if (m_browser->errorMessage())
        rows.append(retry(*m_browser->errorMessage(), kBrowseRetry));
    else if (m_browser->entries().isEmpty() && !m_browser->isLoading())
        rows.append(caption(QStringLiteral("No folders here"), false));
    // Only the path is compared here, while the rows above compare the whole entry, so a folder
    // picked elsewhere is also marked in the browser if its path is the same.
    for (const FolderEntry &folder : m_browser->entries())
        folderRow(folder, NewSessionStop::browse(folder.path), false, true, picked && picked->path == folder.path);
    m_column->setRows(std::move(rows));
}

void NewSessionSheet::clicked(const FolderColumnHit &hit)
{
    // The row number is checked against the rows the column holds now, as the hit names a row only
    // by its position.
    if (hit.row < 0 || hit.row >= m_column->layout().rows().size())
        return;
    // The row is copied, so it stays valid even if one of the calls below replaces the column's
    // rows.
    const Row row = m_column->layout().rows().at(hit.row);
    switch (row.kind) {
    case Row::Kind::shortcut:
        if (!row.isEnabled)
            return;
        if (row.stop == NewSessionStop::scratch())
            startScratch();
        else
            startRoutine();
        return;
    case Row::Kind::folder:
        // The stop can be read without a check because folderRow() sets one on every folder row.
        // Recent and typed folders only take the focus; a folder in the browser is opened as well.
        if (row.stop->kind == NewSessionStop::Kind::browse) {
            // Into the folder: it is picked and the path bar takes the focus.
            m_browser->descend(row.folder);
            pick(row.folder);
            m_keyboard->setFocusedStop(NewSessionStop::pathBar(row.folder.path));
            m_column->setFocus();
        } else {
            focusRow(*row.stop);
        }
        return;
    case Row::Kind::showMore:
        expandRecents();
        return;
    case Row::Kind::retry:
        // Only the "try again" part of the row acts; a click on its message does nothing.
        if (hit.part != FolderColumnHit::Part::tryAgain)
            return;
        if (row.subtitle == kRecentRetry)
            loadRecentFolders();
        else
            loadBrowser();
        return;
    case Row::Kind::pathBar:
        if (hit.part == FolderColumnHit::Part::up) {
            // Up leaves the last folder of the trail: with two folders that is level 1. At the
            // root this gives -1, which leaveBrowserToLevel() turns away.
            leaveBrowserToLevel(m_browser->trail().size() - 1);
        } else if (hit.part == FolderColumnHit::Part::crumb) {
            leaveBrowserToLevel(hit.level);
        } else if (!m_browser->trail().isEmpty()) {
            m_keyboard->setFocusedStop(NewSessionStop::pathBar(m_browser->currentPath()));
            m_column->setFocus();
        }
        return;
    case Row::Kind::header:
    case Row::Kind::progress:
    case Row::Kind::caption:
        return;
    }
}

// Goes back to the folder that holds trail[level]. With a trail of a, b, c, level 1 leaves b and
// c, picks b and shows a. A level equal to the trail's size is the open folder itself, so nothing
// happens.
void NewSessionSheet::leaveBrowserToLevel(qsizetype level)
{
    const QList<FolderEntry> trail = m_browser->trail();
    if (level < 0 || level >= trail.size())
        return;
    // Taken before the jump, since afterwards the trail may no longer hold this folder.
    const FolderEntry left = trail[level];
    if (!m_browser->jump(level))
        return;
    // The folder just left is picked, its row in the parent focused.
    pick(left);
    m_keyboard->setFocusedStop(NewSessionStop::browse(left.path));
}

} // namespace halvery
