/*
 * Sends a clicked link to the replaceable desktop function or out as a signal, going by its scheme
 * alone, and drops invalid URLs.
 */
#include "ui/markdown/MarkdownLinkOpener.h"

#include <QtGui/QDesktopServices>

namespace halvery {

MarkdownLinkOpener::MarkdownLinkOpener()
    : m_desktop([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

MarkdownLinkOpener &MarkdownLinkOpener::shared()
{
    // Never deleted, so no destructor runs while other statics are torn down.
    static MarkdownLinkOpener *opener = new MarkdownLinkOpener;
    return *opener;
}

bool MarkdownLinkOpener::opensOnDesktop(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void MarkdownLinkOpener::open(const QUrl &url)
{
    if (!url.isValid())
        return;
    if (opensOnDesktop(url))
        m_desktop(url);
    else
        Q_EMIT appLinkRequested(url);
}

} // namespace halvery
