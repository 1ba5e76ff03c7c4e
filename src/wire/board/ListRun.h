#pragma once

// The tree of board content below a segment: list runs, list items and list
// headings. Run arrays ("runs" of segments and section runs, "inner" of list
// items) are read leniently: a run that fails to decode drops only itself, at
// every nesting level. A list's heading travels folded into the list run's
// own keys ("title", "titleLine", "isCheck") and is held by its first item.

#include "wire/coding/WireCoding.h"

namespace halvery {

// The heading of a list, shown as a title row above the list's options.
struct ListHeading
{
    QString title;
    std::optional<qint64> line;
    bool isCheck = false;

    bool operator==(const ListHeading &) const = default;

    static auto wireFields();
};

struct ListRun;

// One item of a list. `heading` is client-side only: the list run that holds
// the item sets it on its first item when the list has a heading.
struct ListItem
{
    qint64 line = 0;
    QString source;
    QString marker;
    bool isOrdered = false;
    bool isLettered = false;
    std::optional<QString> answer;
    QString text;
    QList<ListRun> inner;
    bool hasGapBefore = false;
    bool isCheck = false;
    std::optional<ListHeading> heading;

    bool operator==(const ListItem &) const;

    static auto wireFields();
    // The heading is never read from an item's own keys.
    void afterDecode(const QJsonObject &) { heading.reset(); }
    void afterDecode(const wire::DomValue &) { heading.reset(); }
};

// The cases of a list run (see ListRun).
struct ListRunText
{
    static constexpr const char *kTag = "text";
    QString text;
    qint64 line = 0;
    bool hasGapBefore = false;
    bool operator==(const ListRunText &) const = default;
    static auto wireFields();
};
struct ListRunList
{
    static constexpr const char *kTag = "list";
    QList<ListItem> items;
    bool hasGapBefore = false;
    bool operator==(const ListRunList &) const = default;
    static auto wireFields();
    // The heading keys: read only when a title comes with items.
    void afterDecode(const QJsonObject &object);
    void afterDecode(const wire::DomValue &object);
    void beforeEncode(QJsonObject &object) const;
};
struct ListRunSection
{
    static constexpr const char *kTag = "section";
    qint64 line = 0;
    QString title;
    QList<ListRun> runs;
    bool hasGapBefore = false;
    bool operator==(const ListRunSection &) const;
    static auto wireFields();
};
struct ListRunCopy
{
    static constexpr const char *kTag = "copy";
    qint64 line = 0;
    QString text;
    bool hasGapBefore = false;
    bool operator==(const ListRunCopy &) const = default;
    static auto wireFields();
};
struct ListRunRun
{
    static constexpr const char *kTag = "run";
    qint64 line = 0;
    QString command;
    bool hasGapBefore = false;
    bool operator==(const ListRunRun &) const = default;
    static auto wireFields();
};
struct ListRunMedia
{
    static constexpr const char *kTag = "media";
    qint64 line = 0;
    QString path;
    QString caption;
    bool hasGapBefore = false;
    bool operator==(const ListRunMedia &) const = default;
    static auto wireFields();
};

// One run of board content; a tagged record with the tag key "kind".
struct ListRun
{
    using Text = ListRunText;
    using List = ListRunList;
    using Section = ListRunSection;
    using Copy = ListRunCopy;
    using Run = ListRunRun;
    using Media = ListRunMedia;

    using Variant = std::variant<Text, List, Section, Copy, Run, Media>;
    Variant value;
    static constexpr const char *kTagKey = "kind";

    bool operator==(const ListRun &) const = default;

    [[noreturn]] static ListRun unknownTag(const QString &tag, const QJsonObject &);
};

inline bool ListItem::operator==(const ListItem &o) const
{
    return line == o.line && source == o.source && marker == o.marker && isOrdered == o.isOrdered
        && isLettered == o.isLettered && answer == o.answer && text == o.text && inner == o.inner
        && hasGapBefore == o.hasGapBefore && isCheck == o.isCheck && heading == o.heading;
}

inline bool ListRunSection::operator==(const ListRunSection &o) const
{
    return line == o.line && title == o.title && runs == o.runs && hasGapBefore == o.hasGapBefore;
}

// Reads the list runs under `key` of `object`: absent or null gives none, a
// value that is not an array fails, and each run that fails is left out.
[[nodiscard]] QList<ListRun> decodeListRuns(const QJsonObject &object, QLatin1StringView key);

// An item of a run tree with the heading that applies to it.
struct BoardRunItem
{
    ListItem item;
    std::optional<ListHeading> heading;

    bool operator==(const BoardRunItem &) const = default;
};

[[nodiscard]] size_t qHash(const BoardRunItem &value, size_t seed = 0);

// Every item of `runs`, depth first, each item followed by the items nested
// under it, with its list's heading (the first item's, else `inherited`).
[[nodiscard]] QList<BoardRunItem> allItems(const QList<ListRun> &runs, const std::optional<ListHeading> &inherited);

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::ListHeading)
HALVERY_WIRE_EXTERN(halvery::ListItem)
HALVERY_WIRE_EXTERN(halvery::ListRunText)
HALVERY_WIRE_EXTERN(halvery::ListRunList)
HALVERY_WIRE_EXTERN(halvery::ListRunSection)
HALVERY_WIRE_EXTERN(halvery::ListRunCopy)
HALVERY_WIRE_EXTERN(halvery::ListRunRun)
HALVERY_WIRE_EXTERN(halvery::ListRunMedia)
HALVERY_WIRE_EXTERN(halvery::ListRun)
