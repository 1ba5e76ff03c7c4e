#pragma once

// The left pane of the settings sheet: the search field ("Search settings",
// Ctrl+F) over the menu's groups, or over the search results while the
// field holds text. Choosing a row, by click or by the arrow keys, writes the
// window's settings state at once; the page pane follows from the same
// state. The menu owns only the keyboard highlight and its focus: Down from
// the field enters the list, Up from the first row returns to the field, no
// wrapping. The rows are painted in one widget from a list laid out per
// change, so typing a query makes no widgets.

#include "store/settings/SettingsCatalog.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <optional>
#include <variant>

class QLabel;
class QScrollArea;

namespace halvery {

class ServerHub;
class ShellState;
class SidebarSearchField;

// The places the arrow keys move between.
namespace SettingsMenuKeys {
struct Field
{
    bool operator==(const Field &) const = default;
};
using Stop = std::variant<Field, QString>; // the field, or a row id
[[nodiscard]] QList<Stop> stops(const QStringList &rowIDs);
} // namespace SettingsMenuKeys

class SettingsMenuList;

class SettingsMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    SettingsMenu(ServerHub &hub, ShellState &shell, QWidget *parent = nullptr);

    [[nodiscard]] SidebarSearchField *searchField() const { return m_field; }
    [[nodiscard]] QWidget *list() const;
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] const std::optional<QString> &focusedRowID() const { return m_focusedRowID; }
    [[nodiscard]] SettingsSelection selection() const;
    [[nodiscard]] bool isSearching() const;
    // Menu page ids, or result ids while searching.
    [[nodiscard]] QStringList rowIDs() const;
    // Where the row of an id is painted in list(), empty when not shown.
    [[nodiscard]] QRect rowRect(const QString &id) const;
    [[nodiscard]] bool showsNoMatch() const;

    // +1 Down, -1 Up: moves the highlight and opens what it lands on.
    void press(int step);
    void chooseRow(const QString &id);
    void consumeFocusRequest();
    // Shapes the texts of the result rows `query` would show first, so that
    // typing it paints them without shaping them.
    void prepareResults(const QString &query);

Q_SIGNALS:
    // A row was chosen (clicked, pressed by a screen reader, or reached by
    // the arrow keys), the page it shows already chosen or not.
    void chosen(const SettingsPage &page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class SettingsMenuList;
    void rebuild();
    // A press and a release on the row of `id`.
    void clickRow(const QString &id);
    // The press held by the list ended: a rebuild it held back runs now.
    void pressReleased();
    // The rows' keyboard highlight after a focus change, without rebuilding them.
    void showFocus();
    void watchServers();
    [[nodiscard]] SettingsCatalogInput input() const;
    void keepInView(const QString &id);

    QPointer<ServerHub> m_hub;
    QPointer<ShellState> m_shell;
    SidebarSearchField *m_field;
    QScrollArea *m_scroll;
    SettingsMenuList *m_list;
    std::optional<QString> m_focusedRowID;
    QList<QMetaObject::Connection> m_serverLinks;
    bool m_rebuilding = false;
    bool m_rebuildsAfterPress = false;
};

} // namespace halvery
