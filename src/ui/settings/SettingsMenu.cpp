/*
 * Runs the settings menu: a search field over one self-painted list that shows grouped pages or
 * search results. The page, the query and the chosen result live in ShellState; clicks and arrow
 * keys write them through chooseRow(), and the shell's change signal brings rebuild(), which makes
 * the rows anew from the catalog and hands them to the list. The keyboard highlight,
 * m_focusedRowID, belongs to the menu and is passed on with the rows. A mouse press on a row holds
 * rebuild() off until the release.
 */
#include "ui/settings/SettingsMenu.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerLights.h"
#include "store/pairing/PairingModel.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RowChrome.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/list/AccessibleRows.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/shell/ShellDivider.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QStaticText>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

// The field is a stop like the rows and comes first: rows a and b give Field, a, b. That lets the
// arrow keys lead from the field into the list and back.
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
    // Other pages show their symbol instead, as does a server page whose connection the hub no
    // longer has.
    if (!hub || page.kind != SettingsPage::Kind::server)
        return std::nullopt;
    ServerConnection *connection = hub->connection(page.value);
    if (!connection)
        return std::nullopt;
    const bool dark = AppLook::current().isDark();
    const ServerLight light = lightOf(*connection);
    // Green for online, idle for offline; any other light counts as caution.
    const PaletteColor color = light == ServerLight::Online ? PaletteColor::green
        : light == ServerLight::Offline                     ? PaletteColor::idle
                                                            : PaletteColor::caution;
    StatusDot dot;
    // The colour is fixed here for the current look, so a look change has to rebuild the items,
    // not just repaint them.
    dot.color = AppPalette::color(color, dark);
    dot.text = lightText(light);
    return dot;
}

} // namespace

// The rows under the field, painted in one widget from a laid-out list: group
// headers and page rows, or result rows (a caption line under the title), or
// the no-match text. Focusable: Up and Down move the highlight. A click is a
// press and a release on the same row; the rows may be replaced between the
// two (the press moves the focus here), so the row is found again by its id.
// Assistive technology reads it as a list of the rows in view: the headers
// and the no-match text as they read, a row by its title (a server row's
// light in words after it, a result row's place after it), the chosen row
// selected, and a row's press choosing it as a click does.
class SettingsMenuList : public QWidget, public AccessibleRows
{
public:
    // One line of the list. The menu fills the texts, the dot and the selection; top and height
    // are worked out by setItems(). Headers and the no-match text have an empty id, and a
    // non-empty subtitle makes a row two lines high.
    struct Item
    {
        enum class Kind { header, row, noMatch };
        Kind kind = Kind::row;
        QString id;
        QString title;
        QString subtitle {};
        QString symbol {};
        std::optional<StatusDot> dot {};
        bool selected = false;
        int top = 0;
        int height = 0;
    };
    // rectOf() and prepareResultLines() both take the side margins from here; the widths they lead
    // to have to agree.
    static constexpr int kMarginX = 8;
    static constexpr int kMarginY = 4;

