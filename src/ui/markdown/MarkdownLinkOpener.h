#pragma once

// Where links clicked in rendered Markdown go: web and mail addresses to the
// desktop, every other scheme (files, app commands, ...) to the app's own
// handlers through `appLinkRequested`, never straight to the system.

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

namespace halvery {

class MarkdownLinkOpener : public QObject
{
    Q_OBJECT

public:
    static MarkdownLinkOpener &shared();

    [[nodiscard]] static bool opensOnDesktop(const QUrl &url);
    void open(const QUrl &url);

    // The desktop service (QDesktopServices by default); tests put a recorder here.
    void setDesktopOpener(std::function<void(const QUrl &)> opener) { m_desktop = std::move(opener); }

Q_SIGNALS:
    void appLinkRequested(const QUrl &url);

private:
    MarkdownLinkOpener();
    std::function<void(const QUrl &)> m_desktop;
};

} // namespace halvery
