/*
 * Builds the rows of the shortcut catalog as widgets and lays them out again when the query, the
 * width or the look changes. Typed text goes to the shell state first, and the state's change
 * signal comes back to call rebuild(), so the list follows the stored query rather than the field.
 * applyLook() measures before it rebuilds, because the column count depends on the measured width.
 * A resize of the content stores the new width and asks for a rebuild, which returns early when
 * the query and the column count are those already shown.
 */
#include "ui/keys/ShortcutsSheet.h"

#include "store/app/AppController.h"
#include "store/shell/ShellState.h"
#include "ui/shell/ShellDivider.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

namespace {

// Resolved for the look in force at the time of the call. A label keeps the colour it was given,
// so a change of look needs a new call or a new label.
QColor secondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// One key text in a monospaced face on a rounded fill.
class KeyCap : public QLabel
{
public:
    explicit KeyCap(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("shortcuts.keyCap"));
        setTextFormat(Qt::PlainText);
        setContentsMargins(6, 1, 6, 1);
        setFont(appFont(TextStyle::body, std::nullopt, FontDesign::monospaced));
        setTextColor(this, secondary());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The fill is painted first so that the text lands on top of it. The painter must end
        // before QLabel::paintEvent() opens its own, as a widget can have one active painter at a
        // time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::color(PaletteColor::disclosureFill));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.end();
        QLabel::paintEvent(event);
    }
};

QLabel *sectionHeader(ShortcutGroup group, QWidget *parent)
{
    auto *header = new QLabel(ShortcutCatalog::groupRaw(group), parent);
    header->setObjectName(QStringLiteral("shortcuts.sectionHeader"));
    header->setTextFormat(Qt::PlainText);
    header->setFont(appFont(TextStyle::subheadline, FontWeight::semibold));
    setTextColor(header, secondary());
    return header;
}

QWidget *sectionView(const ShortcutSection &section, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("shortcuts.section.") + ShortcutCatalog::groupRaw(section.group));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionHeader(section.group, view));
    for (const ShortcutEntry &entry : section.entries)
        layout->addWidget(new ShortcutRow(entry, view));
    return view;
}

} // namespace

ShortcutRow::ShortcutRow(const ShortcutEntry &entry, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("shortcuts.row"));
    // Joins the title and the key texts into one name for assistive tools: a title "Find" with the
    // one key text "Ctrl+F" gives "Find Ctrl+F".
    setAccessibleName(entry.title + u' ' + entry.displays.join(u' '));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *title = new QLabel(entry.title, this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(appFont(TextStyle::body));
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    // The stretch takes the spare width, so the key caps line up at the right edge whatever the
    // length of the title.
    layout->addStretch(1);
    auto *caps = new QHBoxLayout;
    caps->setSpacing(4);
    for (const QString &display : entry.displays)
        caps->addWidget(new KeyCap(display, this));
    layout->addLayout(caps);
}

ShortcutsSheet::ShortcutsSheet(ShellState &shell, QWidget *parent)
    : TitledSheet(QStringLiteral("Keyboard Shortcuts"), parent)
    , m_shell(&shell)
    , m_field(new SidebarSearchField(QStringLiteral("Search")))
    , m_stack(new QStackedWidget)
    , m_noMatch(new QLabel(QStringLiteral("No shortcuts match")))
    , m_scroll(new QScrollArea)
{
    setDoneIsDefaultAction(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sheet.shortcuts.body"));
    // The width of the content, not of the sheet, decides the column count, so eventFilter()
    // watches this widget for resizes.
    content->installEventFilter(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *fieldRow = new QWidget(content);
    auto *fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(16, 8, 16, 8);
    m_field->setObjectName(QStringLiteral("shortcuts.search"));
    m_field->lineEdit()->setObjectName(QStringLiteral("shortcuts.searchEdit"));
    // Restores the stored query before queryChanged is connected below, so this call can't write
    // back into the shell state.
    m_field->setQuery(shell.shortcutsQuery());
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldRow);
    layout->addWidget(new ShellDivider(Qt::Horizontal, content));

    auto *noMatchPage = new QWidget;
    auto *noMatchLayout = new QVBoxLayout(noMatchPage);
    noMatchLayout->setContentsMargins(16, 8, 16, 0);
    m_noMatch->setObjectName(QStringLiteral("shortcuts.noMatch"));
    noMatchLayout->addWidget(m_noMatch, 0, Qt::AlignLeft | Qt::AlignTop);
    noMatchLayout->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("shortcuts.scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The order of the two pages matters: rebuild() and showsNoMatch() use index 0 for the list
    // and 1 for the "no match" page.
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(noMatchPage);
    layout->addWidget(m_stack, 1);
    setContent(content);

    // Ctrl+F, the find shortcut, puts the focus back into the field.
    auto *searchKey = new QShortcut(ShortcutCatalog::sequence(AppShortcut::find), this);
    searchKey->setObjectName(QStringLiteral("shortcuts.searchKey"));
    searchKey->setWhatsThis(QStringLiteral("Search the shortcuts"));
    connect(searchKey, &QShortcut::activated, this, [this] { m_field->lineEdit()->setFocus(Qt::ShortcutFocusReason); });

    connect(m_field, &SidebarSearchField::queryChanged, this, [this](const QString &query) {
        if (m_shell)
            m_shell->setShortcutsQuery(query);
    });
    // After typing, the field already holds the stored query and isn't set again; it is set when
    // the query was changed elsewhere. The rebuild runs in both cases.
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field != ShellState::Field::shortcutsQuery || !m_shell)
            return;
        if (m_field->query() != m_shell->shortcutsQuery())
            m_field->setQuery(m_shell->shortcutsQuery());
        rebuild();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &ShortcutsSheet::applyLook);
    // The first call sets the font and colour, measures and builds the list. No resize has been
    // seen yet, so the available width is 0 and this build uses one column.
    applyLook();
}

