/*
 * Shows a button that opens a searchable popup for choosing the agent of a new session, or none.
 * The row list keeps no choice of its own: it is refilled with groups, query, selection and
 * highlight, and reports a click as a stop. The popup passes arrow keys, Return and Escape on
 * through callbacks. The picker turns these into changes on AgentPickerModel or ShellState, and
 * their changed signals lead back to refreshPopup, which fills, sizes or hides the popup. Whether
 * the popup is open is decided by the model, so a popup that hides by itself must report back to
 * it.
 */
#include "ui/newsession/AgentPicker.h"

#include "store/app/AppStore.h"
#include "store/newsession/AgentPickerModel.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/shell/ShellState.h"
#include "ui/composer/SuggestionGroupHeader.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RowChrome.h"
#include "ui/kit/Symbols.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

constexpr int kIconSize = 16;
constexpr int kRowSpacing = 8;

// The floor of 18 leaves room for the 16 pixel icon when the body font is small: a font height of
// 15 still gives 18, while 22 gives 22.
int rowLineHeight()
{
    return std::max(QFontMetrics(appFont(TextStyle::body)).height(), 18);
}

} // namespace

// ---------------------------------------------------------------- list

AgentPickerList::AgentPickerList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    AccessibleRowList::install("halvery::AgentPickerList", QStringLiteral("Agents"));
    setObjectName(QStringLiteral("agentPickerList"));
    // Row rectangles are reported relative to the viewport, so every scroll step moves them and
    // has to be announced.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AccessibleRowList::rowsChanged(this); });
    setFrameShape(QFrame::NoFrame);
    // Keyboard focus stays in the search field, which handles the arrow keys and Return; a click
    // on a row must not take it away.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    QuietScrollBar::quiet(this);
    // A new look can bring another font size, so the rows are measured again before they are
    // repainted.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        layoutItems();
        viewport()->update();
    });
}

// Rebuilds the flat row list from scratch: the None row first, then each group's header followed
// by its agents. A foldable group of five agents gives six items when open and one when closed.
void AgentPickerList::setContent(const QList<AgentGroup> &groups, const QString &query,
    const std::optional<QString> &selected, const AgentPickerStop &highlight)
{
    QList<Item> items;
    Item none;
    none.kind = Item::Kind::none;
    none.stop = AgentPickerStop::none();
    none.title = QStringLiteral("None");
    none.isCurrent = !selected;
    items.append(none);
    for (const AgentGroup &group : groups) {
        Item header;
        header.kind = group.isFoldable ? Item::Kind::foldHeader : Item::Kind::header;
        header.title = group.title.shown();
        header.isOpen = group.isOpen;
        header.count = group.rows.size();
        // Only foldable headers get a stop, as plain headers can't be highlighted or picked. Code
        // that compares stops therefore checks the item's kind first.
        if (group.isFoldable)
            header.stop = AgentPickerStop::fold(group.kind.key);
        items.append(header);
        if (group.isFoldable && !group.isOpen)
            continue;
        for (const AgentRow &row : group.rows) {
            Item agent;
            agent.kind = Item::Kind::agent;
            agent.stop = AgentPickerStop::agent(row.name);
            agent.title = row.shownName.shown();
            agent.description = row.description.shown();
            // An unset selection equals no name, so when None is current no agent row is.
            agent.isCurrent = selected == row.name;
            items.append(agent);
        }
    }
    // The message needs a query that is more than blanks. Without one, an empty group list shows
    // just the None row; with one, the message stands below it.
    if (!query.trimmed().isEmpty() && groups.isEmpty()) {
        Item empty;
        empty.kind = Item::Kind::empty;
        empty.title = QStringLiteral("No matching agents");
        items.append(empty);
    }
    m_items = std::move(items);
    // Compared before m_highlight is overwritten, so that the current row is announced only when
    // the highlight really changed.
    const bool moved = m_highlight != highlight;
    m_highlight = highlight;
    // Positions must be set before the row change is announced, because accessibleRowRect reads
    // top and height from the items.
    layoutItems();
    updateGeometry();
    viewport()->update();
    AccessibleRowList::rowsChanged(this);
    // Comes after the new items are in place, since a row id is an index into m_items.
    if (moved) {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const Item &item = m_items.at(i);
            if (item.kind != Item::Kind::header && item.kind != Item::Kind::empty && item.stop == m_highlight)
                AccessibleRowList::currentChanged(this, QStringLiteral("row:%1").arg(i));
        }
    }
}

