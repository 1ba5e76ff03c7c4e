#include "ui/settings/SettingsMenu.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerLights.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RowChrome.h"
#include "ui/kit/Symbols.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/shell/ShellDivider.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

QList<SettingsMenuKeys::Stop> SettingsMenuKeys::stops(const QStringList &rowIDs)
{
    QList<Stop> result { Field {} };
    for (const QString &id : rowIDs)
        result.append(id);
    return result;
}

namespace {

QColor secondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

// The dot of a server row: its light, else none.
std::optional<StatusDot> serverDot(ServerHub *hub, const SettingsPage &page)
{
    if (!hub || page.kind != SettingsPage::Kind::server)
        return std::nullopt;
    ServerConnection *connection = hub->connection(page.value);
    if (!connection)
        return std::nullopt;
    const bool dark = AppLook::current().isDark();
    const ServerLight light = lightOf(*connection);
    const PaletteColor color = light == ServerLight::Online ? PaletteColor::green
        : light == ServerLight::Offline                     ? PaletteColor::idle
                                                            : PaletteColor::caution;
    return StatusDot { AppPalette::color(color, dark), lightText(light) };
}

// One clickable row: glyph, title (and a caption line for results), painted
// with the shared row chrome.
class MenuRow : public QWidget
{
public:
    MenuRow(QString id, QString title, QString subtitle, QString symbol, std::optional<StatusDot> dot,
        QWidget *parent)
        : QWidget(parent)
        , id(std::move(id))
        , m_title(std::move(title))
        , m_subtitle(std::move(subtitle))
        , m_symbol(std::move(symbol))
        , m_dot(std::move(dot))
    {
        setObjectName(QStringLiteral("settings.menu.row"));
        setAccessibleName(m_title);
        setToolTip(m_dot ? m_dot->text : QString());
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString id;
    bool selected = false;
    bool focused = false;
    // Held from the press on the row to its release: the menu is not rebuilt meanwhile.
    bool pressed = false;
    std::function<void()> onClick;
    std::function<void()> onReleased;

    [[nodiscard]] const std::optional<StatusDot> &dot() const { return m_dot; }

    QSize sizeHint() const override
    {
        const int title = QFontMetrics(appFont(TextStyle::body)).height();
        const int sub = m_subtitle.isEmpty() ? 0 : 2 + QFontMetrics(appFont(TextStyle::caption)).height();
        return { 180, title + sub + 6 + (m_subtitle.isEmpty() ? 6 : 4) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppLook::current().accent();
        RowChrome::paintFolderRow(p, QRectF(rect()), selected, focused, accent);
        const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(RowChrome::kFolderRowPadding));
        const QRectF glyph(inner.left(), inner.top(), 24, inner.height());
        const QColor text = AppPalette::system(SystemColor::label, AppLook::current().isDark());
        if (m_dot) {
            m_dot->paint(p, glyph, appFont(TextStyle::caption2), secondary());
        } else {
            const double side = 15;
            Symbols::paint(p, QRectF(glyph.center().x() - side / 2, glyph.center().y() - side / 2, side, side),
                m_symbol, secondary());
        }
        const QRectF label(glyph.right() + 8, inner.top(), inner.right() - glyph.right() - 8, inner.height());
        const QFont titleFont = appFont(TextStyle::body);
        p.setFont(titleFont);
        p.setPen(text);
        if (m_subtitle.isEmpty()) {
            const QString shown = QFontMetrics(titleFont).elidedText(m_title, Qt::ElideMiddle, int(label.width()));
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, shown);
            return;
        }
        const QFont captionFont = appFont(TextStyle::caption);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int captionHeight = QFontMetrics(captionFont).height();
        const double top = label.center().y() - (titleHeight + 2 + captionHeight) / 2.0;
        p.drawText(QRectF(label.left(), top, label.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, int(label.width())));
        p.setFont(captionFont);
        p.setPen(secondary());
        p.drawText(QRectF(label.left(), top + titleHeight + 2, label.width(), captionHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(captionFont).elidedText(m_subtitle, Qt::ElideRight, int(label.width())));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            pressed = true;
        QWidget::mousePressEvent(event);
    }

    // A click is a press and a release on the same row.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !pressed)
            return QWidget::mouseReleaseEvent(event);
        pressed = false;
        if (rect().contains(event->position().toPoint()) && onClick)
            onClick();
        if (onReleased)
            onReleased();
    }

