/*
 * Builds the new-session sheet and keeps its parts in step with the picked server, the search text
 * and the picked folder. The constructor creates the widgets, wires the models and the shell state
 * to a few refresh methods, and ends in followConnection, which loads the recents and the browser
 * for the current server. The picked folder is held in ShellState: pick only writes it there, and
 * the change signal brings the page, the rows and the footer up to date. A change of server also
 * runs through followConnection, which drops that folder and reloads. Starting hands the work to
 * NewSessionStart and closes the sheet, so work that outlives it holds guarded pointers.
 */
#include "ui/newsession/NewSessionSheet.h"

#include "net/api/WorkspaceAPI.h"
#include "store/app/AppController.h"
#include "store/composer/TextFold.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerNames.h"
#include "store/newsession/AgentPickerModel.h"
#include "store/newsession/FolderBrowserModel.h"
#include "store/newsession/NewSessionKeyboardModel.h"
#include "store/newsession/NewSessionServerChoice.h"
#include "store/newsession/NewSessionStart.h"
#include "store/newsession/TypedFolderModel.h"
#include "store/newsession/TypedFolderPath.h"
#include "store/prefs/SettingsFile.h"
#include "store/shell/ShellState.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/SheetSizeMemory.h"
#include "ui/kit/TitledSheet.h"
#include "ui/newsession/FolderColumnView.h"
#include "ui/newsession/NewSessionDetail.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

QFrame *divider(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame is drawn in its foreground colour, so this role sets the shade of the line and
    // lets it follow the palette.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// Chains onto the factory that was there before: the old one is captured by copy and still answers
// for other sheet kinds, and for a new session while the controller is not built. With no earlier
// factory those cases give null.
void NewSessionSheet::installSheet(ShellViewFactories &factories)
{
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::newSession && context.controller.isBuilt()) {
            // Created on first use and shared by the sheets made here. Each sheet keeps only a raw
            // pointer to it, so it has to outlive them all, which a function static does.
            static SettingsFile sizes;
            return new NewSessionSheet(
                context.controller.hub(), context.controller.clock(), context.shell, &sizes, context.parent);
        }
        return previous ? previous(context, kind) : nullptr;
    };
}

NewSessionSheet::NewSessionSheet(ServerHub &hub, Clock &clock, ShellState &shell, SettingsFile *sizes, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_clock(clock)
    , m_shell(shell)
    , m_sizes(sizes)
    , m_typed(new TypedFolderModel(clock, this))
    , m_keyboard(new NewSessionKeyboardModel(this))
    , m_browser(new FolderBrowserModel(this))
    , m_agentPicker(new AgentPickerModel(this))
{
    setObjectName(QStringLiteral("newSessionSheet"));
    setWindowTitle(QStringLiteral("New Session"));
    m_shell.setIsNewSessionSheetUp(true);
    // The handlers connected below reach into the column, the folder page and the footer, so the
    // widgets have to exist before a signal can arrive.
    build();
    connect(m_typed, &TypedFolderModel::stateChanged, this, &NewSessionSheet::rebuildRows);
    connect(m_browser, &FolderBrowserModel::changed, this, &NewSessionSheet::rebuildRows);
    connect(m_browser, &FolderBrowserModel::trailChanged, this, &NewSessionSheet::loadBrowser);
    connect(m_keyboard, &NewSessionKeyboardModel::focusedStopChanged, this, [this] {
        // Rows are rebuilt before the scroll, so that the column scrolls over rows that already
        // reflect the new focus.
        rebuildRows();
        if (m_keyboard->focusedStop())
            m_column->scrollToStop(*m_keyboard->focusedStop());
    });
    connect(m_keyboard, &NewSessionKeyboardModel::listHasFocusChanged, this, &NewSessionSheet::refreshFooter);
    // A folder change touches three places: the detail page shows it, the column marks it, and
    // Start is enabled only while there is one. A server change takes the longer way through
    // followConnection.
    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::newSessionFolder) {
            m_folderPage->follow();
            rebuildRows();
            refreshFooter();
        } else if (field == ShellState::Field::newSessionServerID) {
            followConnection();
        }
    });
    connect(&m_hub, &ServerHub::connectionsChanged, this, [this] {
        // The picker comes first because followConnection marks the chosen server in whichever
        // control exists by then.
        buildServerPicker();
        followConnection();
    });
    buildServerPicker();
    followConnection();
}

// Child widgets are deleted by the QWidget base destructor, which runs after this body, so the
// link has to be cut here.
NewSessionSheet::~NewSessionSheet()
{
    // Closing the window moves focus while its children still live: the list
    // must not report it to this sheet, whose parts are gone by then.
    if (m_column)
        m_column->disconnect(this);
}