// Turns an id such as "row:3" into 3. A wrong prefix, text that is no number, a negative number or
// an index past the end gives -1, which callers must test before using at(). Ids are positions, so
// after the next setContent the same id may mean another row.
qsizetype AgentPickerList::indexOfRow(const QString &rowID) const
{
    if (!rowID.startsWith(QLatin1String("row:")))
        return -1;
    bool ok = false;
    const qsizetype index = QStringView(rowID).mid(4).toLongLong(&ok);
    return ok && index >= 0 && index < m_items.size() ? index : -1;
}

QStringList AgentPickerList::accessibleRowIDs() const
{
    QStringList ids;
    ids.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        ids << QStringLiteral("row:%1").arg(i);
    return ids;
}

// Joins the parts a sighted user sees in the row: an agent reads as "title, description, chosen",
// a fold header as "title, 3 agents". The parts that don't apply are left out.
QString AgentPickerList::accessibleRowName(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return {};
    const Item &item = m_items.at(index);
    QStringList parts { item.title };
    if (!item.description.isEmpty())
        parts << item.description;
    if (item.kind == Item::Kind::foldHeader)
        parts << (item.count == 1 ? QStringLiteral("1 agent") : QStringLiteral("%1 agents").arg(item.count));
    if (item.isCurrent)
        parts << QStringLiteral("chosen");
    return parts.join(QStringLiteral(", "));
}

// Item tops are measured from the start of the content, so the scroll value is subtracted: a row
// at 120 with the list scrolled by 100 is reported at 20. Rows scrolled out of view get rectangles
// outside the viewport.
QRect AgentPickerList::accessibleRowRect(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return {};
    const Item &item = m_items.at(index);
    return { kPadding, item.top - verticalScrollBar()->value(), viewport()->width() - 2 * kPadding, item.height };
}

// No value means the row can't be folded at all, which differs from false, a fold that is closed.
std::optional<bool> AgentPickerList::accessibleRowExpanded(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0 || m_items.at(index).kind != Item::Kind::foldHeader)
        return std::nullopt;
    return m_items.at(index).isOpen;
}

// Current here means the keyboard highlight, not the chosen agent; the choice is spoken as part of
// the row's name instead.
std::optional<bool> AgentPickerList::accessibleRowCurrent(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return std::nullopt;
    const Item &item = m_items.at(index);
    if (item.kind == Item::Kind::header || item.kind == Item::Kind::empty)
        return std::nullopt;
    return item.stop == m_highlight;
}

bool AgentPickerList::accessibleRowIsHeading(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    return index >= 0 && m_items.at(index).kind == Item::Kind::header;
}

bool AgentPickerList::accessibleRowOpens(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    return index >= 0 && m_items.at(index).kind != Item::Kind::header && m_items.at(index).kind != Item::Kind::empty;
}

// accessibleRowOpens also rejects unknown ids, so the index passed to at() is valid. The row then
// takes the same path as a mouse click.
void AgentPickerList::accessibleRowOpen(const QString &rowID)
{
    if (accessibleRowOpens(rowID))
        Q_EMIT picked(m_items.at(indexOfRow(rowID)).stop);
}

// Stacks the items from kPadding downwards and stores each one's top and height, which painting,
// hit testing, scrolling and accessibility all read. It must run again whenever the items or the
// fonts change.
void AgentPickerList::layoutItems()
{
    const int line = rowLineHeight();
    // These sample headers exist only to be measured; their text is never painted.
    const int headerHeight = int(SuggestionGroupHeader { QStringLiteral("x"), std::nullopt }.height());
    const int foldHeight
        = int(SuggestionGroupHeader { QStringLiteral("x"), SuggestionGroupHeader::Fold { true, 1 } }.height());
    const QMargins pad = RowChrome::kKeyboardRowPadding;
    int y = kPadding;
    for (Item &item : m_items) {
        item.top = y;
        switch (item.kind) {
        case Item::Kind::none:
        case Item::Kind::agent:
            item.height = pad.top() + line + pad.bottom();
            break;
        case Item::Kind::header:
            // The 8 above the title matches the offset paintEvent uses for this kind. A title 14
            // high gives a row of 24, so the next item starts 24 lower.
            item.height = 8 + headerHeight + 2;
            break;
        case Item::Kind::foldHeader:
            item.height = pad.top() + foldHeight + pad.bottom();
            break;
        case Item::Kind::empty:
            item.height = 8 + QFontMetrics(appFont(TextStyle::body)).height();
            break;
        }
        y += item.height;
    }
    updateScrollBar();
}

