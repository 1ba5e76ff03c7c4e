#pragma once

// What watches the running app and reports about it: the performance
// recorder (stalls, frame bursts, the context of each), crash and
// failed-request reports under the user's consent, and the idle time sent
// to every server. Started once with the app's features.

#include "platform/IdleTimeSource.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace halvery {

class AppController;
class MacIdleReporter;
class PerfRecorder;

class AppInstrumentation : public QObject
{
    Q_OBJECT
public:
    // The crash-report endpoint of this build (empty: reports stay off).
    [[nodiscard]] static QString crashReportEndpoint();

    // `idleSource` none: the desktop's.
    AppInstrumentation(
        AppController &controller, std::unique_ptr<IdleTimeSource> idleSource = {}, QObject *parent = nullptr);
    ~AppInstrumentation() override;

    // The running recorder; none under a test host.
    [[nodiscard]] PerfRecorder *recorder() const { return m_recorder; }
    [[nodiscard]] MacIdleReporter &idleReporter() const { return *m_idle; }

private:
    void hubBuilt();

    AppController &m_controller;
    std::unique_ptr<IdleTimeSource> m_idleSource;
    std::unique_ptr<MacIdleReporter> m_idle;
    PerfRecorder *m_recorder = nullptr;
};

} // namespace halvery
