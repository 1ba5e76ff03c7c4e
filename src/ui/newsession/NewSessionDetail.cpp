/*
 * Shows either a placeholder or one folder's page, and keeps that page in step with the current
 * server and folder. build() makes the widgets once; follow() then compares the store and the
 * folder path with what is shown, and on a difference starts the loads and replaces the options
 * form. m_path is the key for this: while it matches, a call of follow() refreshes just the texts
 * and the error line. Loads are reported to the shell state while the column is visible, and
 * withdrawn when it hides or loses its folder.
 */
#include "ui/newsession/NewSessionDetail.h"

#include "net/api/WorkspaceAPI.h"
#include "net/text/MarkedText.h"
#include "store/app/AppStore.h"
#include "store/composer/MentionSource.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/newsession/FolderDefaultsModel.h"
#include "store/newsession/StoreWorkspace.h"
#include "store/newsession/TypedFolderPath.h"
#include "store/shell/ShellState.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/FolderOptionsForm.h"
#include "ui/newsession/LaunchPickers.h"
#include "ui/newsession/PastSessionsList.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// reportLoading() and clearLoading() have to use the same two keys, or a load would stay reported.
const QString kAgentsKey = QStringLiteral("agents");
const QString kDefaultsKey = QStringLiteral("folderDefaults");

// The folder's path on one line, cut at the head.
class HeadElidedLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    // The label's own text is the cut version, so the full path is kept apart and offered as the
    // tooltip.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    // A QLabel asks for at least the width of its text, which would keep the column from getting
    // narrower than the path. The small fixed width lets it shrink and cut instead.
    QSize minimumSizeHint() const override { return { 40, QLabel::minimumSizeHint().height() }; }

protected:
    // Cut again from the full path, so that a wider label gets back what a narrower one lost.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideLeft, std::max(0, width()))); }
    QString m_full;
};

// "Folder defaults" with a chevron that turns when open.
class DisclosureButton final : public QToolButton
{
public:
    // Checked means open. The state lives in the button itself; what opens is connected to toggled
    // in build().
    explicit DisclosureButton(const QString &title, QWidget *parent)
        : QToolButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(appFont(TextStyle::body));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // With a chevron frame of 12 and a title 100 wide this is 12 + 4 + 100 + 4 = 120. paintEvent
    // starts the text after the same frame and gap of 4.
    QSize sizeHint() const override
    {
        return { int(DisclosureChevron::kFrameWidth) + 4 + fontMetrics().horizontalAdvance(text()) + 4,
            fontMetrics().height() + 6 };
    }

protected:
    // Draws the whole button without the base class, so the style adds no frame or checked
    // background.
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppLook::current().isDark();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DisclosureChevron::paint(p, QRectF(0, 0, DisclosureChevron::kFrameWidth, height()), isChecked(), true,
            AppPalette::system(SystemColor::secondaryLabel, dark));
        p.setPen(AppPalette::system(SystemColor::label, dark));
        p.setFont(font());
        const QRect text = rect().adjusted(int(DisclosureChevron::kFrameWidth) + 4, 0, 0, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, this->text());
        if (hasFocus()) {
            p.setPen(QPen(AppLook::current().accent(), 2));
            // Inset by half the pen's width of 2, so the ring is not clipped at the widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
};

} // namespace

// The store function is moved into m_store, so the body has to use the member: the parameter may
// be empty by then.
NewSessionDetail::NewSessionDetail(
    ShellState &shell, Clock &clock, AgentPickerModel &picker, std::function<AppStore *()> store, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_shellGuard(&shell)
    , m_clock(clock)
    , m_store(std::move(store))
    , m_defaults(new FolderDefaultsModel(this))
    , m_agents(new FolderAgentsModel(this))
{
    setObjectName(QStringLiteral("newSessionDetailColumn"));
    // Has to come before the pickers, which are put into the page's column that build() creates.
    build();
    m_pickers = new LaunchPickers(m_shell, *m_defaults, *m_agents, picker, m_store, m_page->widget());
    // Index 1 lies between the header and the folder defaults. The cast holds because build()
    // gives the column a QVBoxLayout; another kind of layout there would break it.
    static_cast<QVBoxLayout *>(m_page->widget()->layout())->insertWidget(1, m_pickers);
    connect(m_agents, &FolderAgentsModel::changed, this, &NewSessionDetail::reportLoading);
    connect(m_defaults, &FolderDefaultsModel::changed, this, &NewSessionDetail::reportLoading);
    // Picks up a folder chosen before this widget existed. Its loads are not reported yet, as the
    // widget is not visible; showEvent does that.
    follow();
}

NewSessionDetail::~NewSessionDetail() = default;

void NewSessionDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads that began while the column was hidden were held back by the visibility check and are
    // reported now.
    reportLoading();
}

