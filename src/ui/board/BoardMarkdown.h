#pragma once

#include "ui/markdown/ChatMarkdownSegment.h"

#include <QtCore/QStringList>

namespace halvery::BoardMarkdown {

// One suffix per segment: its index in decimal ("0", "1", ...).
inline QStringList segmentSuffixes(const ChatMarkdownRendering &rendering)
{
    QStringList out;
    out.reserve(rendering.segments.size());
    for (qsizetype i = 0; i < rendering.segments.size(); ++i)
        out << QString::number(i);
    return out;
}

} // namespace halvery::BoardMarkdown