int AgentPickerList::contentHeight() const
{
    // Before the first setContent there are no items, and just the two paddings count.
    return m_items.isEmpty() ? 2 * kPadding : m_items.last().top + m_items.last().height + kPadding;
}

QSize AgentPickerList::sizeHint() const
{
    return { AgentPickerPopup::kWidth, std::min(contentHeight(), kMaxHeight) };
}

// The range is what doesn't fit: content of 500 in a viewport of 300 scrolls from 0 to 200, and
// content that fits gives 0. It depends on both heights, so layoutItems and resizeEvent both call
// it.
void AgentPickerList::updateScrollBar()
{
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
}

void AgentPickerList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// Scrolls only as far as needed to show the row whole. With a viewport of 300 at value 0, a row at
// 310 with height 30 ends at 340, so the value becomes 40. A row already in view, or a stop that
// isn't listed, changes nothing.
void AgentPickerList::scrollToStop(const AgentPickerStop &stop)
{
    for (const Item &item : m_items) {
        if (item.kind == Item::Kind::header || item.kind == Item::Kind::empty || item.stop != stop)
            continue;
        QScrollBar *bar = verticalScrollBar();
        if (item.top < bar->value())
            bar->setValue(item.top);
        else if (item.top + item.height > bar->value() + viewport()->height())
            bar->setValue(item.top + item.height - viewport()->height());
        return;
    }
}

void AgentPickerList::paintEvent(QPaintEvent *)
{
    const bool dark = AppLook::current().isDark();
    const QColor primary = AppPalette::system(SystemColor::label, dark);
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    const QColor accent = AppLook::current().accent();
    const QFont body = appFont(TextStyle::body);
    const QFontMetrics fm(body);
    QPainter p(viewport());
    // Moves the painter by the scroll value, so the rows below can be drawn at their stored
    // content positions.
    p.translate(0, -verticalScrollBar()->value());
    const int x = kPadding;
    const int width = viewport()->width() - 2 * kPadding;
    const QMargins pad = RowChrome::kKeyboardRowPadding;
    for (const Item &item : m_items) {
        const QRect row(x, item.top, width, item.height);
        const bool highlighted
            = item.kind != Item::Kind::header && item.kind != Item::Kind::empty && item.stop == m_highlight;
        switch (item.kind) {
        case Item::Kind::none:
        case Item::Kind::agent: {
            RowChrome::paintKeyboardRow(p, QRectF(row), highlighted, accent);
            const QRect inner = row.marginsRemoved(pad);
            // QRect::center() lies half a pixel above the true middle when the height is odd,
            // which the added 0.5 makes up for. An inner height of 19 from 0 has center 9, so the
            // icon starts at 1.5 and leaves 1.5 below.
            Symbols::paint(p, QRectF(inner.left(), inner.center().y() - kIconSize / 2.0 + 0.5, kIconSize, kIconSize),
                item.kind == Item::Kind::none ? QStringLiteral("circle.slash") : QStringLiteral("person.crop.square"),
                secondary);
            // Room for the check mark is kept in every row, chosen or not, so texts end at the
            // same edge and don't shift when the choice changes.
            const int checkLeft = inner.right() - 14;
            int textX = inner.left() + kIconSize + kRowSpacing;
            const int textRight = checkLeft - kRowSpacing;
            p.setFont(body);
            p.setPen(primary);
            // The name takes its space first and the description gets the rest. With textX 40,
            // textRight 240 and a name 120 wide, the description starts at 168 and has 72 left. A
            // name filling all 200 pushes textX to 248, and the description is dropped.
            const QString name = fm.elidedText(item.title, Qt::ElideRight, std::max(0, textRight - textX));
            p.drawText(
                QRect(textX, inner.top(), textRight - textX, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            textX += fm.horizontalAdvance(name) + kRowSpacing;
            if (!item.description.isEmpty() && textX < textRight) {
                p.setPen(secondary);
                p.drawText(QRect(textX, inner.top(), textRight - textX, inner.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(item.description, Qt::ElideRight, textRight - textX));
            }
            if (item.isCurrent) {
                Symbols::paint(
                    p, QRectF(checkLeft, inner.center().y() - 6.5, 13, 13), QStringLiteral("checkmark"), primary);
            }
            break;
        }
        case Item::Kind::header: {
            const SuggestionGroupHeader header { item.title, std::nullopt };
            header.paint(p, QPointF(row.left() + 8, row.top() + 8), row.width() - 16, dark);
            break;
        }
        case Item::Kind::foldHeader: {
            RowChrome::paintKeyboardRow(p, QRectF(row), highlighted, accent);
            const SuggestionGroupHeader header { item.title, SuggestionGroupHeader::Fold { item.isOpen, item.count } };
            header.paint(p, QPointF(row.left() + pad.left(), row.top() + pad.top()),
                row.width() - pad.left() - pad.right(), dark);
            break;
        }
        case Item::Kind::empty:
            p.setFont(body);
            p.setPen(secondary);
            p.drawText(QRect(row.left() + 8, row.top() + 8, row.width() - 16, row.height() - 8),
                Qt::AlignLeft | Qt::AlignVCenter, item.title);
            break;
        }
    }
}

void AgentPickerList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Brings the click into content coordinates by adding the scroll value. Each row owns its top
    // pixel but not the one at top + height, so a click on a border belongs to the lower row.
    const int y = int(event->position().y()) + verticalScrollBar()->value();
    for (const Item &item : m_items) {
        if (y < item.top || y >= item.top + item.height)
            continue;
        if (item.kind != Item::Kind::header && item.kind != Item::Kind::empty)
            Q_EMIT picked(item.stop);
        return;
    }
}

// ---------------------------------------------------------------- popover

AgentPickerPopup::AgentPickerPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_search(new SidebarSearchField(QStringLiteral("Search agents"), this))
    , m_list(new AgentPickerList(this))
{
    setObjectName(QStringLiteral("agentPickerPopover"));
    setFrameShape(QFrame::StyledPanel);
    // The popup is hidden and shown again, not rebuilt, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search->setObjectName(QStringLiteral("agentPickerSearch"));
    m_search->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_search);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);
    layout->addWidget(m_list);
    setFixedWidth(kWidth);
    // The search field's callbacks are wired here, but the popup's own are set later by its owner,
    // so each is tested when it is called.
    m_search->onMoveHighlight = [this](int step) {
        if (onMove)
            onMove(step);
    };
    m_search->onOpenHighlighted = [this] {
        if (onReturn)
            onReturn();
        return true;
    };
    // Key presses reach the line edit first, so Escape has to be caught there by a filter.
    m_search->lineEdit()->installEventFilter(this);
}