void ShortcutsSheet::applyLook()
{
    m_noMatch->setFont(appFont(TextStyle::body));
    setTextColor(m_noMatch, secondary());
    measure();
    // The query and the column count may be unchanged while fonts and colours differ, so the flag
    // is cleared to get past the early return in rebuild().
    m_built = false;
    rebuild();
}

// Fonts affect the size hints, so this runs again after each change of look. The headers and rows
// made here are children of the local probe and are deleted with it on return.
void ShortcutsSheet::measure()
{
    // The widest header or line of the whole catalog, laid out at its natural size.
    QWidget probe;
    int widest = 0;
    for (const ShortcutSection &section : ShortcutCatalog::sections()) {
        widest = std::max(widest, sectionHeader(section.group, &probe)->sizeHint().width());
        for (const ShortcutEntry &entry : section.entries)
            widest = std::max(widest, (new ShortcutRow(entry, &probe))->sizeHint().width());
    }
    // An empty catalog gives 0 and leaves the former width in place.
    if (widest > 0 && widest != m_singleColumnWidth)
        m_singleColumnWidth = widest;
    // With a widest line of 300 the minimum is 2 * 300 + 24 + 32 = 656. With 180 the sum is 416,
    // so kMinWidth raises it to 460.
    const int width = std::max(twoColumnWidth(), kMinWidth);
    setMinSize(QSize(width, kMinHeight));
}

int ShortcutsSheet::twoColumnWidth() const
{
    if (m_singleColumnWidth <= 0)
        return 0;
    return int(std::ceil(2.0 * m_singleColumnWidth + kColumnGap + 2 * kPadding));
}

int ShortcutsSheet::activeColumnCount() const
{
    const int needed = twoColumnWidth();
    // An unmeasured width gives one column. With 656 needed, a content width of 656 gives two
    // columns and 655 gives one.
    return needed > 0 && m_availableWidth >= needed ? 2 : 1;
}

bool ShortcutsSheet::showsNoMatch() const
{
    return m_stack->currentIndex() == 1;
}

void ShortcutsSheet::rebuild()
{
    const QString query = m_shell ? m_shell->shortcutsQuery() : QString();
    const QList<ShortcutSection> shown = ShortcutCatalog::filtered(ShortcutCatalog::sections(), query);
    if (shown.isEmpty()) {
        m_stack->setCurrentIndex(1);
        m_shownQuery = query;
        // No real column count equals 0, so the next query with matches can't take the early
        // return below, even if it is the query shown before.
        m_shownColumns = 0;
        return;
    }
    m_stack->setCurrentIndex(0);
    const int count = activeColumnCount();
    if (m_built && query == m_shownQuery && count == m_shownColumns)
        return;
    m_built = true;
    m_shownQuery = query;
    // The sections are split into columns after filtering, while the column count comes from the
    // width of the whole catalog.
    const QList<QList<ShortcutSection>> columns = ShortcutCatalog::columns(shown, count);
    m_shownColumns = int(columns.size());
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("shortcuts.columns"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kColumnGap);
    for (const QList<ShortcutSection> &sections : columns) {
        auto *column = new QVBoxLayout;
        column->setSpacing(16);
        for (const ShortcutSection &section : sections)
            column->addWidget(sectionView(section, body));
        // Keeps a short column at the top instead of spreading its sections over the height of the
        // taller one.
        column->addStretch(1);
        row->addLayout(column, 1);
    }
    m_scroll->setWidget(body); // deletes the former columns
    m_body = body;
}

void ShortcutsSheet::focusSearchField()
{
    QPointer<ShortcutsSheet> self(this);
    // A show event arrives just before the widget is shown, so the focus is requested once control
    // is back in the event loop. The guarded pointer covers a sheet deleted in the meantime.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
        // The field selects what it holds once it has the focus.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->m_field->lineEdit()->selectAll();
        });
    });
}

void ShortcutsSheet::showEvent(QShowEvent *event)
{
    TitledSheet::showEvent(event);
    focusSearchField();
}

// Records the new width and passes the event on, so the content still handles its own resize.
// Changes of height alone don't reach rebuild().
bool ShortcutsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == content()) {
        const int width = content()->width();
        if (width != m_availableWidth) {
            m_availableWidth = width;
            rebuild();
        }
    }
    return TitledSheet::eventFilter(watched, event);
}

void ShortcutsSheet::installSheet(ShellViewFactories &factories)
{
    // The factory installed so far is captured by value and still answers for the other sheet
    // kinds. If there was none, those kinds get nullptr.
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::shortcuts)
            return new ShortcutsSheet(context.shell, context.parent);
        return previous ? previous(context, kind) : nullptr;
    };
}

} // namespace halvery
