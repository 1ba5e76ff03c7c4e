#pragma once

// Where the first-run checklist reads its statuses: the server's setup
// status and paired devices (either may fail) and the login item's state
// (never fails).

#include "net/api/PairingRecords.h"
#include "platform/LoginItemState.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace halvery {

class FirstRunStatusSource
{
public:
    virtual ~FirstRunStatusSource() = default;
    virtual QCoro::Task<SetupStatus> setupStatus() = 0;
    virtual QCoro::Task<QList<PairedDevice>> devices() = 0;
    virtual QCoro::Task<LoginItemState> loginItem() = 0;
};

// The outcome of one status request: not read yet, failed, or its value.
template <class T> struct StatusRead
{
    enum class State { notRead, failed, read };
    State state = State::notRead;
    std::optional<T> value;

    static StatusRead failed() { return { State::failed, std::nullopt }; }
    static StatusRead of(T v) { return { State::read, std::move(v) }; }
};

} // namespace halvery