// Swallows Escape and hands it to onEscape, so that the owner's state decides about closing. Other
// events go on as usual.
bool AgentPickerPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Handles Escape when the popup itself gets the key instead of the line edit. The base class isn't
// called, so it can't close the popup on its own.
void AgentPickerPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Runs for every hide, also when a click outside closes the popup, and so gives the owner one
// place to learn of it.
void AgentPickerPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT hidden();
}

// ---------------------------------------------------------------- picker

AgentPicker::AgentPicker(FolderAgentsModel &agents, AgentPickerModel &picker, ShellState &shell,
    std::function<AppStore *()> store, QWidget *parent)
    : QWidget(parent)
    , m_agents(agents)
    , m_picker(picker)
    , m_shell(shell)
    , m_store(std::move(store))
    , m_button(new LaunchPickerButton(this))
{
    setObjectName(QStringLiteral("agentPicker"));
    m_button->setObjectName(QStringLiteral("newSessionPicker.agent"));
    m_button->setAccessibleName(QStringLiteral("Agent"));
    m_button->setPopupMode(QToolButton::DelayedPopup);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &AgentPicker::open);
    connect(&m_agents, &FolderAgentsModel::changed, this, &AgentPicker::syncPicker);
    connect(&m_picker, &AgentPickerModel::changed, this, &AgentPicker::refreshPopup);
    // A new agent changes the button's title and the check mark in the list. A new folder changes
    // which names count as recent, so the model is fed again.
    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::newSessionAgent) {
            refreshButton();
            refreshPopup();
        } else if (field == ShellState::Field::newSessionFolder) {
            syncPicker();
        }
    });
    // The signals report later changes only, so the first state is set by hand.
    refreshButton();
    syncPicker();
}

AgentPicker::~AgentPicker()
{
    // Deletes the popup while this object's members still exist, instead of leaving it to the base
    // class. If it was never opened there is nothing to delete.
    delete m_popup;
}

