#include "ui/shell/ColumnFrameReporter.h"

#include "store/shell/ShellState.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <utility>

namespace halvery {

ColumnFrameReporter::ColumnFrameReporter(QWidget *view, ShellState *shell, std::function<Frames()> frames)
    : QObject(view)
    , m_view(view)
    , m_frames(shell ? &ColumnFrames::of(*shell) : nullptr)
    , m_source(std::move(frames))
{
    watchChain();
    refresh();
}

ColumnFrameReporter::ColumnFrameReporter(QWidget *view, ShellState *shell, QString name)
    : ColumnFrameReporter(view, shell, std::function<Frames()>())
{
    m_name = std::move(name);
    m_source = [this]() -> Frames {
        if (m_name.isEmpty())
            return {};
        return { { m_name, QRectF(m_view->rect()) } };
    };
    refresh();
}

ColumnFrameReporter::~ColumnFrameReporter()
{
    withdrawAll();
}

void ColumnFrameReporter::setName(QString name)
{
    if (name == m_name)
        return;
    m_name = std::move(name);
    refresh();
}

void ColumnFrameReporter::withdrawAll()
{
    // Taken first: a withdrawal tells the window's views, and one may ask
    // for a report again before the loop is done.
    const QSet<QString> reported = std::exchange(m_reported, {});
    if (m_frames) {
        for (const QString &name : reported)
            m_frames->withdraw(name, m_owner);
    }
}

void ColumnFrameReporter::refresh()
{
    if (!m_frames || !m_source)
        return;
    if (!m_view->isVisible()) {
        withdrawAll();
        return;
    }
    QWidget *window = m_view->window();
    QSet<QString> now;
    Frames frames;
    for (const auto &[name, rect] : m_source()) {
        if (name.isEmpty() || now.contains(name))
            continue;
        now.insert(name);
        frames.append({ name, QRectF(m_view->mapTo(window, rect.topLeft()), rect.size()) });
    }
    // Kept before the window's views hear of it: one of them may ask for a
    // report again while they do.
    const QSet<QString> before = std::exchange(m_reported, now);
    for (const auto &[name, frame] : std::as_const(frames))
        m_frames->report(name, m_owner, frame);
    for (const QString &name : before) {
        if (!now.contains(name))
            m_frames->withdraw(name, m_owner);
    }
}

void ColumnFrameReporter::watchChain()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *widget = m_view; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

bool ColumnFrameReporter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        refresh();
        break;
    case QEvent::Hide:
        // An ancestor that hides hides the view; the view's own state may still read as shown.
        withdrawAll();
        break;
    case QEvent::ParentChange:
        watchChain();
        refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvery
