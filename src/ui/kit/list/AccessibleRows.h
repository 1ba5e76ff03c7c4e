#pragma once

// Painted lists for assistive technology: a list whose children are the rows in
// view, each named by its content, valued by its row id and placed where it is
// painted. A row may have parts read on their own: a pickable option (named,
// valued by its identifier, selected or not), a button (named, with a hint,
// focused or not, enabled or not), each with one named action, or one of a
// choice of buttons of which one is chosen (a mode switch: read as a radio
// button, checked while chosen, chosen by its press or its toggle); or what
// is only read: a text, an image, or a busy indicator (a spinner, read as an
// indefinite progress bar that is busy). A row, or a part, that folds
// and unfolds what it heads carries the expandable state with expanded or
// collapsed. A list with a current row (a highlight moved by the keys of a
// field that keeps the keyboard focus) reports that row selected, and focused
// while its window is active, and may open it through the row's press action.
// A row may head the rows after it (a group's caption), read as a heading.
// A list widget implements AccessibleRows and registers its class name (a
// class without a meta-object of its own makes its interface through make()
// from a factory of its own). A scroll area's rows lie in its viewport;
// another widget's rows lie in the widget itself.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QStringList>

#include <optional>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace halvery {

struct AccessibleRowPart
{
    enum class Kind { item, button, choice, text, image, busy };

    QString identifier;
    QString name;
    QRect rect; // in the coordinates of the list's viewport
    bool isSelected = false; // an item: selected; a choice: the one chosen
    QString actionName; // empty: no action
    Kind kind = Kind::item; // how it is read: a pickable item, a button, ...
    QString hint; // what its action does
    bool isFocused = false; // holds the list's keyboard focus (its Tab focus or its own ring)
    std::optional<bool> isExpanded; // folds and unfolds: whether it is unfolded
    bool isEnabled = true; // a control that takes no action now stays, disabled
};

class AccessibleRows
{
public:
    virtual ~AccessibleRows() = default;
    // The rows in view, top to bottom.
    [[nodiscard]] virtual QStringList accessibleRowIDs() const = 0;
    // Whether the row still has something to read (a cell).
    [[nodiscard]] virtual bool hasAccessibleRow(const QString &rowID) const = 0;
    [[nodiscard]] virtual QString accessibleRowName(const QString &rowID) const = 0;
    // The row's value: its id, or nothing for lists that do not show it.
    [[nodiscard]] virtual QString accessibleRowValue(const QString &rowID) const = 0;
    // In the coordinates of the list's viewport.
    [[nodiscard]] virtual QRect accessibleRowRect(const QString &rowID) const = 0;
    // For a row that folds and unfolds what it heads, whether it is unfolded.
    [[nodiscard]] virtual std::optional<bool> accessibleRowExpanded(const QString &rowID) const
    {
        Q_UNUSED(rowID);
        return std::nullopt;
    }
    // For a list with a current row, whether this row is it; nothing for
    // lists whose rows are not picked.
    [[nodiscard]] virtual std::optional<bool> accessibleRowCurrent(const QString &rowID) const
    {
        Q_UNUSED(rowID);
        return std::nullopt;
    }
    // Whether the row is the heading of the rows after it (a group's caption).
    [[nodiscard]] virtual bool accessibleRowIsHeading(const QString &rowID) const
    {
        Q_UNUSED(rowID);
        return false;
    }
    // Whether the row opens through its press action, and opening it.
    [[nodiscard]] virtual bool accessibleRowOpens(const QString &rowID) const
    {
        Q_UNUSED(rowID);
        return false;
    }
    virtual void accessibleRowOpen(const QString &rowID) { Q_UNUSED(rowID); }
    // The row's parts read on their own, in reading order.
    [[nodiscard]] virtual QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const { return {}; }
    // Runs the action of the row's part with that identifier.
    virtual void accessibleRowPartAction(const QString &rowID, const QString &identifier) { }
};

namespace AccessibleRowList {
// Lists of this class (its meta-object class name) are read as `name`.
void install(const char *className, const QString &name);
[[nodiscard]] QAccessibleInterface *factory(const QString &className, QObject *object);
// The list interface of `list`, read as `name`.
[[nodiscard]] QAccessibleInterface *make(QWidget *list, AccessibleRows *rows, const QString &name);
// Tells assistive technology that the part `identifier` of row `rowID` of `list`
// took the keyboard focus.
void partFocused(QWidget *list, const QString &rowID, const QString &identifier);
// Tells assistive technology that `list` has other rows now.
void rowsChanged(QWidget *list);
// Tells assistive technology which parts of `list`'s rows that it has read
// were chosen or unchosen since (a mode chosen in any way, in any window).
void choicesChanged(QWidget *list);
// Tells assistive technology that row `rowID` of `list` became the current row
// (no row: none is).
void currentChanged(QWidget *list, const QString &rowID);
} // namespace AccessibleRowList

} // namespace halvery
