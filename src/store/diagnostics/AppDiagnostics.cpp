/*
 * Starts and stops an error-reporting adapter and strips what goes through it. apply() opens the
 * adapter with the options from configure(), whose hooks send events through scrub() and
 * breadcrumbs through scrubBreadcrumb(). followRequestFailures() feeds announced request failures
 * into captureFailedRequest(), which builds an event and hands it to the adapter. m_isStarted
 * gates both paths: nothing is captured before a successful apply() or after a disabling one.
 */
#include "store/diagnostics/AppDiagnostics.h"

#include "net/api/ServerClient.h"

#include <algorithm>

namespace halvery {

namespace {

// Accepts full-width digits and letters (U+FF10 to U+FF19, U+FF21 to U+FF26, U+FF41 to U+FF46)
// besides ASCII, so an identifier typed in those forms is masked as well. isUUID() takes the ASCII
// forms only.
bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || (u >= 0xFF10 && u <= 0xFF19)
        || (u >= 0xFF21 && u <= 0xFF26) || (u >= 0xFF41 && u <= 0xFF46);
}

bool isAsciiHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The 8-4-4-4-12 form: 36 characters with hyphens at indexes 8, 13, 18 and 23 and ASCII hex
// digits, in either case, everywhere else.
bool isUUID(const QString &s)
{
    if (s.size() != 36)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? s.at(i) != u'-' : !isAsciiHex(s.at(i)))
            return false;
    }
    return true;
}

QStringList segments(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Cuts file, module and package paths down to their last component in place, since a full path can
// carry a home folder's name. The function name stays; an absent trace or field stays absent.
void bareFrames(std::optional<DiagnosticsStackTrace> &trace)
{
    if (!trace)
        return;
    for (DiagnosticsStackFrame &f : trace->frames) {
        for (std::optional<QString> *field : { &f.fileName, &f.module, &f.package }) {
            if (*field)
                **field = AppDiagnostics::lastPathComponent(**field);
        }
    }
}

} // namespace

AppDiagnostics &AppDiagnostics::shared()
{
    // Created on first use and never deleted, so its destructor does not run at exit and code
    // running during static destruction can still reach it.
    static AppDiagnostics *instance = new AppDiagnostics(std::make_unique<InertDiagnosticsSDK>());
    return *instance;
}

AppDiagnostics::AppDiagnostics(std::unique_ptr<DiagnosticsSDK> sdk, QObject *parent)
    : QObject(parent)
    , m_sdk(std::move(sdk))
{
}

AppDiagnostics::~AppDiagnostics() = default;

void AppDiagnostics::setSDK(std::unique_ptr<DiagnosticsSDK> sdk)
{
    m_sdk = std::move(sdk);
    // The new adapter has not been started, so the flag drops and the next enabling apply() starts
    // it. Without this, apply() would return early and the adapter would never open.
    m_isStarted = false;
}

void AppDiagnostics::apply(bool enabled, const QString &dsn)
{
    if (enabled) {
        // A second enabling call does nothing, even with another dsn; a new dsn takes effect only
        // after a disabling call. A blank dsn leaves a running adapter running.
        if (m_isStarted || dsn.trimmed().isEmpty())
            return;
        m_isStarted = true;
        // The dsn is captured by value, so the callback does not depend on the caller's string.
        m_sdk->start([dsn](DiagnosticsOptions &options) {
            options.dsn = dsn;
            configure(options);
        });
        return;
    }
    if (m_isStarted) {
        m_sdk->close();
        m_isStarted = false;
    }
}

void AppDiagnostics::captureFailedRequest(const QString &method, const QString &path, int status)
{
    // Client errors are left out: 499 is dropped, 500 is reported.
    if (!m_isStarted || status < 500)
        return;
    DiagnosticsEvent event;
    event.level = QStringLiteral("error");
    // For GET, /session/42/message and 503 this reads "GET /session/:id/message 503".
    event.message = method + u' ' + maskedRoute(path) + u' ' + QString::number(status);
    event.tags = { { QStringLiteral("method"), method }, { QStringLiteral("route"), route(path) },
        { QStringLiteral("status"), QString::number(status) },
        { QStringLiteral("report"), QStringLiteral("failed-request") } };
    m_sdk->capture(event);
}

void AppDiagnostics::followRequestFailures()
{
    // The flag is set on the first call and never cleared; a second connection would report each
    // failure twice.
    if (std::exchange(m_follows, true))
        return;
    // Queued, so the slot runs from this object's own event loop with copied arguments, whichever
    // thread emitted the signal.
    connect(&RequestFailures::instance(), &RequestFailures::failed, this, &AppDiagnostics::captureFailedRequest,
        Qt::QueuedConnection);
}

