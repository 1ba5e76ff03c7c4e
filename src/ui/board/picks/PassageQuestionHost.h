#pragma once

// The live question field of a session's passage card: while the card asks
// for a question and its drawn field is in view, a side-question field lies
// over it, taking the keyboard focus as it appears. Return sends the trimmed
// question (nothing when blank or read-only); Escape empties it and closes
// the card. A field that goes holding the keyboard (Escape, a send, the card
// closing) gives it back to the field typed in before, else to the composer.
// The typed text outlives scrolling the card out of view and back, and goes
// with the request. The board list places it after every layout.

#include "ui/board/cards/SideQuestionField.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace halvery {

class AppStore;
class FocusReturn;

class PassageQuestionHost final : public QObject
{
    Q_OBJECT
public:
    // The name the card's drawn field reports its frame under.
    static const QString kFrameName;

    // Fields go into `viewport`; the host dies with `parent`.
    PassageQuestionHost(QWidget *viewport, QObject *parent);

    // The drawn field lies at `field` (viewport coordinates), or is not in view.
    void place(AppStore *store, const QString &sessionID, const std::optional<QRectF> &field);
    [[nodiscard]] SideQuestionField *field() const { return m_field.data(); }

private:
    void drop();

    QWidget *m_viewport = nullptr;
    QPointer<SideQuestionField> m_field;
    QPointer<FocusReturn> m_focusReturn;
    QPointer<AppStore> m_store;
    QString m_sessionID;
    // The request the typed text belongs to: its start time and passage.
    std::optional<std::pair<double, QString>> m_request;
    QString m_text;
};

} // namespace halvery
