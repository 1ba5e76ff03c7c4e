#pragma once

// The log category of the network clients ("io.corbelt.quorvane.net"), and
// the forms in which addresses and texts from outside may be logged.

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

class QUrl;

namespace halvery {
Q_DECLARE_LOGGING_CATEGORY(lcNet)

// A URL for log lines: fully encoded, without user name and password.
[[nodiscard]] QString loggableURL(const QUrl &url);
// `text` with the user information of `url` ("user:pass") taken out, for
// error texts of the network stack that quote the address they failed on.
[[nodiscard]] QString withoutCredentials(QString text, const QUrl &url);
// A text from a peer, cut to `limit` characters (and "…") for display or a
// log line; a surrogate pair is never split.
[[nodiscard]] QString cappedText(const QString &text, qsizetype limit);
} // namespace halvery
