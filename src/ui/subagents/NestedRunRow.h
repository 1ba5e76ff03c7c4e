#pragma once

// A child of a run's steps that is itself a subagent run: a one-line header
// (agent-type badge, title on up to two lines, times, state and cost) that
// opens that run in the panel, with the nested run's own steps below it. The
// header takes keyboard focus (with the sidebar's focus ring): Return opens
// the run, Escape goes back to the run the panel showed before; both are
// always handled.

#include "ui/subagents/SubagentRunSteps.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace halvery {

class ShellState;

class NestedRunHeader final : public QWidget
{
    Q_OBJECT
public:
    NestedRunHeader(const ChatItem &child, const SubagentRunSteps::Context &context, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString status() const { return m_status; }
    void open();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Layout
    {
        QRectF badge;
        QRectF title;
        QRectF status;
        double height = 0;
    };
    [[nodiscard]] Layout layoutFor(double width) const;

    ChatItem m_child;
    QPointer<ShellState> m_shell;
    QString m_badge;
    QString m_title;
    QString m_status;
    int m_tone = 0; // 0 primary, 1 error, 2 secondary
};

class NestedRunRow final : public QWidget
{
    Q_OBJECT
public:
    NestedRunRow(const ChatItem &child, const QList<ChatItem> &children, const SubagentRunSteps::Context &context,
        QWidget *parent = nullptr);

    [[nodiscard]] NestedRunHeader *header() const { return m_header; }

private:
    NestedRunHeader *m_header;
};

} // namespace halvery
