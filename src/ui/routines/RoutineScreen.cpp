/*
 * Runs the screen of one routine: a header with its actions, an error line, and a list beside or
 * in place of a detail pane. Store changes arrive in onStoreChanged, are compared with the last
 * values seen, and go into the window's RoutineSheetModel through changeModel; the shell's change
 * signal then brings them to the panes through refreshPanes. Choices made in the list take the
 * same way through the model. Loads start on construction and again when the screen returns after
 * disappear() has cleaned up. One clock timer keeps the relative times current.
 */
#include "ui/routines/RoutineScreen.h"

#include "net/ServerError.h"
#include "store/app/AppStore.h"
#include "store/routines/RoutineActions.h"
#include "store/routines/RoutineMenuEntry.h"
#include "store/routines/RoutineOpenMenu.h"
#include "store/routines/RoutineText.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/SessionRowText.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/kit/UserToggle.h"
#include "ui/routines/EnabledSwitch.h"
#include "ui/routines/RoutineOpenMenuButton.h"
#include "ui/routines/RoutineScreenDetail.h"
#include "ui/routines/RoutineScreenList.h"
#include "ui/sheets/SheetParts.h"
#include "ui/shell/ShellDivider.h"
#include "ui/shell/WindowChrome.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

namespace {

constexpr int kHeaderSpacing = 8;
constexpr int kHeaderPadding = 6;

// Sets both text roles, since ElidingLabel below takes its pen from WindowText.
void colour(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A one-line label that ends in an ellipsis when it has less room than its text.
class ElidingLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout squeeze the label below its text; the height stays
    // QLabel's own.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    // Replaces QLabel's painting altogether, so the label's own alignment and text format play no
    // part here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// Keeps the store's order, so a mere reordering also makes two lists differ.
QStringList idsOf(const QList<RoutineInfo> &routines)
{
    QStringList ids;
    ids.reserve(routines.size());
    for (const RoutineInfo &r : routines)
        ids.append(r.id);
    return ids;
}

// Returns a copy, which stays valid when the store changes its map. A missing key gives nullopt,
// which callers can tell from an entry with default contents.
template <class Map> auto entryOf(const Map &map, const QString &id) -> std::optional<typename Map::mapped_type>
{
    const auto it = map.constFind(id);
    if (it == map.cend())
        return std::nullopt;
    return *it;
}

} // namespace

// Builds the widgets first, then connects them, then notes the store's present values, and only
// then starts the loads. The later steps need the earlier ones.
RoutineScreen::RoutineScreen(
    AppStore &store, ShellState &shell, QString routineID, SplitFractionStore &splits, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_shell(&shell)
    , m_routineID(std::move(routineID))
    , m_splits(splits)
    , m_clock(clock)
    , m_zone(QTimeZone::systemTimeZone())
    , m_nowMs(clock.nowMs())
{
    setObjectName(QStringLiteral("routineSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header row.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("routineSheet.header"));
    auto *row = new QHBoxLayout(header);
    row->setSpacing(kHeaderSpacing);
    WindowChrome::padTitleBarRow(*row, kHeaderPadding);
    m_back = new HeaderIconButton(
        QStringLiteral("chevron.left"), QStringLiteral("Back to List"), QStringLiteral("Back to List"), header);
    m_back->setObjectName(QStringLiteral("routineSheet.back"));
    row->addWidget(m_back);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("routineSheet.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(appFont(TextStyle::headline));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the title shrink below its text. refreshHeader elides the text itself, as QLabel does
    // not.
    m_title->setMinimumWidth(24);
    row->addWidget(m_title, 0);
    m_schedule = new ElidingLabel(header);
    m_schedule->setObjectName(QStringLiteral("routineSheet.schedule"));
    m_schedule->setTextFormat(Qt::PlainText);
    m_schedule->setFont(appFont(TextStyle::caption));
    // The first item to give up width.
    m_schedule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_schedule, 1);
    row->addSpacing(8);
    // The button and the spinner share this slot. refreshHeader shows one of the two, and hides
    // the whole slot where Run Now is not offered.
    m_runSlot = new QWidget(header);
    auto *runLayout = new QHBoxLayout(m_runSlot);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->setSpacing(0);
    m_runNow
        = new HeaderIconButton(QStringLiteral("play"), QStringLiteral("Run Now"), QStringLiteral("Run Now"), m_runSlot);
    m_runNow->setObjectName(QStringLiteral("routineSheet.runNow"));
    runLayout->addWidget(m_runNow);
    // The mini spinner sits centred in the button's 24-point frame.
    m_runSpinnerFrame = new QWidget(m_runSlot);
    m_runSpinnerFrame->setFixedSize(24, 24);
    auto *spinnerLayout = new QHBoxLayout(m_runSpinnerFrame);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    m_runSpinner = new SheetSpinner(12, m_runSpinnerFrame);
    m_runSpinner->setObjectName(QStringLiteral("routineSheet.runSpinner"));
    m_runSpinner->setFixedSize(12, 12);
    spinnerLayout->addWidget(m_runSpinner, 0, Qt::AlignCenter);
    runLayout->addWidget(m_runSpinnerFrame);
    row->addWidget(m_runSlot);
    m_edit = new HeaderIconButton(
        QStringLiteral("pencil"), QStringLiteral("Edit in a Session"), QStringLiteral("Edit in a Session"), header);
    m_edit->setObjectName(QStringLiteral("routineSheet.edit"));
    row->addWidget(m_edit);
    m_openIn = new RoutineOpenMenuButton(store, header);
    row->addWidget(m_openIn);
    m_enabled = new EnabledSwitch(QStringLiteral("Enabled"), header);
    m_enabled->setObjectName(QStringLiteral("routineSheet.enabled"));
    row->addWidget(m_enabled);
    column->addWidget(header);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("routineSheet.error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    selectableByPointer(m_error);
    m_error->setFont(appFont(TextStyle::caption));
    m_error->setContentsMargins(16, 0, 16, 8);
    column->addWidget(m_error);

    auto *divider = new ShellDivider(Qt::Horizontal, this);
    divider->setObjectName(QStringLiteral("routineSheet.divider"));
    column->addWidget(divider);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("routineSheet.body"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_list = new RoutineScreenList(store, shell, m_body);
    m_detail = new RoutineScreenDetail(store, m_body);
    bodyLayout->addWidget(m_list);
    bodyLayout->addWidget(m_detail);
    // Hidden until applyLayout decides which panes show.
    m_detail->hide();
    column->addWidget(m_body, 1);

    m_list->onSelect = [this](const RoutineSheetSelection &s) { select(s); };
    m_list->onKey = [this](RoutineSheetKey key) { return press(key); };
    m_list->onToggleGroup = [this](double at) { toggleGroup(at); };
    // A retry passes true, as a changed last run does in onStoreChanged; startLoads passes false.
    m_list->onRetryFiles = [this] {
        if (m_store)
            m_store->startRoutineFilesLoad(m_routineID, true);
    };
    m_list->onRetryRuns = [this] {
        if (m_store)
            m_store->startRoutineRunsLoad(m_routineID, true);
    };
    m_detail->onOpenSession = [this](const QString &id) {
        if (m_store && m_shell)
            m_store->select(id, *m_shell);
    };

    // The selection stays in the model, so the list comes back with the same item chosen.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        m_showsDetailOnly = false;
        applyLayout();
    });
    connect(m_runNow, &QAbstractButton::clicked, this, &RoutineScreen::runNow);
    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<RoutineInfo> r = routine())
            RoutineActions::edit(*r, m_store, m_shell);
    });
    // A click, Space and a screen reader's toggle alike.
    UserToggle::connect(m_enabled, this, [this](bool checked) {
        // The switch shows the store's flag until the server answers.
        if (const std::optional<RoutineInfo> r = routine())
            UserToggle::show(m_enabled, r->enabled);
        // `checked` still holds what the user asked for, although the switch has just been set
        // back.
        setEnabledFlag(checked);
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) { onStoreChanged(int(field)); });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::routineSheetModel)
            refreshPanes();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] { refreshHeader(); });

    // The baseline for onStoreChanged, which acts on a difference from these values and not on the
    // signal alone.
    const std::optional<RoutineInfo> r = routine();
    m_routineIDs = idsOf(store.routines());
    m_lastRunAt = r && r->lastRun ? std::optional<double>(r->lastRun->at) : std::nullopt;
    m_isRunningInStore = store.runningRoutineIDs().contains(m_routineID);
    m_outcome = entryOf(store.routineRunOutcomes(), m_routineID);
    m_runsLoad = entryOf(store.routineRunLoads(), m_routineID);
    m_filesLoad = entryOf(store.routineFileLoads(), m_routineID);

    // The source reads the routine, the selection and the store's state anew at each call, and
    // gives an empty menu once any of them is gone. No file is part of the key yet; refreshPanes
    // sets the key that names one.
    m_openIn->setSource(RoutineOpenMenu::key(m_routineID, std::nullopt), [this] {
        const std::optional<RoutineInfo> r = routine();
        if (!m_store || !m_shell || !r)
            return RoutineOpenMenu();
        return RoutineOpenMenu::make(*r, RoutineOpenMenu::selectedFile(m_shell->routineSheetModel()),
            m_store->isReadOnly(), m_store->unavailableFeatures());
    });

    // Comes after all widgets and callbacks exist, because startLoads ends in refreshPanes, which
    // uses the list, the detail and the menu button.
    startLoads();
    applyLayout();
    refreshHeader();
    scheduleTick();
}

