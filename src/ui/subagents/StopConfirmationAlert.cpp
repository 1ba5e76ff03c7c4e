/*
 * Keeps a message box in step with the model's pending stop: each change signal runs follow(),
 * which opens, refreshes or drops the box, and the user's choice comes back through answered()
 * into the model. The guarded pointers let the model, the window or the box go away first.
 */
#include "ui/subagents/StopConfirmationAlert.h"

#include "store/app/AppStore.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "ui/kit/SheetPresentation.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace halvery {

StopConfirmationAlert::StopConfirmationAlert(
    SubagentPanelModel &model, QWidget *window, std::function<AppStore *()> storeOf)
    : QObject(window)
    , m_model(&model)
    , m_window(window)
    , m_storeOf(std::move(storeOf))
{
    connect(&model, &SubagentPanelModel::changed, this, &StopConfirmationAlert::follow);
    // A stop may already be pending before the connection exists, so the state is read once here.
    follow();
}

StopConfirmationAlert::~StopConfirmationAlert() = default;

void StopConfirmationAlert::follow()
{
    if (!m_model)
        return;
    const std::optional<StopConfirmation> &stop = m_model->pendingStop();
    if (!stop) {
        // The stop went (confirmed, cancelled, another session): no box.
        if (m_box) {
            QMessageBox *box = m_box;
            // Cleared before the box is hidden, so a finished signal from it fails the handler's
            // check and cannot answer for a later stop.
            m_box = nullptr;
            box->hide();
            box->deleteLater();
        }
        return;
    }
    if (!m_box) {
        auto *box = new QMessageBox(m_window);
        box->setObjectName(QStringLiteral("subagents.stopAlert"));
        box->setIcon(QMessageBox::Warning);
        QPushButton *stopButton = box->addButton(QStringLiteral("Stop"), QMessageBox::DestructiveRole);
        stopButton->setObjectName(QStringLiteral("subagents.stopAlert.stop"));
        QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("subagents.stopAlert.cancel"));
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        connect(box, &QMessageBox::finished, this, [this, box, stopButton] {
            if (box == m_box)
                answered(box->clickedButton() == stopButton);
        });
        m_box = box;
    }
    // A new request replaces the waiting one in the same box.
    m_box->setText(stop->title.isEmpty() ? QStringLiteral("Stop?") : stop->title.shown());
    m_box->setInformativeText(stop->message);
    // follow() runs on every model change, so a visible box only gets new texts.
    if (!m_box->isVisible())
        SheetPresentation::open(m_box);
}

void StopConfirmationAlert::answered(bool stop)
{
    if (!m_model)
        return;
    // The store is asked for only on "Stop"; without one the pending stop is dropped as on
    // "Cancel".
    AppStore *store = stop && m_storeOf ? m_storeOf() : nullptr;
    if (store)
        m_model->confirmStop(*store);
    else
        m_model->setPendingStop(std::nullopt);
}

} // namespace halvery
