#pragma once

// The live follow-up fields over the painted thread cards: while a card's
// drawn field is in view, a side-question field lies over it, holding the
// session's typed follow-up for the thread, so the keyboard reaches it with
// Tab (after the board list) and a click or a screen reader's press puts the
// cursor in it. Return sends it; Escape empties it. Escape, or the field
// going while it holds the keyboard (its drawn field left the view; the text
// stays), gives the keyboard back to the field typed in before, else to the composer.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>
#include <utility>

class QWidget;

namespace halvery {

class AppStore;
class SideQuestionField;

namespace ThreadFollowUpEditor {

// Gives the keyboard to the thread's field over `fieldRect` (in `viewport`
// coordinates), laying it there first when it is not. `changed` runs when a
// send empties the typed text.
SideQuestionField *open(QWidget *viewport, const QRectF &fieldRect, AppStore &store, const QString &sessionID,
    const QString &threadID, std::function<void()> changed);
// Lays a field over each drawn field in view (thread id and its frame in
// `viewport` coordinates, in reading order); the fields of other threads go.
// None for a read-only store.
void place(QWidget *viewport, AppStore *store, const QString &sessionID,
    const QList<std::pair<QString, QRectF>> &fields, std::function<void()> changed);
// The field holding the keyboard, else the one opened last, if any.
[[nodiscard]] SideQuestionField *current(QWidget *viewport);
// The field of a thread, if it is laid.
[[nodiscard]] SideQuestionField *of(QWidget *viewport, const QString &threadID);

} // namespace ThreadFollowUpEditor

} // namespace halvery