RoutineScreen::~RoutineScreen() = default;

// Searches the store's list at each call and returns a copy, so no caller holds a reference into a
// list that may be replaced. It is nullopt when the store is gone or no longer lists the routine.
std::optional<RoutineInfo> RoutineScreen::routine() const
{
    if (!m_store)
        return std::nullopt;
    for (const RoutineInfo &r : m_store->routines()) {
        if (r.id == m_routineID)
            return r;
    }
    return std::nullopt;
}

// One line has to serve three sources, so the order ranks them: a failed change of the Enabled
// switch, then the routine's own error, then a failed Run Now. The first stays until a later
// change of the switch ends and overwrites m_actionError.
std::optional<QString> RoutineScreen::summaryError() const
{
    if (m_actionError)
        return m_actionError;
    if (const std::optional<RoutineInfo> r = routine(); r && r->error)
        return RoutineText::shownError(*r->error);
    if (m_store) {
        const auto outcome = entryOf(m_store->routineRunOutcomes(), m_routineID);
        if (outcome && outcome->message())
            return QStringLiteral("Run Now failed: ") + *outcome->message();
    }
    return std::nullopt;
}

void RoutineScreen::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    refreshPanes();
}

// ------------------------------------------------------------ loads and the model

void RoutineScreen::changeModel(const std::function<void(RoutineSheetModel &)> &change)
{
    // The window's model is the shown routine's: an answer that reaches a
    // screen the window has left changes nothing.
    if (!m_shell || !m_shell->shownRoutine() || m_shell->shownRoutine()->routine != m_routineID)
        return;
    // The change works on a copy that is handed back whole, so a change of several steps reaches
    // the shell in one call.
    RoutineSheetModel model = m_shell->routineSheetModel();
    change(model);
    m_shell->setRoutineSheetModel(std::move(model));
}

