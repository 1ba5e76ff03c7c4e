/*
 * Prepares addresses and outside texts for logs and messages, without credentials or excess
 * length.
 */
#include "net/NetLog.h"

#include "net/text/GraphemeCut.h"

#include <QtCore/QUrl>

namespace halvery {

Q_LOGGING_CATEGORY(lcNet, "io.corbelt.quorvane.net")

QString loggableURL(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

QString withoutCredentials(QString text, const QUrl &url)
{
    // The text may quote the address in either form: "ü" in a password can stand as "%C3%BC" or as
    // itself.
    for (const QUrl::ComponentFormattingOption form : { QUrl::FullyEncoded, QUrl::PrettyDecoded }) {
        const QString userInfo = url.userInfo(form);
        if (!userInfo.isEmpty())
            text.replace(userInfo + u'@', QString());
    }
    return text;
}

QString cappedText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(GraphemeCut::headEnd(text, limit)) + QChar(0x2026);
}

} // namespace halvery
