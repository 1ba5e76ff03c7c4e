#include "store/app/SessionRowTitle.h"

#include "store/sidebar/SidebarLayout.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace halvery::SessionRowTitle {

namespace {

// Whether a line starts with what could be a block marker (a heading, a
// quote, a bullet or a number), after at most three blanks.
bool startsWithBlockMarker(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i].isSpace())
        ++i;
    if (i >= line.size())
        return false;
    const QChar c = line[i];
    return c.isDigit() || c == u'#' || c == u'>' || c == u'-' || c == u'*' || c == u'+';
}

// Reduces one line of Markdown to its text: block markers at the start
// (headings, quotes, list bullets), images and links to their text, and the
// inline emphasis and code markers. Each expression runs only on a line that
// holds the marks it needs: most titles are plain words and skip them all.
QString plainLine(QString line)
{
    static const QRegularExpression block(QStringLiteral(R"(^\s{0,3}(?:#{1,6}\s+|>\s*|[-*+]\s+|\d+[.)]\s+)+)"));
    static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))"));
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"));
    static const QRegularExpression strong(QStringLiteral(R"((\*\*|__)(.+?)\1)"));
    static const QRegularExpression emphasis(QStringLiteral(R"((?<![\w*])([*_])(?!\s)(.+?)(?<!\s)\1(?![\w*]))"));
    static const QRegularExpression strike(QStringLiteral(R"(~~(.+?)~~)"));
    static const QRegularExpression code(QStringLiteral(R"(`+([^`]*)`+)"));
    if (startsWithBlockMarker(line))
        line.remove(block);
    if (line.contains(u"](")) {
        if (line.contains(u"!["))
            line.replace(image, QStringLiteral("\\1"));
        line.replace(link, QStringLiteral("\\1"));
    }
    if (line.contains(u'`'))
        line.replace(code, QStringLiteral("\\1"));
    if (line.contains(u"**") || line.contains(u"__"))
        line.replace(strong, QStringLiteral("\\2"));
    if (line.contains(u'*') || line.contains(u'_'))
        line.replace(emphasis, QStringLiteral("\\2"));
    if (line.contains(u"~~"))
        line.replace(strike, QStringLiteral("\\1"));
    return line;
}

} // namespace

QString cleanTitle(const QString &title)
{
    static const QRegularExpression tag(QStringLiteral(R"(</?[A-Za-z][\w-]*(\s[^>]*)?>)"));
    QString text = title;
    if (text.contains(u'<'))
        text.remove(tag);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = plainLine(line);
    return lines.join(u' ').simplified();
}

QString displayTitle(const SessionInfo &info)
{
    const QString cleaned = cleanTitle(info.title);
    if (cleaned.isEmpty() || cleaned == SidebarLayout::folderName(info.cwd))
        return QStringLiteral("New session");
    return cleaned;
}

} // namespace halvery::SessionRowTitle
