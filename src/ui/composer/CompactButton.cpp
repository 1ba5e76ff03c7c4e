/*
 * Draws a small glyph button whose enabled state comes from CompactRules and whose click goes
 * through the static compact() to CompactButtonAction. The class connects to no store or session
 * signal, so after construction the button's owner has to call refresh() whenever the session or
 * the read-only state changes.
 */
#include "ui/composer/CompactButton.h"

#include "store/app/AppStore.h"
#include "store/composer/CompactRules.h"
#include "store/session/SessionState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"

namespace halvery {

CompactButton::CompactButton(AppStore &store, QString id, QWidget *parent)
    : KitButton(KitButton::Look::glyph, parent)
    , m_store(&store)
    , m_id(std::move(id))
{
    setObjectName(QStringLiteral("compact-button"));
    setAccessibleName(QStringLiteral("Compact conversation"));
    setSymbol(QStringLiteral("rectangle.compress.vertical"), 13);
    setFrameSize(QSize(18, 18));
    hoverHelp(this, helpText());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            compact(m_id, *m_store);
    });
    refresh();
}

void CompactButton::refresh()
{
    // The QPointer turns null when the store is destroyed; the button then keeps its last enabled
    // state.
    if (!m_store)
        return;
    SessionState &state = m_store->state(m_id);
    setEnabled(CompactRules::isEnabled(state.info(), state, m_store->isReadOnly()));
}

QString CompactButton::helpText()
{
    const ShortcutInfo &info = ShortcutCatalog::info(AppShortcut::compactConversation);
    const QString shortcut = ShortcutCatalog::display(info.key, info.modifiers);
    // Without a shortcut to display, the text carries no empty parentheses.
    return shortcut.isEmpty() ? QStringLiteral("Compact conversation")
                              : QStringLiteral("Compact conversation (") + shortcut + u')';
}

void CompactButton::compact(const QString &id, AppStore &store)
{
    CompactButtonAction::compact(id, store);
}

} // namespace halvery
