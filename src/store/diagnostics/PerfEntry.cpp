/*
 * Lists the JSON fields of the log's records and fills in what new entries have in common. The
 * wireFields() functions have deduced return types, so their bodies must stand above the first
 * code that uses them; keep them ahead of the codec macros.
 */
#include "store/diagnostics/PerfEntry.h"

#include "wire/coding/WireRecordCodec.h"

#include <QtCore/QDateTime>

// Each pair ties a JSON key to a member: req for plain members, opt for those held in
// std::optional. The other three lists follow the same rule.
auto halvery::PerfFrame::wireFields()
{
    using namespace wire;
    using T = PerfFrame;
    return std::make_tuple(req("image", &T::image), opt("uuid", &T::uuid), req("offset", &T::offset),
        opt("symbol", &T::symbol));
}

auto halvery::PerfAction::wireFields()
{
    using namespace wire;
    using T = PerfAction;
    return std::make_tuple(req("name", &T::name), req("msAgo", &T::msAgo));
}

auto halvery::PerfContextSnapshot::wireFields()
{
    using namespace wire;
    using T = PerfContextSnapshot;
    return std::make_tuple(opt("selectedSession", &T::selectedSession), opt("paneMode", &T::paneMode),
        req("isWorking", &T::isWorking), req("chatItems", &T::chatItems), req("boardBlocks", &T::boardBlocks));
}

auto halvery::PerfEntry::wireFields()
{
    using namespace wire;
    using T = PerfEntry;
    return std::make_tuple(req("kind", &T::kind), req("at", &T::at), req("build", &T::build),
        req("platform", &T::platform), opt("ms", &T::ms), opt("missedFrames", &T::missedFrames),
        opt("stack", &T::stack), opt("context", &T::context), opt("actions", &T::actions),
        opt("diagnosticType", &T::diagnosticType), opt("diagnostic", &T::diagnostic));
}

HALVERY_WIRE_CODEC(halvery::PerfFrame)
HALVERY_WIRE_CODEC(halvery::PerfAction)
HALVERY_WIRE_CODEC(halvery::PerfContextSnapshot)
HALVERY_WIRE_CODEC(halvery::PerfEntry)

namespace halvery {

QString PerfEntry::buildNumber()
{
#ifdef HALVERY_PERF_BUILD
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else.
    const QString build = QStringLiteral(HALVERY_PERF_BUILD);
    return build.isEmpty() ? QStringLiteral("?") : build;
#else
    return QStringLiteral("?");
#endif
}

QString PerfEntry::formatTime(double atMs)
{
    // The cast cuts off fractions of a millisecond: 1500.9 gives 1970-01-01T00:00:01.500Z.
    return QDateTime::fromMSecsSinceEpoch(qint64(atMs), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Leaves the optional fields unset; the caller adds those its kind has.
PerfEntry PerfEntry::make(Kind kind, double atMs)
{
    PerfEntry entry;
    entry.kind = kind;
    entry.at = formatTime(atMs);
    entry.build = buildNumber();
    entry.platform = QStringLiteral("Linux");
    return entry;
}

} // namespace halvery
