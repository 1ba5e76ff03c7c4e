#pragma once

// The small menu in the header of an opened tool row that copies a call's command (or
// input) and output, or its full report: two entries per call, the row's own call first,
// then the calls it repeats. The menu is kept by a StillMenuHost keyed by the calls' ids,
// so an open menu is not rebuilt by unrelated changes; a copy reads the newest call.

#include "ui/kit/MenuSnapshot.h"
#include "ui/tools/ToolCallCopy.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QAbstractButton;
class QMenu;
class QWidget;

namespace halvery {

class ToolCopyMenu : public QObject
{
    Q_OBJECT
public:
    // The text of one kind for one call (the row passes ToolCallCopy::text for its session).
    using TextSource = std::function<QString(ToolCallCopy::Kind, const ChatItem &)>;

    struct Entry
    {
        QString title; // "Copy Command and Output" (Bash) or "Copy Input and Output"; "Copy Full Details"
        QString symbol;
        ToolCallCopy::Kind kind = ToolCallCopy::Kind::commandAndOutput;
        QString itemID;
        bool operator==(const Entry &) const = default;
    };
    // Two entries per call, in the order of the calls.
    [[nodiscard]] static QList<Entry> entries(const QStringList &callIDs, bool isBash);

    explicit ToolCopyMenu(QObject *parent = nullptr);
    ~ToolCopyMenu() override;

    void setCalls(const QList<ChatItem> &calls, bool isBash, TextSource text);
    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }
    [[nodiscard]] int builds() const { return m_host.builds(); }

    // The header's button ("ellipsis.circle" in the muted card colour, accessible name
    // "More"); pressing it opens the menu under it. The row header places it.
    [[nodiscard]] QAbstractButton *makeButton(QWidget *parent);

    // Copies the entry's text as plain text; false when its call is gone.
    bool copy(const Entry &entry);

private:
    struct Snapshot
    {
        QStringList ids;
        bool isBash = false;
        bool operator==(const Snapshot &) const = default;
    };
    void build(QMenu *menu, const Snapshot &snapshot);

    std::unique_ptr<QMenu> m_menu;
    StillMenuHost<Snapshot> m_host;
    QList<ChatItem> m_calls;
    bool m_isBash = false;
    TextSource m_text;
};

} // namespace halvery