// Runs once, from the constructor. The server slot is left empty here and filled by
// buildServerPicker, which can then replace its contents without touching the rest of the layout.
void NewSessionSheet::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 8);
    auto *title = new QLabel(QStringLiteral("New Session"), this);
    title->setObjectName(QStringLiteral("newSessionTitle"));
    title->setFont(appFont(TextStyle::headline));
    header->addWidget(title);
    header->addStretch();
    m_serverSlot = new QWidget(this);
    auto *serverLayout = new QHBoxLayout(m_serverSlot);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->setSpacing(0);
    header->addWidget(m_serverSlot);
    layout->addLayout(header);

    m_noServer = new QLabel(QStringLiteral("No server is set up. Add one in Settings."), this);
    m_noServer->setObjectName(QStringLiteral("newSessionNoServer"));
    m_noServer->setContentsMargins(16, 0, 16, 8);
    m_noServer->setFont(appFont(TextStyle::callout));
    layout->addWidget(m_noServer);

    m_search = new SidebarSearchField(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("newSessionSearchField"));
    m_search->setContentsMargins(16, 8, 16, 8);
    // Only a step down leaves the field for the list; a step up does nothing.
    m_search->onMoveHighlight = [this](int step) {
        if (step > 0)
            enterList();
    };
    m_search->onOpenHighlighted = [this] {
        searchReturn();
        // Return counts as handled even when searchReturn neither picked nor started anything.
        return true;
    };
    connect(m_search, &SidebarSearchField::queryChanged, this, [this] {
        // The typed path is looked up on the server picked at this moment. The model and the page
        // get the new text before the rows are rebuilt, and a later stateChanged from the model
        // rebuilds them again.
        m_typed->setText(workspace(), searchText());
        m_folderPage->setSearchText(searchText());
        rebuildRows();
    });
    layout->addWidget(m_search);
    new ColumnFrameReporter(m_search, &m_shell, m_search->objectName());
    layout->addWidget(divider(this, Qt::Horizontal));

    auto *split = new QHBoxLayout;
    split->setSpacing(0);
    m_column = new FolderColumnView(this);
    // The filter lets this sheet see the column's key presses before the column handles them; see
    // eventFilter.
    m_column->installEventFilter(this);
    connect(m_column, &FolderColumnView::clicked, this, &NewSessionSheet::clicked);
    connect(m_column, &FolderColumnView::focusChanged, this,
        [this](bool hasFocus) { m_keyboard->setListHasFocus(hasFocus); });
    split->addWidget(m_column, 1);
    auto *columnFrames = new ColumnFrameReporter(m_column, &m_shell, [column = m_column] { return column->frames(); });
    connect(m_column, &FolderColumnView::placed, columnFrames, &ColumnFrameReporter::refresh);
    split->addWidget(divider(this, Qt::Vertical));
    // The picked folder's page.
    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("newSessionDetail"));
    m_detail->setMinimumWidth(340);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    // The page gets a function instead of a store pointer, so each time it asks it gets the store
    // of the server picked then, even after a switch.
    m_folderPage = new NewSessionDetail(
        m_shell, m_clock, *m_agentPicker, [this] { return pickedStore(); }, m_detail);
    m_folderPage->onStarted = [this] { close(); };
    detailLayout->addWidget(m_folderPage);
    split->addWidget(m_detail, 1);
    layout->addLayout(split, 1);
    layout->addWidget(divider(this, Qt::Horizontal));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(12);
    footer->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("newSessionCancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused Cancel would then
    // take Return. With this off on both buttons, refreshFooter decides whether Start is the
    // default.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &NewSessionSheet::close);
    footer->addWidget(m_cancel);
    m_start = new QPushButton(QStringLiteral("Start session"), this);
    m_start->setObjectName(QStringLiteral("newSessionStart"));
    m_start->setAutoDefault(false);
    hoverHelp(m_start, ButtonHelp::startSession);
    connect(m_start, &QPushButton::clicked, this, &NewSessionSheet::submit);
    footer->addWidget(m_start);
    layout->addLayout(footer);

    // Ctrl+W always closes; Escape is the dialog's own (a popup open inside
    // the sheet takes it first).
    sheetCloseKeys(this, true, false, [this] { close(); });
}

void NewSessionSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again. Without this guard every showing
    // would add another size frame and another outside-click closer to the same dialog.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // window() is the sheet itself when it has no surrounding dialog, and then there is nothing to
    // resize or to close from outside.
    if (QWidget *sheet = window(); sheet != this) {
        if (m_sizes)
            new ResizableSheetFrame(sheet, ResizableSheetSize::standard(SheetSizeKey::newSession), *m_sizes, m_clock);
        // The closer is a shared object that keeps the callback, so the callback must not assume
        // that the sheet still exists.
        QPointer<NewSessionSheet> self(this);
        OutsideClickCloser::shared().add(sheet, true, false, [self] {
            if (self)
                self->close();
        });
    }
    m_search->lineEdit()->setFocus();
}

// ---------------------------------------------------------------- server

ServerConnection *NewSessionSheet::pickedConnection() const
{
    // Worked out anew on each call from the hub, the sheet's own pick and the shell's server id,
    // so the answer can change between two calls. It can be null, and the callers check for that.
    return NewSessionServerChoice::pickedConnection(m_hub, m_pickedServerID, m_shell.newSessionServerID());
}

AppStore *NewSessionSheet::pickedStore() const
{
    ServerConnection *c = pickedConnection();
    return c ? &c->store() : nullptr;
}

// Calls followConnection but does not rebuild the picker. The call comes from a signal of the
// combo box or the segments, and a rebuild would delete that control while it is still emitting.
void NewSessionSheet::setPickedServerID(const QString &entryID)
{
    m_pickedServerID = entryID;
    followConnection();
}

std::shared_ptr<WorkspaceAPI> NewSessionSheet::workspace() const
{
    if (AppStore *store = pickedStore())
        return store->workspaceAPI();
    static const auto missing = std::make_shared<MissingWorkspaceAPI>();
    return missing;
}

// The number of servers decides the control: with none or one the slot is hidden, two or three get
// segments, and four or more get a combo box. It runs at construction and whenever the hub's
// connections change.
void NewSessionSheet::buildServerPicker()
{
    // The segments go with the slot's widgets.
    m_segments = nullptr;
    // Deleting a layout item does not delete the widget it holds, so both are deleted. takeAt(0)
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_serverSlot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_serverCombo = nullptr;
    const QList<ServerConnection *> connections = m_hub.connections();
    m_serverSlot->setVisible(connections.size() >= 2);
    if (connections.size() < 2)
        return;
    const QString picked = pickedConnection() ? pickedConnection()->entry().id : QString();
    if (connections.size() >= 4) {
        m_serverCombo = new QComboBox(m_serverSlot);
        m_serverCombo->setObjectName(QStringLiteral("newSessionServerPicker"));
        m_serverCombo->setAccessibleName(QStringLiteral("Server"));
        const QStringList names = distinctServerNames(connections);
        for (qsizetype i = 0; i < connections.size(); ++i)
            m_serverCombo->addItem(names[i], connections[i]->entry().id);
        m_serverCombo->setCurrentIndex(m_serverCombo->findData(picked));
        // activated fires only for a choice made by the user, not for setCurrentIndex.
        // followConnection can therefore move the index without being called back from here.
        connect(m_serverCombo, &QComboBox::activated, this,
            [this](int index) { setPickedServerID(m_serverCombo->itemData(index).toString()); });
        m_serverSlot->layout()->addWidget(m_serverCombo);
        return;
    }
    m_segments = new SegmentedControl(m_serverSlot);
    m_segments->setObjectName(QStringLiteral("newSessionServerPicker"));
    m_segments->setAccessibleName(QStringLiteral("Server"));
    // Two servers of one name read apart, as in the sidebar.
    const QStringList names = distinctServerNames(connections);
    QStringList ids;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        ServerConnection *c = connections[i];
        ids.append(c->entry().id);
        // The object name carries the entry id, and followConnection finds the segment to mark by
        // comparing this name, so both places must build it the same way.
        m_segments->addSegment(names[i], int(i), QStringLiteral("newSessionServer.") + c->entry().id);
    }
    // indexOf gives -1 when the picked id is not in the list, the same value followConnection uses
    // for no chosen segment.
    m_segments->setChosen(int(ids.indexOf(picked)));
    // The ids are captured by value, so an index keeps meaning the server its segment was built
    // for, even if the hub's list has changed since.
    connect(m_segments, &SegmentedControl::picked, this, [this, ids](int index) {
        if (index >= 0 && index < ids.size())
            setPickedServerID(ids[index]);
    });
    m_serverSlot->layout()->addWidget(m_segments);
}

