#pragma once

// What a screen reader is told, for a test run with a screen reader's buses:
// the test function starts with HALVERY_RUN_WITH_SCREEN_READER() (the child
// runs on the xcb platform with the desktop's accessibility bus, so Qt's
// AT-SPI bridge switches on), then a ScreenReaderOn waits until QAccessible
// is active and takes the events the app reports, read as the bridge reads
// them when they are reported.

#include "support/TestChild.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QAccessible>

namespace halvery::test {

class ScreenReaderOn
{
public:
    // One event as the bridge reads it when it is reported.
    struct Heard
    {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QString name;
        QAccessible::Role role = QAccessible::NoRole;
        QAccessible::State state; // the state then
        QAccessible::State changed; // for a state change: which states changed
        QRect rect; // on screen
        QList<const QObject *> within; // the objects of the interfaces above it, nearest first

        [[nodiscard]] bool isWithin(const QObject *object) const { return within.contains(object); }
    };

    ScreenReaderOn() = default;
    ~ScreenReaderOn();
    ScreenReaderOn(const ScreenReaderOn &) = delete;
    ScreenReaderOn &operator=(const ScreenReaderOn &) = delete;

    // Whether QAccessible came on (and events are now taken); false with the reason.
    [[nodiscard]] bool start(QString *why);
    QList<Heard> heard;

private:
    static void record(QAccessibleEvent *event);
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_listening = false;
};

} // namespace halvery::test
