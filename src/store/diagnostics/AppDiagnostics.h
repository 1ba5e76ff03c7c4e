#pragma once

// Crash and failed-request reports, only while the user agrees to share
// them. Every event and breadcrumb loses its personal data before it is
// sent: no user, request, extra data, host or device name, and bare file
// names in stack frames; only a failed-request event keeps its message,
// which names the method, the route with identifiers masked (":id") and the
// status, never a query, header or body. Requests failing with 500 or more
// are reported. GUI thread only; failures reported by any HTTP client reach
// it queued.

#include "store/diagnostics/DiagnosticsSDK.h"

#include <QtCore/QObject>

#include <memory>

namespace halvery {

class AppDiagnostics : public QObject
{
    Q_OBJECT
public:
    // The process's reporter over the live (inert) adapter.
    static AppDiagnostics &shared();

    explicit AppDiagnostics(std::unique_ptr<DiagnosticsSDK> sdk, QObject *parent = nullptr);
    ~AppDiagnostics() override;

    [[nodiscard]] DiagnosticsSDK &sdk() const { return *m_sdk; }
    // Replaces the adapter (tests); closes nothing.
    void setSDK(std::unique_ptr<DiagnosticsSDK> sdk);
    [[nodiscard]] bool isStarted() const { return m_isStarted; }

    // Starts reporting when enabled with a usable endpoint (not blank), once;
    // closes it when disabled.
    void apply(bool enabled, const QString &dsn);
    // Reports a failed request of status 500 or more while started.
    void captureFailedRequest(const QString &method, const QString &path, int status);
    // Reports the failures every HTTP client announces (RequestFailures),
    // one turn later.
    void followRequestFailures();

    static void configure(DiagnosticsOptions &options);
    [[nodiscard]] static DiagnosticsEvent scrub(DiagnosticsEvent event);
    [[nodiscard]] static DiagnosticsBreadcrumb scrubBreadcrumb(const DiagnosticsBreadcrumb &breadcrumb);
    [[nodiscard]] static QString maskedRoute(const QString &path);
    [[nodiscard]] static QString route(const QString &path);
    [[nodiscard]] static bool isIdentifier(const QString &segment);
    // The last non-empty part between slashes; unchanged without a slash.
    [[nodiscard]] static QString lastPathComponent(const QString &path);

private:
    std::unique_ptr<DiagnosticsSDK> m_sdk;
    bool m_isStarted = false;
    bool m_follows = false;
};

} // namespace halvery