// Runs at construction and from showEvent after a disappear(). It asks for both lists, then
// applies whatever the store already holds, so known data shows without waiting for a signal.
void RoutineScreen::startLoads()
{
    if (!m_store)
        return;
    // Arms disappear() again for the next hide.
    m_disappeared = false;
    // A run may have been started elsewhere, such as from the sidebar's menu, before this screen
    // existed.
    if (m_store->runningRoutineIDs().contains(m_routineID))
        changeModel([](RoutineSheetModel &m) {
            m.isRunning = true;
            m.selection = RoutineSheetSelection::running();
        });
    m_store->startRoutineRunsLoad(m_routineID, false);
    m_store->startRoutineFilesLoad(m_routineID, false);
    // The store is held weakly, so it is tested again after the calls.
    if (!m_store)
        return;
    // Remembering the entries here keeps onStoreChanged from applying the same ones a second time.
    m_runsLoad = entryOf(m_store->routineRunLoads(), m_routineID);
    m_filesLoad = entryOf(m_store->routineFileLoads(), m_routineID);
    m_outcome = entryOf(m_store->routineRunOutcomes(), m_routineID);
    applyRuns(m_runsLoad);
    applyFiles(m_filesLoad);
    // The outcome goes last, so that finishRunNow meets a model that already has any loaded runs.
    apply(m_outcome);
    refreshPanes();
}

