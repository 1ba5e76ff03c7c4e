#pragma once

// One segment of a board block; a tagged record with the tag key "kind".
// Every kind reads "runs" leniently (kinds without runs read and discard it,
// so a "runs" that is not an array fails them too). An unknown kind fails the
// segment, and with it the whole board.

#include "wire/board/ListRun.h"

namespace halvery {

// A kind without runs reads a "runs" it is sent and discards it (a parsed
// document's object is read as Qt's only when it has one).
inline void decodeIgnoredRuns(const wire::DomValue &object)
{
    if (!object.value(QLatin1StringView("runs")).isUndefined())
        (void)decodeListRuns(object.toJson().toObject(), QLatin1StringView("runs"));
}

// The cases of a segment (see SegmentView).
struct SegmentMarkdown
{
    static constexpr const char *kTag = "markdown";
    qint64 line = 0;
    QList<ListRun> runs;
    bool operator==(const SegmentMarkdown &) const = default;
    static auto wireFields();
};
struct SegmentSection
{
    static constexpr const char *kTag = "section";
    qint64 line = 0;
    QString title;
    QList<ListRun> runs;
    bool operator==(const SegmentSection &) const = default;
    static auto wireFields();
};
struct SegmentRun
{
    static constexpr const char *kTag = "run";
    qint64 line = 0;
    QString command;
    bool operator==(const SegmentRun &) const = default;
    static auto wireFields();
    void afterDecode(const QJsonObject &object) { (void)decodeListRuns(object, QLatin1StringView("runs")); }
    void afterDecode(const wire::DomValue &object) { decodeIgnoredRuns(object); }
};
struct SegmentMedia
{
    static constexpr const char *kTag = "media";
    qint64 line = 0;
    QString path;
    QString caption;
    bool operator==(const SegmentMedia &) const = default;
    static auto wireFields();
    void afterDecode(const QJsonObject &object) { (void)decodeListRuns(object, QLatin1StringView("runs")); }
    void afterDecode(const wire::DomValue &object) { decodeIgnoredRuns(object); }
};
struct SegmentCopy
{
    static constexpr const char *kTag = "copy";
    qint64 line = 0;
    QString text;
    bool operator==(const SegmentCopy &) const = default;
    static auto wireFields();
    void afterDecode(const QJsonObject &object) { (void)decodeListRuns(object, QLatin1StringView("runs")); }
    void afterDecode(const wire::DomValue &object) { decodeIgnoredRuns(object); }
};

struct SegmentView
{
    using Markdown = SegmentMarkdown;
    using Section = SegmentSection;
    using Run = SegmentRun;
    using Media = SegmentMedia;
    using Copy = SegmentCopy;

    using Variant = std::variant<Markdown, Section, Run, Media, Copy>;
    Variant value;
    static constexpr const char *kTagKey = "kind";

    bool operator==(const SegmentView &) const = default;

    [[nodiscard]] qint64 line() const;

    [[noreturn]] static SegmentView unknownTag(const QString &tag, const QJsonObject &);
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::SegmentMarkdown)
HALVERY_WIRE_EXTERN(halvery::SegmentSection)
HALVERY_WIRE_EXTERN(halvery::SegmentRun)
HALVERY_WIRE_EXTERN(halvery::SegmentMedia)
HALVERY_WIRE_EXTERN(halvery::SegmentCopy)
HALVERY_WIRE_EXTERN(halvery::SegmentView)