    SettingsMenuList(SettingsMenu &menu, QWidget *parent)
        : QWidget(parent)
        , m_menu(menu)
    {
        // The class has no meta-object of its own to be found by: it is found
        // by its type, before anything here makes assistive technology ask for it.
        static const bool installed = [] {
            // Installed once for the process, by the static's initialiser. Qt may ask it about
            // objects of other kinds, so the cast picks out this list and a null answer leaves the
            // rest to other factories.
            QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
                auto *list = object && object->isWidgetType() ? dynamic_cast<SettingsMenuList *>(object) : nullptr;
                return list ? AccessibleRowList::make(list, list, kAccessibleName) : nullptr;
            });
            return true;
        }();
        Q_UNUSED(installed);
        setObjectName(QStringLiteral("settings.menu.list"));
        setAccessibleName(kAccessibleName);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    static inline const QString kAccessibleName = QStringLiteral("Settings menu");

    // Stacks the items from the top margin down and takes them over. Heights of 30 and 28 give
    // tops of 4 and 34 and a content height of 66. Listeners are told only of what really changed,
    // since rebuild() calls this often with the same rows.
    void setItems(QList<Item> items)
    {
        const QFontMetrics body(appFont(TextStyle::body));
        const QFontMetrics caption(appFont(TextStyle::caption));
        const QFontMetrics header(appFont(TextStyle::subheadline, FontWeight::semibold));
        int y = kMarginY;
        for (Item &item : items) {
            item.top = y;
            switch (item.kind) {
            case Item::Kind::header:
                // The 14 are the insets paintEvent() leaves around a header, 10 above and 4 below.
                item.height = labelHeight(header, item.title) + 14;
                break;
            case Item::Kind::row:
                // A result row holds title, a gap of 2 and caption, plus 10 of padding.
                // prepareResults() counts rows with the same sum, so change both together.
                item.height = item.subtitle.isEmpty() ? body.height() + 12 : body.height() + 2 + caption.height() + 10;
                break;
            case Item::Kind::noMatch:
                // paintEvent() starts the text 24 below the item's top. The widget's own font is
                // measured here and used there.
                item.height = labelHeight(fontMetrics(), item.title) + 24;
                break;
            }
            y += item.height;
        }
        // Taken before the old items are replaced, to compare the ids afterwards.
        QStringList idsBefore;
        for (const Item &item : std::as_const(m_items))
            idsBefore.append(accessibleID(item));
        m_items = std::move(items);
        // A new layout is asked for only when the height differs; otherwise a repaint does.
        if (m_contentHeight != y + kMarginY) {
            m_contentHeight = y + kMarginY;
            updateGeometry();
        }
        update();
        QString chosen;
        QStringList ids;
        for (const Item &item : std::as_const(m_items)) {
            ids.append(accessibleID(item));
            if (item.kind == Item::Kind::row && item.selected)
                chosen = item.id;
        }
        // The order counts too. A new title, dot or selection on the same ids doesn't count as new
        // rows.
        if (ids != idsBefore)
            AccessibleRowList::rowsChanged(this);
        // exchange() stores the new choice and yields the old one, so a rebuild that keeps the
        // chosen row stays silent. With no chosen row the id is empty, and announce() drops it.
        if (chosen != std::exchange(m_chosenRow, chosen))
            announce(chosen);
    }
    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    // The height a one-line label of that text takes.
    static int labelHeight(const QFontMetrics &metrics, const QString &text)
    {
        return metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter, text).height();
    }
    // Headers and the no-match text are passed over. An unknown id gives an empty rectangle, which
    // keepInView() takes as nothing to scroll to.
    [[nodiscard]] QRect rowRect(const QString &id) const
    {
        for (const Item &item : m_items) {
            if (item.kind == Item::Kind::row && item.id == id)
                return rectOf(item);
        }
        return {};
    }
    [[nodiscard]] bool isPressed() const { return m_pressedID.has_value(); }
    void setFocusedRow(const std::optional<QString> &id)
    {
        // Each rebuild passes the highlight again, so an unchanged one must do nothing. When it
        // goes away the last announcement is forgotten, and landing on the same row later is heard
        // again.
        if (m_focusedRow != id) {
            m_focusedRow = id;
            update();
            // Assistive technology hears the row the keyboard highlight lands on.
            if (id)
                announce(*id);
            else
                m_announced.clear();
        }
    }

    // AccessibleRows
    [[nodiscard]] QStringList accessibleRowIDs() const override
    {
        // Only what the scroll area leaves visible counts, which is why scrolling reports changed
        // rows. A hidden list has an empty region and so no rows.
        const QRect shown = visibleRegion().boundingRect();
        QStringList ids;
        for (const Item &item : m_items) {
            if (rectOf(item).intersects(shown))
                ids.append(accessibleID(item));
        }
        return ids;
    }
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override
    {
        // Looks at all the items, also those scrolled out of view, unlike accessibleRowIDs().
        return accessibleItem(rowID) != nullptr;
    }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override
    {
        const Item *item = accessibleItem(rowID);
        if (!item)
            return {};
        QStringList name { item->title };
        if (item->kind == Item::Kind::row && item->dot && !item->dot->text.isEmpty())
            name.append(item->dot->text);
        // Splits at the separator rebuild() puts between group and page: title T with subtitle "G
        // · P" reads "T, G, P". Change the two together.
        if (!item->subtitle.isEmpty())
            name.append(item->subtitle.split(QStringLiteral(" · ")));
        return name.join(QStringLiteral(", "));
    }
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override
    {
        const Item *item = accessibleItem(rowID);
        return item ? rectOf(*item) : QRect();
    }
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override
    {
        const Item *item = accessibleItem(rowID);
        // Headers and the no-match text answer nullopt: they have no selected state, rather than
        // being unselected.
        return item && item->kind == Item::Kind::row ? std::optional(item->selected) : std::nullopt;
    }
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override
    {
        const Item *item = accessibleItem(rowID);
        return item && item->kind == Item::Kind::row;
    }
    void accessibleRowOpen(const QString &rowID) override
    {
        // The id comes from outside and may be stale or name a header; neither may take the focus.
        if (!accessibleRowOpens(rowID))
            return;
        // As a click: the list takes the focus and the row is chosen.
        setFocus(Qt::OtherFocusReason);
        m_menu.clickRow(rowID);
    }

    QSize sizeHint() const override { return { 180, m_contentHeight }; }
    // The full content height is the minimum, so the scroll area scrolls the list instead of
    // squeezing it. The zero width lets it follow a narrow viewport.
    QSize minimumSizeHint() const override { return { 0, m_contentHeight }; }

