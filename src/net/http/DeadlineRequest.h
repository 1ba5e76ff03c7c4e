#pragma once

// One HTTP request with a deadline measured on a Clock, for the short probes
// of the servers hub (health, identity proof). Redirects are not followed: a
// probe answers for the address it was sent to or not at all.

#include "net/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace halvery {

struct DeadlineResult
{
    bool answered = false; // an HTTP response came back (any status)
    int status = 0;
    QByteArray body;
    QString error; // transport failure or "timed out" when not answered
};

// The request helpers' network access manager on this thread.
QNetworkAccessManager &probeNetworkAccess();

// The largest reply a probe reads; a larger one counts as no answer.
inline constexpr qint64 kMaxProbeReplyBytes = 1024 * 1024;

// Sends `verb` with `body` (empty for GET) and waits at most `timeoutMs`.
QCoro::Task<DeadlineResult> sendWithDeadline(
    QNetworkRequest request, QByteArray verb, QByteArray body, qint64 timeoutMs, Clock &clock);

// `base` with `component` appended as path component(s), after any path the
// base has ("http://h:1" + "api/health" -> "http://h:1/api/health").
[[nodiscard]] QUrl appendingPath(const QUrl &base, const QString &component);

} // namespace halvery