    void hideEvent(QHideEvent *event) override
    {
        pressed = false;
        QWidget::hideEvent(event);
    }

private:
    QString m_title;
    QString m_subtitle;
    QString m_symbol;
    std::optional<StatusDot> m_dot;
};

} // namespace

// The focusable list under the field: Up and Down move the highlight.
class SettingsMenuList : public QWidget
{
public:
    SettingsMenuList(SettingsMenu &menu, QWidget *parent)
        : QWidget(parent)
        , m_menu(menu)
    {
        setObjectName(QStringLiteral("settings.menu.list"));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
                m_menu.press(event->key() == Qt::Key_Down ? 1 : -1);
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
    // Focus changes only which row draws the keyboard highlight; the rows stay (a
    // click gives the list the focus on its press, and the row under it must get
    // the release).
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        m_menu.showFocus();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        m_menu.showFocus();
    }

private:
    SettingsMenu &m_menu;
};

SettingsMenu::SettingsMenu(ServerHub &hub, ShellState &shell, QWidget *parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_shell(&shell)
    , m_field(new SidebarSearchField(QStringLiteral("Search settings")))
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("settings.menu"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *fieldRow = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(16, 8, 16, 8);
    m_field->setObjectName(QStringLiteral("settings.search"));
    m_field->lineEdit()->setObjectName(QStringLiteral("settings.searchEdit"));
    m_field->setShell(&shell);
    m_field->setQuery(shell.settingsQuery());
    m_field->onMoveHighlight = [this](int step) { press(step); };
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldRow);
    layout->addWidget(new ShellDivider(Qt::Horizontal, this));

    m_scroll->setObjectName(QStringLiteral("settings.menu.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new SettingsMenuList(*this, nullptr);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(8, 4, 8, 4);
    m_rows->setSpacing(0);
    m_scroll->setWidget(m_list);
    QuietScrollBar::quiet(m_scroll);
    layout->addWidget(m_scroll, 1);

    // Ctrl+F: back to the field, the query kept.
    auto *searchKey = new QShortcut(ShortcutCatalog::sequence(AppShortcut::find), this);
    searchKey->setObjectName(QStringLiteral("settings.searchKey"));
    searchKey->setContext(Qt::WindowShortcut);
    searchKey->setWhatsThis(QStringLiteral("Search settings"));
    connect(searchKey, &QShortcut::activated, this, [this] {
        m_focusedRowID.reset();
        m_field->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        rebuild();
    });

    connect(m_field, &SidebarSearchField::queryChanged, this, [this](const QString &query) {
        if (m_shell)
            m_shell->setSettingsQuery(query);
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::settingsQuery:
            // Typing drops the keyboard highlight.
            m_focusedRowID.reset();
            if (m_shell && m_field->query() != m_shell->settingsQuery())
                m_field->setQuery(m_shell->settingsQuery());
            rebuild();
            break;
        case ShellState::Field::settingsPage:
        case ShellState::Field::settingsResultID:
            rebuild();
            break;
        case ShellState::Field::settingsFocusesSearch:
            if (m_shell && m_shell->settingsFocusesSearch())
                consumeFocusRequest();
            break;
        default:
            break;
        }
    });
    connect(&hub, &ServerHub::connectionsChanged, this, [this] {
        watchServers();
        rebuild();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SettingsMenu::rebuild);
    watchServers();
    rebuild();
}

QWidget *SettingsMenu::list() const
{
    return m_list;
}

void SettingsMenu::watchServers()
{
    for (const QMetaObject::Connection &link : std::as_const(m_serverLinks))
        disconnect(link);
    m_serverLinks.clear();
    if (!m_hub)
        return;
    for (ServerConnection *connection : m_hub->connections()) {
        m_serverLinks.append(connect(connection, &ServerConnection::entryChanged, this, &SettingsMenu::rebuild));
        m_serverLinks.append(connect(&connection->store(), &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::connection || field == AppStore::Field::hello
                || field == AppStore::Field::unavailableFeatures || field == AppStore::Field::pairingCodeUsedRevision)
                rebuild();
        }));
    }
}