// Takes the names from the store's sessions for the chosen folder. Without a store the list is
// empty; without a folder an empty path is passed.
QStringList AgentPicker::recentNames() const
{
    AppStore *store = m_store ? m_store() : nullptr;
    if (!store)
        return {};
    const std::optional<FolderEntry> &folder = m_shell.newSessionFolder();
    return AgentGroups::recentNames(store->sessions(), folder ? folder->path : QString());
}

QList<AgentGroup> AgentPicker::groups() const
{
    return m_picker.groups();
}

void AgentPicker::syncPicker()
{
    m_picker.update(m_agents.agents(), recentNames());
}

void AgentPicker::refreshButton()
{
    const std::optional<QString> &agent = m_shell.newSessionAgent();
    m_button->setTitle({ agent ? MarkedText::name(*agent) : MarkedText(u"None"), {} });
}

// Refreshes the model, opens it with the current agent and builds the popup on first use. The
// popup is filled and sized before it is shown, so it appears at its final size.
void AgentPicker::open()
{
    m_picker.update(m_agents.agents(), recentNames());
    m_picker.open(m_shell.newSessionAgent());
    if (!m_popup) {
        m_popup = new AgentPickerPopup(this);
        // These callbacks are plain functions that Qt doesn't disconnect when the picker goes
        // away, so they check a guarded pointer. The connections below use this as context and end
        // with it.
        QPointer<AgentPicker> self(this);
        m_popup->onMove = [self](int step) {
            if (self)
                self->m_picker.move(step, self->groups());
        };
        m_popup->onReturn = [self] {
            if (self)
                self->activate();
        };
        m_popup->onEscape = [self] {
            if (self)
                self->m_picker.setOpen(false);
        };
        // Keeps the model in step when the popup hides without being told to, for example after a
        // click outside.
        connect(m_popup, &AgentPickerPopup::hidden, this, [this] { m_picker.setOpen(false); });
        connect(m_popup->list(), &AgentPickerList::picked, this, &AgentPicker::pick);
        connect(m_popup->searchField(), &SidebarSearchField::queryChanged, this, [this](const QString &text) {
            // Text the model already holds is ignored. Only a real change sets the query and then
            // normalizes against groups(), which must be read after the query is set.
            if (text == m_picker.query())
                return;
            m_picker.setQuery(text);
            m_picker.normalize(groups());
        });
    }
    m_popup->searchField()->setQuery(QString());
    refreshPopup();
    m_popup->adjustSize();
    // The popup is a window of its own, so the button's lower left corner is converted to screen
    // coordinates.
    m_popup->move(m_button->mapToGlobal(QPoint(0, m_button->height())));
    m_popup->show();
    m_popup->searchField()->lineEdit()->setFocus();
}

// Choosing an agent or None stores the choice and closes the popup. A fold header only toggles its
// group, and the popup stays open.
void AgentPicker::pick(const AgentPickerStop &stop)
{
    switch (stop.kind) {
    case AgentPickerStop::Kind::agent:
        m_shell.setNewSessionAgent(stop.value);
        m_picker.setOpen(false);
        break;
    case AgentPickerStop::Kind::none:
        m_shell.setNewSessionAgent(std::nullopt);
        m_picker.setOpen(false);
        break;
    case AgentPickerStop::Kind::fold:
        m_picker.togglePlugin(stop.value);
        break;
    }
}

void AgentPicker::activate()
{
    // The outer optional says whether a choice was made, the inner one what it is. Unset outside
    // leaves the agent alone; set outside but unset inside chooses None; both set gives an agent's
    // name.
    const std::optional<std::optional<QString>> chosen = m_picker.activate(groups());
    if (chosen)
        m_shell.setNewSessionAgent(*chosen);
}

// Brings the popup in line with the model and may be called at any time. Before the first open
// there is no popup, and a closed model hides one that is still visible.
void AgentPicker::refreshPopup()
{
    if (!m_popup)
        return;
    if (!m_picker.isOpen()) {
        if (m_popup->isVisible())
            m_popup->hide();
        return;
    }
    m_popup->list()->setContent(groups(), m_picker.query(), m_shell.newSessionAgent(), m_picker.highlight());
    // The list is as high as its rows up to kMaxHeight and scrolls beyond that. This must be set
    // before adjustSize, which sizes the popup from it, and before scrollToStop, which reads the
    // viewport's height.
    m_popup->list()->setFixedHeight(std::min(m_popup->list()->contentHeight(), AgentPickerList::kMaxHeight));
    m_popup->adjustSize();
    m_popup->list()->scrollToStop(m_picker.highlight());
}

} // namespace halvery
