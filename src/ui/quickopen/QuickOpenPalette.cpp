/*
 * Builds the quick-open sheet and keeps it in step with ShellState, which owns the query and the
 * selected index. Typing, arrow keys and clicks write to the shell; its changed signal then
 * updates the field, the rows or the highlight. refreshRows() is the one place where rows are
 * worked out, and it also runs when a watched server store changes or the set of servers does. The
 * palette's copy of the rows and the list's are set together, so an index from the list means the
 * same row in both.
 */
#include "ui/quickopen/QuickOpenPalette.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/TitledSheet.h"
#include "ui/quickopen/QuickOpenActions.h"
#include "ui/quickopen/QuickOpenList.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The colour is looked up at each paint, so a change of look needs a repaint and no stored state.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
    }
};

// The key hints' bar: a fill of its own under the divider, so the bar reads
// as the palette's foot and not as text of the window below it.
class FooterBar : public QWidget
{
public:
    explicit FooterBar(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppPalette::color(PaletteColor::cardFill, AppLook::current().isDark()));
    }
};

// The pair, its key text and its label are owned through Qt parents, so the caller only has to
// place the result in a layout.
QWidget *hintPair(const QString &keys, const QString &label, QWidget *parent)
{
    auto *pair = new QWidget(parent);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new KeyHintText(keys, pair));
    auto *text = new QLabel(label, pair);
    text->setFont(appFont(TextStyle::caption));
    text->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(text);
    return pair;
}

QString keyText(int key)
{
    return ShortcutCatalog::display(key, ShortcutModifiers {});
}

} // namespace