void AppDiagnostics::configure(DiagnosticsOptions &options)
{
    // DiagnosticsOptions starts with every one of these collectors on, so each has to be switched
    // off by name. An option added there with a default of true needs a line here too.
    options.sendDefaultPii = false;
    options.enableAutoSessionTracking = false;
    options.tracesSampleRate = 0;
    options.enableAutoPerformanceTracing = false;
    options.enableFileIOTracing = false;
    options.enableCoreDataTracing = false;
    options.enableNetworkTracking = false;
    options.enableNetworkBreadcrumbs = false;
    options.enableCaptureFailedRequests = false;
    options.enableAutoBreadcrumbTracking = false;
    options.beforeSend = [](DiagnosticsEvent event) -> std::optional<DiagnosticsEvent> {
        return scrub(std::move(event));
    };
    options.beforeBreadcrumb = [](DiagnosticsBreadcrumb crumb) -> std::optional<DiagnosticsBreadcrumb> {
        return scrubBreadcrumb(crumb);
    };
}

DiagnosticsEvent AppDiagnostics::scrub(DiagnosticsEvent event)
{
    event.user.reset();
    // The tag set by captureFailedRequest() is what lets a message through; the two strings must
    // stay equal or failed-request events arrive without their text.
    if (event.tags.value(QStringLiteral("report")) != QLatin1String("failed-request"))
        event.message.reset();
    event.request.reset();
    event.extra.reset();
    event.serverName.reset();
    // Only the name entry goes; the rest of the device context is kept.
    if (auto device = event.contexts.find(QStringLiteral("device")); device != event.contexts.end())
        device->remove(QStringLiteral("name"));
    for (DiagnosticsEvent::Exception &e : event.exceptions) {
        // An exception's value is free text that may quote user data; its type stays, so reports
        // can still be told apart.
        e.value.reset();
        bareFrames(e.stackTrace);
    }
    bareFrames(event.stackTrace);
    for (DiagnosticsEvent::Thread &t : event.threads)
        bareFrames(t.stackTrace);
    for (DiagnosticsEvent::DebugImage &image : event.debugImages) {
        if (image.codeFile)
            image.codeFile = lastPathComponent(*image.codeFile);
    }
    if (event.breadcrumbs) {
        for (DiagnosticsBreadcrumb &crumb : *event.breadcrumbs)
            crumb = scrubBreadcrumb(crumb);
    }
    return event;
}

DiagnosticsBreadcrumb AppDiagnostics::scrubBreadcrumb(const DiagnosticsBreadcrumb &breadcrumb)
{
    // Built from an empty record rather than by clearing fields, so message and data are left
    // behind, and a field added later stays out until it is copied here.
    DiagnosticsBreadcrumb out;
    out.category = breadcrumb.category;
    out.type = breadcrumb.type;
    out.level = breadcrumb.level;
    out.timestamp = breadcrumb.timestamp;
    return out;
}

QString AppDiagnostics::maskedRoute(const QString &path)
{
    QStringList parts = segments(path);
    if (parts.isEmpty())
        return QStringLiteral("/");
    // Each segment is judged alone, so the route keeps its shape and length. Empty segments are
    // already gone: "//a/" becomes "/a".
    for (QString &part : parts) {
        if (isIdentifier(part))
            part = QStringLiteral(":id");
    }
    return u'/' + parts.join(u'/');
}

QString AppDiagnostics::route(const QString &path)
{
    // The first two segments at most: "/a/b/c" gives "/a/b", and an empty path gives "/".
    return u'/' + segments(path).mid(0, 2).join(u'/');
}

bool AppDiagnostics::isIdentifier(const QString &segment)
{
    // True for an empty segment as well, but maskedRoute() never passes one.
    if (std::all_of(segment.begin(), segment.end(), [](QChar c) { return c.isNumber(); }))
        return true;
    if (isUUID(segment))
        return true;
    // Short hex-only words such as "feed" or "cafe" are ordinary route names, so hex counts as an
    // identifier only from 16 characters on.
    if (segment.size() < 16)
        return false;
    return std::all_of(segment.begin(), segment.end(), isHex);
}

QString AppDiagnostics::lastPathComponent(const QString &path)
{
    if (!path.contains(u'/'))
        return path;
    const QStringList parts = segments(path);
    // "/usr/lib/a.so" gives "a.so"; a path made only of slashes has no parts and comes back
    // unchanged.
    return parts.isEmpty() ? path : parts.last();
}

} // namespace halvery
