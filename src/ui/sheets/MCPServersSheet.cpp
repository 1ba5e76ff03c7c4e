/*
 * Lists the MCP servers of a session with their status and a reconnect button, and asks the store
 * for fresh data after a delay while the state calls for it. A change of the MCP state takes two
 * paths: followNeedsRefresh() starts or cancels the poll at once, while scheduleRefresh() puts off
 * rebuilding the rows to a later turn. Buttons and the poll only call the store, and this sheet
 * learns of the outcome through the session state's signal.
 */
#include "ui/sheets/MCPServersSheet.h"

#include "net/text/MarkedText.h"
#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/TitledSheet.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// An 8 px status dot: a disc, or a ring when hollow. Its accessible name
// is the status word.
class ServerDot : public QWidget
{
public:
    ServerDot(const MCPServerLight &light, QWidget *parent)
        : QWidget(parent)
        , m_color(light.color)
        , m_hollow(light.isHollow)
    {
        setFixedSize(8, 8);
        setAccessibleName(light.text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hollow) {
            p.setPen(QPen(m_color, 1.5));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so half of the 1.5 px would fall outside. Insetting by
            // 0.75 puts the path between 0.75 and 7.25 and the ring's outer edge exactly at 0 and
            // 8.
            p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawEllipse(QRectF(rect()));
        }
    }

private:
    QColor m_color;
    bool m_hollow;
};

} // namespace

// Some states share a colour, and the ring tells them apart: needsAuth and pending are both amber,
// disabled and unknown both idle, with pending and disabled hollow. Without a default case,
// compilers can warn when a new state is not handled.
MCPServerLight::MCPServerLight(McpServerState state)
{
    switch (state) {
    case McpServerState::connected:
        color = AppPalette::color(PaletteColor::green);
        text = QStringLiteral("Connected");
        break;
    case McpServerState::failed:
        color = AppPalette::color(PaletteColor::red);
        text = QStringLiteral("Failed");
        break;
    case McpServerState::needsAuth:
        color = AppPalette::color(PaletteColor::amber);
        text = QStringLiteral("Needs authentication");
        break;
    case McpServerState::pending:
        color = AppPalette::color(PaletteColor::amber);
        text = QStringLiteral("Connecting");
        isHollow = true;
        break;
    case McpServerState::disabled:
        color = AppPalette::color(PaletteColor::idle);
        text = QStringLiteral("Disabled");
        isHollow = true;
        break;
    case McpServerState::unknown:
        color = AppPalette::color(PaletteColor::idle);
        text = QStringLiteral("Unknown");
        break;
    }
}

MCPServersSheet::MCPServersSheet(AppStore &store, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("mcp.sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_form = new SheetForm(this);
    column->addWidget(m_form);
    // Rebuilt on the next turn: a click's own button is among the rows. The
    // poll follows the state at once.
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field != SessionState::Field::mcp)
            return;
        followNeedsRefresh();
        scheduleRefresh();
    });
    // The read-only flag disables the reconnect buttons and, while no servers are known, picks the
    // unreachable notice over the progress indicator.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            scheduleRefresh();
    });
    // Signals report later changes only. A state that already needs a refresh when the sheet opens
    // gets its poll from this call.
    followNeedsRefresh();
    refresh();
}

MCPServersSheet::~MCPServersSheet()
{
    // Drops a scheduled poll so that nothing stays queued for a sheet that is gone.
    m_poll.cancel();
}

void MCPServersSheet::followNeedsRefresh()
{
    if (!m_state || !m_store)
        return;
    const bool needs = m_state->mcp().needsRefresh();
    // Only a switch between needing and not needing a refresh acts. Further MCP changes while the
    // need stays the same leave a running delay alone instead of pushing it back.
    if (m_needsRefresh == needs)
        return;
    m_needsRefresh = needs;
    m_poll.cancel();
    if (!needs)
        return;
    // The callback belongs to the store's clock, not to this widget, so it holds a guarded pointer
    // and checks both the sheet and its store when it runs.
    QPointer<MCPServersSheet> self(this);
    m_poll = m_store->clock().schedule(kPollDelayMs, [self] {
        if (self && self->m_store)
            self->m_store->refreshMCPServers(self->m_id);
    });
}

void MCPServersSheet::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    // Further changes before the timer fires find the flag set and add no second rebuild.
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

