#include "ui/settings/SettingsSheet.h"

#include "store/app/AppController.h"
#include "store/hub/ServerHub.h"
#include "store/prefs/SettingsFile.h"
#include "store/shell/ShellState.h"
#include "ui/keys/GlobalChords.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/SheetSizeMemory.h"
#include "ui/kit/TitledSheet.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/shell/ShellDivider.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace halvery {

namespace {

// The page pane: each page view in it, the shown one and those kept hidden,
// covers it whole, so a hidden one is laid out at the size it will show at.
// It asks for the room the shown page asks for.
class SettingsPagePane : public QWidget
{
public:
    SettingsPagePane() { setObjectName(QStringLiteral("settings.pane")); }

    void place(QWidget *view)
    {
        view->setParent(this);
        view->setGeometry(rect());
    }
    QSize sizeHint() const override
    {
        const QWidget *shown = this->shown();
        return shown ? shown->sizeHint() : QWidget::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        const QWidget *shown = this->shown();
        return shown ? shown->minimumSizeHint().expandedTo(shown->minimumSize()) : QWidget::minimumSizeHint();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget *view : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            view->setGeometry(rect());
    }

private:
    [[nodiscard]] const QWidget *shown() const
    {
        for (const QWidget *view : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!view->isHidden())
                return view;
        }
        return nullptr;
    }
};

} // namespace

