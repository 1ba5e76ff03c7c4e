/*
 * Hosts the chat list in a pane, keeps its keyboard focus in step with the shell state, and draws
 * a focus ring over it. Control runs both ways: changes of the shell state move or drop the list's
 * focus, while the event filter on the list writes the focus it gains or loses back to the state.
 * Both paths end in refreshing the ring. A focus request counts as open while its value differs
 * from the last handled one, so showing the pane can still answer a request made before the pane
 * existed.
 */
#include "ui/chat/ChatPane.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/list/ChatListView.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The keyboard focus ring of the chat zone: 2 points inside the pane's edge, radius 10,
// in the accent colour; it takes no clicks.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chat.focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppLook::current().accent();
        painter.setPen(QPen(accent.isValid() ? accent : AppPalette::color(PaletteColor::accentBlue), 2));
        // The pen is centred on its path, so an inset of 1 puts the 2-wide stroke exactly between
        // 0 and 2 from the edge; without it the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Its shape is only its edge (the 2-point pen with its soft fringe, the rounded
        // corners): the chat list under it keeps moving its pixels on a scroll.
        constexpr int kEdge = 3;
        constexpr int kCorner = 14;
        const QRect all = rect();
        QRegion shape(all);
        // Two overlapping cuts leave a frame 3 wide with whole 14 by 14 corners. At 400 by 300 the
        // first cut takes x 3 to 397 and y 14 to 286, the second x 14 to 386 and y 3 to 297.
        shape -= QRegion(all.adjusted(kEdge, kCorner, -kEdge, -kCorner));
        shape -= QRegion(all.adjusted(kCorner, kEdge, -kCorner, -kEdge));
        setMask(shape);
    }
};

} // namespace

ChatPane::ChatPane(
    AppStore &store, ShellState &shell, QString sessionID, ChatColumnSpanSink onSpan, QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("chat.pane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_inner = new ChatListPane(store, shell, std::move(sessionID), std::move(onSpan), this, clock);
    layout->addWidget(m_inner);
    setFocusProxy(m_inner->list());
    m_inner->list()->installEventFilter(this);
    // The ring stays out of the layout so that it can lie over the list; resizeEvent gives it its
    // size.
    m_ring = new FocusRing(this);
    m_ring->hide();

    connect(&m_shell, &ShellState::changed, this, [this](ShellState::Field field) {
        switch (field) {
        case ShellState::Field::chatFocusRequest:
            takeChatFocus();
            break;
        case ShellState::Field::isChatFocused:
            // Only a cleared flag touches the widget here; a flag that turns true just updates the
            // ring.
            if (!m_shell.isChatFocused() && chatHasFocus())
                m_inner->list()->clearFocus();
            updateRing();
            break;
        case ShellState::Field::sessionListFocusRequest:
            dropFocus();
            break;
        case ShellState::Field::focusRingsFromKeyboard:
            updateRing();
            break;
        default:
            break;
        }
    });
    connect(&m_shell.boardKeys(), &BoardKeyboardFocus::changed, this, [this] {
        // A target that goes away leaves the chat's focus alone.
        if (m_shell.boardKeys().focusedTarget())
            dropFocus();
    });
}

ChatPane::~ChatPane() = default;

bool ChatPane::chatHasFocus() const
{
    return m_inner->list()->hasFocus();
}

bool ChatPane::isEditableText(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    // Other widgets count as editable when they accept input method text; null gives false.
    // Read-only fields of the kinds above have already returned false.
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

void ChatPane::takeChatFocus()
{
    // Marked as handled first, so that a later showEvent does not answer the same request again.
    m_shell.setHandledChatFocusRequest(m_shell.chatFocusRequest());
    if (QWidget *focused = QApplication::focusWidget();
        focused && focused->window() == window() && isEditableText(focused))
        focused->clearFocus();
    m_shell.setIsComposerFocused(false);
    m_inner->list()->setFocus(Qt::OtherFocusReason);
    // Set directly because setFocus brings no FocusIn when the list already has the focus or its
    // window is inactive.
    m_shell.setIsChatFocused(true);
    updateRing();
}

void ChatPane::dropFocus()
{
    if (chatHasFocus())
        m_inner->list()->clearFocus();
    // Cleared even when the list lacks the focus, since the flag outlives a focus lost to a menu
    // or another window.
    m_shell.setIsChatFocused(false);
    updateRing();
}

bool ChatPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inner->list()) {
        if (event->type() == QEvent::FocusIn) {
            m_shell.setIsChatFocused(true);
            updateRing();
        } else if (event->type() == QEvent::FocusOut) {
            auto *focus = static_cast<QFocusEvent *>(event);
            // A menu or another window taking focus for a moment leaves the chat focused.
            if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
                m_shell.setIsChatFocused(false);
            updateRing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A flag still set from before also takes the focus back, without any new request.
    if (m_shell.handledChatFocusRequest() != m_shell.chatFocusRequest() || m_shell.isChatFocused())
        takeChatFocus();
}

void ChatPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (chatHasFocus())
        m_shell.setIsChatFocused(false);
}

void ChatPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_ring->setGeometry(rect());
}

void ChatPane::updateRing()
{
    const bool shown = m_shell.isChatFocused() && m_shell.focusRingsFromKeyboard();
    m_ring->setVisible(shown);
    // The list pane is a sibling, so the ring must be on top of it to be seen.
    if (shown)
        m_ring->raise();
}

} // namespace halvery
