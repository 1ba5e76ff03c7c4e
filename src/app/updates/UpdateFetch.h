#pragma once

// Fetching the update feed and artifacts: only addresses the update rules
// allow (https, or http to this computer), each redirect checked by the same
// rule before it is followed, at most a given number of bytes, within a time
// limit on the given clock. Nothing but a plain GET is sent.

#include "net/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace halvery {

class UpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace UpdateFetch {

// The body of a 2xx reply. Throws UpdateError for a refused address or
// redirect, a failure, another status, a body over `maximumBytes`, or the
// time limit.
QCoro::Task<QByteArray> get(QUrl url, qint64 maximumBytes, qint64 timeoutMs, Clock &clock);

} // namespace UpdateFetch

} // namespace halvery
