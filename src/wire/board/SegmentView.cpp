#include "wire/board/SegmentView.h"

namespace halvery {

qint64 SegmentView::line() const
{
    return std::visit([](const auto &segment) { return segment.line; }, value);
}

SegmentView SegmentView::unknownTag(const QString &tag, const QJsonObject &)
{
    throw wire::DecodeError(QStringLiteral("kind"), QStringLiteral("Unknown segment kind ") + tag);
}

} // namespace halvery
