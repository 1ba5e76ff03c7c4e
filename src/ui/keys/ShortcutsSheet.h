#pragma once

// The "Keyboard Shortcuts" sheet of a window: a search field over the whole
// shortcut catalog (its text is the window's shortcutsQuery, kept between
// presentations and wholly selected when the sheet opens), then the catalog
// in titled sections, in two columns when the sheet is wide enough for two
// of the widest line, else one. The column width is measured on the whole
// catalog, so a search never changes the layout. Ctrl+F goes back to the
// field.

#include "ui/keys/ShortcutSections.h"
#include "ui/kit/TitledSheet.h"

#include <QtCore/QPointer>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace halvery {

struct ShellSlotContext;
class ShellState;
class SidebarSearchField;
struct ShellViewFactories;

// One catalog line: the title, room, and one key cap per key text.
class ShortcutRow : public QWidget
{
    Q_OBJECT
public:
    ShortcutRow(const ShortcutEntry &entry, QWidget *parent = nullptr);
    [[nodiscard]] const ShortcutEntry &entry() const { return m_entry; }

private:
    ShortcutEntry m_entry;
};

class ShortcutsSheet : public TitledSheet
{
    Q_OBJECT
public:
    static constexpr int kColumnGap = 24;
    static constexpr int kPadding = 16;
    static constexpr int kMinWidth = 460;
    static constexpr int kMinHeight = 560;

    explicit ShortcutsSheet(ShellState &shell, QWidget *parent = nullptr);

    [[nodiscard]] SidebarSearchField *searchField() const { return m_field; }
    [[nodiscard]] int singleColumnWidth() const { return m_singleColumnWidth; }
    [[nodiscard]] int activeColumnCount() const;
    // The width two columns need: ceil(2w + 24 + 32), 0 before measuring.
    [[nodiscard]] int twoColumnWidth() const;
    [[nodiscard]] int shownColumnCount() const { return m_shownColumns; }
    [[nodiscard]] bool showsNoMatch() const;
    // Gives the field the focus, then selects its whole text on the next turn.
    void focusSearchField();

    // Chains the sheet into the window's sheet factory.
    static void installSheet(ShellViewFactories &factories);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure();
    void rebuild();
    void applyLook();

    QPointer<ShellState> m_shell;
    SidebarSearchField *m_field;
    QStackedWidget *m_stack;
    QLabel *m_noMatch;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
    int m_availableWidth = 0;
    int m_singleColumnWidth = 0;
    int m_shownColumns = 0;
    QString m_shownQuery;
    bool m_built = false;
};

} // namespace halvery