protected:
    // Tells assistive technology of the row chosen or highlighted, once.
    void announce(const QString &id)
    {
        // The chosen row and the highlighted row are announced on separate paths. When an arrow
        // key makes them the same row, the second call stops here.
        if (id.isEmpty() || id == m_announced)
            return;
        m_announced = id;
        AccessibleRowList::currentChanged(this, id);
    }
    // A row is read by its id; a header and the no-match text by their texts.
    [[nodiscard]] static QString accessibleID(const Item &item)
    {
        switch (item.kind) {
        case Item::Kind::header:
            return QStringLiteral("group:") + item.title;
        case Item::Kind::noMatch:
            return QStringLiteral("no-match");
        case Item::Kind::row:
            break;
        }
        return item.id;
    }
    // The pointer leads into m_items and holds only until the next setItems(). The same goes for
    // rowAt().
    [[nodiscard]] const Item *accessibleItem(const QString &rowID) const
    {
        for (const Item &item : m_items) {
            if (accessibleID(item) == rowID)
                return &item;
        }
        return nullptr;
    }
    [[nodiscard]] QRect rectOf(const Item &item) const
    {
        // A list narrower than its two margins gets a width of 0, not a negative one.
        return { kMarginX, item.top, std::max(0, width() - 2 * kMarginX), item.height };
    }
    [[nodiscard]] const Item *rowAt(const QPoint &at) const
    {
        for (const Item &item : m_items) {
            if (item.kind == Item::Kind::row && rectOf(item).contains(at))
                return &item;
        }
        return nullptr;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        const QColor accent = AppLook::current().accent();
        const QColor text = AppPalette::system(SystemColor::label, dark);
        const QColor dim = secondary();
        const QFont body = appFont(TextStyle::body);
        const QFont caption = appFont(TextStyle::caption);
        const QFontMetrics bodyMetrics(body);
        const QFontMetrics captionMetrics(caption);
        const bool listFocused = hasFocus();
        for (const Item &item : std::as_const(m_items)) {
            const QRect bounds = rectOf(item);
            // Items lie in order from top to bottom, so nothing after the first one below the
            // exposed area needs painting.
            if (bounds.top() > event->rect().bottom())
                break;
            if (!bounds.intersects(event->rect()))
                continue;
            if (item.kind == Item::Kind::header) {
                p.setFont(appFont(TextStyle::subheadline, FontWeight::semibold));
                p.setPen(dim);
                p.drawText(bounds.adjusted(6, 10, -6, -4), Qt::AlignLeft | Qt::AlignVCenter, item.title);
                continue;
            }
            if (item.kind == Item::Kind::noMatch) {
                p.setFont(font());
                p.setPen(dim);
                p.drawText(bounds.adjusted(0, 24, 0, 0), Qt::AlignCenter, item.title);
                continue;
            }
            // The highlight shows only while the list has the focus; m_focusedRow itself outlasts
            // a focus change.
            const bool focused = listFocused && m_focusedRow == item.id;
            RowChrome::paintFolderRow(p, QRectF(bounds), item.selected, focused, accent);
            const QRectF inner = QRectF(bounds).marginsRemoved(QMarginsF(RowChrome::kFolderRowPadding));
            const QRectF glyph(inner.left(), inner.top(), 24, inner.height());
            // A narrow exposure (the overlay scroll bar's strip) leaves most of
            // a row's glyph and texts outside: only what it reaches is drawn.
            const QRectF exposed = QRectF(event->rect()).adjusted(-2, -2, 2, 2);
            const QRectF label(glyph.right() + 8, inner.top(), inner.right() - glyph.right() - 8, inner.height());
            // A dot takes the symbol's place. If there is a dot, the symbol isn't drawn.
            if (glyph.intersects(exposed) && item.dot) {
                item.dot->paint(p, glyph, appFont(TextStyle::caption2), dim);
            } else if (glyph.intersects(exposed)) {
                const double side = 15;
                Symbols::paint(p, QRectF(glyph.center().x() - side / 2, glyph.center().y() - side / 2, side, side),
                    item.symbol, dim);
            }
            if (!label.intersects(exposed))
                continue;
            p.setFont(body);
            p.setPen(text);
            if (item.subtitle.isEmpty()) {
                drawLine(p, Line::menuTitle, item.title, body, label);
                continue;
            }
            const int titleHeight = bodyMetrics.height();
            const int captionHeight = captionMetrics.height();
            // Centres title, gap and caption as one block: heights of 16, 2 and 13 make 31, so the
            // block starts 15.5 above the middle.
            const double top = label.center().y() - (titleHeight + 2 + captionHeight) / 2.0;
            drawLine(p, Line::resultTitle, item.title, body, QRectF(label.left(), top, label.width(), titleHeight));
            p.setFont(caption);
            p.setPen(dim);
            drawLine(p, Line::resultCaption, item.subtitle, caption,
                QRectF(label.left(), top + titleHeight + 2, label.width(), captionHeight));
        }
    }

    // The rows' texts, elided to the label's width and shaped once: a key that
    // brings back rows already seen draws them without shaping them again.
    enum class Line { menuTitle, resultTitle, resultCaption };
    void drawLine(QPainter &p, Line kind, const QString &text, const QFont &font, const QRectF &box)
    {
        // The reference points into m_lines and is good until the next line() call, which may
        // clear or grow the hash. The width is cut to an int just as prepareResultLines() does it.
        const QStaticText &shaped = line(kind, text, font, int(box.width()));
        p.drawStaticText(QPointF(box.left(), box.top() + (box.height() - QFontMetrics(font).height()) / 2.0), shaped);
    }
    // Gives the shaped text from the cache, shaping it on first use. The key holds no font or
    // width: the kind stands for the font, and a new width or look clears the cache. A caller must
    // therefore use one font per kind.
    const QStaticText &line(Line kind, const QString &text, const QFont &font, int width)
    {
        const quint64 generation = AppLook::current().generation();
        // The cache holds lines of one width and one look generation, so a change of either
        // empties it. The limit of 2000 keeps long typing from growing it without end.
        if (width != m_linesWidth || generation != m_linesGeneration || m_lines.size() > 2000) {
            m_lines.clear();
            m_linesWidth = width;
            m_linesGeneration = generation;
        }
        // The kind belongs to the key because the same text is elided in the middle as a menu
        // title but at the end as a result title.
        const auto key = std::pair(int(kind), text);
        auto found = m_lines.find(key);
        if (found == m_lines.end()) {
            QStaticText shaped(
                QFontMetrics(font).elidedText(text, kind == Line::menuTitle ? Qt::ElideMiddle : Qt::ElideRight, width));
            shaped.setTextFormat(Qt::PlainText);
            shaped.setPerformanceHint(QStaticText::AggressiveCaching);
            // Does the layout now, with the untransformed matrix, so that the first paint needn't.
            shaped.prepare(QTransform(), font);
            found = m_lines.insert(key, shaped);
        }
        return *found;
    }