QWidget *MCPServersSheet::makeRow(const McpServerInfo &server, const MCPServersState &mcp)
{
    const MCPServerLight light(server.status);
    // The server's name is the key for the running reconnects and their errors, so the raw name is
    // used here and the marked form only for display.
    const bool reconnecting = mcp.reconnecting.contains(server.name);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("mcp.row.") + server.name);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *dot = new ServerDot(light, row);
    dot->setObjectName(QStringLiteral("mcp.dot"));
    line->addWidget(dot);
    // The server's names, scopes and errors show their hidden characters as marks.
    QLabel *name = SheetParts::caption(MarkedText::name(server.name).shown(), false, row, true);
    name->setObjectName(QStringLiteral("mcp.name"));
    selectableByPointer(name);
    line->addWidget(name);
    QLabel *word = SheetParts::caption(light.text, true, row, true);
    word->setObjectName(QStringLiteral("mcp.status"));
    line->addWidget(word);
    line->addStretch(1);
    // A disabled server gets no button, and its line ends with the stretch.
    if (server.status != McpServerState::disabled) {
        // The button keeps its place while a spinner stands in for it.
        auto *slot = new QWidget(row);
        auto *button = new KitButton(KitButton::Look::bordered, slot);
        button->setObjectName(QStringLiteral("mcp.reconnect"));
        button->setText(QStringLiteral("Reconnect"));
        button->setTextStyle(TextStyle::caption);
        button->setEnabled(!reconnecting && !m_store->isReadOnly() && !mcp.isLoading);
        button->setProperty("reconnecting", reconnecting);
        // The hint is read after the text and style are set, since both affect it. The slot has no
        // layout, so it is fixed to that size and the button is placed by hand; the line keeps its
        // width when the button is hidden.
        const QSize size = button->sizeHint();
        slot->setFixedSize(size);
        button->setGeometry(QRect(QPoint(0, 0), size));
        if (reconnecting) {
            button->hide();
            auto *spinner = new SheetSpinner(12, slot);
            spinner->setObjectName(QStringLiteral("mcp.spinner"));
            // Centres the spinner of 12 in the slot: for a slot of 80 by 24 it goes to 34, 6.
            spinner->move((size.width() - 12) / 2, (size.height() - 12) / 2);
        }
        // The name is captured by value, because server refers into a list that may be replaced
        // before the click.
        connect(button, &QAbstractButton::clicked, this, [this, serverName = server.name] {
            if (m_store)
                m_store->reconnectMCPServer(m_id, serverName);
        });
        line->addWidget(slot);
    }
    column->addLayout(line);
    column->addWidget(SheetParts::caption(MarkedText::name(caption(server)).shown(), true, row));
    // An error from a reconnect attempt takes precedence over the one the server reports. If the
    // attempt left "timed out", that is shown even when server.error is set; with neither, the row
    // has no error line.
    const std::optional<QString> error = mcp.reconnectErrors.contains(server.name)
        ? std::optional<QString>(mcp.reconnectErrors.value(server.name))
        : server.error;
    if (error) {
        auto *text = new SheetErrorText(MarkedText::prose(*error).shown(), row);
        text->setObjectName(QStringLiteral("mcp.error"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return row;
}

void MCPServersSheet::refresh()
{
    // Reset before the early return, so that a refresh that finds no state does not block later
    // ones.
    m_refreshPending = false;
    if (!m_state || !m_store)
        return;
    const MCPServersState &mcp = m_state->mcp();
    QVBoxLayout *rows = m_form->reset();
    QWidget *column = m_form->column();
    // Known servers are shown even after a failure, with the error above them. The retry row, the
    // unreachable notice and the progress indicator are for the time before a first list exists,
    // tested in that order.
    if (mcp.servers) {
        if (mcp.failure)
            rows->addWidget(new SheetErrorText(MarkedText::prose(*mcp.failure).shown(), column));
        // An empty list is an answer and gets its own message; it differs from an unset one, which
        // means no list is known.
        if (mcp.servers->isEmpty()) {
            rows->addWidget(SheetParts::emptyContent(QStringLiteral("No MCP Servers"), QStringLiteral("server.rack"),
                QStringLiteral("This session has no MCP servers configured."), column));
        } else {
            auto *group = new SheetGroup(column);
            for (const McpServerInfo &server : *mcp.servers)
                group->rows()->addWidget(makeRow(server, mcp));
            rows->addWidget(group);
        }
    } else if (mcp.failure) {
        rows->addWidget(SheetParts::retryRow(
            MarkedText::prose(*mcp.failure).shown(),
            [this] {
                // The store is checked at the click, as it may have gone since the row was built.
                if (m_store)
                    m_store->refreshMCPServers(m_id);
            },
            column));
    } else if (m_store->isReadOnly()) {
        rows->addWidget(SheetParts::unreachable(column));
    } else {
        rows->addWidget(SheetParts::progress(column));
    }
    // The stretch collects the spare height below the rows, so a short list stays at the top.
    rows->addStretch(1);
}

} // namespace halvery
