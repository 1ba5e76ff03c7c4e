/*
 * Shows one settings page in a scroll area, with detail pages stacked over it, and tints and
 * scrolls to a row named by a catalog key. The constructor builds the content, then
 * setHighlightedRow() resolves the key to the widget that placeTint() and scrollToHighlight() work
 * from. Positions taken before the holder is laid out are provisional, so showEvent() can place
 * them again and the event filter moves the tint when the layout changes. The scroll area stays at
 * index 0 of the stack; push() and pop() change only what lies above it.
 */
#include "ui/settings/SettingsPageView.h"

#include "store/hub/ServerHub.h"
#include "store/settings/SettingsCatalog.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/AddServerView.h"
#include "ui/servers/ServerPageView.h"
#include "ui/settings/AppearanceSettings.h"
#include "ui/settings/ChatSection.h"
#include "ui/settings/NotificationsSection.h"
#include "ui/settings/SessionsSection.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace halvery {

namespace {

// The accent at 0.12 over the highlighted row; clicks pass through. It
// stays a shown child of the page and covers nothing while no row is tinted:
// showing or hiding a child would lay the whole page out again.
class RowTint : public QWidget
{
public:
    explicit RowTint(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("settings.rowTint"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(QRect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor tint = AppLook::current().accent();
        tint.setAlphaF(SettingsPageView::kHighlightOpacity);
        p.fillRect(rect(), tint);
    }
};

// The server forms name their controls themselves; these are the catalog
// keys of those names (rows that come and go are found when asked for).
const QHash<QString, QString> &serverPageNames()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("name"), QStringLiteral("serverPage.name") },
        { QStringLiteral("server-url"), QStringLiteral("serverPage.url") },
        { QStringLiteral("reconnect"), QStringLiteral("serverPage.reconnect") },
        { QStringLiteral("keep-mac-awake"), QStringLiteral("serverPage.keepAwake") },
        { QStringLiteral("tool-run-summaries"), QStringLiteral("serverPage.summaries") },
        { QStringLiteral("sessions-from-other-servers"), QStringLiteral("sessions-from-other-servers") },
        { QStringLiteral("pairing-code"), QStringLiteral("pairing.code") },
        { QStringLiteral("pair"), QStringLiteral("pairing.pair") },
        { QStringLiteral("relay-qr-show"), QStringLiteral("relayQR") },
        { QStringLiteral("compact-summary-model"), QStringLiteral("compact-summary-model") },
        { QStringLiteral("default-permission-mode"), QStringLiteral("default-permission-mode") },
        { QStringLiteral("anthropic-api-proxy"), QStringLiteral("anthropic-api-proxy") },
        { QStringLiteral("base-url"), QStringLiteral("base-url.row") },
        { QStringLiteral("start-command"), QStringLiteral("start-command.row") },
        { QStringLiteral("subagents-file"), QStringLiteral("subagents-file.row") },
        { QStringLiteral("remove-server"), QStringLiteral("serverPage.remove") },
    };
    return names;
}

const QHash<QString, QString> &addServerNames()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("name"), QStringLiteral("addServer.name") },
        { QStringLiteral("server-url"), QStringLiteral("addServer.url") },
        { QStringLiteral("add"), QStringLiteral("addServer.add") },
    };
    return names;
}

} // namespace

// Tries the row tags first, then, on the two server forms, the object name mapped to the key:
// `name` on the add form leads to the child called addServer.name. A match is tagged with its key
// for later lookups. Null when the page has no content, the key is unknown or the row isn't there
// at present.
QWidget *SettingsPageView::findRow(const QString &key) const
{
    if (!m_content)
        return nullptr;
    if (QWidget *tagged = SettingsRowTag::find(m_content, key))
        return tagged;
    const QHash<QString, QString> *names = m_page.kind == SettingsPage::Kind::server ? &serverPageNames()
        : m_page.kind == SettingsPage::Kind::addServer                               ? &addServerNames()
                                                                                     : nullptr;
    if (!names || !names->contains(key))
        return nullptr;
    QWidget *named = m_content->findChild<QWidget *>(names->value(key));
    if (named)
        SettingsRowTag::tag(named, key);
    return named;
}

