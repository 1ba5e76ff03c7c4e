#pragma once

// Ctrl+C in a terminal (SIGINT) and a hang-up (SIGHUP) end the app the way
// quitting from the window does, so the quit-time draft flush runs. The
// handler only writes a byte to a pipe; the quit itself happens on the main
// thread when the pipe's notifier fires. (SIGTERM is the draft flush's own.)

#include <QtCore/QObject>

#include <functional>

class QSocketNotifier;

namespace halvery {

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // `onSignal` none: quit the application.
    explicit QuitSignals(std::function<void()> onSignal = {}, QObject *parent = nullptr);
    ~QuitSignals() override;

    [[nodiscard]] bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // A quit signal arrived (emitted on the main thread, before the quit).
    void received(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_onSignal;
};

} // namespace halvery
