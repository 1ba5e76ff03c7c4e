/*
 * Defines the two exceptions that relay code throws: one for the whole connection, one for a
 * single stream. Both are plain values that are fixed at construction and can be compared with ==.
 * Each covers several cases in one type, so a handler looks at kind() or isWebSocketClosed() first
 * and only then reads the fields that belong to that case.
 */
#pragma once

#include "net/relay/ChannelFrame.h"

#include <QtCore/QString>

#include <exception>

namespace halvery {

// The one failure of a relay connection. It carries no user text: each
// consumer words it itself.
class RelayChannelError : public std::exception
{
public:
    enum class Kind {
        closed,
        macOffline,
        roomFull,
        unknownDevice,
        pairingExpired,
        pairingLocked,
        needsUpdate,
        badHandshake,
        timeout
    };

    static RelayChannelError closed(int code) { return RelayChannelError(Kind::closed, code); }
    // Drops the code for every kind but `closed`, so that equal kinds compare equal: (timeout, 5)
    // is stored as (timeout, 0) and matches a plain timeout.
    RelayChannelError(Kind kind, int code = 0)
        : m_kind(kind)
        , m_code(kind == Kind::closed ? code : 0)
    {
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The close code of `closed`; 0 for every other case.
    [[nodiscard]] int code() const { return m_code; }
    bool operator==(const RelayChannelError &other) const { return m_kind == other.m_kind && m_code == other.m_code; }
    const char *what() const noexcept override;

private:
    Kind m_kind;
    int m_code;
};

// The failure of one relay stream.
class RelayStreamError : public std::exception
{
public:
    static RelayStreamError reset(ChannelResetCode code) { return RelayStreamError(code, 0, QString(), false); }
    static RelayStreamError websocketClosed(int code, QString reason)
    {
        // `cancelled` is only filler here: operator== ignores the reset code once m_closed is set.
        return RelayStreamError(ChannelResetCode::cancelled, code, std::move(reason), true);
    }

    [[nodiscard]] bool isWebSocketClosed() const { return m_closed; }
    [[nodiscard]] ChannelResetCode resetCode() const { return m_resetCode; }
    [[nodiscard]] int closeCode() const { return m_closeCode; }
    [[nodiscard]] const QString &reason() const { return m_reason; }
    bool operator==(const RelayStreamError &o) const
    {
        // Compares just the fields of the case at hand, since the others hold filler.
        return m_closed == o.m_closed &&
               (m_closed ? (m_closeCode == o.m_closeCode && m_reason == o.m_reason) : m_resetCode == o.m_resetCode);
    }
    const char *what() const noexcept override { return m_closed ? "relay stream: websocket closed" : "relay stream: reset"; }

private:
    // Private, so that a new error comes from one of the two factories, which fill the fields of
    // the other case with fixed values.
    RelayStreamError(ChannelResetCode rc, int cc, QString reason, bool closed)
        : m_resetCode(rc)
        , m_closeCode(cc)
        , m_reason(std::move(reason))
        , m_closed(closed)
    {
    }
    ChannelResetCode m_resetCode;
    int m_closeCode;
    QString m_reason;
    bool m_closed;
};

} // namespace halvery
