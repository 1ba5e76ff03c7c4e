/*
 * Keeps two dialogs, hooks and MCP servers, in step with the isShown flags of the session state. A
 * change of either record runs follow(), which opens a sheet that is wanted and missing, or
 * rejects one that is on screen but no longer wanted. When a sheet finishes, its flag is written
 * back as false. The QPointers double as the record of which sheets exist.
 */
#include "ui/sheets/SessionSheetsPresenter.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/TitledSheet.h"
#include "ui/sheets/HooksSheet.h"
#include "ui/sheets/MCPServersSheet.h"

namespace halvery {

SessionSheetsPresenter::SessionSheetsPresenter(AppStore &store, QString id, QWidget *host, SettingsFile *settings)
    : QObject(host)
    , m_store(&store)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
    , m_host(host)
    , m_settings(settings)
{
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::hooks || field == SessionState::Field::mcp)
            follow();
    });
    // The signal tells only of later changes; a flag that is already true needs this first pass.
    follow();
}

SessionSheetsPresenter::~SessionSheetsPresenter()
{
    // The screen goes away: its sheets go with it, without writing the state.
    for (TitledSheet *sheet : { m_hooks.data(), m_mcp.data() }) {
        if (sheet) {
            // Cut before the deletion, which waits for the event loop, so a late finished signal
            // can't clear isShown.
            sheet->disconnect(this);
            sheet->deleteLater();
        }
    }
}

TitledSheet *SessionSheetsPresenter::hooksSheet() const
{
    return m_hooks;
}

TitledSheet *SessionSheetsPresenter::mcpSheet() const
{
    return m_mcp;
}

void SessionSheetsPresenter::follow()
{
    if (!m_state || !m_store)
        return;
    const bool hooksShown = m_state->hooks().isShown;
    const bool mcpShown = m_state->mcp().isShown;
    // A closed sheet can stay non-null until its deferred deletion; the visibility test below
    // keeps it from being rejected again.
    if (hooksShown && !m_hooks)
        m_hooks = open(false);
    else if (!hooksShown && m_hooks && m_hooks->isVisible())
        m_hooks->reject();
    if (mcpShown && !m_mcp)
        m_mcp = open(true);
    else if (!mcpShown && m_mcp && m_mcp->isVisible())
        m_mcp->reject();
}

TitledSheet *SessionSheetsPresenter::open(bool mcp)
{
    QWidget *parent = m_host ? m_host->window() : nullptr;
    auto *sheet = new TitledSheet(mcp ? QStringLiteral("MCP Servers") : QStringLiteral("Hooks"), parent);
    // Deletion on close empties the QPointer, which is what lets follow() build a new sheet next
    // time.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinSize(QSize(460, 560));
    sheet->setDoneIsDefaultAction(true);
    const SheetSizeKey key = mcp ? SheetSizeKey::mcpServers : SheetSizeKey::hooks;
    if (m_settings)
        sheet->setResizable(ResizableSheetSize::standard(key), *m_settings, m_store->clock());
    else
        sheet->resize(720, 560);
    if (mcp)
        sheet->setContent(new MCPServersSheet(*m_store, m_id));
    else
        sheet->setContent(new HooksSheet(*m_store, m_id));
    connect(sheet, &QDialog::finished, this, [this, mcp] {
        if (!m_state)
            return;
        if (mcp) {
            // Read when the sheet finishes, not when it opened, so whatever arrived in between
            // survives the write.
            MCPServersState state = m_state->mcp();
            state.isShown = false;
            m_state->setMcp(state);
        } else {
            HooksListingState state = m_state->hooks();
            state.isShown = false;
            m_state->setHooks(state);
        }
    });
    SheetPresentation::open(sheet);
    return sheet;
}

} // namespace halvery
