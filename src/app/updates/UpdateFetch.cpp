#include "app/updates/UpdateFetch.h"

#include "app/updates/UpdatePolicy.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace halvery {

QCoro::Task<QByteArray> UpdateFetch::get(QUrl url, qint64 maximumBytes, qint64 timeoutMs, Clock &clock)
{
    if (!UpdateFeed::isAllowed(url))
        throw UpdateError("Refused to fetch an update over an insecure address.");
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });

    enum class Abort { none, refused, tooLarge, timedOut };
    auto aborted = std::make_shared<Abort>(Abort::none);
    QPointer<QNetworkReply> guard(reply);
    const auto abortWith = [guard, aborted](Abort why) {
        if (guard && guard->isRunning() && *aborted == Abort::none) {
            *aborted = why;
            guard->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, abortWith](const QUrl &target) {
        if (UpdateFeed::isAllowed(target))
            Q_EMIT reply->redirectAllowed();
        else
            abortWith(Abort::refused);
    });
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, body, maximumBytes, abortWith] {
        if (body->size() + reply->bytesAvailable() > maximumBytes) {
            abortWith(Abort::tooLarge);
            return;
        }
        body->append(reply->readAll());
    });
    TimerHandle timer = clock.schedule(timeoutMs, [abortWith] { abortWith(Abort::timedOut); });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.cancel();

    switch (*aborted) {
    case Abort::refused:
        throw UpdateError("Refused to follow a redirect to an insecure address.");
    case Abort::tooLarge:
        throw UpdateError("The update server sent more than expected.");
    case Abort::timedOut:
        throw UpdateError("The update server did not answer in time.");
    case Abort::none:
        break;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && (status < 200 || status > 299)) {
        if (status > 0)
            throw UpdateError(QStringLiteral("The update server answered HTTP %1.").arg(status).toStdString());
        throw UpdateError(QStringLiteral("Could not reach the update server: %1").arg(reply->errorString()).toStdString());
    }
    if (status < 200 || status > 299)
        throw UpdateError(QStringLiteral("The update server answered HTTP %1.").arg(status).toStdString());
    if (body->size() + reply->bytesAvailable() > maximumBytes)
        throw UpdateError("The update server sent more than expected.");
    body->append(reply->readAll());
    co_return *body;
}

} // namespace halvery
