#pragma once

// A failed call of the server's HTTP API, with the text shown to the user.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <algorithm>
#include <climits>
#include <exception>

namespace halvery {

class ServerError : public std::exception
{
public:
    enum class Kind {
        Http, // the server answered with a status outside 200-299
        Unreachable, // no HTTP reply came back
        UnreadableReply, // a reply came that cannot be read (not JSON, broken in transit)
        UndecodableReply, // a reply came whose body does not decompress
        ReplyTooLarge, // a reply larger than the call reads (status: the limit in bytes)
    };

    static ServerError http(int status, QString message) { return ServerError(Kind::Http, status, std::move(message)); }
    static ServerError unreachable() { return ServerError(Kind::Unreachable, 0, {}); }
    static ServerError unreadableReply() { return ServerError(Kind::UnreadableReply, 0, {}); }
    static ServerError undecodableReply() { return ServerError(Kind::UndecodableReply, 0, {}); }
    static ServerError replyTooLarge(qint64 limitBytes)
    {
        return ServerError(Kind::ReplyTooLarge, int(std::min<qint64>(limitBytes, INT_MAX)), {});
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    // The server's own error text (at most kMaxMessageLength characters), or
    // the standard phrase for the status.
    [[nodiscard]] const QString &message() const { return m_message; }
    // The most of a server's error text that is kept, shown and logged.
    static constexpr qsizetype kMaxMessageLength = 300;
    [[nodiscard]] QString userFacingMessage() const;
    const char *what() const noexcept override;

    bool operator==(const ServerError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_message == other.m_message;
    }

    // The standard reason phrase for an HTTP status ("Not Found"), or
    // "HTTP <status>" for one without a phrase.
    static QString standardPhrase(int status);

private:
    ServerError(Kind kind, int status, QString message)
        : m_kind(kind)
        , m_status(status)
        , m_message(std::move(message))
    {
    }
    Kind m_kind;
    int m_status;
    QString m_message;
    mutable QByteArray m_what;
};

// The text shown for any error: a ServerError's or NetworkError's own text,
// else the exception's message.
[[nodiscard]] QString userFacingMessage(const std::exception_ptr &error);
// A banner for a failed action: "Could not <action>: <text>". Errors the user
// cannot fix by checking the server (401, 410, 5xx, unreachable, a call
// refused before it is sent) keep their text; others get ". Check that the server runs on the computer, then try again."
[[nodiscard]] QString failureBanner(const QString &action, const std::exception_ptr &error);

} // namespace halvery
