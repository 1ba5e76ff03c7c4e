#pragma once

// Assistive technology switched on for a test, as a screen reader switches it
// on for the desktop. The test function starts with
// HALVERY_RUN_WITH_SCREEN_READER(): the parent starts a virtual X display and
// a private session bus and runs the function again in a child on the xcb
// platform, with Qt's AT-SPI bridge told to stay on. In the child a
// ScreenReaderOn stands in for the desktop's accessibility bus service (the
// org.a11y.Bus name the bridge asks for the bus to report on), waits until
// QAccessible is active, and takes the events the app reports in place of
// the bus: what a screen reader would be told, read as the bridge reads it.

#include "support/TestChild.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtGui/QAccessible>

namespace halvery::test {

class ScreenReaderOn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    // One event as the bridge reads it when it is reported.
    struct Heard
    {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QString name;
        QAccessible::Role role = QAccessible::NoRole;
        QAccessible::State state; // the state then
        QAccessible::State changed; // for a state change: which states changed
    };

    ScreenReaderOn();
    ~ScreenReaderOn() override;
    ScreenReaderOn(const ScreenReaderOn &) = delete;
    ScreenReaderOn &operator=(const ScreenReaderOn &) = delete;

    // Whether QAccessible came on; false with the reason.
    [[nodiscard]] bool start(QString *why);
    QList<Heard> heard;

public Q_SLOTS:
    // org.a11y.Bus: the bus the bridge reports on (this session bus).
    QString GetAddress();

private:
    static void record(QAccessibleEvent *event);
    QDBusConnection m_bus;
};

// Runs `function` in a child on the xcb platform over a display and a
// session bus of its own, Qt's AT-SPI bridge kept on.
bool runWithScreenReader(const char *function, bool *passed, QByteArray *output, QString *why);

} // namespace halvery::test

#define HALVERY_RUN_WITH_SCREEN_READER()                                                                               \
    if (!::halvery::test::isTestChild()) {                                                                             \
        bool passed_ = false;                                                                                          \
        QByteArray output_;                                                                                            \
        QString why_;                                                                                                  \
        HALVERY_TEST_CHILD_RESULT_(                                                                                    \
            ::halvery::test::runWithScreenReader(QTest::currentTestFunction(), &passed_, &output_, &why_));            \
    }
