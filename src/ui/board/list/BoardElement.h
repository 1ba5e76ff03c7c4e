#pragma once

// What a board row draws in place of its entry's plain text: an element view
// made for the entry's kind, laid out once per width in the row's column and
// painted from that layout. An element reports its click targets (links and
// actions), its find anchors and the texts it shows. When what it shows
// changes outside the entry (a section folds, a run reports, media arrives),
// it calls the change handler it was made with, and the row lays it out again.
//
// Element views register a maker per entry kind (`BoardElements::install`);
// kinds without one keep the row's plain-text drawing.

#include "store/board/BoardListEntry.h"
#include "store/shell/window/BoardFocusStop.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/kit/list/AccessibleRows.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class QPainter;
class QWidget;

namespace halvery {

class TextLayoutStack;

// A text of an element the user can select in (a flowed text): where it takes
// presses, where its laid-out lines are drawn from, and the layout itself.
struct BoardSelectableText
{
    QRectF frame;
    QPointF origin;
    std::shared_ptr<const TextLayoutStack> stack;
};

// A part of an element that assistive technology reads on its own (a pickable
// option, a button, a text, an image, a spinner): its identifier
// ("board.pick.A"), its text, where it lies, whether it is selected (picked),
// its one named action and whether it takes it now.
struct BoardAccessiblePart
{
    QString identifier;
    QString name;
    QRectF frame;
    bool isSelected = false;
    QString actionName;
    std::function<void()> action;
    AccessibleRowPart::Kind kind = AccessibleRowPart::Kind::item;
    QString hint {}; // what its action does
    bool isEnabled = true;
    std::optional<bool> isExpanded {}; // folds and unfolds: whether it is unfolded
    // Reached with Tab while the list holds the keyboard focus.
    bool isTabStop = false;
    // In place of `action` for a control that needs the list's widget (it opens
    // a live editor over the row): where the part lies in the viewport, and the viewport.
    std::function<void(QRectF, QWidget *)> press {};
};

// A part of an element that reports its frame to the window under a name
// ("boardThreadCard-T") while its row is in view.
struct BoardNamedFrame
{
    QString name;
    QRectF frame;
    bool operator==(const BoardNamedFrame &) const = default;
};

struct BoardElementHit
{
    std::optional<QUrl> link;
    QString linkWritten; // the link as written when its scheme is not in lower case
    // Runs on a click (a toggle, a button).
    std::function<void()> action;
    QString help;
    // The accessible name of what is under the pointer ("board.run.play").
    QString name;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The action runs only for a plain click: one click without modifiers,
    // released within 2 points of its press (an option's pick toggle).
    bool plainClickOnly = false;
    // Opens the context menu of what is under the pointer at a global point,
    // parented to the given widget (the passage menu of flowed text).
    std::function<void(QPoint, QWidget *)> menu;
    // Runs on a click in place of `action` when the control needs the list's
    // widget (it opens a live editor over the row): the click's global point
    // and the viewport.
    std::function<void(QPoint, QWidget *)> press;

    [[nodiscard]] bool isEmpty() const { return !link && !action && !press; }
};

class BoardElement
{
public:
    virtual ~BoardElement() = default;

    // The element's height in a column `width` wide; it draws from (0, 0).
    virtual double layOut(double width) = 0;
    virtual void paint(QPainter &painter) const = 0;
    [[nodiscard]] virtual BoardElementHit hitTest(QPointF point) const = 0;
    // Find anchors: key ("find-b:l:3") to y from the element's top.
    [[nodiscard]] virtual QHash<QString, double> findAnchors() const = 0;
    [[nodiscard]] virtual QStringList shownTexts() const = 0;
    // The pointer moved to `point` (none: it left the element); true when the
    // element now draws differently (an option's hover).
    virtual bool hover(std::optional<QPointF> point) { return false; }
    // The parts read on their own, in reading order.
    [[nodiscard]] virtual QList<BoardAccessiblePart> accessibleParts() const { return {}; }
    // The texts that hold a selection, in layout order.
    [[nodiscard]] virtual QList<BoardSelectableText> selectableTexts() const { return {}; }
    // Where the keyboard focus ring of `target` lies, while the element shows it.
    [[nodiscard]] virtual std::optional<QRectF> focusFrame(const BoardFocusTarget &target) const
    {
        return std::nullopt;
    }
    // The parts that report their frames by name.
    [[nodiscard]] virtual QList<BoardNamedFrame> namedFrames() const { return {}; }
};

using BoardElementChanged = std::function<void()>;
using BoardElementMaker = std::function<std::unique_ptr<BoardElement>(
    const BoardListEntry &, const BoardCellEnvironment &, BoardElementChanged)>;

namespace BoardElements {

// The entry kinds, by the index of their case in `BoardListEntry::Value`.
template <class Case, class Variant> struct KindIndex;
template <class Case, class... Cases> struct KindIndex<Case, std::variant<Cases...>>
{
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        (void)((std::is_same_v<Case, Cases> ? true : (++i, false)) || ...);
        return i;
    }();
};
template <class Case> inline constexpr std::size_t kindOf = KindIndex<Case, BoardListEntry::Variant>::value;

// Registers the maker of a kind (replacing one registered before). GUI thread.
void install(std::size_t kind, BoardElementMaker maker);
void uninstall(std::size_t kind);
// The element for an entry, or null when its kind has no maker.
[[nodiscard]] std::unique_ptr<BoardElement> make(
    const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed);

} // namespace BoardElements

} // namespace halvery
