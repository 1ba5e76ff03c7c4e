#pragma once

// The user's idle time on an X11 desktop that offers neither GNOME's idle
// monitor nor a screen saver service: the X server's screen-saver extension
// (XScreenSaverQueryInfo) says how long ago the last input came. The X
// libraries are loaded only when the reader is first asked, so a start that
// never needs them does not pay for them.

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

class X11IdleReader
{
public:
    // `display`: the X display to ask ("" for $DISPLAY).
    explicit X11IdleReader(QString display = {});
    ~X11IdleReader();
    X11IdleReader(const X11IdleReader &) = delete;
    X11IdleReader &operator=(const X11IdleReader &) = delete;

    // Seconds since the last input, or none when the display, the libraries or
    // the extension are missing (then it stays none without asking again).
    [[nodiscard]] std::optional<double> idleSeconds();

private:
    struct Connection;
    bool open();

    QString m_display;
    bool m_tried = false;
    std::unique_ptr<Connection> m_connection;
};

} // namespace halvery
