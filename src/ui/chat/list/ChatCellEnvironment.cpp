#include "ui/chat/list/ChatCellEnvironment.h"

#include "net/text/HiddenMarks.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/markdown/MarkdownLinkOpener.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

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
    // The address as it reads, with any character that would make it read
    // otherwise (a right-to-left override turning "fdp.desktop" around) marked.
    return QStringLiteral("Open this link with another application?\n\n")
        + HiddenMarks::revealed(url.toDisplayString(QUrl::PrettyDecoded));
}

void ChatLinks::open(const QUrl &url, QWidget *parent)
{
    // A link without a scheme would reach the desktop as a relative address.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (const std::optional<QString> question = confirmationText(url)) {
        // A sheet over the window (alone without one); the link opens at "Open".
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Open Link"), *question,
            QMessageBox::Open | QMessageBox::Cancel, parent);
        box->setObjectName(QStringLiteral("chatLinks.confirm"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setDefaultButton(QMessageBox::Cancel);
        box->button(QMessageBox::Open)->setObjectName(QStringLiteral("chatLinks.confirm.open"));
        box->button(QMessageBox::Cancel)->setObjectName(QStringLiteral("chatLinks.confirm.cancel"));
        QObject::connect(box, &QMessageBox::finished, box, [box, url] {
            if (box->clickedButton() == box->button(QMessageBox::Open))
                QDesktopServices::openUrl(url);
        });
        SheetPresentation::open(box);
        return;
    }
    // Web and mail links go to the desktop; the app's own scheme to its route.
    MarkdownLinkOpener::shared().open(url);
}

} // namespace halvery
