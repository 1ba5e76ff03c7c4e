#pragma once

// A run panel's copy menu: a key naming its content and a source giving its
// entries, evaluated on the GUI thread. Two menus are equal when their keys
// are. RunPanelMenuButton shows it as the "ellipsis.circle" button of the
// panel's header: the entries are a snapshot (MenuSnapshotModel) kept under
// the key and rebuilt only when they differ; a new key starts a new snapshot.
// With no entries the button keeps its place but is hidden and inert.

#include "ui/kit/MenuSnapshot.h"
#include "ui/subagents/RunPanelMenuItem.h"

#include <QtCore/QList>
#include <QtWidgets/QToolButton>

#include <functional>

namespace halvery {

struct RunPanelMenu
{
    QString key;
    std::function<QList<RunPanelMenuItem>()> source;
    bool operator==(const RunPanelMenu &other) const { return key == other.key; }
};

class RunPanelMenuButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit RunPanelMenuButton(QWidget *parent = nullptr);

    // A menu of another key starts over with its source; the same key keeps the snapshot.
    void setMenu(const RunPanelMenu &menu);
    // The models the source reads changed: the entries are read again on the next turn.
    void invalidate();
    [[nodiscard]] QList<RunPanelMenuItem> entries() const;
    [[nodiscard]] QMenu *entryMenu() const { return m_menu; }
    // Whether the button is offered (it has entries).
    [[nodiscard]] bool isOffered() const { return !entries().isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build(QMenu *menu, const QList<RunPanelMenuItem> &entries);
    void applyOffered();

    QMenu *m_menu;
    StillMenuHost<QList<RunPanelMenuItem>> m_host;
};

} // namespace halvery
