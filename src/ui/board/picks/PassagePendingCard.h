#pragma once

// The card of a passage request under the board text it was taken from, while
// the board locates the passage and answers, or after it failed: a side card
// titled with the passage on one line, with a close button, and in its body
// the running line ("Waking the session…", "Expanding…", "Answering…" or the
// spinner alone), the question field of an ask ("Ask about this passage"), or
// the failure in red with "Try again". Painted into the block's layout; the
// question is typed in the live field the board list lays over the drawn one.

#include "store/session/SessionStateTypes.h"

#include <QtCore/QPointF>

namespace halvery {

class AppStore;
struct BoardBlockPaint;

namespace PassagePendingCard {

// The running line's label for a request in `starting` or `waiting`.
[[nodiscard]] QString runningLabel(const PassageRequest &request);

// Lays the card out at `origin`, `width` wide; its height.
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const PassageRequest &request);

// Drops the request; unless read-only, tells the board to drop the passage.
void close(AppStore &store, const QString &sessionID);
// Starts the session's current request again (nothing without one).
void retry(AppStore &store, const QString &sessionID);

} // namespace PassagePendingCard

} // namespace halvery