// Cleans up once per hide: the flag stops a second pass until startLoads resets it.
void RoutineScreen::disappear()
{
    if (m_disappeared || !m_store)
        return;
    m_disappeared = true;
    // The outcome goes always; the lists only when the window left this routine.
    const QPointer<RoutineScreen> self(this);
    m_store->clearRoutineRunOutcome(m_routineID);
    // Clearing makes the store change, and whoever listens may delete this screen. Both pointers
    // are therefore tested between the steps.
    if (!self || !m_store)
        return;
    // A screen hidden while the window still shows its routine keeps its lists for the next
    // showEvent.
    if (m_shell && m_shell->shownRoutine() && m_shell->shownRoutine()->routine == m_routineID)
        return;
    m_store->clearRoutineFiles(m_routineID);
    if (self && m_store)
        m_store->clearRoutineRuns(m_routineID);
}

// No outcome means that none is stored, not that a run failed, so the model stays as it is. An
// outcome with a run hands that run to the model. One without a run ends the running state and
// selects the first item, while summaryError supplies the message.
void RoutineScreen::apply(const std::optional<RoutineRunOutcome> &outcome)
{
    if (!outcome)
        return;
    if (const RoutineRun *run = outcome->run()) {
        const RoutineRun finished = *run;
        changeModel([&finished](RoutineSheetModel &m) { m.finishRunNow(finished); });
    } else {
        changeModel([](RoutineSheetModel &m) {
            m.isRunning = false;
            m.selectFirst();
        });
    }
}

void RoutineScreen::applyRuns(const std::optional<RoutineRunsLoad> &load)
{
    // A load in progress or a failed one leaves the model's runs in place; its state reaches the
    // panes separately, through refreshPanes.
    if (!load || load->kind != RoutineRunsLoad::Kind::loaded)
        return;
    const QList<RoutineRun> runs = load->items;
    changeModel([&runs](RoutineSheetModel &m) {
        m.setRuns(runs);
        // A refresh must not move the user's selection, so the first item is chosen only when
        // there is none.
        if (!m.selection)
            m.selectFirst();
    });
}

// Works as applyRuns does. Files and runs can arrive in either order: the first to arrive picks an
// item if it can, and the second then leaves that choice alone.
void RoutineScreen::applyFiles(const std::optional<RoutineFilesLoad> &load)
{
    if (!load || load->kind != RoutineFilesLoad::Kind::loaded)
        return;
    const QList<RoutineFile> files = load->items;
    changeModel([&files](RoutineSheetModel &m) {
        m.files = files;
        if (!m.selection)
            m.selectFirst();
    });
}

