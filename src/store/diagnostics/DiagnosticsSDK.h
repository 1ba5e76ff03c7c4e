#pragma once

// The seam to a crash-report service: start with options, close, capture one
// event, over event and breadcrumb records of our own. No crash-report SDK
// is packaged for this platform, so the live adapter sends nothing (and no
// native crash is captured); the in-memory substitute keeps what it is given
// and runs the before-send hook as a real SDK would.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace halvery {

struct DiagnosticsStackFrame
{
    std::optional<QString> fileName;
    std::optional<QString> module;
    std::optional<QString> package;
    std::optional<QString> function;
    bool operator==(const DiagnosticsStackFrame &) const = default;
};

struct DiagnosticsStackTrace
{
    QList<DiagnosticsStackFrame> frames;
    bool operator==(const DiagnosticsStackTrace &) const = default;
};

struct DiagnosticsBreadcrumb
{
    QString category;
    std::optional<QString> type;
    QString level = QStringLiteral("info");
    std::optional<QDateTime> timestamp;
    std::optional<QString> message;
    QVariantMap data;
    bool operator==(const DiagnosticsBreadcrumb &) const = default;
};

struct DiagnosticsEvent
{
    struct Exception
    {
        QString type;
        std::optional<QString> value;
        std::optional<DiagnosticsStackTrace> stackTrace;
        bool operator==(const Exception &) const = default;
    };
    struct Thread
    {
        std::optional<QString> name;
        std::optional<DiagnosticsStackTrace> stackTrace;
        bool operator==(const Thread &) const = default;
    };
    struct DebugImage
    {
        std::optional<QString> codeFile;
        bool operator==(const DebugImage &) const = default;
    };

    QString level = QStringLiteral("error");
    std::optional<QString> message;
    QMap<QString, QString> tags;
    std::optional<QVariantMap> user;
    std::optional<QVariantMap> request;
    std::optional<QVariantMap> extra;
    std::optional<QString> serverName;
    QMap<QString, QVariantMap> contexts;
    QList<Exception> exceptions;
    std::optional<DiagnosticsStackTrace> stackTrace;
    QList<Thread> threads;
    QList<DebugImage> debugImages;
    std::optional<QList<DiagnosticsBreadcrumb>> breadcrumbs;
    bool operator==(const DiagnosticsEvent &) const = default;
};

struct DiagnosticsOptions
{
    QString dsn;
    bool sendDefaultPii = true;
    bool enableAutoSessionTracking = true;
    double tracesSampleRate = 1.0;
    bool enableAutoPerformanceTracing = true;
    bool enableFileIOTracing = true;
    bool enableCoreDataTracing = true;
    bool enableNetworkTracking = true;
    bool enableNetworkBreadcrumbs = true;
    bool enableCaptureFailedRequests = true;
    bool enableAutoBreadcrumbTracking = true;
    std::function<std::optional<DiagnosticsEvent>(DiagnosticsEvent)> beforeSend;
    std::function<std::optional<DiagnosticsBreadcrumb>(DiagnosticsBreadcrumb)> beforeBreadcrumb;
};

class DiagnosticsSDK
{
public:
    virtual ~DiagnosticsSDK() = default;
    virtual void start(const std::function<void(DiagnosticsOptions &)> &configure) = 0;
    virtual void close() = 0;
    virtual void capture(const DiagnosticsEvent &event) = 0;
};

// The live adapter: no crash-report SDK exists here; it sends nothing.
class InertDiagnosticsSDK final : public DiagnosticsSDK
{
public:
    void start(const std::function<void(DiagnosticsOptions &)> &configure) override;
    void close() override { }
    void capture(const DiagnosticsEvent &) override { }
};

// Keeps every start's options and every event as the service would get it
// (after the before-send hook).
class MemoryDiagnosticsSDK final : public DiagnosticsSDK
{
public:
    void start(const std::function<void(DiagnosticsOptions &)> &configure) override;
    void close() override;
    void capture(const DiagnosticsEvent &event) override;

    int starts = 0;
    int closes = 0;
    bool isOpen = false;
    DiagnosticsOptions options;
    QList<DiagnosticsEvent> sent;
};

} // namespace halvery
