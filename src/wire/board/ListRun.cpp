/*
 * Completes the decoding of list runs and walks the finished tree. A list's heading has no record
 * of its own in the list's JSON: after the fields are read it moves from the list's keys to the
 * first item, and before writing it moves back. Two decode hooks do this, one per input form, and
 * must stay in step. allItems() later relies on that placement to give each item, nested ones
 * included, the heading that applies to it.
 */
#include "wire/board/ListRun.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

using namespace wire;

void ListRunList::afterDecode(const QJsonObject &object)
{
    const QJsonValue title = object.value(QLatin1String("title"));
    if (title.isUndefined() || title.isNull())
        return;
    // Decoded before the check for items, so a title that fails to decode fails the list even when
    // it is empty.
    const QString titleText = atKey(QLatin1String("title"), [&] { return decodeValue<QString>(title); });
    if (items.isEmpty())
        return; // a title without items is dropped
    ListHeading heading;
    heading.title = titleText;
    const QJsonValue titleLine = object.value(QLatin1String("titleLine"));
    if (!titleLine.isUndefined() && !titleLine.isNull())
        heading.line = atKey(QLatin1String("titleLine"), [&] { return decodeValue<qint64>(titleLine); });
    const QJsonValue isCheck = object.value(QLatin1String("isCheck"));
    if (!isCheck.isUndefined() && !isCheck.isNull())
        heading.isCheck = atKey(QLatin1String("isCheck"), [&] { return decodeValue<bool>(isCheck); });
    // Set last, so a failure in one of the heading keys leaves the item without a half-filled
    // heading.
    items.first().heading = heading;
}

// The same steps for the other input form; a change to one overload belongs in both, or the
// heading would depend on how the JSON was parsed.
void ListRunList::afterDecode(const DomValue &object)
{
    const DomValue title = object.value(QLatin1String("title"));
    if (title.isUndefined() || title.isNull())
        return;
    const QString titleText = atKey(QLatin1String("title"), [&] { return decodeDom<QString>(title); });
    if (items.isEmpty())
        return; // a title without items is dropped
    ListHeading heading;
    heading.title = titleText;
    const DomValue titleLine = object.value(QLatin1String("titleLine"));
    if (!titleLine.isUndefined() && !titleLine.isNull())
        heading.line = atKey(QLatin1String("titleLine"), [&] { return decodeDom<qint64>(titleLine); });
    const DomValue isCheck = object.value(QLatin1String("isCheck"));
    if (!isCheck.isUndefined() && !isCheck.isNull())
        heading.isCheck = atKey(QLatin1String("isCheck"), [&] { return decodeDom<bool>(isCheck); });
    items.first().heading = heading;
}

void ListRunList::beforeEncode(QJsonObject &object) const
{
    // Only the first item is looked at; a heading on a later item is not written.
    if (items.isEmpty() || !items.first().heading)
        return;
    const ListHeading &heading = *items.first().heading;
    object.insert(QLatin1String("title"), heading.title);
    if (heading.line)
        object.insert(QLatin1String("titleLine"), *heading.line);
    // False is left out, which reads back as false, the default.
    if (heading.isCheck)
        object.insert(QLatin1String("isCheck"), true);
}

// Within a leniently read run array this failure costs just the one run.
ListRun ListRun::unknownTag(const QString &tag, const QJsonObject &)
{
    throw DecodeError(QStringLiteral("kind"), QStringLiteral("Unknown list run kind ") + tag);
}

QList<ListRun> decodeListRuns(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    return atKey(key, [&] { return Codec<QList<ListRun>>::decodeLenient(value); });
}

size_t qHash(const BoardRunItem &value, size_t seed)
{
    // Covers the same two members that operator== compares, so equal values hash alike.
    return detail::combine(hashValue(value.item, seed), hashValue(value.heading, seed));
}

