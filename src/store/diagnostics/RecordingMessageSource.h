#pragma once

// A message source that wraps another and passes everything through
// unchanged, noting each live message in both directions ("in chat",
// "out prompt") in the performance context and calling an activity callback
// once per message. The production connection factory wraps every live
// socket in one; the store only sees the wrapper.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"

#include <functional>
#include <memory>

namespace halvery {

class PerfContext;

class RecordingMessageSource final : public MessageSource
{
public:
    // Starts forwarding the inner source's messages at once; the inner source
    // itself is not started. `noteActivity` may be called from any thread.
    RecordingMessageSource(std::unique_ptr<MessageSource> inner, std::shared_ptr<PerfContext> context,
        std::function<void()> noteActivity, Clock &clock = Clock::system());
    ~RecordingMessageSource() override;

    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    // The inner source's own stream: states are neither recorded nor copied.
    AsyncStream<ConnectionState> &connection() override { return m_inner->connection(); }
    // Records "out <case>" and notes activity, then hands the message on;
    // recorded even when the inner source then drops it.
    bool send(const AppToServer &message) override;
    void start() override { m_inner->start(); }
    void stop() override { m_inner->stop(); }

    [[nodiscard]] MessageSource &inner() const { return *m_inner; }
    [[nodiscard]] const std::shared_ptr<PerfContext> &context() const { return m_context; }

    // The declared case name of a message ("chat", "boardNone", "prompt"),
    // not its JSON tag.
    [[nodiscard]] static QString caseName(const ServerToApp &message);
    [[nodiscard]] static QString caseName(const AppToServer &message);

private:
    struct Shared;
    static QCoro::Task<void> forward(AsyncStream<ServerToApp> &in, std::shared_ptr<Shared> shared);

    AsyncStream<ServerToApp> m_messages;
    std::shared_ptr<PerfContext> m_context;
    std::function<void()> m_noteActivity;
    Clock &m_clock;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<MessageSource> m_inner; // destroyed first, while the rest still stands
};

} // namespace halvery
