#pragma once

// How the user's push test ended: the server sent a test notification (the
// name of the server asked), or a message to show.

#include <QtCore/QString>

#include <variant>

namespace halvery {

struct PushTestOutcome
{
    struct Sent
    {
        QString serverName;
        bool operator==(const Sent &) const = default;
    };
    struct Failed
    {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    std::variant<Sent, Failed> value;

    static PushTestOutcome sent(QString serverName) { return { Sent { std::move(serverName) } }; }
    static PushTestOutcome failed(QString message) { return { Failed { std::move(message) } }; }
    [[nodiscard]] bool isSent() const { return std::holds_alternative<Sent>(value); }
    // The server's name when sent, the message when failed.
    [[nodiscard]] QString text() const
    {
        if (const auto *s = std::get_if<Sent>(&value))
            return s->serverName;
        return std::get<Failed>(value).message;
    }
    bool operator==(const PushTestOutcome &) const = default;
};

} // namespace halvery
