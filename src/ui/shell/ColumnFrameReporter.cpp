#include "ui/shell/ColumnFrameReporter.h"

#include "store/shell/ShellState.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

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
    if (m_frames) {
        for (const QString &name : std::as_const(m_reported))
            m_frames->withdraw(name, m_owner);
    }
    m_reported.clear();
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
    for (const auto &[name, rect] : m_source()) {
        if (name.isEmpty() || now.contains(name))
            continue;
        now.insert(name);
        m_frames->report(name, m_owner, QRectF(m_view->mapTo(window, rect.topLeft()), rect.size()));
    }
    for (const QString &name : std::as_const(m_reported)) {
        if (!now.contains(name))
            m_frames->withdraw(name, m_owner);
    }
    m_reported = std::move(now);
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
