#pragma once

// The settings sheet of a window: the page menu with its search on the
// left, the chosen page on the right, Done at the bottom. It keeps no state
// of its own: the page, the search text and the highlighted result live in
// the window's ShellState, so a reopened sheet shows the page it last
// showed. Return presses Done only while no search is typed and no field
// of the page has the focus (there it is the field's); the first
// Escape clears a search, the next closes; Ctrl+W and a click outside close.
// Closing clears the search and the highlighted result, never the page.
// A page the user left untouched (no click, key or focus inside it) holds
// nothing of its own, so its view is kept hidden and shown again when a
// search or the menu comes back to that page; a touched page's view goes.
// While the sheet shows, the views of the other pages are built ahead, one
// page an idle turn (those a first typed letter lands on first), so a search
// finds its page built; a closed sheet builds nothing more.

#include "store/settings/SettingsCatalog.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QPushButton;
class QTimer;

namespace halvery {

class SettingsFile;

class Clock;
class ServerHub;
class SettingsMenu;
class SettingsPageView;
class ShellState;
struct ShellViewFactories;

class SettingsSheet : public QWidget
{
    Q_OBJECT
public:
    SettingsSheet(ServerHub &hub, Clock &clock, ShellState &shell, SettingsFile *sizes, QWidget *parent = nullptr);
    ~SettingsSheet() override;

    [[nodiscard]] SettingsMenu *menu() const { return m_menu; }
    [[nodiscard]] SettingsPageView *pageView() const { return m_pageView; }
    [[nodiscard]] QPushButton *doneButton() const { return m_done; }
    [[nodiscard]] bool hasQuery() const;
    [[nodiscard]] SettingsSelection selection() const;
    // Whether page views are still to be built ahead (only while shown).
    [[nodiscard]] bool isBuildingAhead() const;
    // Closes the sheet's window (or hides the sheet when it has none).
    void dismiss();

    // Chains the sheet into the window's sheet factory and gives the
    // catalog the shortcut table's key names.
    static void installSheet(ShellViewFactories &factories);
    // Gives the catalog's row texts the shortcut table's key names.
    static void installKeyNames();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    // Shows `page` in the pane: a kept view of it, else a new one.
    void showPage(const SettingsPage &page, const std::optional<QString> &highlighted);
    // The shown page leaves the pane: kept when untouched, else deleted.
    void leavePage();
    void dropKeptPages();
    // The next page's view built ahead and kept hidden; the timer runs again
    // while pages remain.
    void buildNextPage();
    [[nodiscard]] QList<SettingsPage> pagesToBuildAhead() const;
    // A text field of the shown page: Return there is the field's own.
    [[nodiscard]] bool isPageField(const QWidget *widget) const;

    QPointer<ServerHub> m_hub;
    Clock &m_clock;
    QPointer<ShellState> m_shell;
    SettingsFile *m_sizes;
    SettingsMenu *m_menu;
    QWidget *m_pane;
    SettingsPageView *m_pageView = nullptr;
    QHash<QString, SettingsPageView *> m_kept; // by page id, hidden in the pane
    QPushButton *m_done;
    QTimer *m_buildAhead;
    QList<SettingsPage> m_toBuild;
    QString m_toShape; // first letters whose result rows are still to be shaped
    bool m_plannedAhead = false;
    QPointer<QWidget> m_window;
    bool m_framed = false;
    // Hidden after it showed: no page view is built until it shows again.
    bool m_hidden = false;
};

} // namespace halvery
