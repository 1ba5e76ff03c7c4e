#pragma once

// Keeps a view's named frames reported to its window's column frames while
// the view is shown: when it shows, whenever it or a widget it sits in moves
// or resizes, and when `refresh()` says that what it draws inside moved. The
// frames are withdrawn when the view hides and when the reporter goes (it is
// a child of the view, so it goes with it). The reports happen in the event
// that moved something, never later.

#include "store/shell/window/ColumnFrames.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSet>

#include <functional>
#include <utility>

class QWidget;

namespace halvery {

class ShellState;

class ColumnFrameReporter final : public QObject
{
    Q_OBJECT
public:
    // Name and frame in the view's coordinates.
    using Frames = QList<std::pair<QString, QRectF>>;

    // Reports what `frames` gives.
    ColumnFrameReporter(QWidget *view, ShellState *shell, std::function<Frames()> frames);
    // Reports the view's whole rectangle under `name` (an empty name: nothing).
    ColumnFrameReporter(QWidget *view, ShellState *shell, QString name);
    ~ColumnFrameReporter() override;

    // Reports under another name (an empty name withdraws the frame).
    void setName(QString name);
    [[nodiscard]] const QString &name() const { return m_name; }
    // What the view draws inside moved: reports again.
    void refresh();
    [[nodiscard]] ColumnFrames::Owner ownerID() const { return m_owner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Watches the view and every widget it sits in.
    void watchChain();
    void withdrawAll();

    QWidget *m_view = nullptr;
    QPointer<ColumnFrames> m_frames;
    std::function<Frames()> m_source;
    QString m_name;
    ColumnFrames::Owner m_owner = ColumnFrames::newOwner();
    QSet<QString> m_reported;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace halvery
