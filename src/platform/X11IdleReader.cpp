/*
 * Reads the time since the last input from the X screen-saver extension, through Xlib functions
 * looked up at run time. The first idleSeconds() call runs open(), which builds a Connection
 * locally and hands it to m_connection only when every step has succeeded. Later calls reuse that
 * connection, or return none if it was not made.
 */
#include "platform/X11IdleReader.h"

#include <QtCore/QLibrary>
#include <QtCore/QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

Q_LOGGING_CATEGORY(lcX11Idle, "io.corbelt.quorvane.idle", QtWarningMsg)

namespace halvery {

// The loaded libraries, the open display and the calls the reader makes.
struct X11IdleReader::Connection
{
    QLibrary x11 { QStringLiteral("X11"), 6 };
    QLibrary xss { QStringLiteral("Xss"), 1 };
    Display *display = nullptr;
    XScreenSaverInfo *info = nullptr;

    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XDefaultRootWindow) rootWindow = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&XScreenSaverAllocInfo) allocInfo = nullptr;
    decltype(&XScreenSaverQueryInfo) queryInfo = nullptr;

    // The tests let an open() that gave up half way release just what it had obtained. The display
    // is closed last.
    ~Connection()
    {
        if (info && free)
            free(info);
        if (display && closeDisplay)
            closeDisplay(display);
    }
};

X11IdleReader::X11IdleReader(QString display)
    : m_display(std::move(display))
{
}

// Defined here because the unique_ptr needs the complete Connection type to delete it.
X11IdleReader::~X11IdleReader() = default;

bool X11IdleReader::open()
{
    auto c = std::make_unique<Connection>();
    if (!c->x11.load() || !c->xss.load()) {
        qCInfo(lcX11Idle, "No X screen-saver library: %s", qUtf8Printable(c->xss.errorString()));
        return false;
    }
    // Stores the symbol with the type of the pointer passed in; a missing symbol gives false and
    // ends the chain of checks below.
    const auto resolve = [](QLibrary &library, const char *name, auto &function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        return function != nullptr;
    };
    if (!resolve(c->x11, "XOpenDisplay", c->openDisplay) || !resolve(c->x11, "XCloseDisplay", c->closeDisplay)
        || !resolve(c->x11, "XDefaultRootWindow", c->rootWindow) || !resolve(c->x11, "XFree", c->free)
        || !resolve(c->xss, "XScreenSaverQueryExtension", c->queryExtension)
        || !resolve(c->xss, "XScreenSaverAllocInfo", c->allocInfo)
        || !resolve(c->xss, "XScreenSaverQueryInfo", c->queryInfo))
        return false;
    const QByteArray name = m_display.toLocal8Bit();
    c->display = c->openDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!c->display)
        return false;
    int event = 0;
    int error = 0;
    if (!c->queryExtension(c->display, &event, &error)) {
        qCInfo(lcX11Idle, "The X server has no screen-saver extension");
        return false;
    }
    c->info = c->allocInfo();
    if (!c->info)
        return false;
    m_connection = std::move(c);
    return true;
}

std::optional<double> X11IdleReader::idleSeconds()
{
    if (!m_tried) {
        // Set before the attempt, so a failure is not retried on each query.
        m_tried = true;
        if (!open())
            m_connection.reset();
    }
    if (!m_connection)
        return std::nullopt;
    Connection &c = *m_connection;
    // A zero status means the query failed; the connection is kept, and the next call asks again.
    if (!c.queryInfo(c.display, c.rootWindow(c.display), c.info))
        return std::nullopt;
    // The extension counts in milliseconds: 2500 gives 2.5.
    return double(c.info->idle) / 1000.0;
}

} // namespace halvery