public:
    // Shapes, without painting, the lines of result rows (title, subtitle)
    // as painting them at the list's width would.
    void prepareResultLines(const QList<std::pair<QString, QString>> &rows)
    {
        const QFont body = appFont(TextStyle::body);
        const QFont caption = appFont(TextStyle::caption);
        // Repeats the geometry of paintEvent() to get the same label width. If the two differed,
        // the first paint would see a new width and throw the prepared lines away. The height of
        // 40 has no effect on the width.
        const QRectF bounds(kMarginX, 0, std::max(0, width() - 2 * kMarginX), 40);
        const QRectF inner = bounds.marginsRemoved(QMarginsF(RowChrome::kFolderRowPadding));
        const QRectF glyph(inner.left(), inner.top(), 24, inner.height());
        const int labelWidth = int(inner.right() - glyph.right() - 8);
        for (const auto &[title, subtitle] : rows) {
            line(Line::resultTitle, title, body, labelWidth);
            line(Line::resultCaption, subtitle, caption, labelWidth);
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const Item *item = rowAt(help->pos());
            // Only a row with a dot has a tip, the light in words. Handing over the row's
            // rectangle makes the tip go once the pointer leaves the row.
            if (item && item->dot && !item->dot->text.isEmpty())
                QToolTip::showText(help->globalPos(), item->dot->text, this, rectOf(*item));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        // Only the id is kept, as a pointer to the item might not outlast the press. A press
        // beside the rows leaves m_pressedID empty, and its release goes to the base class.
        if (const Item *item = rowAt(event->position().toPoint()))
            m_pressedID = item->id;
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressedID)
            return QWidget::mouseReleaseEvent(event);
        // The press is cleared before the menu is called; otherwise rebuild() would still find the
        // list pressed and put itself off again. The id is a copy, since clickRow() can replace
        // the items.
        const QString id = *std::exchange(m_pressedID, std::nullopt);
        const Item *item = rowAt(event->position().toPoint());
        const bool clicked = item && item->id == id;
        // A release on another row or on none chooses nothing, but a rebuild put off during the
        // press still has to run.
        if (clicked)
            m_menu.clickRow(id);
        else
            m_menu.pressReleased();
    }

    void hideEvent(QHideEvent *event) override
    {
        // The release may not arrive once the list is hidden, and a press left standing would keep
        // rebuild() from running.
        m_pressedID.reset();
        QWidget::hideEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // The arrows of the number pad carry the keypad modifier and count as well. With Shift,
        // Ctrl or Alt the key goes to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
                m_menu.press(event->key() == Qt::Key_Down ? 1 : -1);
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
    // Focus changes only which row draws the keyboard highlight.
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    SettingsMenu &m_menu;
    QList<Item> m_items;
    // Matches what setItems() works out for an empty list: 4 above and 4 below, so 8.
    int m_contentHeight = 2 * kMarginY;
    std::optional<QString> m_focusedRow;
    // The row shown chosen, and the row assistive technology last heard of.
    QString m_chosenRow;
    QString m_announced;
    // Held from the press on a row to its release: the menu is not rebuilt meanwhile.
    std::optional<QString> m_pressedID;
    // Shaped lines by kind and full, unelided text; line() fills and clears them.
    QHash<std::pair<int, QString>, QStaticText> m_lines;
    int m_linesWidth = -1;
    quint64 m_linesGeneration = 0;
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
    // Set before queryChanged is connected below, so taking over the shell's query isn't sent back
    // to it.
    m_field->setQuery(shell.settingsQuery());
    // Up and Down in the field take the same path as in the list, with the field as the starting
    // stop.
    m_field->onMoveHighlight = [this](int step) { press(step); };
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldRow);
    layout->addWidget(new ShellDivider(Qt::Horizontal, this));

    m_scroll->setObjectName(QStringLiteral("settings.menu.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself takes no focus, which leaves it to the field and the list.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new SettingsMenuList(*this, nullptr);
    m_scroll->setWidget(m_list);
    // Scrolling brings other rows into view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_list,
        [this] { AccessibleRowList::rowsChanged(m_list); });
    QuietScrollBar::quiet(m_scroll);
    layout->addWidget(m_scroll, 1);

    // Ctrl+F: back to the field, the query kept.
    auto *searchKey = new QShortcut(ShortcutCatalog::sequence(AppShortcut::find), this);
    searchKey->setObjectName(QStringLiteral("settings.searchKey"));
    searchKey->setContext(Qt::WindowShortcut);
    searchKey->setWhatsThis(QStringLiteral("Search settings"));
    connect(searchKey, &QShortcut::activated, this, [this] {
        // Dropped before the rebuild below, which would otherwise hand the old highlight to the
        // list and scroll to it.
        m_focusedRowID.reset();
        m_field->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        rebuild();
    });

    connect(m_field, &SidebarSearchField::queryChanged, this, [this](const QString &query) {
        // The rows aren't rebuilt here but on the shell's change signal, so typing and a query set
        // elsewhere take the same way.
        if (m_shell)
            m_shell->setSettingsQuery(query);
    });
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::settingsQuery:
            // Typing drops the keyboard highlight.
            m_focusedRowID.reset();
            // Typing has already put the text into the field. Comparing first means only a query
            // set elsewhere is written to it.
            if (m_shell && m_field->query() != m_shell->settingsQuery())
                m_field->setQuery(m_shell->settingsQuery());
            rebuild();
            break;
        case ShellState::Field::settingsPage:
        case ShellState::Field::settingsResultID:
            rebuild();
            break;
        case ShellState::Field::settingsFocusesSearch:
            // Taking the request sets the flag back to false, and the change signal from that must
            // not start it again; the check stops it.
            if (m_shell && m_shell->settingsFocusesSearch())
                consumeFocusRequest();
            break;
        default:
            break;
        }
    });
    connect(&hub, &ServerHub::connectionsChanged, this, [this] {
        // Links first, then rows, so changes of a new connection are followed from here on.
        watchServers();
        rebuild();
    });
    // Row heights come from the fonts and the dots hold ready colours, so a repaint alone would
    // keep the old look.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SettingsMenu::rebuild);
    watchServers();
    rebuild();
}

