/*
 * Starts openbox as a child process and reports success only after two checks over an X connection
 * of its own. First the root window has to carry _NET_SUPPORTING_WM_CHECK, then a probe window has
 * to receive _NET_FRAME_EXTENTS. start() owns that connection and closes it before returning,
 * while the static helpers only borrow it. The process is a member, so the window manager is
 * stopped with the object.
 */
#pragma once

// openbox, the window manager, over a virtual display of the tests (Xvfb):
// started, and waited for until it manages the windows mapped from then on.
// openbox names its desktops before it has finished starting, and a window
// mapped in between is left unmanaged: a probe window is mapped until openbox
// frames it.

#include "support/Eventually.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace halvery::test {

class TestOpenbox
{
public:
    ~TestOpenbox()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kEventuallyMs);
        }
    }

    // Blocks until openbox manages windows or a step fails. `why` is written without a null check,
    // so it must point to a string. After a failure past the process start, openbox keeps running
    // until the destructor.
    bool start(const QString &display, QString *why)
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            *why = QStringLiteral("openbox is not installed (scripts/deps.sh installs it)");
            return false;
        }
        // setProcessEnvironment() replaces the whole environment, so the copy starts from the
        // system's and changes DISPLAY for the child alone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(environment);
        // Nothing reads the output; sent to the null device, it does not pile up in QProcess's
        // buffers.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(openbox, { QStringLiteral("--sm-disable") });
        if (!m_process.waitForStarted(kEventuallyMs)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        // xcb_connect() returns an object even when it fails, so the error is asked for separately
        // and the failed connection still has to be released.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            *why = QStringLiteral("the virtual display refused a connection");
            return false;
        }
        const bool managing = waitUntilManaging(connection);
        xcb_disconnect(connection);
        if (!managing)
            *why = QStringLiteral("openbox did not manage a window");
        return managing;
    }

private:
    // The 0 lets the server create a missing atom, so the names can be looked up before openbox
    // has used them. xcb allocates replies with malloc and leaves them to the caller to free; a
    // missing reply gives XCB_ATOM_NONE.
    static xcb_atom_t atom(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Whether `window` has a property `name` (any type).
    static bool hasProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        // The server answers with type None for a property that does not exist, so the type alone
        // decides and the value is not looked at.
        const bool has = reply && reply->type != XCB_ATOM_NONE;
        std::free(reply);
        return has;
    }

    // The first wait shows that openbox has announced itself, the probe that it really frames
    // windows. Both use qWaitFor(), which keeps processing Qt events meanwhile.
    static bool waitUntilManaging(xcb_connection_t *connection)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
        if (!QTest::qWaitFor([&] { return hasProperty(connection, root, check); }, kEventuallyMs))
            return false;
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        bool managed = false;
        // The 30 tries share kEventuallyMs between them, so the loop as a whole lasts about as
        // long as one ordinary wait.
        for (int attempt = 0; attempt < 30 && !managed; ++attempt) {
            xcb_map_window(connection, probe);
            // xcb queues requests on the client's side; the flush sends the mapping off before the
            // wait begins.
            xcb_flush(connection);
            managed = QTest::qWaitFor([&] { return hasProperty(connection, probe, extents); }, kEventuallyMs / 30);
            if (!managed) {
                // Mapping a window that is already mapped does nothing. Only after an unmap does
                // the next try ask the window manager again.
                xcb_unmap_window(connection, probe);
                xcb_flush(connection);
            }
        }
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        return managed;
    }

    QProcess m_process;
};

} // namespace halvery::test
