/*
 * Sends a single request and turns whatever happens into a DeadlineResult instead of a network
 * exception. The deadline timer and the size check both end the request by aborting the reply,
 * which finishes it and so resumes the waiting coroutine. Each sets its own flag first, and the
 * flags then decide the result.
 */
#include "net/http/DeadlineRequest.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace halvery {

QNetworkAccessManager &probeNetworkAccess()
{
    // A network access manager may only be used from the thread it belongs to, hence one per
    // thread.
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
    // Probes go to addresses the user typed: a reply of any size is not read.
    bool tooLarge = false;
    // The total is -1 while the length is unknown, so the received count is checked as well.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if ((received > kMaxProbeReplyBytes || total > kMaxProbeReplyBytes) && reply->isRunning()) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (reply->isRunning())
        co_await reply;
    // The timer's callback writes to a local of this coroutine, so it must not outlive the wait.
    deadline.cancel();
    // A reply that came in whole before any progress was reported.
    if (reply->bytesAvailable() > kMaxProbeReplyBytes)
        tooLarge = true;

    DeadlineResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An aborted reply can already have a valid status, so the flags must be checked too.
    if (status.isValid() && !timedOut && !tooLarge) {
        result.answered = true;
        result.status = status.toInt();
        result.body = reply->readAll();
    } else {
        result.error = timedOut ? QStringLiteral("timed out")
            : tooLarge          ? QStringLiteral("reply too large")
                                : reply->errorString();
    }
    reply->deleteLater();
    co_return result;
}

} // namespace halvery