SettingsSheet::SettingsSheet(ServerHub &hub, Clock &clock, ShellState &shell, SettingsFile *sizes, QWidget *parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_clock(clock)
    , m_shell(&shell)
    , m_sizes(sizes)
    , m_menu(new SettingsMenu(hub, shell))
    , m_pane(new SettingsPagePane)
    , m_done(new QPushButton(QStringLiteral("Done")))
    , m_buildAhead(new QTimer(this))
{
    setObjectName(QStringLiteral("settings.sheet"));
    setWindowTitle(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *content = new QHBoxLayout;
    content->setSpacing(0);
    m_menu->setParent(this);
    content->addWidget(m_menu);
    content->addWidget(new ShellDivider(Qt::Vertical, this));
    m_pane->setParent(this);
    content->addWidget(m_pane, 1);
    layout->addLayout(content, 1);
    layout->addWidget(new ShellDivider(Qt::Horizontal, this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addStretch(1);
    m_done->setParent(this);
    m_done->setObjectName(QStringLiteral("settings.done"));
    m_done->setAutoDefault(false);
    bar->addWidget(m_done);
    layout->addLayout(bar);
    connect(m_done, &QPushButton::clicked, this, &SettingsSheet::dismiss);
    // Zero delay: a turn of the loop each, after what is already queued.
    m_buildAhead->setSingleShot(true);
    m_buildAhead->setInterval(0);
    connect(m_buildAhead, &QTimer::timeout, this, &SettingsSheet::buildNextPage);

    // Ctrl+W closes; Escape and Return are handled below (a search changes them).
    sheetCloseKeys(this, true, false, [this] { dismiss(); });

    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::settingsPage || field == ShellState::Field::settingsQuery
            || field == ShellState::Field::settingsResultID)
            sync();
    });
    connect(&hub, &ServerHub::connectionsChanged, this, [this] {
        // A server added, removed or renamed: pages are built anew (the shown
        // one, when its page went, is dropped with the kept ones).
        sync();
        dropKeptPages();
        // The pages to build ahead follow the new servers.
        m_plannedAhead = false;
        m_toBuild.clear();
        m_toShape.clear();
        if (isVisible())
            m_buildAhead->start();
    });
    // Add Server chosen again over the page of the server its form just
    // added starts a new, empty form: what is typed next never edits that
    // server (the menu keeps Add Server chosen over its page).
    connect(m_menu, &SettingsMenu::chosen, this, [this](const SettingsPage &page) {
        if (m_pageView && m_pageView->page() == page && m_pageView->showsAddedServer() && !m_hidden)
            showPage(page, std::nullopt);
    });
    // Presses, keys and focus inside the shown page mark it touched.
    qApp->installEventFilter(this);
    sync();
}

SettingsSheet::~SettingsSheet()
{
    qApp->removeEventFilter(this);
    if (m_window) {
        m_window->removeEventFilter(this);
        OutsideClickCloser::shared().remove(m_window);
    }
}

bool SettingsSheet::hasQuery() const
{
    return m_shell && SettingsCatalog::isSearching(m_shell->settingsQuery());
}

SettingsSelection SettingsSheet::selection() const
{
    return m_menu->selection();
}

void SettingsSheet::sync()
{
    const SettingsSelection sel = selection();
    const std::optional<QString> highlighted = sel.result ? std::optional(sel.result->rowKey) : std::nullopt;
    if (!sel.page) {
        leavePage();
        return;
    }
    if (m_pageView && m_pageView->page() == *sel.page) {
        if (m_pageView->highlightedRow() != highlighted)
            m_pageView->setHighlightedRow(highlighted);
        return;
    }
    if (m_hidden) {
        // A closed sheet only lets the former page go; the one the selection
        // lands on is built if the sheet shows again.
        leavePage();
        return;
    }
    showPage(*sel.page, highlighted);
}

void SettingsSheet::showPage(const SettingsPage &page, const std::optional<QString> &highlighted)
{
    leavePage();
    if (SettingsPageView *kept = m_kept.take(page.id())) {
        m_pageView = kept;
        m_pageView->revisit(highlighted);
        m_pageView->show();
        m_pane->updateGeometry();
        return;
    }
    m_pageView = new SettingsPageView(*m_hub, m_clock, page, highlighted);
    static_cast<SettingsPagePane *>(m_pane)->place(m_pageView);
    // Polished before it is laid out, as one built ahead is.
    m_pageView->ensurePolished();
    m_pageView->show();
    m_pane->updateGeometry();
}

void SettingsSheet::leavePage()
{
    SettingsPageView *view = std::exchange(m_pageView, nullptr);
    if (!view)
        return;
    // Another page: the former one's local state dropped with its view.
    if (view->wasTouched()) {
        delete view;
        return;
    }
    view->hide();
    if (SettingsPageView *older = m_kept.value(view->page().id()); older && older != view)
        delete older;
    m_kept.insert(view->page().id(), view);
}

void SettingsSheet::dropKeptPages()
{
    qDeleteAll(std::exchange(m_kept, {}));
}

bool SettingsSheet::isBuildingAhead() const
{
    return m_buildAhead->isActive();
}

QList<SettingsPage> SettingsSheet::pagesToBuildAhead() const
{
    if (!m_hub)
        return {};
    const SettingsCatalogInput input = SettingsCatalog::input(*m_hub, SettingsPageSections::updaterRuns());
    // The pages a first letter lands on, those most letters land on first;
    // then the menu's pages in its order.
    QList<SettingsPage> landed;
    QList<int> letters;
    for (const QChar letter : QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")) {
        const std::optional<SettingsPage> page
            = SettingsCatalog::selection(std::nullopt, QString(letter), std::nullopt, input).page;
        if (!page)
            continue;
        if (const qsizetype at = landed.indexOf(*page); at >= 0) {
            ++letters[at];
        } else {
            landed.append(*page);
            letters.append(1);
        }
    }
    QList<qsizetype> order(landed.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&letters](qsizetype a, qsizetype b) { return letters[a] > letters[b]; });
    QList<SettingsPage> pages;
    for (const qsizetype at : std::as_const(order))
        pages.append(landed[at]);
    for (const SettingsMenuRow &row : SettingsCatalog::menuRows(input)) {
        if (!pages.contains(row.page))
            pages.append(row.page);
    }
    return pages;
}

void SettingsSheet::buildNextPage()
{
    if (!m_hub || !isVisible())
        return;
    if (!m_plannedAhead) {
        // Planning is a turn of its own.
        m_plannedAhead = true;
        m_toBuild = pagesToBuildAhead();
        m_toShape = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        m_buildAhead->start();
        return;
    }
    if (m_toBuild.isEmpty() && !m_toShape.isEmpty()) {
        // Then the first rows of each first letter's results, a letter a turn.
        m_menu->prepareResults(m_toShape.left(1));
        m_toShape.remove(0, 1);
        if (!m_toShape.isEmpty())
            m_buildAhead->start();
        return;
    }
    while (!m_toBuild.isEmpty()) {
        const SettingsPage page = m_toBuild.takeFirst();
        if ((m_pageView && m_pageView->page() == page) || m_kept.contains(page.id()))
            continue;
        auto *view = new SettingsPageView(*m_hub, m_clock, page, std::nullopt);
        view->hide();
        static_cast<SettingsPagePane *>(m_pane)->place(view);
        view->prepareHidden();
        m_kept.insert(page.id(), view);
        break;
    }
    if (!m_toBuild.isEmpty() || !m_toShape.isEmpty())
        m_buildAhead->start();
}