// Brings the sheet in line with the picked connection and may be called at any time. The picker
// marks and the page are always refreshed; the folder, the browser and the recents are touched
// only when the server or its store differs from what was last shown.
void NewSessionSheet::followConnection()
{
    ServerConnection *c = pickedConnection();
    AppStore *store = c ? &c->store() : nullptr;
    const std::optional<QString> id = c ? std::optional<QString>(c->entry().id) : std::nullopt;
    m_noServer->setVisible(!c);
    if (m_segments) {
        const QList<SegmentButton *> segments = m_segments->segments();
        int chosen = -1;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (id && segments[i]->objectName() == QStringLiteral("newSessionServer.") + *id)
                chosen = int(i);
        }
        m_segments->setChosen(chosen);
    }
    if (m_serverCombo && id)
        m_serverCombo->setCurrentIndex(m_serverCombo->findData(*id));
    m_folderPage->follow();
    // Nothing relevant changed, for example when an unrelated server was added, so the picked
    // folder and the browser's place are kept. A sheet with no server from the start also ends
    // here, since both sides are empty. m_shownStore is a QPointer and reads as null once its
    // store is destroyed, so a new store cannot be mistaken for a dead one at the same address.
    if (id == m_shownEntryID && store == m_shownStore) {
        rebuildRows();
        refreshFooter();
        return;
    }
    // On the first server nothing is cleared, so a folder already held in the shell state survives
    // the opening of the sheet.
    const bool first = !m_shownEntryID && !m_shownStore;
    const bool newServer = id != m_shownEntryID;
    m_shownEntryID = id;
    m_shownStore = store;
    // Without this, changes in the store just left would go on rebuilding the rows. On the first
    // pass the link is empty and the call does nothing.
    disconnect(m_storeLink);
    if (store) {
        m_storeLink = connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::recentFolders || field == AppStore::Field::isReadOnly) {
                rebuildRows();
                refreshFooter();
            }
        });
    }
    if (!first) {
        // Another server, or the same server at a new address: the picked
        // folder was the old one's. A new server also starts the browser over.
        m_shell.setNewSessionFolder(std::nullopt);
        if (newServer) {
            m_browser->reset();
            m_keyboard->setFocusedStop(std::nullopt);
        }
    }
    m_errorMessage.reset();
    if (store) {
        // The task is not awaited: a QCoro task starts running at once, and this one reports a
        // failure by itself through m_errorMessage and the rows.
        loadRecentFolders();
        loadBrowser();
    }
    m_folderPage->follow();
    rebuildRows();
    refreshFooter();
}

// ---------------------------------------------------------------- search and recents

QString NewSessionSheet::searchText() const
{
    return m_search->query();
}

void NewSessionSheet::setSearchText(const QString &text)
{
    m_search->setQuery(text);
}

QList<FolderEntry> NewSessionSheet::shownRecentFolders() const
{
    AppStore *store = pickedStore();
    if (!store)
        return {};
    const QList<FolderEntry> &recent = store->recentFolders();
    // A query of blanks only counts as no query. A real query searches all recent folders by name
    // and path, and the limit does not apply to its matches: with 8 recents of which 7 match, 7
    // are shown.
    const QString query = TypedFolderPath::trimmedBlanks(searchText());
    if (!query.isEmpty()) {
        QList<FolderEntry> matched;
        for (const FolderEntry &folder : recent) {
            if (TextFold::contains(folder.name, query) || TextFold::contains(folder.path, query))
                matched.append(folder);
        }
        return matched;
    }
    if (m_showsAllRecent || recent.size() <= kRecentShown)
        return recent;
    return recent.mid(0, kRecentShown);
}

qsizetype NewSessionSheet::hiddenRecentCount() const
{
    AppStore *store = pickedStore();
    if (!store || m_showsAllRecent || !TypedFolderPath::trimmedBlanks(searchText()).isEmpty())
        return 0;
    // With 8 recents 3 are hidden. With 3 the difference is -2, which becomes 0. While a query is
    // active, or after expandRecents, the early return gives 0 because shownRecentFolders then
    // leaves nothing out for length.
    return std::max<qsizetype>(0, store->recentFolders().size() - kRecentShown);
}

QCoro::Task<void> NewSessionSheet::loadRecentFolders()
{
    AppStore *store = pickedStore();
    if (!store)
        co_return;
    // Marks this call as the newest. If call 4 is still waiting when call 5 begins, call 4
    // resumes, finds 5 in the member and leaves without writing its error over the newer result.
    const quint64 generation = ++m_recentGeneration;
    m_errorMessage.reset();
    rebuildRows();
    // The sheet and the store can both be destroyed during the wait. The test after it checks self
    // first, so no member is read through a dead sheet.
    QPointer<NewSessionSheet> self(this);
    QPointer<AppStore> guard(store);
    QCoro::Task<std::optional<QString>> call = store->refreshRecentFolders();
    const std::optional<QString> failure = co_await std::move(call);
    // A load for a server the sheet has left writes nothing.
    if (!self || !guard || generation != m_recentGeneration || guard != pickedStore())
        co_return;
    // Success needs no step here, because the store link set in followConnection rebuilds the rows
    // when recentFolders changes.
    if (failure) {
        m_errorMessage = failure;
        rebuildRows();
    }
}

