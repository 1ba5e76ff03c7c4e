/*
 * Flattens delivered diagnostics into log entries, appending each to the log before handing the
 * same entry to the optional callback. A diagnostic has no time of its own, so all entries of one
 * payload carry its window's start.
 */
#include "store/diagnostics/MetricKitReceiver.h"

#include "store/diagnostics/PerfLog.h"

#include <cmath>

namespace halvery {

MetricKitReceiver::MetricKitReceiver(PerfLog &log, std::function<void(const PerfEntry &)> onEntry)
    : m_log(log)
    , m_onEntry(std::move(onEntry))
{
}

void MetricKitReceiver::didReceive(const QList<DiagnosticPayload> &payloads)
{
    for (const DiagnosticPayload &payload : payloads) {
        const auto deliver = [&](const QString &type, const DiagnosticPayload::Diagnostic &d) {
            PerfEntry e = entry(type, payload.beginMs, d.seconds, d.stackTree);
            m_log.append(e);
            if (m_onEntry)
                m_onEntry(e);
        };
        for (const DiagnosticPayload::Diagnostic &hang : payload.hangs)
            deliver(QStringLiteral("hang"), hang);
        for (const DiagnosticPayload::Diagnostic &cpu : payload.cpuExceptions)
            deliver(QStringLiteral("cpuException"), cpu);
    }
}

PerfEntry MetricKitReceiver::entry(
    const QString &type, double atMs, std::optional<double> seconds, const QByteArray &stackTree)
{
    PerfEntry e = PerfEntry::make(PerfEntry::Kind::metrickit, atMs);
    // Without a duration, ms stays as make() left it; 0.0625 s is 62.5 ms and becomes 63.
    if (seconds)
        e.ms = qint64(std::round(*seconds * 1000.0));
    e.diagnosticType = type;
    // QString::fromUtf8 turns every invalid sequence, a cut one included,
    // into U+FFFD.
    e.diagnostic = QString::fromUtf8(stackTree.left(kMaxDiagnosticBytes));
    return e;
}

} // namespace halvery
