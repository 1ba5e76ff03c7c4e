#pragma once

// The window's stop alert: while the window's panel model holds a pending
// stop, one window-modal message box asks "Stop" (destructive) or "Cancel"
// (the default and the Escape button). "Stop" sends the stop through the
// model with the store `storeOf` answers at that moment; "Cancel" and any
// other way of closing the box forget the pending stop.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

#include <functional>

class QWidget;

namespace halvery {

class AppStore;
class SubagentPanelModel;

class StopConfirmationAlert final : public QObject
{
    Q_OBJECT
public:
    StopConfirmationAlert(SubagentPanelModel &model, QWidget *window, std::function<AppStore *()> storeOf);
    ~StopConfirmationAlert() override;

    [[nodiscard]] QMessageBox *box() const { return m_box; }

private:
    void follow();
    void answered(bool stop);

    QPointer<SubagentPanelModel> m_model;
    QPointer<QWidget> m_window;
    std::function<AppStore *()> m_storeOf;
    QPointer<QMessageBox> m_box;
};

} // namespace halvery
