/*
 * Turns the XML of an update feed into checked Linux items and picks the highest newer build among
 * them. The parser gathers one item's values as raw strings and checks them together at the item's
 * end tag. An unusable item is dropped without a word, while a broken document throws and yields
 * nothing.
 */
#include "app/updates/Appcast.h"

#include "app/updates/UpdatePolicy.h"

#include <QtCore/QXmlStreamReader>

namespace halvery {

namespace {

const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Unchecked text of one item; an empty field counts as not given yet, which lets a later element
// fill it.
struct RawItem
{
    QString build;
    QString shortVersion;
    QString os;
    QString url;
    QString length;
    QString signature;
};

std::optional<AppcastItem> usable(const RawItem &raw)
{
    // An item that names no system has an empty `os` and is dropped here too.
    if (raw.os.compare(QLatin1String("linux"), Qt::CaseInsensitive) != 0 || raw.build.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(raw.url.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    bool ok = false;
    // `ok` turns false for empty, non-numeric or overflowing text. A length of exactly 1073741824
    // (1 << 30) still passes.
    const qint64 length = raw.length.trimmed().toLongLong(&ok);
    if (!ok || length <= 0 || length > Appcast::kMaximumArtifactBytes)
        return std::nullopt;
    // Without the abort flag, stray characters would be skipped instead of refused.
    const auto decoded = QByteArray::fromBase64Encoding(raw.signature.trimmed().toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64)
        return std::nullopt;
    AppcastItem item;
    item.build = raw.build.trimmed();
    item.shortVersion = raw.shortVersion.trimmed().isEmpty() ? item.build : raw.shortVersion.trimmed();
    item.url = url;
    item.length = length;
    item.signature = decoded.decoded;
    return item;
}

} // namespace

QList<AppcastItem> Appcast::parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<AppcastItem> items;
    bool sawRSS = false;
    std::optional<RawItem> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("rss") && reader.namespaceUri().isEmpty()) {
                sawRSS = true;
            } else if (name == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                item = RawItem {};
            } else if (item && name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
                const QXmlStreamAttributes attributes = reader.attributes();
                item->url = attributes.value(QLatin1String("url")).toString();
                item->length = attributes.value(QLatin1String("length")).toString();
                // Overwrites only when the attribute is present, so a value from an earlier
                // element survives. With the isEmpty() checks below, a non-empty attribute wins in
                // either order.
                auto take = [&](const char *key, QString &into) {
                    if (attributes.hasAttribute(kSparkle, QLatin1String(key)))
                        into = attributes.value(kSparkle, QLatin1String(key)).toString();
                };
                take("version", item->build);
                take("shortVersionString", item->shortVersion);
                take("os", item->os);
                take("edSignature", item->signature);
            } else if (item && reader.namespaceUri() == kSparkle) {
                // Copied because `name` is a view into the reader, which the next call moves on to
                // the element's end tag.
                const QString key = name.toString();
                const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
                if (key == QLatin1String("version") && item->build.isEmpty())
                    item->build = text;
                else if (key == QLatin1String("shortVersionString") && item->shortVersion.isEmpty())
                    item->shortVersion = text;
                else if (key == QLatin1String("os") && item->os.isEmpty())
                    item->os = text;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
            if (std::optional<AppcastItem> made = usable(*item))
                items.append(*made);
            // Sparkle elements between items are then ignored.
            item.reset();
        }
    }
    // Items read before an error are discarded too, so a feed cut off midway gives none.
    // Well-formed XML without an rss element gets the second message.
    if (reader.hasError() || !sawRSS)
        throw AppcastError(reader.hasError() ? "The update feed is not valid XML." : "The update feed is not an RSS feed.");
    return items;
}

std::optional<AppcastItem> Appcast::newest(const QList<AppcastItem> &items, const QString &currentBuild)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : items) {
        if (UpdateVersion::compare(item.build, currentBuild) <= 0)
            continue;
        // Strictly greater: of equal builds the first in the feed stays. With 42 running and 41,
        // 43, 43 listed, 41 is skipped and the first 43 is returned.
        if (!best || UpdateVersion::compare(item.build, best->build) > 0)
            best = item;
    }
    return best;
}

} // namespace halvery