void NewSessionSheet::expandRecents()
{
    // Has to be set first: setFocusedStop below leads to a rebuild and a scroll to the sixth
    // folder, which has a row only once the full list is shown.
    m_showsAllRecent = true;
    m_column->setFocus();
    AppStore *store = pickedStore();
    if (store && store->recentFolders().size() > kRecentShown) {
        // Index 5 is the first folder that was hidden, so focus and selection land on the first
        // newly shown row. The entry is copied because the calls below set off signals while it is
        // still needed.
        const FolderEntry sixth = store->recentFolders().at(kRecentShown);
        m_keyboard->setFocusedStop(NewSessionStop::recent(sixth.path));
        pick(sixth);
    }
    rebuildRows();
}

// Also runs on each trailChanged, so moving through the browser loads the entries of the new
// place.
void NewSessionSheet::loadBrowser()
{
    if (pickedStore())
        m_browser->loadEntries(workspace());
}

// ---------------------------------------------------------------- starting

bool NewSessionSheet::canStart() const
{
    AppStore *store = pickedStore();
    // A read-only store or a missing folder keeps Start disabled, and submit asks again because
    // Return in the search field reaches it without the button.
    return store && !store->isReadOnly() && m_shell.newSessionFolder().has_value();
}

void NewSessionSheet::refreshFooter()
{
    m_start->setEnabled(canStart());
    // Return belongs to the list while it has the focus.
    m_start->setDefault(!m_keyboard->listHasFocus());
}

void NewSessionSheet::pick(const std::optional<FolderEntry> &folder)
{
    m_shell.setNewSessionFolder(folder);
}

void NewSessionSheet::start(const QString &cwd, AppStore::StartChoices choices, std::optional<QString> prompt)
{
    ServerConnection *c = pickedConnection();
    // Checked here as well because scratch and routine starts need no picked folder and do not
    // pass through canStart.
    if (!c || c->store().isReadOnly())
        return;
    QPointer<AppStore> store(&c->store());
    const QString entryID = c->entry().id;
    QPointer<ShellState> window(&m_shell);
    QPointer<ServerHub> hub(&m_hub);
    // The sheet goes at once; the start runs on without it.
    m_shell.setShowsNewSession(false);
    NewSessionStart::run(store, window, cwd, std::move(choices), std::move(prompt), hub, entryID);
    close();
}

void NewSessionSheet::submit()
{
    // A copy, since start takes the path by reference and changes the shell state while it is
    // using it.
    const std::optional<FolderEntry> folder = m_shell.newSessionFolder();
    if (!folder || !canStart())
        return;
    start(folder->path,
        AppStore::StartChoices { m_shell.newSessionModel(), m_shell.newSessionPermissionMode(),
            m_shell.newSessionEffort(), m_shell.newSessionAgent() },
        std::nullopt);
}

// Say a typed path is found while another folder is picked: the first Return picks it and stops
// there. On the second the two are equal, so control falls through to submit. With no typed folder
// found, Return starts the folder that is already picked, or does nothing if there is none.
void NewSessionSheet::searchReturn()
{
    if (const FolderEntry *found = m_typed->found()) {
        if (m_shell.newSessionFolder() != *found) {
            pick(*found);
            return;
        }
    }
    submit();
}

void NewSessionSheet::startScratch()
{
    // The empty choices mean that the model, permission mode, effort and agent set in the shell
    // state are not applied to this start.
    start(NewSessionStart::kScratchFolder, {}, std::nullopt);
}

void NewSessionSheet::startRoutine()
{
    start(NewSessionStart::kScratchFolder, {}, NewSessionStart::kRoutinePrompt);
}

// Hides QWidget::close, which is not virtual, so Cancel, Ctrl+W and the outside click reach this
// version through the NewSessionSheet type. It clears the shell's flag and hides the surrounding
// dialog; it does not delete the sheet.
void NewSessionSheet::close()
{
    m_shell.setShowsNewSession(false);
    if (QWidget *sheet = window(); sheet != this)
        sheet->hide();
}

} // namespace halvery
