/*
 * Reduces a passage to a short plain line in a fixed order: line leads, inline Markdown marks,
 * backticks, white space, then the cut. The leads must go while the line breaks are still there,
 * because their expression is anchored to the start of each line. The expressions are compiled on
 * first use and shared by later calls.
 */
#include "store/board/PassageCardTitle.h"

#include "net/text/GraphemeCut.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <utility>

namespace halvery {

namespace {

// The ellipsis counts towards the limit, so a cut title also comes to 48.
constexpr qsizetype kTitleLimit = 48;

// The leads of one line: bullets, "1." / "1)", "a." / "a)" (lower case only),
// or a run of pictographs with their joiners and variation selectors.
QString lineLeadPattern(const QString &pictographs)
{
    // The argument lands inside a character class, so it must be a list of class members and not a
    // whole expression. Bullets and numbers need white space after them, which keeps "3.5 MB"
    // intact; pictographs do not. The outer repeat takes mixed leads together: "- ✅ 1. Ship it"
    // becomes "Ship it".
    return QStringLiteral(R"(^\s*(?:(?:[\x{2022}\x{25E6}\x{25AA}\x{2023}*+-]|\d+[.)]|[a-z][.)])\s+|[)") + pictographs
        + QStringLiteral(R"(\x{FE0F}\x{200D}\x{2713}\x{2715}\x{23F3}]+\s*)+)");
}

struct Patterns
{
    QRegularExpression lineLead;
    bool usesProperty = false;
    QList<std::pair<QRegularExpression, QString>> inlineMarkdown;
};

const Patterns &patterns()
{
    static const Patterns built = [] {
        Patterns p;
        const auto options = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
        p.lineLead = QRegularExpression(lineLeadPattern(QStringLiteral(R"(\p{Extended_Pictographic})")), options);
        // An unknown property makes the whole expression fail to compile, so validity tells
        // whether the property is supported.
        p.usesProperty = p.lineLead.isValid();
        if (!p.usesProperty) {
            // An older PCRE2 does not know the property: the blocks that hold the pictographs.
            p.lineLead = QRegularExpression(lineLeadPattern(QStringLiteral(
                                                R"(\x{00A9}\x{00AE}\x{203C}\x{2049}\x{2122}\x{2139}\x{2194}-\x{2199})"
                                                R"(\x{21A9}\x{21AA}\x{231A}\x{231B}\x{2328}\x{23CF}\x{23E9}-\x{23FA})"
                                                R"(\x{24C2}\x{25AB}\x{25B6}\x{25C0}\x{25FB}-\x{25FE}\x{2600}-\x{27BF})"
                                                R"(\x{2934}\x{2935}\x{2B05}-\x{2B55}\x{3030}\x{303D}\x{3297}\x{3299})"
                                                R"(\x{1F000}-\x{1FAFF})")),
                options);
        }
        // With this option \w covers accented letters as well, which the emphasis rules depend on:
        // a mark must not touch a word on its outer sides. So "snake_case_name" keeps its
        // underscores while "a *b* c" becomes "a b c". Group 1 of those rules is the character
        // before the mark, which the match consumes and the template must put back.
        const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
        // Replacement templates name their groups as \1, \2.
        p.inlineMarkdown = {
            { QRegularExpression(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"), unicode), QStringLiteral(R"(\1)") },
            { QRegularExpression(QStringLiteral(R"((^|[^\w*])(\*\*|__)(?=\S)([\s\S]*?\S)\2(?![\w*]))"), unicode),
                QStringLiteral(R"(\1\3)") },
            { QRegularExpression(QStringLiteral(R"((^|[^\w*])([*_])(?=\S)([^*_]*?\S)\2(?![\w*]))"), unicode),
                QStringLiteral(R"(\1\3)") },
            { QRegularExpression(QStringLiteral(R"(~~([\s\S]*?)~~)"), unicode), QStringLiteral(R"(\1)") },
        };
        return p;
    }();
    return built;
}

} // namespace

namespace PassageTitlePatterns {

bool usesPictographProperty()
{
    return patterns().usesProperty;
}

} // namespace PassageTitlePatterns

QString passageCardTitle(const QString &passage)
{
    const Patterns &p = patterns();
    QString text = passage;
    text.replace(p.lineLead, QString());
    for (const auto &[expression, replacement] : p.inlineMarkdown)
        text.replace(expression, replacement);
    text.remove(QLatin1Char('`'));
    // Skipping empty parts also removes white space at both ends. A passage made up only of leads
    // and blanks gives an empty title.
    const QString line = text.split(QRegularExpression(QStringLiteral(R"(\s+)"),
                                        QRegularExpression::UseUnicodePropertiesOption),
                                 Qt::SkipEmptyParts)
                             .join(QLatin1Char(' '));

    // User-perceived characters: the first 47 and "…" past 48.
    if (GraphemeCut::clustersEnd(line, kTitleLimit) < line.size())
        return line.left(GraphemeCut::clustersEnd(line, kTitleLimit - 1)) + QChar(0x2026);
    return line;
}

} // namespace halvery
