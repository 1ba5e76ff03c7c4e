#pragma once

// The live follow-up field over a painted thread card: a side-question field
// opened over the card's drawn field when it is clicked, holding the session's
// typed follow-up for the thread. Return sends it; Escape empties it; it
// closes when it loses the keyboard or the list scrolls, keeping the text.

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>

class QWidget;

namespace halvery {

class AppStore;
class SideQuestionField;

namespace ThreadFollowUpEditor {

// Opens the field over `fieldRect` (in `viewport` coordinates) for a thread.
// `changed` runs when the typed text or the field's presence changes.
SideQuestionField *open(QWidget *viewport, const QRectF &fieldRect, AppStore &store, const QString &sessionID,
    const QString &threadID, std::function<void()> changed);
// The field open in a viewport, if any.
[[nodiscard]] SideQuestionField *current(QWidget *viewport);

} // namespace ThreadFollowUpEditor

} // namespace halvery