void NewSessionDetail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The sheet closed: the page's loads are no longer the window's.
    clearLoading();
}

// Makes both pages once, empty of folder data. The options form is missing here because follow()
// makes a new one for each folder it loads.
void NewSessionDetail::build()
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Centred in the column.
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("newSessionDetailPlaceholder"));
    auto *centre = new QVBoxLayout(m_placeholder);
    centre->addStretch();
    centre->addWidget(SheetParts::emptyContent(QStringLiteral("Pick a folder"), QStringLiteral("folder"),
        QStringLiteral("Then start a new session or resume a past one."), m_placeholder));
    centre->addStretch();
    m_stack->addWidget(m_placeholder);

    m_page = new QScrollArea(this);
    m_page->setObjectName(QStringLiteral("newSessionFolderPage"));
    m_page->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport and there is no horizontal scrolling, so long
    // names and paths have to be cut to fit.
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(m_page);
    column->setObjectName(QStringLiteral("newSessionFolderPageColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *header = new QWidget(column);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(2);
    m_name = new MarkedTextLabel(header);
    m_name->setObjectName(QStringLiteral("newSessionFolderName"));
    m_name->setFont(appFont(TextStyle::headline));
    selectableByPointer(m_name);
    // A long name is cut to the column rather than widening it.
    m_name->setElideMode(Qt::ElideRight);
    headerLayout->addWidget(m_name);
    auto *path = new HeadElidedLabel(header);
    path->setObjectName(QStringLiteral("newSessionFolderPath"));
    path->setFont(appFont(TextStyle::caption));
    followLookColor(
        path, QPalette::WindowText, [](bool dark) { return AppPalette::system(SystemColor::secondaryLabel, dark); });
    // Kept as a plain QLabel, since the eliding class is local to this file; follow() casts it
    // back, so nothing else may be stored here.
    m_pathLabel = path;
    headerLayout->addWidget(path);
    layout->addWidget(header);

    // The launch pickers go here (index 1).

    auto *defaults = new QWidget(column);
    auto *defaultsLayout = new QVBoxLayout(defaults);
    defaultsLayout->setContentsMargins(0, 0, 0, 0);
    defaultsLayout->setSpacing(0);
    m_disclosure = new DisclosureButton(QStringLiteral("Folder defaults"), defaults);
    m_disclosure->setObjectName(QStringLiteral("newSessionFolderDefaults"));
    m_disclosure->setAccessibleName(QStringLiteral("Folder defaults"));
    defaultsLayout->addWidget(m_disclosure);
    m_formSlot = new QWidget(defaults);
    m_formLayout = new QVBoxLayout(m_formSlot);
    m_formLayout->setContentsMargins(0, 8, 0, 0);
    // Closed to begin with, matching the unchecked disclosure button.
    m_formSlot->setVisible(false);
    defaultsLayout->addWidget(m_formSlot);
    // toggled also fires when setChecked changes the state, so setDefaultsOpen() opens the slot by
    // the same way as a click.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) { m_formSlot->setVisible(open); });
    layout->addWidget(defaults);

    m_error = formCaption(QString(), TextTone::red, column);
    m_error->setObjectName(QStringLiteral("newSessionStoreError"));
    m_error->setVisible(false);
    layout->addWidget(m_error);

    auto *past = new QWidget(column);
    auto *pastLayout = new QVBoxLayout(past);
    pastLayout->setContentsMargins(0, 0, 0, 0);
    pastLayout->setSpacing(6);
    auto *pastHeader = new QLabel(QStringLiteral("Past sessions"), past);
    pastHeader->setObjectName(QStringLiteral("newSessionPastSessionsHeader"));
    pastHeader->setFont(appFont(TextStyle::subheadline, FontWeight::semibold));
    new ColumnFrameReporter(pastHeader, &m_shell, pastHeader->objectName());
    pastLayout->addWidget(pastHeader);
    m_pastSessions = new PastSessionsList(m_shell, m_clock, past);
    // Looks up the column's onStarted when it is called, so the owner can set it after
    // construction. The check is needed because calling an empty std::function throws.
    m_pastSessions->onStarted = [this] {
        if (onStarted)
            onStarted();
    };
    pastLayout->addWidget(m_pastSessions);
    layout->addWidget(past);
    // Keeps the parts at the top when they are shorter than the viewport.
    layout->addStretch();

    // Handed over once its layout is in place, as QScrollArea requires; the scroll area owns the
    // column from here on.
    m_page->setWidget(column);
    QuietScrollBar::quiet(m_page);
    m_stack->addWidget(m_page);
}

bool NewSessionDetail::showsPage() const
{
    return m_stack->currentWidget() == m_page;
}

std::shared_ptr<WorkspaceAPI> NewSessionDetail::workspace() const
{
    if (AppStore *store = m_store ? m_store() : nullptr)
        return workspaceOf(*store);
    static const auto missing = std::make_shared<MissingWorkspaceAPI>();
    return missing;
}

void NewSessionDetail::setDefaultsOpen(bool open)
{
    m_disclosure->setChecked(open);
}

void NewSessionDetail::setSearchText(const QString &text)
{
    m_pastSessions->setQuery(TypedFolderPath::trimmedBlanks(text));
}

// Safe to call repeatedly: work is done for what differs from the last call. The order matters, as
// the store is settled first, then the error line that reads it, then the folder.
void NewSessionDetail::follow()
{
    AppStore *store = m_store ? m_store() : nullptr;
    const std::optional<FolderEntry> &folder = m_shell.newSessionFolder();
    // A folder counts only together with a store, so a set path also means that store is not null
    // further down.
    const std::optional<QString> path = store && folder ? std::optional<QString>(folder->path) : std::nullopt;
    // m_shownStore is a QPointer and turns null when its store is destroyed. Resetting m_path
    // below matters when two servers both have, say, /srv/app: the paths would compare equal and
    // the old server's page would stay.
    if (store != m_shownStore) {
        // The old store may live on; without this its changes would still refresh the column. On
        // the first call the connection is empty and nothing happens.
        disconnect(m_storeLink);
        m_shownStore = store;
        if (store) {
            m_storeLink = connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
                if (field == AppStore::Field::lastError)
                    refreshError();
                // The default model's version and the recent agents come
                // from the server's sessions.
                if (field == AppStore::Field::sessions) {
                    m_pickers->refresh();
                    m_pickers->agentPicker()->syncPicker();
                }
            });
        }
        // Another server: nothing of the old one's folder stays.
        m_path.reset();
    }
    // Reads m_shownStore, so it has to follow the update above.
    refreshError();
    if (!path) {
        m_stack->setCurrentWidget(m_placeholder);
        if (m_path) {
            // Reset before the models are stopped: if they signal a change meanwhile,
            // reportLoading() finds no path and reports nothing.
            m_path.reset();
            m_agents->cancel();
            m_defaults->setPath(std::nullopt, workspace());
            m_pastSessions->clear();
            delete m_form;
            // Nulled so that optionsForm() gives no dangling pointer and the next delete does
            // nothing.
            m_form = nullptr;
        }
        clearLoading();
        return;
    }
    m_stack->setCurrentWidget(m_page);
    // The server's names for the folder, hidden characters as marks.
    m_name->setMarkedText(MarkedText::name(folder->name));
    static_cast<HeadElidedLabel *>(m_pathLabel)->setFullText(MarkedText::name(folder->path).shown());
    // Same server and same folder: the running loads go on and the options form is not rebuilt.
    if (m_path == path)
        return;
    m_path = path;
    // One object for the loads, the past sessions and the form, so they all speak to the same
    // server.
    const std::shared_ptr<WorkspaceAPI> calls = workspace();
    // Cleared first, so the model goes from no path to the new one even if the path text equals
    // the last one on another server.
    m_defaults->setPath(std::nullopt, calls);
    m_defaults->setPath(path, calls);
    m_agents->load(calls, *path, QPointer<MentionSource>(&store->mentions()));
    m_pastSessions->setFolder(calls, QPointer<AppStore>(store), *path);
    // The options form is keyed by the folder: a new one per folder.
    delete m_form;
    m_form = new FolderOptionsForm(calls, *path, false, QPointer<AppStore>(store), m_formSlot);
    m_formLayout->addWidget(m_form);
    // The callback holds the calls and the path by value, so a save reloads the folder its form
    // was made for. Deleting the form drops the connection.
    connect(m_form, &FolderOptionsForm::saved, this,
        [this, calls, reloaded = *path] { m_defaults->reload(calls, reloaded); });
    // Called directly as well as through the changed signals, so the loads just started show up
    // whether or not a signal came.
    reportLoading();
}

// A null store, including one destroyed since, has no error and hides the line.
void NewSessionDetail::refreshError()
{
    AppStore *store = m_shownStore;
    const std::optional<QString> error = store ? store->lastError() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// Needs a shown folder, a living shell state and a visible column. The guard is tested because
// m_shell is a plain reference and cannot tell that its object is gone.
void NewSessionDetail::reportLoading()
{
    if (!m_path || !m_shellGuard || !isVisible())
        return;
    m_shell.setNewSessionLoading(kAgentsKey, m_agents->isLoading());
    m_shell.setNewSessionLoading(kDefaultsKey, m_defaults->isLoading());
}

// Checks neither path nor visibility: hideEvent calls it when the column is already hidden, and
// follow() after m_path was reset.
void NewSessionDetail::clearLoading()
{
    if (!m_shellGuard)
        return;
    m_shell.setNewSessionLoading(kAgentsKey, false);
    m_shell.setNewSessionLoading(kDefaultsKey, false);
}

} // namespace halvery
