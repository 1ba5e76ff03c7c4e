#include "ui/chat/list/ChatCellEnvironment.h"

#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/markdown/MarkdownLinkOpener.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>

namespace halvery {

QString ChatCellEnvironment::typographyKey() const
{
    return ChatRowHeightKey::typographyKeyOf(typography);
}

double ChatCellEnvironment::bodySize() const
{
    const double base = typography.baseSize > 0 ? typography.baseSize : AppTypography::defaultBodySize;
    return base * typography.dynamicScale;
}

std::optional<QString> ChatLinks::confirmationText(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"halvery")
        return std::nullopt;
    return QStringLiteral("Open this link with another application?\n\n%1")
        .arg(url.toDisplayString(QUrl::FullyDecoded));
}

void ChatLinks::open(const QUrl &url, QWidget *parent)
{
    if (!url.isValid())
        return;
    if (const std::optional<QString> question = confirmationText(url)) {
        const auto answer = QMessageBox::question(parent, QStringLiteral("Open Link"), *question,
            QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Open)
            QDesktopServices::openUrl(url);
        return;
    }
    // Web and mail links go to the desktop; the app's own scheme to its route.
    MarkdownLinkOpener::shared().open(url);
}

} // namespace halvery