// Appends to `out` in depth-first order. Say a list headed "Pick" holds a and b, and a holds a
// list without a heading with item c: the result is a, c, b, all three with "Pick".
static void collectItems(
    const QList<ListRun> &runs, const std::optional<ListHeading> &inherited, QList<BoardRunItem> &out)
{
    for (const ListRun &run : runs) {
        if (const auto *list = std::get_if<ListRun::List>(&run.value)) {
            // An empty list has no first item to read a heading from.
            if (list->items.isEmpty())
                continue;
            // Worked out once per list, since only the first item holds the heading but all of
            // them share it.
            const std::optional<ListHeading> heading
                = list->items.first().heading ? list->items.first().heading : inherited;
            for (const ListItem &item : list->items) {
                out.append(BoardRunItem { item, heading });
                // Passes this list's heading down, not `inherited`, so nested lists fall back to
                // the nearest heading.
                collectItems(item.inner, heading, out);
            }
        } else if (const auto *section = std::get_if<ListRun::Section>(&run.value)) {
            // A section's title is not a list heading; lists inside it keep what was inherited.
            collectItems(section->runs, inherited, out);
        }
    }
}

QList<BoardRunItem> allItems(const QList<ListRun> &runs, const std::optional<ListHeading> &inherited)
{
    QList<BoardRunItem> out;
    collectItems(runs, inherited, out);
    return out;
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::ListHeading::wireFields()
{
    using namespace wire;
    using T = ListHeading;
    // As a record of its own a heading uses "line"; folded into a list run that key is
    // "titleLine".
    return std::make_tuple(req("title", &T::title), opt("line", &T::line), req("isCheck", &T::isCheck));
}

auto halvery::ListRunText::wireFields()
{
    using namespace wire;
    using T = ListRunText;
    return std::make_tuple(req("text", &T::text), req("line", &T::line), req("hasGapBefore", &T::hasGapBefore));
}

auto halvery::ListRunList::wireFields()
{
    using namespace wire;
    using T = ListRunList;
    // The heading keys are missing from this tuple because afterDecode() and beforeEncode() handle
    // them.
    return std::make_tuple(req("items", &T::items), req("hasGapBefore", &T::hasGapBefore));
}

auto halvery::ListRunCopy::wireFields()
{
    using namespace wire;
    using T = ListRunCopy;
    return std::make_tuple(req("line", &T::line), req("text", &T::text), req("hasGapBefore", &T::hasGapBefore));
}

auto halvery::ListRunRun::wireFields()
{
    using namespace wire;
    using T = ListRunRun;
    return std::make_tuple(req("line", &T::line), req("command", &T::command), req("hasGapBefore", &T::hasGapBefore));
}

auto halvery::ListRunMedia::wireFields()
{
    using namespace wire;
    using T = ListRunMedia;
    return std::make_tuple(req("line", &T::line), req("path", &T::path), req("caption", &T::caption),
        req("hasGapBefore", &T::hasGapBefore));
}

auto halvery::ListItem::wireFields()
{
    using namespace wire;
    using T = ListItem;
    return std::make_tuple(req("line", &T::line), req("source", &T::source), req("marker", &T::marker),
        req("isOrdered", &T::isOrdered), req("isLettered", &T::isLettered), opt("answer", &T::answer),
        req("text", &T::text), lenientArray("inner", &T::inner), req("hasGapBefore", &T::hasGapBefore),
        def("isCheck", &T::isCheck, false, Enc::OnlyTrue),
        // never a key of its own: the list run sets it; it takes part in hashing
        lenientOpt("heading", &T::heading, Enc::Never));
}

auto halvery::ListRunSection::wireFields()
{
    using namespace wire;
    using T = ListRunSection;
    // The runs nested here are read leniently, like "inner" of an item, so one bad run does not
    // lose the section.
    return std::make_tuple(req("line", &T::line), req("title", &T::title), lenientArray("runs", &T::runs),
        req("hasGapBefore", &T::hasGapBefore));
}

HALVERY_WIRE_CODEC(halvery::ListHeading)
HALVERY_WIRE_CODEC(halvery::ListItem)
HALVERY_WIRE_CODEC(halvery::ListRunText)
HALVERY_WIRE_CODEC(halvery::ListRunList)
HALVERY_WIRE_CODEC(halvery::ListRunSection)
HALVERY_WIRE_CODEC(halvery::ListRunCopy)
HALVERY_WIRE_CODEC(halvery::ListRunRun)
HALVERY_WIRE_CODEC(halvery::ListRunMedia)
HALVERY_WIRE_CODEC(halvery::ListRun)
