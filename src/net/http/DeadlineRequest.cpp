#include "net/http/DeadlineRequest.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace halvery {

QNetworkAccessManager &probeNetworkAccess()
{
    thread_local QNetworkAccessManager manager;
    return manager;
}

QUrl appendingPath(const QUrl &base, const QString &component)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + component);
    return url;
}

QCoro::Task<DeadlineResult> sendWithDeadline(
    QNetworkRequest request, QByteArray verb, QByteArray body, qint64 timeoutMs, Clock &clock)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = probeNetworkAccess().sendCustomRequest(request, verb, body);
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    TimerHandle deadline = clock.schedule(timeoutMs, [guard, &timedOut] {
        if (guard && guard->isRunning()) {
            timedOut = true;
            guard->abort();
        }
    });
    if (reply->isRunning())
        co_await reply;
    deadline.cancel();

    DeadlineResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut) {
        result.answered = true;
        result.status = status.toInt();
        result.body = reply->readAll();
    } else {
        result.error = timedOut ? QStringLiteral("timed out") : reply->errorString();
    }
    reply->deleteLater();
    co_return result;
}

} // namespace halvery
