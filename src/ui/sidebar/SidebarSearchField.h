#pragma once

// The search field of the sidebar and of list-like sheets: a magnifying glass,
// a plain line edit, a clear button while there is text, all on a rounded
// rowHover capsule; optionally a scope bar (a segmented choice of "Titles" or
// "Conversations") with a spinner whose room is always kept. Up, Down and Return go to the owner; on
// Return the window's pending title query is applied at once first.

#include "store/shell/ShellTypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace halvery {

class SegmentedControl;
class ShellState;

class SidebarSearchField : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarSearchField(const QString &prompt, QWidget *parent = nullptr);

    [[nodiscard]] QString query() const;
    void setQuery(const QString &query);
    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }

    // The scope bar shows only with a scope, and only while there is text.
    void setScope(std::optional<SidebarSearchScope> scope);
    [[nodiscard]] std::optional<SidebarSearchScope> scope() const { return m_scope; }
    void setSearching(bool searching);
    [[nodiscard]] bool isSearching() const { return m_searching; }
    [[nodiscard]] bool isScopeBarShown() const;
    [[nodiscard]] bool isClearShown() const;

    // The window whose pending title query Return applies (may be none).
    void setShell(ShellState *shell);
    // +1 for Down, -1 for Up; without it the keys travel on.
    std::function<void(int)> onMoveHighlight;
    // Return: whether it opened something; without it (or when false) Return travels on.
    std::function<bool()> onOpenHighlighted;

    // The field's key handling (public so tests can tell handled from not).
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void queryChanged(const QString &query);
    void scopeChanged(SidebarSearchScope scope);

private:
    void refresh();

    QWidget *m_row;
    QLineEdit *m_edit;
    QToolButton *m_clear;
    // The look and pixel ratio the clear button's icon was drawn for.
    std::optional<std::pair<quint64, qreal>> m_clearIconLook;
    QWidget *m_scopeBar;
    SegmentedControl *m_segments;
    QPushButton *m_titles;
    QPushButton *m_conversations;
    QWidget *m_spinner;
    QPointer<ShellState> m_shell;
    std::optional<SidebarSearchScope> m_scope;
    bool m_searching = false;
};

} // namespace halvery
