/*
 * Lists the JSON keys of the five segment cases and defines the two SegmentView members that work
 * on whichever case is held. The field lists of run, media and copy leave out "runs"; the
 * afterDecode of those cases reads it and throws the result away.
 */
#include "wire/board/SegmentView.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

qint64 SegmentView::line() const
{
    // The visitor is generic, so each case put in the variant must have its own `line` member, or
    // this stops compiling.
    return std::visit([](const auto &segment) { return segment.line; }, value);
}

// Does not return: the exception is what makes an unknown kind fail the segment, with "kind" named
// as the key at fault.
SegmentView SegmentView::unknownTag(const QString &tag, const QJsonObject &)
{
    throw wire::DecodeError(QStringLiteral("kind"), QStringLiteral("Unknown segment kind ") + tag);
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::SegmentMarkdown::wireFields()
{
    using namespace wire;
    using T = SegmentMarkdown;
    return std::make_tuple(req("line", &T::line), lenientArray("runs", &T::runs));
}

auto halvery::SegmentSection::wireFields()
{
    using namespace wire;
    using T = SegmentSection;
    return std::make_tuple(req("line", &T::line), req("title", &T::title), lenientArray("runs", &T::runs));
}

auto halvery::SegmentRun::wireFields()
{
    using namespace wire;
    using T = SegmentRun;
    return std::make_tuple(req("line", &T::line), req("command", &T::command));
}

auto halvery::SegmentMedia::wireFields()
{
    using namespace wire;
    using T = SegmentMedia;
    return std::make_tuple(req("line", &T::line), req("path", &T::path), req("caption", &T::caption));
}

auto halvery::SegmentCopy::wireFields()
{
    using namespace wire;
    using T = SegmentCopy;
    return std::make_tuple(req("line", &T::line), req("text", &T::text));
}

HALVERY_WIRE_CODEC(halvery::SegmentMarkdown)
HALVERY_WIRE_CODEC(halvery::SegmentSection)
HALVERY_WIRE_CODEC(halvery::SegmentRun)
HALVERY_WIRE_CODEC(halvery::SegmentMedia)
HALVERY_WIRE_CODEC(halvery::SegmentCopy)
HALVERY_WIRE_CODEC(halvery::SegmentView)
