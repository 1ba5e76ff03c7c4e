/*
 * Turns the calls behind a tool row into a popup menu of copy actions. The calls, the Bash flag
 * and the text source are stored together, and the host gets the calls' ids as its key plus a
 * function that takes a snapshot of them. The host's callback fills the menu from such a snapshot,
 * one action per entry. An action keeps only its entry, so the call is looked up by id and its
 * text produced when the action is triggered.
 */
#include "ui/tools/ToolCopyMenu.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>

namespace halvery {

namespace {

QStringList idsOf(const QList<ChatItem> &calls)
{
    QStringList ids;
    ids.reserve(calls.size());
    for (const ChatItem &call : calls)
        ids << call.id;
    return ids;
}

} // namespace

QList<ToolCopyMenu::Entry> ToolCopyMenu::entries(const QStringList &callIDs, bool isBash)
{
    const QString symbol = QStringLiteral("doc.on.doc");
    QList<Entry> out;
    for (const QString &id : callIDs) {
        out << Entry { isBash ? tr("Copy Command and Output") : tr("Copy Input and Output"), symbol,
            ToolCallCopy::Kind::commandAndOutput, id };
        out << Entry { tr("Copy Full Details"), symbol, ToolCallCopy::Kind::fullDetails, id };
    }
    return out;
}

// The host takes a raw pointer to the menu, so m_menu must stay declared before m_host: members
// are built in that order and destroyed in reverse.
ToolCopyMenu::ToolCopyMenu(QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_host(m_menu.get(), [this](QMenu *menu, const Snapshot &snapshot) { build(menu, snapshot); })
{
    m_menu->setObjectName(QStringLiteral("toolCopyMenu"));
}

// Defined here because the header only forward-declares QMenu, and destroying the unique_ptr needs
// the full type.
ToolCopyMenu::~ToolCopyMenu() = default;

void ToolCopyMenu::setCalls(const QList<ChatItem> &calls, bool isBash, TextSource text)
{
    m_calls = calls;
    m_isBash = isBash;
    m_text = std::move(text);
    const QStringList ids = idsOf(calls);
    // The function reads the members when it is called, so its snapshot holds the calls set last.
    m_host.setSource(QVariant(ids), [this] { return Snapshot { idsOf(m_calls), m_isBash }; });
}

void ToolCopyMenu::build(QMenu *menu, const Snapshot &snapshot)
{
    const QIcon icon(Symbols::pixmap(
        QStringLiteral("doc.on.doc"), QSizeF(16, 16), AppPalette::system(SystemColor::label).resolve(), 2.0));
    // A row that stands for several calls heads each call's pair, so the
    // identical entries can be told apart.
    const bool several = snapshot.ids.size() > 1;
    QString pairOf;
    for (const Entry &entry : entries(snapshot.ids, snapshot.isBash)) {
        // Both entries of a call share its id, so the heading is added only at the first of the
        // pair: two calls give "Call 1 of 2" and "Call 2 of 2".
        if (several && entry.itemID != pairOf) {
            pairOf = entry.itemID;
            menu->addSection(tr("Call %1 of %2").arg(snapshot.ids.indexOf(entry.itemID) + 1).arg(snapshot.ids.size()));
        }
        QAction *action = menu->addAction(icon, entry.title);
        action->setObjectName(ToolCallCopy::rawValue(entry.kind));
        // The entry is captured by value because the list it comes from is gone once the loop
        // ends.
        connect(action, &QAction::triggered, this, [this, entry] { copy(entry); });
    }
}

bool ToolCopyMenu::copy(const Entry &entry)
{
    const auto call
        = std::find_if(m_calls.cbegin(), m_calls.cend(), [&](const ChatItem &item) { return item.id == entry.itemID; });
    if (call == m_calls.cend() || !m_text)
        return false;
    Clipboard::copyText(m_text(entry.kind, *call));
    return true;
}

QAbstractButton *ToolCopyMenu::makeButton(QWidget *parent)
{
    auto *button = new KitButton(KitButton::Look::glyph, parent);
    button->setObjectName(QStringLiteral("toolCopyMenuButton"));
    button->setSymbol(QStringLiteral("ellipsis.circle"), 13);
    button->setFrameSize(QSize(18, 18));
    button->setForeground([] { return AppPalette::color(PaletteColor::cardMutedText); });
    button->setAccessibleName(tr("More"));
    hoverHelp(button, ButtonHelp::toolMore);
    // With this object as context the connection ends when it is destroyed, so a button that
    // outlives it cannot reach m_menu.
    connect(button, &QAbstractButton::clicked, this,
        [this, button] { m_menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

} // namespace halvery
