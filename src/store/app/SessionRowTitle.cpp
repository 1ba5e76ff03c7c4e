#include "store/app/SessionRowTitle.h"

#include "store/sidebar/SidebarLayout.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace halvery::SessionRowTitle {

namespace {

// Whether a line may hold any of what plainLine takes away: a tag, a block
// marker (which starts with one of these marks or a digit), a link or image,
// emphasis, strike-through or code. Most titles are plain words and skip the
// expressions.
bool mayHoldMarkup(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i].isSpace())
        ++i;
    if (i < line.size() && line[i].isDigit())
        return true;
    for (const QChar c : line) {
        switch (c.unicode()) {
        case u'<':
        case u'#':
        case u'>':
        case u'-':
        case u'*':
        case u'+':
        case u'_':
        case u'~':
        case u'`':
        case u'[':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Reduces one line of Markdown to its text: block markers at the start
// (headings, quotes, list bullets), images and links to their text, and the
// inline emphasis and code markers.
QString plainLine(QString line)
{
    if (!mayHoldMarkup(line))
        return line;
    static const QRegularExpression block(QStringLiteral(R"(^\s{0,3}(?:#{1,6}\s+|>\s*|[-*+]\s+|\d+[.)]\s+)+)"));
    static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))"));
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"));
    static const QRegularExpression strong(QStringLiteral(R"((\*\*|__)(.+?)\1)"));
    static const QRegularExpression emphasis(QStringLiteral(R"((?<![\w*])([*_])(?!\s)(.+?)(?<!\s)\1(?![\w*]))"));
    static const QRegularExpression strike(QStringLiteral(R"(~~(.+?)~~)"));
    static const QRegularExpression code(QStringLiteral(R"(`+([^`]*)`+)"));
    line.remove(block);
    line.replace(image, QStringLiteral("\\1"));
    line.replace(link, QStringLiteral("\\1"));
    line.replace(code, QStringLiteral("\\1"));
    line.replace(strong, QStringLiteral("\\2"));
    line.replace(emphasis, QStringLiteral("\\2"));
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
