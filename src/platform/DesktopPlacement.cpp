#include "platform/DesktopPlacement.h"

#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace halvery::DesktopPlacement {

namespace {

bool windowManagerRuns(xcb_connection_t *connection)
{
    static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(sizeof(kName) - 1), kName), nullptr);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        std::free(atom);
        return false;
    }
    bool runs = false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem && !runs;
         xcb_screen_next(&it)) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, it.data->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        runs = reply && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t));
        std::free(reply);
    }
    std::free(atom);
    return runs;
}

} // namespace

bool placesDialogs()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && windowManagerRuns(x11->connection());
}

} // namespace halvery::DesktopPlacement
