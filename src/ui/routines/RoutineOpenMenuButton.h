#pragma once

// The routine screen's "More" button ("ellipsis.circle"): a menu that opens
// the routine's folder in Finder, Terminal, Zed or VS Code on the server's
// machine and, for a selected file, shows it in Finder, opens it in Zed or
// VS Code or copies its text. The menu is rebuilt from a RoutineOpenMenu
// snapshot only when that changes; another routine or file starts afresh.

#include "store/routines/RoutineOpenMenu.h"
#include "ui/kit/MenuSnapshot.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

namespace halvery {

class AppStore;

class RoutineOpenMenuButton final : public QToolButton
{
    Q_OBJECT
public:
    using ClipboardWriter = std::function<void(const QString &)>;

    RoutineOpenMenuButton(AppStore &store, QWidget *parent = nullptr);
    ~RoutineOpenMenuButton() override;

    // The menu's key and source; a new key builds a fresh snapshot model.
    void setSource(const QString &key, std::function<RoutineOpenMenu()> source);
    // Re-reads the source on the next turn (the store or the model changed).
    void invalidate();
    void setClipboardWriter(ClipboardWriter writer) { m_copy = std::move(writer); }

    [[nodiscard]] const StillMenuHost<RoutineOpenMenu> &host() const { return *m_host; }
    // Fills `menu` as the button's menu shows `value`.
    static void fillMenu(QMenu *menu, const RoutineOpenMenu &value, AppStore &store, const ClipboardWriter &copy);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override { return { 24, 24 }; }

private:
    QPointer<AppStore> m_store;
    QMenu *m_menu;
    std::unique_ptr<StillMenuHost<RoutineOpenMenu>> m_host;
    ClipboardWriter m_copy;
};

} // namespace halvery
