/*
 * Starts performance recording and ties the user's diagnostics consent and the idle reports to the
 * hub. The hub may come before or after this object, so one handler serves both the controller's
 * signal and a direct call. It leaves a callback on the hub for later consent changes, which the
 * destructor clears.
 */
#include "app/AppInstrumentation.h"

#include "platform/IdleTimeSource.h"
#include "store/app/AppController.h"
#include "store/diagnostics/AppDiagnostics.h"
#include "store/diagnostics/MacIdleReporter.h"
#include "store/diagnostics/PerfRecorder.h"
#include "store/hub/ServerHub.h"
#include "store/shell/WindowRegistry.h"

#ifndef HALVERY_CRASH_REPORT_ENDPOINT
#define HALVERY_CRASH_REPORT_ENDPOINT ""
#endif

namespace halvery {

QString AppInstrumentation::crashReportEndpoint()
{
    return QStringLiteral(HALVERY_CRASH_REPORT_ENDPOINT);
}

AppInstrumentation::AppInstrumentation(
    AppController &controller, std::unique_ptr<IdleTimeSource> idleSource, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_idleSource(idleSource ? std::move(idleSource) : std::make_unique<DesktopIdleTimeSource>())
    , m_idle(std::make_unique<MacIdleReporter>(*m_idleSource, controller.clock()))
{
    AppDiagnostics::shared().followRequestFailures();
    connect(&controller, &AppController::hubChanged, this, &AppInstrumentation::hubBuilt);
    // A hub built earlier will not announce itself again for this listener, so it is wired up at
    // once.
    if (controller.isBuilt())
        hubBuilt();

    // The window and store are given as functions, so each call sees the window current at that
    // moment.
    PerfContextTracker::Sources sources;
    sources.window = [&controller] { return controller.windows().current(); };
    sources.store = [&controller] { return controller.selectedStore(controller.windows().current()); };
    sources.registry = &controller.windows();
    m_recorder = PerfRecorder::start(std::move(sources), this);
}

AppInstrumentation::~AppInstrumentation()
{
    if (m_controller.isBuilt())
        m_controller.hub().onShareDiagnosticsChange = {};
}

void AppInstrumentation::hubBuilt()
{
    ServerHub &hub = m_controller.hub();
    const QString endpoint = crashReportEndpoint();
    // The present choice is applied here, since the callback below reports changes only.
    AppDiagnostics::shared().apply(hub.shareDiagnostics(), endpoint);
    hub.onShareDiagnosticsChange = [endpoint](bool enabled) { AppDiagnostics::shared().apply(enabled, endpoint); };
    m_idle->attach(&hub);
}

} // namespace halvery