QWidget *SettingsMenu::list() const
{
    return m_list;
}

// Ties rebuild() to what a server's row shows. It is called again whenever the connections change,
// so the earlier links are dropped first; a connection that stays would otherwise rebuild the menu
// several times per change.
void SettingsMenu::watchServers()
{
    for (const QMetaObject::Connection &link : std::as_const(m_serverLinks))
        disconnect(link);
    m_serverLinks.clear();
    if (!m_hub)
        return;
    for (ServerConnection *connection : m_hub->connections()) {
        m_serverLinks.append(connect(connection, &ServerConnection::entryChanged, this, &SettingsMenu::rebuild));
        // A row's light reads the pairing as well as the socket.
        if (PairingModel *pairing = connection->pairing()) {
            for (auto signal : { &PairingModel::isPairedChanged, &PairingModel::needsPairingChanged })
                m_serverLinks.append(connect(pairing, signal, this, &SettingsMenu::rebuild));
        }
        // Other store fields are passed over: a change of hidden notices, for one, doesn't rebuild
        // the menu.
        m_serverLinks.append(connect(&connection->store(), &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::connection || field == AppStore::Field::hello
                || field == AppStore::Field::unavailableFeatures || field == AppStore::Field::pairingCodeUsedRevision)
                rebuild();
        }));
    }
}