// Each signal names only a field, for all routines. The cases therefore look up this routine's
// entry and compare it with the last one seen before they touch the model.
void RoutineScreen::onStoreChanged(int raw)
{
    if (!m_store)
        return;
    const auto field = AppStore::Field(raw);
    switch (field) {
    case AppStore::Field::routines: {
        const QStringList ids = idsOf(m_store->routines());
        if (ids != m_routineIDs) {
            m_routineIDs = ids;
            if (!ids.contains(m_routineID)) {
                // The routine is gone: the window leaves its screen.
                if (m_shell && m_shell->shownRoutine() && m_shell->shownRoutine()->routine == m_routineID)
                    m_shell->selectRoutine(std::nullopt);
                return;
            }
        }
        const std::optional<RoutineInfo> r = routine();
        const std::optional<double> lastRunAt = r && r->lastRun ? std::optional<double>(r->lastRun->at) : std::nullopt;
        // A new time, or a first one, means that the store knows of a run this list may lack. If
        // `at` moves from 1000 to 2000, the runs are loaded again.
        if (lastRunAt != m_lastRunAt) {
            m_lastRunAt = lastRunAt;
            m_store->startRoutineRunsLoad(m_routineID, true);
        }
        refreshHeader();
        refreshPanes();
        break;
    }
    case AppStore::Field::routineRunOutcomes: {
        const auto outcome = entryOf(m_store->routineRunOutcomes(), m_routineID);
        // A cleared outcome is also remembered here, though apply() ignores it. A later outcome
        // equal to the earlier one then counts as new.
        if (outcome != m_outcome) {
            m_outcome = outcome;
            apply(outcome);
        }
        refreshHeader();
        break;
    }
    case AppStore::Field::runningRoutineIDs: {
        const bool running = m_store->runningRoutineIDs().contains(m_routineID);
        if (running != m_isRunningInStore) {
            m_isRunningInStore = running;
            // Only the start of a run is handled here. Its end reaches the model through apply(),
            // which knows how the run went.
            if (running)
                changeModel([](RoutineSheetModel &m) {
                    m.isRunning = true;
                    m.selection = RoutineSheetSelection::running();
                });
        }
        refreshHeader();
        break;
    }
    case AppStore::Field::routineRunLoads: {
        const auto load = entryOf(m_store->routineRunLoads(), m_routineID);
        if (load != m_runsLoad) {
            m_runsLoad = load;
            applyRuns(load);
            refreshPanes();
        }
        break;
    }
    case AppStore::Field::routineFileLoads: {
        const auto load = entryOf(m_store->routineFileLoads(), m_routineID);
        if (load != m_filesLoad) {
            m_filesLoad = load;
            applyFiles(load);
            refreshPanes();
        }
        break;
    }
    case AppStore::Field::isReadOnly:
    case AppStore::Field::unavailableFeatures:
        refreshHeader();
        // The menu's source reads both fields, but its key does not change with them, so it has to
        // be told to read again.
        m_openIn->invalidate();
        break;
    case AppStore::Field::sessions:
        refreshPanes();
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ actions

void RoutineScreen::select(const RoutineSheetSelection &selection)
{
    // The model changes before the layout, so the detail already has its new content when it
    // replaces the list.
    changeModel([&selection](RoutineSheetModel &m) { m.selection = selection; });
    // In a narrow window an item opens the detail in place of the list. A group does not, so the
    // list stays in view.
    if (m_screenWidth < kNarrowLimit && selection.kind != RoutineSheetSelection::Kind::group) {
        m_showsDetailOnly = true;
        applyLayout();
    }
}

// Takes the model through by hand because changeModel cannot return a result. The return value
// tells the list whether the key was used; false leaves it to others.
bool RoutineScreen::press(RoutineSheetKey key)
{
    if (!m_shell)
        return false;
    RoutineSheetModel model = m_shell->routineSheetModel();
    const RoutineSheetKeyResult result = model.press(key);
    // Stored before the result is acted on, since opening a session may take the window away from
    // this routine.
    m_shell->setRoutineSheetModel(std::move(model));
    switch (result.kind) {
    case RoutineSheetKeyResult::Kind::handled:
        return true;
    case RoutineSheetKeyResult::Kind::ignored:
        return false;
    case RoutineSheetKeyResult::Kind::openSession:
        // Tests both weak pointers after the model was set, as that call notifies listeners.
        if (m_store && m_shell)
            m_store->select(result.sessionID, *m_shell);
        return true;
    }
    return false;
}

// A group is known by the number the list passes, and is open while that number is in the set.
void RoutineScreen::toggleGroup(double newestAt)
{
    changeModel([newestAt](RoutineSheetModel &m) {
        if (m.openGroups.contains(newestAt))
            m.openGroups.remove(newestAt);
        else
            m.openGroups.insert(newestAt);
    });
}

// Shows the run as started at once, without waiting for the store. The header's spinner follows
// the store's running IDs instead.
void RoutineScreen::runNow()
{
    if (!m_store)
        return;
    changeModel([](RoutineSheetModel &m) {
        m.isRunning = true;
        m.selection = RoutineSheetSelection::running();
    });
    // Whatever the request ends with reaches the model, also an outcome equal
    // to the one the store held, so the running state always ends.
    [](QPointer<RoutineScreen> self, QPointer<AppStore> store, QString id) -> QCoro::Task<void> {
        // The lambda is a temporary that is gone once the coroutine first suspends and returns.
        // Pointers and ID are therefore parameters, which the coroutine keeps, and not captures,
        // which would dangle.
        if (!store)
            co_return;
        QCoro::Task<RoutineRunOutcome> call = store->runRoutineNow(id);
        const RoutineRunOutcome outcome = co_await std::move(call);
        // The screen may have been closed during the wait. The run itself goes on without it.
        if (self)
            self->apply(outcome);
    }(QPointer<RoutineScreen>(this), m_store, m_routineID);
}

// Sends the wanted flag to the store and keeps any failure for the error line. When the store is
// read-only nothing is sent, and the switch has already been set back to the store's flag by its
// handler.
void RoutineScreen::setEnabledFlag(bool enabled)
{
    if (!m_store || m_store->isReadOnly())
        return;
    [](QPointer<RoutineScreen> self, QPointer<AppStore> store, QString id, bool on) -> QCoro::Task<void> {
        if (!store)
            co_return;
        std::optional<QString> failure;
        // A failure becomes text here, so no exception leaves a task that nobody awaits.
        try {
            QCoro::Task<void> call = store->setRoutineEnabled(id, on);
            co_await std::move(call);
        } catch (...) {
            failure = userFacingMessage(std::current_exception());
        }
        if (!self)
            co_return;
        // Success stores nullopt, which removes the message of an earlier failure.
        self->m_actionError = failure;
        self->refreshHeader();
    }(QPointer<RoutineScreen>(this), m_store, m_routineID, enabled);
}

// ------------------------------------------------------------ views

void RoutineScreen::refreshHeader()
{
    m_nowMs = m_clock.nowMs();
    const std::optional<RoutineInfo> r = routine();
    const bool dark = AppLook::current().isDark();
    const bool readOnly = !m_store || m_store->isReadOnly();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    colour(m_schedule, secondary);
    colour(m_error, AppPalette::color(PaletteColor::errorText, dark));
    m_title->setFont(appFont(TextStyle::headline));
    m_schedule->setFont(appFont(TextStyle::caption));
    m_error->setFont(appFont(TextStyle::caption));
    if (!r) {
        // The routine is not (or no longer) listed: nothing shows.
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            w->setVisible(false);
        return;
    }
    // Undoes the hiding above once the routine is listed again. Only direct children are touched,
    // so widgets inside the header and the body keep their own visibility; the error line is
    // decided at the end.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != m_error)
            w->setVisible(true);
    const QString title = RoutineText::shownName(*r);
    // The title gets a third of the screen but at least 40 points: 300 at a width of 900, and 40
    // at a width of 90. The tooltip keeps the full name.
    m_title->setText(QFontMetrics(m_title->font()).elidedText(title, Qt::ElideRight, std::max(40, width() / 3)));
    m_title->setToolTip(title);
    m_schedule->setText(RoutineText::sheetSchedule(*r, m_nowMs).shown());

    const QList<RoutineMenuEntry> entries
        = RoutineMenuEntry::visibleEntries(m_store ? m_store->unavailableFeatures() : QSet<QString>());
    const bool offersRun = entries.contains(RoutineMenuEntry { RoutineMenuEntry::Kind::runNow });
    const bool offersEdit = entries.contains(RoutineMenuEntry { RoutineMenuEntry::Kind::edit });
    const bool running = m_store && m_store->runningRoutineIDs().contains(m_routineID);
    m_runSlot->setVisible(offersRun);
    m_runNow->setVisible(!running);
    m_runSpinnerFrame->setVisible(running);
    // A routine with an error cannot be run, but it can still be edited.
    m_runNow->setEnabled(!r->error && !readOnly);
    m_edit->setVisible(offersEdit);
    m_edit->setEnabled(!readOnly);
    m_back->setVisible(m_layout == Layout::detail);
    // Navigation never depends on the store's read-only state.
    m_back->setEnabled(true);
    UserToggle::show(m_enabled, r->enabled);
    m_enabled->setEnabled(!readOnly);

    const std::optional<QString> error = summaryError();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
}

// Hands the panes the model together with the load states, so they can tell an empty list from one
// still loading or failed. A routine that is gone is passed to the detail as a blank one.
void RoutineScreen::refreshPanes()
{
    if (!m_shell)
        return;
    m_nowMs = m_clock.nowMs();
    const std::optional<RoutineInfo> r = routine();
    const RoutineSheetModel &model = m_shell->routineSheetModel();
    m_list->setContent(model, m_filesLoad, m_runsLoad, m_nowMs, m_zone);
    m_detail->setContent(r.value_or(RoutineInfo()), model, m_filesLoad, m_runsLoad, m_nowMs, m_zone);
    // The key names the selected file, so choosing another starts a fresh menu. Changes under the
    // same key are picked up by the invalidate() that follows.
    m_openIn->setSource(RoutineOpenMenu::key(m_routineID, RoutineOpenMenu::selectedFile(model)), [this] {
        const std::optional<RoutineInfo> r = routine();
        if (!m_store || !m_shell || !r)
            return RoutineOpenMenu();
        return RoutineOpenMenu::make(*r, RoutineOpenMenu::selectedFile(m_shell->routineSheetModel()),
            m_store->isReadOnly(), m_store->unavailableFeatures());
    });
    m_openIn->invalidate();
    // New runs or a new schedule may need an earlier redraw than the one planned.
    scheduleTick();
}

void RoutineScreen::applyLayout()
{
    // At kNarrowLimit and above both panes show. Below it m_showsDetailOnly picks one, and as
    // widening does not reset that flag, a window made narrow again returns to the same pane.
    Layout next = Layout::split;
    if (m_screenWidth < kNarrowLimit)
        next = m_showsDetailOnly ? Layout::detail : Layout::list;
    // m_layout may say split before a splitter exists, so that case also needs m_split to count as
    // done.
    if (next == m_layout && (next != Layout::split || m_split))
        return;
    // Read before the panes move, because hiding a widget or giving it a new parent takes its
    // focus away.
    const bool listHadFocus = m_list->hasFocus();
    auto *bodyLayout = static_cast<QVBoxLayout *>(m_body->layout());
    if (next == Layout::split) {
        bodyLayout->removeWidget(m_list);
        bodyLayout->removeWidget(m_detail);
        m_split = new ResizableSplit(m_list, m_detail, kSplitFractionKey, m_splits, kFractionLower, kFractionUpper,
            kDefaultFraction, kMinimumListWidth, m_body);
        m_split->setObjectName(QStringLiteral("routineSheet.split"));
        bodyLayout->addWidget(m_split);
        // Shown explicitly, as a pane may still be hidden from the narrow layout.
        m_list->show();
        m_detail->show();
        m_split->show();
    } else {
        if (m_split) {
            // Both panes leave the splitter before it is deleted, since a Qt parent deletes its
            // children.
            m_list->setParent(m_body);
            m_detail->setParent(m_body);
            delete m_split;
            m_split = nullptr;
            bodyLayout->addWidget(m_list);
            bodyLayout->addWidget(m_detail);
        }
        // Comes after setParent, which hides the widget it moves.
        m_list->setVisible(next == Layout::list);
        m_detail->setVisible(next == Layout::detail);
    }
    m_layout = next;
    // The focus stays in the list, or moves to the detail that replaces it.
    if (listHadFocus && m_list->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
    else if (listHadFocus && m_detail->isVisible())
        m_detail->setFocus(Qt::OtherFocusReason);
    m_back->setVisible(m_layout == Layout::detail);
}

void RoutineScreen::scheduleTick()
{
    // Times and the schedule change at most once a minute; a run less than a minute
    // old counts its seconds in the steps its caption shows.
    const double now = m_clock.nowMs();
    // The next full minute: 90,000 gives (1 + 1) * 60,000 = 120,000. Exactly on a minute, 120,000
    // gives 180,000, so the result lies after `now`.
    double next = (std::floor(now / 60'000.0) + 1) * 60'000.0;
    if (m_shell) {
        // A run dated in the future or a minute old or more is left to the minute tick.
        for (const RoutineRun &run : m_shell->routineSheetModel().runs)
            if (run.at <= now && now - run.at < 60'000.0)
                next = std::min(next, SessionRow::nextRedraw(now, run.at));
    }
    // The schedule line's countdown steps with the next run's own minute, as
    // the sidebar's caption does.
    if (const std::optional<RoutineInfo> r = routine())
        next = std::min(next, RoutineText::nextCountdownChange(*r, now));
    // A timer that fires no later than `next` will plan again itself, so the frequent calls from
    // refreshPanes do not restart it.
    if (m_tick.isActive() && m_tickAtMs <= next)
        return;
    m_tickAtMs = next;
    QPointer<RoutineScreen> self(this);
    // Rounded up so the timer does not fire just before the change: 1234.2 ms becomes 1235.
    m_tick = m_clock.schedule(qint64(std::ceil(next - now)), [self] {
        if (!self)
            return;
        self->refreshHeader();
        self->refreshPanes();
        // refreshPanes plans the next tick too, but returns early when the shell is gone. This
        // call keeps the header's times moving in that case.
        self->scheduleTick();
    });
}

void RoutineScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_screenWidth = event->size().width();
    // The layout goes first, because refreshHeader shows Back according to m_layout. The header
    // must follow even if the layout stays, as the title's share depends on the width.
    applyLayout();
    refreshHeader();
}

void RoutineScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show finds the flag unset, since the constructor has already started the loads.
    if (m_disappeared)
        startLoads();
}

void RoutineScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. The
    // routine is still open then, so its data stays.
    if (!event->spontaneous())
        disappear();
}

} // namespace halvery
