/*
 * Hosts a ChangedFilesView in a plain widget: the view lays out, paints and finds buttons by
 * point, while the widget keeps the hovered, pressed and focused button as indices into the view's
 * button list, -1 meaning none. Changes to files, appearance, store or diffs all end in relayout,
 * which measures again and drops indices that may have gone stale. Clicks and keys go through the
 * view's activate, and a request to open a file leaves through the store.
 */
#include "ChangedFilesHost.h"

#include "store/app/AppStore.h"
#include "ui/theme/AppPalette.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

namespace halvery {

ChangedFilesHost::ChangedFilesHost(ChangedFileDiffs *diffs, QWidget *parent)
    : QWidget(parent)
    , m_view(diffs)
{
    setObjectName(QStringLiteral("changedFiles"));
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The view is invalidated first, so that the relayout does not build on what it laid out
    // before the change.
    connect(diffs, &ChangedFileDiffs::changed, this, [this] {
        m_view.invalidate();
        relayout();
    });
}

void ChangedFilesHost::setStore(AppStore *store)
{
    // Without this a replaced store would go on triggering readStore.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
            if (field == AppStore::Field::isReadOnly || field == AppStore::Field::unavailableFeatures)
                readStore();
        });
    }
    // Runs for a null store as well, which puts the default access back.
    readStore();
}

void ChangedFilesHost::readStore()
{
    ChangedFilesView::EditorAccess access;
    if (m_store) {
        access.isReadOnly = m_store->isReadOnly();
        access.isAvailable = !m_store->unavailableFeatures().contains(QStringLiteral("openFile"));
    }
    m_view.setEditorAccess(access);
    relayout();
}

void ChangedFilesHost::setFiles(
    const QString &sessionID, const QList<ChangedFileView> &changed, const QList<ChangedFileView> &earlier)
{
    m_view.setFiles(sessionID, changed, earlier);
    relayout();
}

void ChangedFilesHost::setAppearance(const AppTypography &typography, bool isDark, const QColor &tint)
{
    m_view.setAppearance(typography, isDark, tint);
    relayout();
}

void ChangedFilesHost::relayout()
{
    m_view.layOut(width());
    // After a layout the same index can stand for another button, so hover and press are dropped.
    // Focus stays as long as its index is still in range.
    m_hovered = m_pressed = -1;
    if (m_focused >= m_view.buttons().size())
        m_focused = -1;
    setCursor(Qt::ArrowCursor);
    updateGeometry();
    update();
}

int ChangedFilesHost::heightForWidth(int width) const
{
    // Rounded up so that the last fraction of a point is not cut off: 100.2 gives 101. This leaves
    // the view laid out at the asked width, which is why buttonCenter and paintEvent lay it out at
    // the widget's own width again.
    return int(std::ceil(m_view.layOut(width)));
}

QSize ChangedFilesHost::sizeHint() const
{
    // Before the widget has a width, the hint is measured at 320.
    const int w = width() > 0 ? width() : 320;
    return QSize(w, heightForWidth(w));
}

QPoint ChangedFilesHost::buttonCenter(int button) const
{
    m_view.layOut(width());
    return (m_view.buttons().at(button).rect.center() + m_view.origin).toPoint();
}

void ChangedFilesHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ChangedFilesHost::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    m_view.layOut(width());
    QPainter painter(this);
    painter.setClipRect(event->rect());
    ChangedFilesView::PaintState state;
    state.hoveredButton = m_hovered;
    state.pressedButton = m_pressed;
    m_view.paint(painter, state);
    // The index can outlive the focus, so the ring also asks for hasFocus.
    if (m_focused >= 0 && hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppPalette::color(PaletteColor::accentBlue), 2));
        painter.drawRoundedRect(m_view.buttons().at(m_focused).rect.adjusted(-2, -1, 2, 1), 4, 4);
    }
}

void ChangedFilesHost::setHovered(int button)
{
    if (button == m_hovered)
        return;
    m_hovered = button;
    // A disabled button is hovered too, but keeps the arrow cursor.
    const bool isLink = button >= 0 && m_view.buttons().at(button).isEnabled;
    setCursor(isLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ChangedFilesHost::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const int button = m_view.buttonAt(point);
    setHovered(button);
    if (button < 0 && m_view.linkAt(point))
        setCursor(Qt::PointingHandCursor);
}

void ChangedFilesHost::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(-1);
}

void ChangedFilesHost::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stays -1 when the press misses the buttons, and the release relies on that to tell a link
    // click from a button click.
    m_pressed = m_view.buttonAt(event->position());
    update();
}

void ChangedFilesHost::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF point = event->position();
    // Taken and cleared in one step, so that no path out of this method leaves a button drawn as
    // pressed.
    const int pressed = std::exchange(m_pressed, -1);
    const int button = m_view.buttonAt(point);
    // A press that is dragged off its button and released elsewhere activates nothing.
    if (pressed >= 0 && pressed == button) {
        m_view.activate(button, [this](const QString &session, const QString &path) { openFile(session, path); });
        relayout();
        return;
    }
    // Agent-written links go only through the host's link action.
    if (pressed < 0) {
        // Reached when the press was outside the buttons, so dragging from a button onto a link
        // does not open it.
        if (const std::optional<QUrl> link = m_view.linkAt(point); link && m_openURL)
            m_openURL(*link);
    }
    update();
}

void ChangedFilesHost::openFile(const QString &session, const QString &path)
{
    // Checked again at the moment of sending, whatever state the button was drawn in. Without a
    // store nothing is sent.
    if (m_store && !m_store->isReadOnly())
        m_store->send(AppToServer { AppToServer::BoardOpenFile { session, path } });
}

bool ChangedFilesHost::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int button = m_view.buttonAt(help->pos());
        if (button >= 0 && !m_view.buttons().at(button).help.isEmpty())
            QToolTip::showText(help->globalPos(), m_view.buttons().at(button).help, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ChangedFilesHost::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tab enters at the first button, Shift-Tab at the last.
    const int count = int(m_view.buttons().size());
    // With other focus reasons the index stays as it was. An empty list gives -1 in both branches,
    // as count - 1 is then -1.
    if (event->reason() == Qt::TabFocusReason)
        m_focused = count > 0 ? 0 : -1;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focused = count - 1;
    update();
}

bool ChangedFilesHost::focusNextPrevChild(bool next)
{
    const int count = int(m_view.buttons().size());
    // From -1 a forward step lands on button 0; from button 0 a backward step gives -1, which
    // falls out of the range below and lets the focus leave the widget.
    const int target = m_focused + (next ? 1 : -1);
    if (hasFocus() && target >= 0 && target < count) {
        m_focused = target;
        update();
        // True tells Qt that the focus was handled here, so it stays on this widget.
        return true;
    }
    m_focused = -1;
    return QWidget::focusNextPrevChild(next);
}

void ChangedFilesHost::keyPressEvent(QKeyEvent *event)
{
    const bool isPress
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isPress && m_focused >= 0 && m_focused < m_view.buttons().size()) {
        // Kept aside because activating may change the list and relayout may drop the focus. It is
        // then capped: button 5 of a list that shrinks to 4 becomes 3, and an empty list gives -1.
        const int focused = m_focused;
        m_view.activate(focused, [this](const QString &session, const QString &path) { openFile(session, path); });
        relayout();
        m_focused = std::min(focused, int(m_view.buttons().size()) - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace halvery