// Gathered anew at each call, so nothing is cached that could go stale. Once the hub is gone the
// input is empty.
SettingsCatalogInput SettingsMenu::input() const
{
    return m_hub ? SettingsCatalog::input(*m_hub, SettingsPageSections::updaterRuns()) : SettingsCatalogInput {};
}

// Worked out from the shell's page, query and result id each time it is asked; the menu keeps no
// copy of the choice.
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

// Result ids while searching, page ids otherwise, the same ids rebuild() gives its rows, as the
// highlight is matched by id. They are read from the catalog and not from the list, whose items
// may be behind while a press holds the rebuild off.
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

QRect SettingsMenu::rowRect(const QString &id) const
{
    return m_list->rowRect(id);
}

// Asks the items in the list, so it tells what is shown, not what the current query would give.
bool SettingsMenu::showsNoMatch() const
{
    const auto &items = m_list->items();
    return std::any_of(items.cbegin(), items.cend(),
        [](const SettingsMenuList::Item &item) { return item.kind == SettingsMenuList::Item::Kind::noMatch; });
}

void SettingsMenu::showFocus()
{
    m_list->setFocusedRow(m_focusedRowID);
}

void SettingsMenu::clickRow(const QString &id)
{
    // A row chosen by click or by assistive technology ends the keyboard highlight; the next arrow
    // key starts from the field again.
    m_focusedRowID.reset();
    chooseRow(id);
    pressReleased();
}

void SettingsMenu::pressReleased()
{
    // Runs only a rebuild that was put off. If choosing the row has already caused one, the flag
    // is false and it isn't done twice.
    if (m_rebuildsAfterPress)
        rebuild();
}

void SettingsMenu::rebuild()
{
    // The calls below can deliver events and signals; one that leads back here must not replace
    // the rows halfway.
    if (m_rebuilding || !m_shell)
        return;
    // Never under a press: the row that took it gets its release first.
    if (m_list->isPressed()) {
        // Several changes during one press add up to a single rebuild, which pressReleased()
        // starts.
        m_rebuildsAfterPress = true;
        return;
    }
    m_rebuildsAfterPress = false;
    m_rebuilding = true;
    using Item = SettingsMenuList::Item;
    const SettingsCatalogInput in = input();
    const SettingsSelection sel = selection();
    const QList<SettingsMenuRow> menu = SettingsCatalog::menuRows(in);
    QList<Item> items;
    if (isSearching()) {
        items.reserve(sel.results.size());
        for (const SettingsCatalogEntry &entry : sel.results) {
            // Kept when the result's page has no row in the menu; otherwise the page's own symbol
            // is used.
            QString symbol = QStringLiteral("gearshape");
            for (const SettingsMenuRow &row : menu) {
                if (row.page == entry.page) {
                    symbol = row.symbol;
                    break;
                }
            }
            items.append({ Item::Kind::row, entry.id, entry.title,
                settingsGroupTitle(entry.group) + QStringLiteral(" · ") + entry.pageTitle, symbol, std::nullopt,
                sel.result && sel.result->id == entry.id });
        }
        // Tied to the search: a menu without a query never shows the no-match text.
        if (sel.results.isEmpty())
            items.append({ Item::Kind::noMatch, QString(), QStringLiteral("No matching settings"), {}, {}, {} });
    } else {
        for (SettingsGroup group : allSettingsGroups()) {
            bool headed = false;
            for (const SettingsMenuRow &row : menu) {
                if (row.group != group)
                    continue;
                // The header waits for the group's first row, so a group without rows has none.
                if (!headed) {
                    headed = true;
                    items.append({ Item::Kind::header, QString(), settingsGroupTitle(group), {}, {}, {} });
                }
                items.append({ Item::Kind::row, row.page.id(), row.title, QString(), row.symbol,
                    serverDot(m_hub, row.page), sel.page == row.page });
            }
        }
    }
    const int heightBefore = m_list->sizeHint().height();
    m_list->setItems(std::move(items));
    // A hidden scroll area gets its range when it is laid out for showing.
    if (m_list->sizeHint().height() != heightBefore && m_scroll->isVisible()) {
        // The scroll range follows the rows now, not a turn later: the
        // overlay thumb then repaints in the same frame as the rows, not in
        // a frame of its own over the list's edge.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    }
    // After setItems(), so the highlight falls on the new rows.
    m_list->setFocusedRow(m_focusedRowID);
    m_rebuilding = false;
    // Only the keyboard highlight scrolls the list. A click has cleared it, so the clicked row
    // stays where it is under the pointer.
    if (m_focusedRowID)
        keepInView(*m_focusedRowID);
}

// Shapes the rows a query would show, before it is set, so that painting them finds the lines
// ready. The shell isn't touched; the query goes straight to the catalog, with no page and no
// chosen result.
void SettingsMenu::prepareResults(const QString &query)
{
    // Needs a visible list, as the lines are elided to its present width.
    if (!m_shell || !m_list->isVisible())
        return;
    const SettingsCatalogInput in = input();
    const SettingsSelection sel = SettingsCatalog::selection(std::nullopt, query, std::nullopt, in);
    const int rowHeight
        = QFontMetrics(appFont(TextStyle::body)).height() + 2 + QFontMetrics(appFont(TextStyle::caption)).height() + 10;
    // The rows that fit, plus one for a row cut off at the edge: a viewport of 600 with rows of 45
    // gives 13 + 1 = 14. Rows further down are shaped when they are painted.
    const qsizetype shown = m_scroll->viewport()->height() / std::max(1, rowHeight) + 1;
    QList<std::pair<QString, QString>> rows;
    for (const SettingsCatalogEntry &entry : sel.results) {
        if (rows.size() >= shown)
            break;
        // The subtitle must be put together exactly as in rebuild(), since the text is the cache
        // key.
        rows.append({ entry.title, settingsGroupTitle(entry.group) + QStringLiteral(" · ") + entry.pageTitle });
    }
    m_list->prepareResultLines(rows);
}

void SettingsMenu::keepInView(const QString &id)
{
    const QRect row = m_list->rowRect(id);
    // The highlighted row may have left the list, for example with its server.
    if (row.isEmpty())
        return;
    // The list takes its new height first, so the row can be scrolled to.
    m_list->resize(m_list->width(), std::max(m_list->minimumSizeHint().height(), m_scroll->viewport()->height()));
    // The margin puts the row in the middle: a viewport of 400 and a row of 30 give 185, and 15 +
    // 185 = 200 is half the viewport. Near the ends the scroll range limits this, and a row taller
    // than the viewport gets a margin of 0.
    const int margin = std::max(0, (m_scroll->viewport()->height() - row.height()) / 2);
    m_scroll->ensureVisible(row.center().x(), row.center().y(), 0, row.height() / 2 + margin);
}

void SettingsMenu::chooseRow(const QString &id)
{
    if (!m_shell)
        return;
    // A local copy, because the setters below can run rebuild() through the shell's signal. An id
    // that matches no row changes nothing and emits nothing.
    const SettingsSelection sel = selection();
    if (isSearching()) {
        for (const SettingsCatalogEntry &entry : sel.results) {
            if (entry.id == id) {
                const SettingsPage page = entry.page;
                m_shell->setSettingsPage(page);
                m_shell->setSettingsResultID(entry.id);
                // Emitted last, when page and result id are both in the shell, so a listener reads
                // the finished state.
                Q_EMIT chosen(page);
                return;
            }
        }
        return;
    }
    for (const SettingsMenuRow &row : SettingsCatalog::menuRows(input())) {
        if (row.page.id() == id) {
            const SettingsPage page = row.page;
            m_shell->setSettingsPage(page);
            // A page chosen from the menu has no search result to point at, so one left from an
            // earlier search is cleared.
            m_shell->setSettingsResultID(std::nullopt);
            Q_EMIT chosen(page);
            return;
        }
    }
}

// Moves the highlight by one stop and chooses the row it lands on, so the page follows the arrow
// keys. No highlight counts as standing on the field.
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
        // Set before chooseRow(), whose change to the shell may rebuild the rows and hand the
        // highlight on.
        m_focusedRowID = *id;
        // The list paints the highlight only while it has the focus, so the focus moves along even
        // when the key came from the field.
        m_list->setFocus(Qt::OtherFocusReason);
        chooseRow(*id);
    } else {
        m_focusedRowID.reset();
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
    // Needed even if the shell didn't change, such as on the way back to the field: this is what
    // passes the new highlight to the list.
    rebuild();
}

void SettingsMenu::consumeFocusRequest()
{
    if (!m_shell || !m_shell->settingsFocusesSearch())
        return;
    // Cleared first, so the request is served once and the change signal this causes finds nothing
    // left to do.
    m_shell->setSettingsFocusesSearch(false);
    m_focusedRowID.reset();
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    rebuild();
}

void SettingsMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Serves a request that was made before the menu was shown.
    consumeFocusRequest();
}

} // namespace halvery
