#pragma once

// Turns system hang and CPU-exception diagnostics into entries of the
// performance log. Linux has no such system service, so nothing delivers
// payloads in the running app; the entry rules stand ready for a source.

#include "store/diagnostics/PerfEntry.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <optional>

namespace halvery {

class PerfLog;

// One delivered payload: its window's start and its diagnostics.
struct DiagnosticPayload
{
    struct Diagnostic
    {
        std::optional<double> seconds; // hang duration or total CPU time
        QByteArray stackTree; // the call-stack tree as JSON
    };
    double beginMs = 0; // ms since 1970
    QList<Diagnostic> hangs;
    QList<Diagnostic> cpuExceptions;
};

class MetricKitReceiver
{
public:
    static constexpr qsizetype kMaxDiagnosticBytes = 65'536;

    MetricKitReceiver(PerfLog &log, std::function<void(const PerfEntry &)> onEntry);

    // Hangs first, then CPU exceptions, payload by payload.
    void didReceive(const QList<DiagnosticPayload> &payloads);

    // One entry: `ms` the duration rounded to whole milliseconds (halves
    // away from zero), the type, and the first 64 KiB of the stack tree as
    // UTF-8 (a character cut at the limit becomes U+FFFD).
    [[nodiscard]] static PerfEntry entry(
        const QString &type, double atMs, std::optional<double> seconds, const QByteArray &stackTree);

private:
    PerfLog &m_log;
    std::function<void(const PerfEntry &)> m_onEntry;
};

} // namespace halvery
