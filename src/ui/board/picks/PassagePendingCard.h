#pragma once

// The card of a passage request under the board text it was taken from, while
// the board locates the passage and answers, or after it failed: a side card
// titled with the passage on one line, with a close button, and in its body
// the running line ("Waking the session…", "Expanding…", "Answering…" or the
// spinner alone), the question field of an ask ("Ask about this passage"), or
// the failure in red with "Try again". Painted into the block's layout; the
// question is typed in a small editor that opens over the painted field.

#include "store/session/SessionStateTypes.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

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

// The editor of a passage question, over the card's painted field: Return
// sends the trimmed question (nothing when blank or read-only), Escape closes
// the card. It closes itself when it loses the focus.
class PassageQuestionEditor : public QLineEdit
{
    Q_OBJECT
public:
    PassageQuestionEditor(AppStore &store, const QString &sessionID, QWidget *parent);

    // Opens one over `field` (global coordinates), replacing an open one.
    static PassageQuestionEditor *open(AppStore &store, const QString &sessionID, const QRect &field, QWidget *parent);
    [[nodiscard]] static PassageQuestionEditor *current();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointer<AppStore> m_store;
    QString m_id;
};

} // namespace halvery
