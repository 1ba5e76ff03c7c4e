/*
 * Parses the bundled release notes into releases with titled sections, sorted by descending
 * number. parse walks the lines with one open release, one open section and that section's pending
 * entries, and each heading closes what came before it. load adds the file access and strict UTF-8
 * decoding, and latestNumber relies on parse's order to take the first release. displayDate works
 * on the date text of a heading, which parsing keeps unchecked.
 */
#include "store/settings/ReleaseNotes.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QStringDecoder>

#include <algorithm>

namespace halvery {

namespace {

// Spaces and tabs only: a carriage return stays.
QString trimmedBlanks(const QString &text)
{
    // The two ends close in on each other, so a text of blanks alone ends with start equal to end
    // and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

std::optional<std::pair<qint64, QString>> parseHeading(const QString &heading)
{
    // For "12 (soon)" the digit run is 2 long, the number is 12, and the rest loses its
    // parentheses to become "soon". The date may end up empty; the number may not be missing.
    const QString text = trimmedBlanks(heading);
    qsizetype run = 0;
    while (run < text.size() && text[run].isDigit())
        ++run;
    if (run == 0)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.left(run).toLongLong(&ok, 10);
    // ok is false when the digits overflow qint64; such a heading is refused just like release 0.
    if (!ok || number < 1)
        return std::nullopt;
    QString date = trimmedBlanks(text.mid(run));
    qsizetype start = 0;
    qsizetype end = date.size();
    while (start < end && (date[start] == u'(' || date[start] == u')'))
        ++start;
    while (end > start && (date[end - 1] == u'(' || date[end - 1] == u')'))
        --end;
    return std::pair { number, date.mid(start, end - start) };
}

} // namespace

QList<ReleaseSection> Release::sectionsPlatformFirst(const QString &platformFirst) const
{
    QList<ReleaseSection> first;
    QList<ReleaseSection> rest;
    for (const ReleaseSection &section : sections)
        (section.title == platformFirst ? first : rest).append(section);
    return first + rest;
}

QList<Release> ReleaseNotes::parse(const QString &text)
{
    QList<Release> result;
    std::optional<Release> release;
    std::optional<QString> sectionTitle;
    QStringList lines;
    // Pending entries are cleared even when nothing is stored, so they cannot leak into the next
    // section.
    auto closeSection = [&] {
        if (release && sectionTitle && !lines.isEmpty())
            release->sections.append({ *sectionTitle, lines });
        lines.clear();
    };
    auto closeRelease = [&] {
        if (release && !release->sections.isEmpty())
            result.append(*release);
        release.reset();
    };
    for (const QString &raw : text.split(u'\n')) {
        // Trimming also strips the blank from an entry without text: "- " becomes "-", matches no
        // prefix and is skipped.
        const QString line = trimmedBlanks(raw);
        if (line.startsWith(QLatin1String("### "))) {
            closeSection();
            sectionTitle = release ? std::optional(trimmedBlanks(line.mid(4))) : std::nullopt;
        } else if (line.startsWith(QLatin1String("## "))) {
            // The section must close first: closeRelease drops a release that has no sections yet,
            // which would lose one whose only section is still pending.
            closeSection();
            closeRelease();
            // After a refused heading no release is open, so the sections and entries under it are
            // skipped until the next valid heading.
            if (const auto heading = parseHeading(line.mid(3)))
                release = Release { heading->first, heading->second, {} };
            sectionTitle.reset();
        } else if (line.startsWith(QLatin1String("- "))) {
            if (sectionTitle)
                lines.append(trimmedBlanks(line.mid(2)));
        }
    }
    // The last section and release have no heading after them to close them.
    closeSection();
    closeRelease();
    std::stable_sort(result.begin(), result.end(), [](const Release &a, const Release &b) { return a.number > b.number; });
    return result;
}

std::optional<QList<Release>> ReleaseNotes::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return parse(text);
}

QString ReleaseNotes::displayDate(const QString &date)
{
    const QLocale posix(QLocale::C);
    QDateTime moment = posix.toDateTime(date, QStringLiteral("yyyy-MM-dd HH:mm"));
    // Formatting the value back and comparing accepts only the exact zero-padded form; anything
    // else falls through to the next format or is returned unchanged. The C locale keeps month
    // names in English.
    if (moment.isValid() && posix.toString(moment, QStringLiteral("yyyy-MM-dd HH:mm")) == date)
        return posix.toString(moment, QStringLiteral("MMM d, HH:mm"));
    const QDate day = posix.toDate(date, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid() && posix.toString(day, QStringLiteral("yyyy-MM-dd")) == date)
        return posix.toString(day, QStringLiteral("MMM d"));
    return date;
}

QList<Release> ReleaseNotes::newest(QList<Release> releases, qsizetype count)
{
    std::stable_sort(
        releases.begin(), releases.end(), [](const Release &a, const Release &b) { return a.number > b.number; });
    // A negative count empties the list: for -1 the size is larger and the resize goes to 0.
    if (releases.size() > count)
        releases.resize(std::max<qsizetype>(0, count));
    return releases;
}

std::optional<qint64> ReleaseNotes::latestNumber(const QString &path)
{
    const std::optional<QList<Release>> releases = load(path);
    if (!releases || releases->isEmpty())
        return std::nullopt;
    return releases->first().number;
}

} // namespace halvery