void SettingsSheet::dismiss()
{
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && dialog != static_cast<QWidget *>(this)) {
        dialog->reject();
        return;
    }
    if (QWidget *w = window(); w != this)
        w->hide();
    else
        hide();
}

void SettingsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_hidden, false))
        sync();
    if (!m_plannedAhead || !m_toBuild.isEmpty() || !m_toShape.isEmpty())
        m_buildAhead->start();
    if (m_framed)
        return;
    m_framed = true;
    QWidget *sheet = window();
    if (sheet == this)
        return;
    m_window = sheet;
    if (m_sizes)
        new ResizableSheetFrame(sheet, ResizableSheetSize::standard(SheetSizeKey::settings), *m_sizes, m_clock);
    QPointer<SettingsSheet> self(this);
    OutsideClickCloser::shared().add(sheet, true, false, [self] {
        if (self)
            self->dismiss();
    });
    sheet->installEventFilter(this);
}

void SettingsSheet::hideEvent(QHideEvent *event)
{
    m_buildAhead->stop();
    m_hidden = true;
    // However the sheet went: no search and no highlighted result remain.
    if (m_shell) {
        m_shell->setSettingsQuery(QString());
        m_shell->setSettingsResultID(std::nullopt);
    }
    QWidget::hideEvent(event);
}

bool SettingsSheet::isPageField(const QWidget *widget) const
{
    if (!widget || !m_pane->isAncestorOf(widget))
        return false;
    // A read-only text (a licence) takes no Return of its own.
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget);
}

bool SettingsSheet::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
    case QEvent::Drop:
        if (m_pageView && watched->isWidgetType() && !m_pageView->wasTouched()
            && (watched == m_pageView || m_pageView->isAncestorOf(static_cast<QWidget *>(watched))))
            m_pageView->markTouched();
        break;
    default:
        break;
    }
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (plain && key->key() == Qt::Key_Escape) {
            if (hasQuery() && m_shell) {
                m_shell->setSettingsQuery(QString());
                m_shell->setSettingsResultID(std::nullopt);
            } else {
                dismiss();
            }
            return true;
        }
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Done is the default action only while no search is typed, and
            // never for a field of the page: Return there acts on the field
            // alone (adding a server shows its page, its pairing or its error).
            if (!hasQuery() && !isPageField(QApplication::focusWidget()))
                dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSheet::installKeyNames()
{
    // The catalog asks for its key names on every search: each is spelled
    // once (the table and its keys are fixed while the app runs).
    auto spelled = std::make_shared<QHash<QString, QString>>();
    SettingsCatalog::setShortcutDisplay([spelled](const QString &name) -> QString {
        if (const auto found = spelled->constFind(name); found != spelled->cend())
            return *found;
        QString display = name;
        if (name == QLatin1String("screenshotHotkey")) {
            display = ShortcutCatalog::display(
                ShortcutCatalog::screenshotHotkey().key, ShortcutCatalog::screenshotHotkey().modifiers);
        } else {
            for (const ShortcutInfo &info : ShortcutCatalog::all()) {
                if (QLatin1String(info.name) == name) {
                    display = ShortcutCatalog::display(info.key, info.modifiers);
                    break;
                }
            }
        }
        spelled->insert(name, display);
        return display;
    });
}

void SettingsSheet::installSheet(ShellViewFactories &factories)
{
    installKeyNames();
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::settings && context.controller.isBuilt()) {
            static SettingsFile sizes;
            return new SettingsSheet(
                context.controller.hub(), context.controller.clock(), context.shell, &sizes, context.parent);
        }
        return previous ? previous(context, kind) : nullptr;
    };
}

} // namespace halvery