SettingsPageView::SettingsPageView(ServerHub &hub, Clock &clock, const SettingsPage &page,
    const std::optional<QString> &highlightedRow, QWidget *parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_clock(clock)
    , m_page(page)
    , m_highlightedRow(highlightedRow)
    , m_stack(new QStackedWidget(this))
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("settings.page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_scroll->setObjectName(QStringLiteral("settings.page.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("settings.page.content"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(0);
    m_content = pageContent();
    if (m_content) {
        m_content->setParent(holder);
        column->addWidget(m_content);
    }
    column->addStretch(1);
    m_scroll->setWidget(holder);
    // The tint has to exist before the filter and setHighlightedRow(), which both reach
    // placeTint(). As a child of the holder outside the column layout, it scrolls with the rows
    // and takes no room among them.
    m_tint = new RowTint(holder);
    holder->installEventFilter(this);
    m_stack->addWidget(m_scroll);
    QuietScrollBar::quiet(m_scroll);
    setHighlightedRow(highlightedRow);
}

QWidget *SettingsPageView::pageContent()
{
    switch (m_page.kind) {
    case SettingsPage::Kind::server: {
        auto *view = new ServerPageView(*m_hub, m_clock, m_page.value);
        SettingsRowTag::tagSection(view, QStringLiteral("servers"));
        return view;
    }
    case SettingsPage::Kind::addServer: {
        auto *view = new AddServerView(*m_hub, m_clock, std::nullopt);
        SettingsRowTag::tagSection(view, QStringLiteral("servers"));
        // Queued: the form is replaced (and deleted) after it has finished adding.
        connect(view, &AddServerView::added, this, &SettingsPageView::showAddedServer, Qt::QueuedConnection);
        return view;
    }
    case SettingsPage::Kind::section:
        break;
    }
    const std::optional<SettingsSection> section = m_page.sectionValue();
    if (!section)
        return nullptr;
    switch (*section) {
    case SettingsSection::notifications:
        return new NotificationsSection(*m_hub);
    case SettingsSection::sessions:
        return new SessionsSection(*m_hub);
    case SettingsSection::chat:
        return new ChatSection;
    case SettingsSection::appearance:
        return new AppearanceSettings;
    default:
        return SettingsPageSections::make(*section, *this, *m_hub);
    }
}

void SettingsPageView::showAddedServer(const QString &entryID)
{
    if (!m_hub || !m_content)
        return;
    QWidget *form = std::exchange(m_content, nullptr);
    // Read before the form is hidden, since hiding a widget that holds the focus takes it away.
    const bool hadFocus = form->isAncestorOf(QApplication::focusWidget());
    auto *page = new ServerPageView(*m_hub, m_clock, entryID);
    SettingsRowTag::tagSection(page, QStringLiteral("servers"));
    auto *column = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    // Swapping in place keeps the new page above the column's stretch; appending it would put it
    // below.
    column->replaceWidget(form, page);
    page->show();
    form->hide();
    form->deleteLater();
    m_content = page;
    m_showsAddedServer = true;
    // A new form would start empty: the page holds state of its own now.
    markTouched();
    // Forgets any row of the form before its deferred deletion runs, so the tint and the scrolling
    // no longer refer to it.
    setHighlightedRow(std::nullopt);
    m_scroll->verticalScrollBar()->setValue(0);
    if (!hadFocus)
        return;
    // The keyboard stays on the page: its first control takes it.
    for (QWidget *next = page->nextInFocusChain(); next != page && page->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        // The focus chain is circular, so the loop ends at the first widget outside the page.
        // Controls that are disabled, hidden within the page or focusable by click only are passed
        // over.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(page)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_scroll->setFocus(Qt::OtherFocusReason);
}

QString SettingsPageView::pageTitle() const
{
    if (!m_hub)
        return QStringLiteral("Settings");
    return SettingsCatalog::pageTitle(m_page, SettingsCatalog::input(*m_hub, SettingsPageSections::updaterRuns()));
}

// The key is kept even when no row matches it; m_highlighted is then null, which empties the tint
// and makes scrolling do nothing. Passing no key empties the tint and leaves the scroll position
// alone.
void SettingsPageView::setHighlightedRow(const std::optional<QString> &key)
{
    m_highlightedRow = key;
    m_highlighted = key ? findRow(*key) : nullptr;
    placeTint();
    if (key)
        scrollToHighlight();
}

void SettingsPageView::revisit(const std::optional<QString> &highlightedRow)
{
    while (m_stack->count() > 1)
        pop();
    m_scroll->verticalScrollBar()->setValue(0);
    setHighlightedRow(highlightedRow);
    // Shown at the size the pane has then: the row is placed again there.
    m_scrollsOnShow = true;
}

void SettingsPageView::prepareHidden()
{
    if (!isHidden() || size().isEmpty())
        return;
    // Rendering a hidden widget lays it out first as if shown (its pending
    // sizes, its layouts), then paints it: its texts are shaped and drawn.
    QImage frame(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // The image counts device pixels, the painting logical ones: a 400 by 300 page at ratio 2 gets
    // an 800 by 600 image, and this ratio scales the drawing to fill it. The picture itself is
    // thrown away.
    frame.setDevicePixelRatio(devicePixelRatio());
    render(&frame);
    // The page's own layout is left to be redone after that: done here too.
    if (QLayout *column = m_scroll->widget()->layout())
        column->activate();
    // Counts as laid out from here on: scrollToHighlight() activates the holder's layout instead
    // of resizing it, and the first show leaves the scroll position alone unless revisit() asked
    // for a new placing.
    m_scrolledOnce = true;
}

void SettingsPageView::placeTint()
{
    // isVisibleTo() ignores whether the holder itself is on screen, so the tint can be placed
    // while the page is still hidden. A row hidden inside the page gets an empty tint.
    if (!m_highlighted || !m_highlighted->isVisibleTo(m_scroll->widget())) {
        m_tint->setGeometry(QRect());
        return;
    }
    QWidget *holder = m_scroll->widget();
    // Measured in the holder, not the viewport, so scrolling needs no new placing. A row at top 40
    // with height 30 gets a tint that starts at 37 and is 36 high.
    const QRect row(m_highlighted->mapTo(holder, QPoint(0, 0)), m_highlighted->size());
    // The tint spans the page's width, a little around the row.
    m_tint->setGeometry(QRect(0, row.top() - 3, holder->width(), row.height() + 6));
    m_tint->raise();
}

void SettingsPageView::scrollToHighlight()
{
    if (!m_highlighted)
        return;
    QWidget *holder = m_scroll->widget();
    // Once laid out in the scroll area, the holder's layout is only brought up
    // to date; before that it takes its own size to place the row at all.
    if (m_scrolledOnce && holder->layout())
        holder->layout()->activate();
    else
        holder->adjustSize();
    const int top = m_highlighted->mapTo(holder, QPoint(0, 0)).y();
    // Leaves 6 pixels above the row: top 200 scrolls to 194, top 4 to 0. The scroll bar clamps the
    // value to its range, so a row near the end may land lower in the view.
    m_scroll->verticalScrollBar()->setValue(std::max(0, top - 6));
}

void SettingsPageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Holds on the first show, unless prepareHidden() has run, and on the next show after
    // revisit(). Other shows keep the scroll position as it was left.
    if (!m_scrolledOnce || m_scrollsOnShow) {
        // Laid out now: place the highlight for real.
        m_scrolledOnce = true;
        m_scrollsOnShow = false;
        placeTint();
        if (m_highlightedRow)
            scrollToHighlight();
    }
}

bool SettingsPageView::eventFilter(QObject *watched, QEvent *event)
{
    // Qt lets the holder's layout handle these events before event filters run, so the rows have
    // already moved. Placing the tint changes nothing in that layout and so doesn't bring on
    // another request.
    if (watched == m_scroll->widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeTint();
    return QWidget::eventFilter(watched, event);
}

// Wraps the detail in a frame with a back bar and shows it on top. The frame owns the detail, so
// both go together in pop(), while the page below stays alive with its scroll position.
void SettingsPageView::push(QWidget *detail, const QString &title)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("settings.page.detail"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(QStringLiteral("‹ ") + pageTitle(), frame);
    back->setObjectName(QStringLiteral("settings.page.back"));
    back->setFlat(true);
    back->setAutoDefault(false);
    // Its chevron is drawn, not read.
    back->setAccessibleName(QStringLiteral("Back to ") + pageTitle());
    connect(back, &QPushButton::clicked, this, &SettingsPageView::pop);
    bar->addWidget(back);
    auto *heading = new QLabel(title, frame);
    heading->setFont(appFont(TextStyle::headline));
    bar->addWidget(heading, 1, Qt::AlignCenter);
    // As wide as the button on the left, so the heading is centred in the whole bar: a 90 pixel
    // button leaves 90 pixels free on the right.
    bar->addSpacing(back->sizeHint().width());
    layout->addLayout(bar);
    detail->setParent(frame);
    layout->addWidget(detail, 1);
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
}

void SettingsPageView::pop()
{
    if (m_stack->count() <= 1)
        return;
    QWidget *top = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(top);
    // removeWidget() doesn't delete the frame, so that is done here. It is deferred because the
    // click that led here may come from the back button inside that same frame.
    top->deleteLater();
    m_stack->setCurrentIndex(m_stack->count() - 1);
}

// 1 for the page alone, and one more for each detail above it.
int SettingsPageView::depth() const
{
    return m_stack->count();
}

} // namespace halvery
