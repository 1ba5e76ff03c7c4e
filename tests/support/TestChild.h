#pragma once

// Runs a test function once more in a child of the test executable, with an
// environment of its own: on the xcb platform over a virtual X display (for
// what only X11 has: the primary selection, pasting it with the middle
// button), with a screen reader's buses (AT-SPI), under openbox (for what a
// window manager decides: which window is activated and gets the keyboard),
// or with other fonts. The test function starts with HALVERY_RUN_ON_XCB(),
// HALVERY_RUN_WITH_SCREEN_READER(), HALVERY_RUN_UNDER_OPENBOX() or
// HALVERY_RUN_IN_CHILD(environment); in the parent that runs the child and
// returns (failing with the child's output when the child fails), in the
// child it does nothing and the function goes on.

#include "support/TestAccessibilityBus.h"
#include "support/TestOpenbox.h"
#include "support/TestXDisplay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSize>
#include <QtTest/QTest>

namespace halvery::test {

inline bool isTestChild()
{
    return !qEnvironmentVariableIsEmpty("HALVERY_TEST_CHILD");
}

// Runs `function` in a child with `environment` over this process's own; false
// with `why` when the child could not start, else `passed` and its output.
inline bool runInChild(
    const char *function, const QProcessEnvironment &environment, bool *passed, QByteArray *output, QString *why)
{
    QProcess child;
    QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
    merged.insert(environment);
    merged.insert(QStringLiteral("HALVERY_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(merged);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The row of a data-driven function runs alone.
    QString which = QString::fromLatin1(function);
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        which += u':' + QString::fromUtf8(tag);
    child.start(QCoreApplication::applicationFilePath(), { which });
    if (!child.waitForStarted(kEventuallyMs)) {
        *why = QStringLiteral("the test's child did not start");
        return false;
    }
    // Longer than the child's own waits, so that a wait of the child that
    // runs out ends in its own failure message.
    const bool finished = child.waitForFinished(2 * kEventuallyMs);
    // What the child found wrong, without its warnings (a failure's message
    // is cut short).
    for (const QByteArray &line : child.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("QWARN") && !trimmed.startsWith("PASS") && !trimmed.startsWith("QDEBUG")
            && !trimmed.startsWith("QINFO") && !trimmed.isEmpty())
            *output += line + '\n';
    }
    *passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return true;
}

// As runInChild(), on the xcb platform over a virtual display of its own.
inline bool runInXcbChild(const char *function, bool *passed, QByteArray *output, QString *why)
{
    TestXDisplay display;
    if (!display.start(why))
        return false;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name);
    return runInChild(function, environment, passed, output, why);
}

// As runInXcbChild(), with a screen reader's buses (see TestAccessibilityBus):
// in the child QAccessible turns active soon after the application starts.
inline bool runInScreenReaderChild(const char *function, bool *passed, QByteArray *output, QString *why)
{
    TestXDisplay display;
    if (!display.start(why))
        return false;
    TestAccessibilityBus buses;
    if (!buses.start(why))
        return false;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), buses.address);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return runInChild(function, environment, passed, output, why);
}

// As runInXcbChild(), with openbox managing the display's windows (on a
// screen of `size`: the default fits no main window): the child starts once
// openbox manages the windows mapped from then on (see TestOpenbox).
inline bool runInOpenboxChild(
    const char *function, bool *passed, QByteArray *output, QString *why, QSize size = QSize(320, 240))
{
    TestXDisplay display;
    if (!display.start(why, size))
        return false;
    TestOpenbox openbox;
    if (!openbox.start(display.name, why))
        return false;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name);
    return runInChild(function, environment, passed, output, why);
}

} // namespace halvery::test

#define HALVERY_TEST_CHILD_RESULT_(started)                                                                            \
    do {                                                                                                               \
        if (!(started))                                                                                                \
            QSKIP(qPrintable(why_));                                                                                   \
        QVERIFY2(passed_, output_.constData());                                                                        \
        return;                                                                                                        \
    } while (false)

#define HALVERY_RUN_ON_XCB()                                                                                           \
    if (!::halvery::test::isTestChild()) {                                                                             \
        bool passed_ = false;                                                                                          \
        QByteArray output_;                                                                                            \
        QString why_;                                                                                                  \
        HALVERY_TEST_CHILD_RESULT_(                                                                                    \
            ::halvery::test::runInXcbChild(QTest::currentTestFunction(), &passed_, &output_, &why_));                  \
    }

// In the child QAccessible is active (the test waits for it: the bridge turns on
// once it has reached the accessibility bus).
#define HALVERY_RUN_WITH_SCREEN_READER()                                                                               \
    if (!::halvery::test::isTestChild()) {                                                                             \
        bool passed_ = false;                                                                                          \
        QByteArray output_;                                                                                            \
        QString why_;                                                                                                  \
        HALVERY_TEST_CHILD_RESULT_(                                                                                    \
            ::halvery::test::runInScreenReaderChild(QTest::currentTestFunction(), &passed_, &output_, &why_));         \
    }

// HALVERY_RUN_UNDER_OPENBOX(QSize(1280, 800)) gives the display a screen of that size.
#define HALVERY_RUN_UNDER_OPENBOX(...)                                                                                 \
    if (!::halvery::test::isTestChild()) {                                                                             \
        bool passed_ = false;                                                                                          \
        QByteArray output_;                                                                                            \
        QString why_;                                                                                                  \
        HALVERY_TEST_CHILD_RESULT_(::halvery::test::runInOpenboxChild(                                                 \
            QTest::currentTestFunction(), &passed_, &output_, &why_ __VA_OPT__(, ) __VA_ARGS__));                      \
    }

#define HALVERY_RUN_IN_CHILD(environment)                                                                              \
    if (!::halvery::test::isTestChild()) {                                                                             \
        bool passed_ = false;                                                                                          \
        QByteArray output_;                                                                                            \
        QString why_;                                                                                                  \
        HALVERY_TEST_CHILD_RESULT_(                                                                                    \
            ::halvery::test::runInChild(QTest::currentTestFunction(), (environment), &passed_, &output_, &why_));      \
    }
