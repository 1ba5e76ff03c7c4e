#pragma once

// Shows a session's rewind picker while its state holds one: a popup over the
// top left of the view it is given (the composer), keyboard-driven. Up and
// Down move the highlight in the state, Return or a click rewinds the session
// to the picked prompt, Escape or a click elsewhere closes the picker.

#include "ui/chat/rewind/RewindPickerView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QWidget;

namespace halvery {

class AppStore;
class SessionState;

class RewindPickerPresenter : public QObject
{
    Q_OBJECT
public:
    RewindPickerPresenter(AppStore &store, QString sessionID, QWidget *anchor);
    ~RewindPickerPresenter() override;

    [[nodiscard]] RewindPickerView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    QPointer<QWidget> m_anchor;
    QPointer<RewindPickerView> m_view;
};

} // namespace halvery