SettingsCatalogInput SettingsMenu::input() const
{
    return m_hub ? SettingsCatalog::input(*m_hub, SettingsPageSections::updaterRuns()) : SettingsCatalogInput {};
}

SettingsSelection SettingsMenu::selection() const
{
    if (!m_shell)
        return {};
    return SettingsCatalog::selection(
        m_shell->settingsPage(), m_shell->settingsQuery(), m_shell->settingsResultID(), input());
}

bool SettingsMenu::isSearching() const
{
    return m_shell && SettingsCatalog::isSearching(m_shell->settingsQuery());
}

QStringList SettingsMenu::rowIDs() const
{
    QStringList ids;
    if (isSearching()) {
        for (const SettingsCatalogEntry &entry : selection().results)
            ids.append(entry.id);
    } else {
        for (const SettingsMenuRow &row : SettingsCatalog::menuRows(input()))
            ids.append(row.page.id());
    }
    return ids;
}

QWidget *SettingsMenu::rowWidget(const QString &id) const
{
    for (auto *row : m_list->findChildren<QWidget *>(QStringLiteral("settings.menu.row"))) {
        if (static_cast<MenuRow *>(row)->id == id)
            return row;
    }
    return nullptr;
}

bool SettingsMenu::showsNoMatch() const
{
    return m_list->findChild<QLabel *>(QStringLiteral("settings.menu.noMatch")) != nullptr;
}

void SettingsMenu::showFocus()
{
    const bool listFocused = m_list->hasFocus();
    for (auto *widget : m_list->findChildren<QWidget *>(QStringLiteral("settings.menu.row"))) {
        auto *row = static_cast<MenuRow *>(widget);
        const bool focused = listFocused && m_focusedRowID == row->id;
        if (row->focused != focused) {
            row->focused = focused;
            row->update();
        }
    }
}

