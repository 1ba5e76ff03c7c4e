/*
 * Takes over the process-wide accessibility update handler and notes what each event's interface
 * says at that moment. The handler is a plain function, so it finds its object through
 * g_listening, which also limits listening to one object at a time.
 */
#include "support/ScreenReaderOn.h"

#include "support/Eventually.h"

#include <QtTest/QTest>

namespace halvery::test {

namespace {
ScreenReaderOn *g_listening = nullptr;
} // namespace

// An object whose start failed installed nothing, so it must leave another listener's handler in
// place.
ScreenReaderOn::~ScreenReaderOn()
{
    if (m_listening) {
        QAccessible::installUpdateHandler(m_previous);
        g_listening = nullptr;
    }
}

bool ScreenReaderOn::start(QString *why)
{
    if (g_listening) {
        *why = QStringLiteral("another ScreenReaderOn is listening");
        return false;
    }
    // The bridge switches on once it has reached the accessibility bus.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, kEventuallyMs)) {
        *why = QStringLiteral("Qt's AT-SPI bridge did not switch on (run with HALVERY_RUN_WITH_SCREEN_READER())");
        return false;
    }
    // Set before the handler goes in, since record drops events while this is null.
    g_listening = this;
    m_listening = true;
    m_previous = QAccessible::installUpdateHandler(&ScreenReaderOn::record);
    return true;
}

void ScreenReaderOn::record(QAccessibleEvent *event)
{
    if (!g_listening)
        return;
    Heard heard;
    heard.type = event->type();
    // An event without a valid interface is still kept, with an empty name and NoRole.
    if (QAccessibleInterface *read = event->accessibleInterface(); read && read->isValid()) {
        heard.name = read->text(QAccessible::Name);
        heard.role = read->role();
        heard.state = read->state();
        heard.rect = read->rect();
        for (QAccessibleInterface *up = read->parent(); up; up = up->parent())
            heard.within.append(up->object());
    }
    if (event->type() == QAccessible::StateChanged)
        heard.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    g_listening->heard.append(heard);
}

} // namespace halvery::test