// The shell is held by a QPointer, and the handlers for the field and the list do nothing once it
// is gone. The hub is a plain reference and has to outlive the palette.
QuickOpenPalette::QuickOpenPalette(ServerHub &hub, ShellState &shell, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_shell(&shell)
{
    setObjectName(QStringLiteral("quickOpenPalette"));
    setWindowTitle(QStringLiteral("Quick Open"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *column = new QVBoxLayout(this);
    // Room for the outline drawn around the palette.
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);

    auto *fieldBox = new QWidget(this);
    auto *fieldRow = new QVBoxLayout(fieldBox);
    fieldRow->setContentsMargins(8, 8, 8, 8);
    m_field = new SidebarSearchField(QStringLiteral("Search sessions, folders, settings and commands"), fieldBox);
    m_field->setObjectName(QStringLiteral("quickOpen.search"));
    m_field->lineEdit()->setObjectName(QStringLiteral("quickOpen.searchEdit"));
    m_field->setShell(&shell);
    fieldRow->addWidget(m_field);
    column->addWidget(fieldBox);
    column->addWidget(new Divider(this));

    m_list = new QuickOpenList(this);
    column->addWidget(m_list);

    column->addWidget(new Divider(this));
    auto *footer = new FooterBar(this);
    footer->setObjectName(QStringLiteral("quickOpen.footer"));
    auto *hints = new QHBoxLayout(footer);
    hints->setContentsMargins(8, 8, 8, 8);
    hints->setSpacing(12);
    hints->addWidget(hintPair(keyText(Qt::Key_Up) + u' ' + keyText(Qt::Key_Down), QStringLiteral("Move"), footer));
    hints->addWidget(hintPair(keyText(Qt::Key_Return), QStringLiteral("Open"), footer));
    hints->addWidget(hintPair(keyText(Qt::Key_Escape), QStringLiteral("Close"), footer));
    hints->addStretch(1);
    column->addWidget(footer);

    // Filled before the signal is connected; otherwise opening with a stored query could run the
    // handler below and move the selection back to 0.
    m_field->setQuery(shell.quickOpenQuery());
    connect(m_field, &SidebarSearchField::queryChanged, this, [this](const QString &query) {
        if (!m_shell)
            return;
        m_shell->setQuickOpenQuery(query);
        // Another query gives other rows, so the old index would point at an unrelated one.
        m_shell->setQuickOpenSelection(0);
    });
    // The row count is read at each key press, since the rows can change while the palette is up.
    m_field->onMoveHighlight = [this](int step) {
        if (m_shell)
            QuickOpenActions::moveSelection(step, m_rows.size(), *m_shell);
    };
    m_field->onOpenHighlighted = [this] {
        if (m_shell)
            QuickOpenActions::chooseSelected(m_rows, *m_shell);
        return true;
    };
    m_list->onClicked = [this](qint64 index) {
        if (!m_shell)
            return;
        // The selection is set first because chooseSelected() is given the rows and the shell but
        // no index.
        m_shell->setQuickOpenSelection(index);
        QuickOpenActions::chooseSelected(m_rows, *m_shell);
    };

    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
    connect(&shell, &ShellState::changed, this, [this](ShellState::Field field) {
        if (field == ShellState::Field::quickOpenQuery) {
            m_field->setQuery(m_shell->quickOpenQuery());
            refreshRows();
        } else if (field == ShellState::Field::quickOpenSelection) {
            m_list->setHighlightedIndex(m_shell->quickOpenSelection());
        }
    });
    // The rows follow every server's sessions and recents while the palette is up.
    auto watchStores = [this] {
        // Old watches go first. A server that stays connected would otherwise be watched twice,
        // and each of its changes would work the rows out twice.
        for (const QMetaObject::Connection &watch : m_storeWatches)
            disconnect(watch);
        m_storeWatches.clear();
        for (ServerConnection *c : m_hub.connections()) {
            m_storeWatches.push_back(connect(&c->store(), &AppStore::changed, this, [this](AppStore::Field field) {
                if (field == AppStore::Field::sessions || field == AppStore::Field::recentSelection)
                    refreshRows();
            }));
        }
    };
    watchStores();
    // The lambda keeps its own copy of watchStores, as the local one ends with the constructor.
    // The rows are refreshed too, because servers that came or went change what can be listed.
    connect(&hub, &ServerHub::connectionsChanged, this, [this, watchStores] {
        watchStores();
        refreshRows();
    });

    sheetCloseKeys(this, true, true, [this] { close(); });
    // The signals report later changes only, so the first rows have to be fetched here, once the
    // list exists.
    refreshRows();
}

void QuickOpenPalette::refreshRows()
{
    if (!m_shell)
        return;
    const QuickOpenInput input = QuickOpenActions::input(m_hub, *m_shell);
    m_rows = QuickOpenModel::rows(input, m_shell->quickOpenQuery());
    // The header test trims the query while the model gets it untrimmed, so a query of spaces
    // counts as empty for the list's header and message.
    m_list->setRows(m_rows, m_shell->quickOpenQuery().trimmed().isEmpty());
    // Set after the rows, so that the index is checked against the new list and scrolled to within
    // it.
    m_list->setHighlightedIndex(m_shell->quickOpenSelection());
    // The list's height follows its rows, so the palette's own size hint may have changed.
    updateGeometry();
}

// Hides QWidget::close() and does not close the widget itself: it clears the shell's flag and
// leaves the rest to whoever shows the sheet. Keys and outside clicks both end here.
void QuickOpenPalette::close()
{
    if (m_shell)
        m_shell->setShowsQuickOpen(false);
}

void QuickOpenPalette::paintEvent(QPaintEvent *)
{
    // A bare panel over the window's own content: an outline sets it apart.
    QPainter p(this);
    p.setPen(QPen(AppPalette::system(SystemColor::separator, AppLook::current().isDark()), kBorder));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is moved in by half the pen's width to keep the
    // line inside the widget. At a width of 560 it runs from 0.5 to 559.5, and the line covers 0
    // to 1 and 559 to 560.
    p.drawRect(QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
}

QSize QuickOpenPalette::sizeHint() const
{
    return QSize(kWidth, QWidget::sizeHint().height());
}

bool QuickOpenPalette::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // The field takes the focus once the sheet is up; a click outside the
        // sheet closes it.
        QTimer::singleShot(0, m_field->lineEdit(), qOverload<>(&QWidget::setFocus));
        // The closer is shared and can outlive this palette, so the callback holds a QPointer and
        // checks it before calling close().
        OutsideClickCloser::shared().add(window(), true, false, [self = QPointer(this)] {
            if (self)
                self->close();
        });
        break;
    // Undoes the registration made on Show, so a hidden palette no longer reacts to clicks
    // elsewhere.
    case QEvent::Hide:
        OutsideClickCloser::shared().remove(window());
        break;
    default:
        break;
    }
    // The cases above only add to the event; the base class still has to handle it.
    return QWidget::event(event);
}

// Wraps the factory installed before and keeps it by value, so several sheets can be chained.
// Other sheet kinds, and quick open before the controller is built, go to that earlier factory, or
// give null if there was none.
void QuickOpenPalette::installSheet(ShellViewFactories &factories)
{
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::quickOpen && context.controller.isBuilt())
            return new QuickOpenPalette(context.controller.hub(), context.shell, context.parent);
        return previous ? previous(context, kind) : nullptr;
    };
}

} // namespace halvery
