#pragma once

// What the run panels of a subagent run and of a workflow agent share: the
// run panel header, a divider under it and the panel's body, or, while the run
// is gone, a message in their place ("This run is no longer in the chat.").
// The message and the divider follow the look. The header's close button
// calls the action the route sets.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace halvery {

class AppStore;
class RunPanelHeader;

class RunPanelFrame : public QWidget
{
    Q_OBJECT
public:
    [[nodiscard]] RunPanelHeader *header() const { return m_header; }
    [[nodiscard]] QLabel *missing() const { return m_missing; }
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // A panel's message in place of its content: the callout style, secondary.
    static void styleMessage(QLabel *label);

protected:
    RunPanelFrame(AppStore &store, const QString &missingText, QWidget *parent);
    // Places the body under the divider (once, from the panel's constructor).
    void setBody(QWidget *body);
    // Shows the header and the body, or the message.
    void showRun(bool shown);
    // What the header's close button runs.
    [[nodiscard]] std::function<void()> closeAction();

private:
    RunPanelHeader *m_header;
    QWidget *m_divider;
    QWidget *m_body = nullptr;
    QLabel *m_missing;
    std::function<void()> m_onClose;
};

} // namespace halvery