void SettingsMenu::rebuild()
{
    if (m_rebuilding || !m_shell)
        return;
    // Never under a press: the row that took it gets its release first.
    const QList<QWidget *> rows = m_list->findChildren<QWidget *>(QStringLiteral("settings.menu.row"));
    if (std::any_of(rows.cbegin(), rows.cend(), [](QWidget *row) { return static_cast<MenuRow *>(row)->pressed; })) {
        m_rebuildsAfterPress = true;
        return;
    }
    m_rebuildsAfterPress = false;
    m_rebuilding = true;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A row may be rebuilding the menu from its own click: it goes later.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    const SettingsCatalogInput in = input();
    const SettingsSelection sel = selection();
    const bool listFocused = m_list->hasFocus();
    const QList<SettingsMenuRow> menu = SettingsCatalog::menuRows(in);
    auto addRow = [&](const QString &id, const QString &title, const QString &subtitle, const QString &symbol,
                      std::optional<StatusDot> dot, bool selected, std::function<void()> onClick) {
        auto *row = new MenuRow(id, title, subtitle, symbol, std::move(dot), m_list);
        row->selected = selected;
        row->focused = listFocused && m_focusedRowID == id;
        row->onClick = std::move(onClick);
        row->onReleased = [this] {
            if (m_rebuildsAfterPress)
                rebuild();
        };
        m_rows->addWidget(row);
    };
    if (isSearching()) {
        for (const SettingsCatalogEntry &entry : sel.results) {
            QString symbol = QStringLiteral("gearshape");
            for (const SettingsMenuRow &row : menu) {
                if (row.page == entry.page) {
                    symbol = row.symbol;
                    break;
                }
            }
            const QString id = entry.id;
            addRow(id, entry.title, settingsGroupTitle(entry.group) + QStringLiteral(" · ") + entry.pageTitle, symbol,
                std::nullopt, sel.result && sel.result->id == id, [this, id] {
                    m_focusedRowID.reset();
                    chooseRow(id);
                });
        }
        if (sel.results.isEmpty()) {
            auto *empty = new QLabel(QStringLiteral("No matching settings"), m_list);
            empty->setObjectName(QStringLiteral("settings.menu.noMatch"));
            empty->setAlignment(Qt::AlignCenter);
            QPalette p = empty->palette();
            p.setColor(QPalette::WindowText, secondary());
            empty->setPalette(p);
            empty->setContentsMargins(0, 24, 0, 0);
            m_rows->addWidget(empty);
        }
    } else {
        for (SettingsGroup group : allSettingsGroups()) {
            bool headed = false;
            for (const SettingsMenuRow &row : menu) {
                if (row.group != group)
                    continue;
                if (!headed) {
                    headed = true;
                    auto *header = new QLabel(settingsGroupTitle(group), m_list);
                    header->setObjectName(QStringLiteral("settings.menu.header"));
                    header->setFont(appFont(TextStyle::subheadline, FontWeight::semibold));
                    QPalette p = header->palette();
                    p.setColor(QPalette::WindowText, secondary());
                    header->setPalette(p);
                    header->setContentsMargins(6, 10, 6, 4);
                    m_rows->addWidget(header);
                }
                const QString id = row.page.id();
                addRow(id, row.title, QString(), row.symbol, serverDot(m_hub, row.page), sel.page == row.page,
                    [this, id] {
                        m_focusedRowID.reset();
                        chooseRow(id);
                    });
            }
        }
    }
    m_rows->addStretch(1);
    m_rebuilding = false;
    if (m_focusedRowID)
        keepInView(*m_focusedRowID);
}

void SettingsMenu::keepInView(const QString &id)
{
    QWidget *row = rowWidget(id);
    if (!row)
        return;
    m_list->adjustSize();
    const int margin = std::max(0, (m_scroll->viewport()->height() - row->sizeHint().height()) / 2);
    m_scroll->ensureWidgetVisible(row, 0, margin);
}

void SettingsMenu::chooseRow(const QString &id)
{
    if (!m_shell)
        return;
    const SettingsSelection sel = selection();
    if (isSearching()) {
        for (const SettingsCatalogEntry &entry : sel.results) {
            if (entry.id == id) {
                m_shell->setSettingsPage(entry.page);
                m_shell->setSettingsResultID(entry.id);
                return;
            }
        }
        return;
    }
    for (const SettingsMenuRow &row : SettingsCatalog::menuRows(input())) {
        if (row.page.id() == id) {
            m_shell->setSettingsPage(row.page);
            m_shell->setSettingsResultID(std::nullopt);
            return;
        }
    }
}

void SettingsMenu::press(int step)
{
    const QList<SettingsMenuKeys::Stop> stops = SettingsMenuKeys::stops(rowIDs());
    const std::optional<SettingsMenuKeys::Stop> current = m_focusedRowID
        ? std::optional<SettingsMenuKeys::Stop>(*m_focusedRowID)
        : std::optional<SettingsMenuKeys::Stop>(SettingsMenuKeys::Field {});
    const std::optional<SettingsMenuKeys::Stop> next = KeyboardStops::neighbour(current, stops, step, false);
    if (!next)
        return;
    if (const QString *id = std::get_if<QString>(&*next)) {
        m_focusedRowID = *id;
        m_list->setFocus(Qt::OtherFocusReason);
        chooseRow(*id);
    } else {
        m_focusedRowID.reset();
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
    rebuild();
}

void SettingsMenu::consumeFocusRequest()
{
    if (!m_shell || !m_shell->settingsFocusesSearch())
        return;
    m_shell->setSettingsFocusesSearch(false);
    m_focusedRowID.reset();
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    rebuild();
}

void SettingsMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    consumeFocusRequest();
}

} // namespace halvery
