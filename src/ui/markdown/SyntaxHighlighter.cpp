/*
 * Turns source text into the same text plus a list of coloured spans. highlight cuts the text at
 * newlines, lineInto picks a scanner by language, and the scanner reports ranges counted from the
 * start of its line to a Builder, which shifts them to offsets in the whole text. numberedListing
 * does the same for text with line numbers in front, scanning only what follows the number.
 * Scanners keep no state between lines, and each walks its line from left to right, so spans come
 * out in ascending order without overlapping.
 */
#include "ui/markdown/SyntaxHighlighter.h"

#include "store/diagnostics/PerfSignpost.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QSet>

namespace halvery::SyntaxHighlighter {

// The values are given by position, so their order has to match that of the members of Palette.
const Palette &palette()
{
    // Taken once from the app palette (the fixed syntax colours look the same in both appearances).
    static const Palette p { AppPalette::color(PaletteColor::syntaxKeyword, false),
        AppPalette::color(PaletteColor::syntaxString, false), AppPalette::color(PaletteColor::syntaxNumber, false),
        AppPalette::color(PaletteColor::syntaxComment, false), AppPalette::color(PaletteColor::syntaxLineNumber, false),
        AppPalette::color(PaletteColor::inlineCodeFill, false) };
    return p;
}

namespace {

// Reads the words as Latin-1, so the lists below have to stay within that character set. Lookups
// are case-sensitive, which is why `True` and `Self` are listed as they are written.
QSet<QString> words(std::initializer_list<const char *> list)
{
    QSet<QString> out;
    for (const char *w : list)
        out.insert(QString::fromLatin1(w));
    return out;
}

const QSet<QString> &javaScriptKeywords()
{
    // Built on first use and kept for the life of the process; Settings points at these sets, so
    // they must not become locals.
    static const QSet<QString> s = words({ "import", "export", "const", "let", "var", "function", "return", "if",
        "else", "for", "while", "class", "interface", "type", "async", "await", "from", "new", "this", "null",
        "undefined", "true", "false", "default", "throw", "try", "catch", "finally", "switch", "case", "break",
        "continue", "yield", "typeof", "instanceof", "extends", "implements", "enum", "readonly" });
    return s;
}

const QSet<QString> &pythonKeywords()
{
    static const QSet<QString> s = words({ "def", "class", "import", "from", "return", "if", "elif", "else", "for",
        "while", "try", "except", "with", "as", "in", "not", "and", "or", "True", "False", "None", "self", "raise",
        "yield", "lambda", "pass", "break", "continue", "del", "global", "nonlocal", "assert", "finally", "is" });
    return s;
}

const QSet<QString> &bashKeywords()
{
    static const QSet<QString> s = words({ "if", "then", "else", "elif", "fi", "for", "do", "done", "while", "until",
        "case", "esac", "in", "function", "return", "local", "export", "readonly", "declare", "set", "unset", "shift",
        "exit", "break", "continue", "source", "eval", "exec", "trap" });
    return s;
}

const QSet<QString> &rustKeywords()
{
    // Holds common type and variant names next to the real keywords; both get the keyword style.
    static const QSet<QString> s = words({ "fn", "let", "mut", "const", "static", "struct", "enum", "union", "impl",
        "trait", "pub", "use", "mod", "crate", "self", "Self", "super", "return", "if", "else", "match", "for", "while",
        "loop", "in", "as", "ref", "move", "async", "await", "dyn", "where", "type", "unsafe", "extern", "break",
        "continue", "box", "true", "false", "Some", "None", "Ok", "Err", "Option", "Result", "Box", "Vec", "String",
        "str", "Arc", "Rc", "Cell", "RefCell", "HashMap", "HashSet", "BTreeMap", "bool", "char", "u8", "u16", "u32",
        "u64", "u128", "usize", "i8", "i16", "i32", "i64", "i128", "isize", "f32", "f64" });
    return s;
}

const QSet<QString> &swiftKeywords()
{
    static const QSet<QString> s = words({ "func", "let", "var", "class", "struct", "enum", "protocol", "extension",
        "init", "deinit", "subscript", "typealias", "associatedtype", "import", "actor", "operator", "precedencegroup",
        "if", "else", "guard", "switch", "case", "default", "for", "in", "while", "repeat", "do", "catch", "throw",
        "throws", "rethrows", "try", "defer", "return", "break", "continue", "fallthrough", "where", "async", "await",
        "public", "private", "fileprivate", "internal", "open", "static", "final", "lazy", "weak", "unowned",
        "mutating", "nonmutating", "override", "required", "convenience", "dynamic", "indirect", "inout", "some", "any",
        "nonisolated", "self", "Self", "super", "nil", "true", "false", "is", "as", "Int", "Double", "Float", "Bool",
        "String", "Character", "Void", "Array", "Dictionary", "Set", "Optional", "Result", "Error" });
    return s;
}

// What sets one language apart from another in highlightCode; everything else in that scanner is
// shared.
struct Settings
{
    const QSet<QString> *keywords;
    bool hashComments;
    bool slashComments;
    // Each character in here opens a string that the same character closes. The view points at a
    // literal, which outlives it.
    QStringView quotes;
    // With this set, `$return` is one word and therefore no keyword; without it the `$` is passed
    // over and `return` is looked up by itself.
    bool dollarInWords;
};

Settings settingsFor(Language language)
{
    switch (language) {
    case Language::javaScript:
        return { &javaScriptKeywords(), false, true, u"\"'`", true };
    case Language::python:
        return { &pythonKeywords(), true, false, u"\"'`", false };
    // The backtick is left out here, so the words of a command between backticks are still scanned
    // one by one.
    case Language::bash:
        return { &bashKeywords(), true, false, u"\"'", false };
    case Language::rust:
        return { &rustKeywords(), false, true, u"\"'`", false };
    // A language without a case of its own gets the Swift rules. JSON, CSS and Markdown don't
    // arrive here, because lineInto sends them to their own scanners.
    default:
        return { &swiftKeywords(), false, true, u"\"'`", false };
    }
}

// Collects styled spans of one line, shifted to where the line sits in the whole text.
struct Builder
{
    // Borrowed: the Highlighted has to outlive the builder.
    Highlighted *out;
    // Offset of the line's first character in the whole text. In "let a\nlet b" the second line
    // has base 6, so its keyword at 0 becomes a span at 6.
    int base;

    // Keywords also get a strong intent and comments an emphasised one; strings and numbers are
    // told apart by colour alone. An empty range or a missing kind adds nothing, so callers
    // needn't check.
    void styled(int start, int length, std::optional<Kind> kind)
    {
        if (!kind || length <= 0)
            return;
        const Palette &p = palette();
        Span s { base + start, length, {}, {}, Intent::none };
        switch (*kind) {
        case Kind::keyword:
            s.foreground = p.keyword;
            s.intent = Intent::strong;
            break;
        case Kind::string:
            s.foreground = p.string;
            break;
        case Kind::comment:
            s.foreground = p.comment;
            s.intent = Intent::emphasis;
            break;
        case Kind::number:
            s.foreground = p.number;
            break;
        }
        out->spans << s;
    }
    void colored(int start, int length, const QColor &color)
    {
        if (length > 0)
            out->spans << Span { base + start, length, color, {}, Intent::none };
    }
    void background(int start, int length, const QColor &color)
    {
        if (length > 0)
            out->spans << Span { base + start, length, {}, color, Intent::none };
    }
};

// An empty line counts as blank too. Only spaces and tabs are looked through, so a line holding
// just a carriage return is not blank.
bool isBlank(QStringView line)
{
    for (QChar c : line)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Expects `i` on the opening quote and returns the index after the closing one, or the line's
// length if it isn't closed. In `"a\"b" c` the backslash at 2 jumps to 4, the quote at 5 closes,
// and the result is 6.
int scanString(QStringView line, int i, QChar quote)
{
    const int n = int(line.size());
    int j = i + 1;
    while (j < n) {
        if (line[j] == u'\\') {
            // Skips the escaped character with the backslash. A backslash at the end of the line
            // takes `j` past `n`, which is why the end returns `n` and not `j`.
            j += 2;
            continue;
        }
        if (line[j] == quote)
            return j + 1;
        ++j;
    }
    return n;
}

// Comments and strings are tried before words, and each match moves `i` past all it covered. That
// keeps keywords inside a string or comment uncoloured, and a `//` inside a string from starting a
// comment.
void highlightCode(QStringView line, Language language, Builder &b)
{
    const Settings s = settingsFor(language);
    const int n = int(line.size());
    auto isWordChar
        = [&](QChar c) { return c.isLetter() || c.isNumber() || c == u'_' || (s.dollarInWords && c == u'$'); };
    int i = 0;
    while (i < n) {
        const QChar c = line[i];
        // A `#` inside a word or expression, as in `echo $#`, is no comment; it needs whitespace
        // or the line start before it.
        if (s.hashComments && c == u'#' && (i == 0 || line[i - 1].isSpace())) {
            b.styled(i, n - i, Kind::comment);
            return;
        }
        if (s.slashComments && c == u'/' && i + 1 < n) {
            if (line[i + 1] == u'/') {
                b.styled(i, n - i, Kind::comment);
                return;
            }
            if (line[i + 1] == u'*') {
                const qsizetype close = i + 2 <= n ? line.indexOf(u"*/", i + 2) : -1;
                const int end = close < 0 ? n : int(close) + 2;
                b.styled(i, end - i, Kind::comment);
                i = end;
                continue;
            }
        }
        if (s.quotes.contains(c)) {
            const int end = scanString(line, i, c);
            b.styled(i, end - i, Kind::string);
            i = end;
            continue;
        }
        if (isWordChar(c) && (i == 0 || !isWordChar(line[i - 1]))) {
            int j = i;
            while (j < n && isWordChar(line[j]))
                ++j;
            // Takes in a decimal part only when a digit follows the dot: `3.14` is one number,
            // while `1..5` gives the two numbers 1 and 5.
            if (c.isNumber() && j + 1 < n && line[j] == u'.' && line[j + 1].isNumber()) {
                j += 1;
                while (j < n && isWordChar(line[j]))
                    ++j;
            }
            const QStringView word = line.mid(i, j - i);
            // One letter or underscore is enough to make the word no number, so `0xFF` and `1_000`
            // go on to the keyword lookup.
            bool numeric = true;
            for (QChar w : word)
                if (!w.isNumber() && w != u'.')
                    numeric = false;
            if (numeric)
                b.styled(i, j - i, Kind::number);
            else if (s.keywords->contains(word.toString()))
                b.styled(i, j - i, Kind::keyword);
            // Moves past the whole word even when it got no style; otherwise a keyword could be
            // found at the tail of a longer name.
            i = j;
            continue;
        }
        ++i;
    }
}

// Tells keys from values by what follows on the same line. In `{"a" : "b"}` the first string ends
// at 4, a space is skipped and a colon found, so it is styled as a key; the second is followed by
// a brace and stays a string.
void highlightJSON(QStringView line, Builder &b)
{
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c == u'"') {
            const int end = scanString(line, i, u'"');
            int k = end;
            while (k < n && line[k] == u' ')
                ++k;
            b.styled(i, end - i, (k < n && line[k] == u':') ? Kind::keyword : Kind::string);
            i = end;
            continue;
        }
        // A minus counts only with a digit right after it. The run then also takes signs, dots and
        // exponent letters, so `-1.5e+3` becomes one span of seven characters.
        if (c.isNumber() || (c == u'-' && i + 1 < n && line[i + 1].isNumber())) {
            int j = i + 1;
            while (j < n && (line[j].isNumber() || QStringView(u"+-.eE").contains(line[j])))
                ++j;
            b.colored(i, j - i, palette().number);
            i = j;
            continue;
        }
        // Reads the full run of letters before comparing, so `nullable` doesn't match `null`. The
        // three literals share the number colour.
        if (c.isLetter()) {
            int j = i;
            while (j < n && line[j].isLetter())
                ++j;
            const QStringView word = line.mid(i, j - i);
            if (word == u"true" || word == u"false" || word == u"null")
                b.styled(i, j - i, Kind::number);
            i = j;
            continue;
        }
        ++i;
    }
}

// Judges a line by its shape instead of splitting it into tokens: comment, then property with
// value, then selector. The first that fits wins, and a line that fits none stays plain.
void highlightCSS(QStringView line, Builder &b)
{
    const int n = int(line.size());
    int indent = 0;
    while (indent < n && (line[indent] == u' ' || line[indent] == u'\t'))
        ++indent;
    const QStringView body = line.mid(indent);
    // As nothing is remembered from the line before, a leading `*` is what marks a line as the
    // inside of a block comment.
    if (body.startsWith(u"/*") || body.startsWith(u"*") || body.startsWith(u"//")) {
        b.styled(0, n, Kind::comment);
        return;
    }
    const qsizetype colon = body.indexOf(u':');
    // A colon at 0, as in `:root {`, has no name before it and is left to the selector test, as is
    // `.btn:hover {`, whose dot is no part of a plain name.
    if (colon > 0) {
        bool plainName = true;
        for (QChar c : body.left(colon))
            if (!c.isLetter() && !c.isNumber() && c != u'-' && c != u'_')
                plainName = false;
        if (plainName) {
            // For `  color: red;` the indent is 2 and the colon sits at 5 of the body: the name
            // covers 2 to 6, the colon at 7 stays plain and the value takes the last five
            // characters.
            b.styled(indent, int(colon), Kind::keyword);
            b.styled(indent + int(colon) + 1, n - indent - int(colon) - 1, Kind::string);
            return;
        }
    }
    // The trailing comma catches selector lists that are spread over several lines.
    if (body.endsWith(u'{') || body.endsWith(u','))
        b.styled(0, n, Kind::keyword);
}

// A heading is coloured as a whole, and code spans inside it get no background.
void highlightMarkdown(QStringView line, Builder &b)
{
    if (line.startsWith(u'#')) {
        b.styled(0, int(line.size()), Kind::keyword);
        return;
    }
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = line.indexOf(u'`', pos);
        if (open < 0)
            return;
        const qsizetype close = line.indexOf(u'`', open + 1);
        // An unpaired backtick or two in a row end the scan of this line, so a fence line of three
        // backticks gets no background.
        if (close < 0 || close == open + 1)
            return;
        // The range includes both backticks: in "a `b` c" they sit at 2 and 4, which makes a
        // length of 3.
        b.background(int(open), int(close - open + 1), palette().inlineCodeBackground);
        pos = close + 1;
    }
}

// Blank lines stop here and never produce a span, whatever the language.
void lineInto(QStringView line, Language language, Builder &b)
{
    if (isBlank(line))
        return;
    switch (language) {
    case Language::markdown:
        highlightMarkdown(line, b);
        break;
    case Language::json:
        highlightJSON(line, b);
        break;
    case Language::css:
        highlightCSS(line, b);
        break;
    default:
        highlightCode(line, language, b);
        break;
    }
}

} // namespace

// Treats the string as a single line; with a newline inside, a `//` comment would run on past it.
// Without a language the text comes back with no spans.
Highlighted highlightLine(const QString &line, std::optional<Language> language)
{
    Highlighted out { line, {} };
    if (!language)
        return out;
    Builder b { &out, 0 };
    lineInto(line, *language, b);
    return out;
}

Highlighted highlight(const QString &code, std::optional<Language> language)
{
    if (!language)
        return Highlighted { code, {} };
    return PerfSignpost::measure("syntax highlight", [&] {
        Highlighted out { code, {} };
        qsizetype start = 0;
        while (true) {
            // A negative `end` marks the last line, which is still scanned before the loop stops.
            // For text ending in a newline that last line is empty and adds nothing; empty text
            // takes one such pass.
            const qsizetype end = code.indexOf(u'\n', start);
            const QStringView line = QStringView(code).mid(start, (end < 0 ? code.size() : end) - start);
            Builder b { &out, int(start) };
            lineInto(line, *language, b);
            if (end < 0)
                break;
            start = end + 1;
        }
        return out;
    });
}

// Accepts optional spaces, ASCII digits and then a tab or the arrow U+2192. The prefix keeps that
// separator, so prefix and code together are as long as the line, which the offsets in
// numberedListing count on. "  12\tx" splits into a prefix of five characters and "x"; a line that
// ends with its digits is no match.
std::optional<LineSplit> numberedLineSplit(const QString &line)
{
    const int n = int(line.size());
    int i = 0;
    while (i < n && line[i] == u' ')
        ++i;
    const int digitsStart = i;
    while (i < n && line[i] >= u'0' && line[i] <= u'9')
        ++i;
    if (i == digitsStart || i >= n)
        return std::nullopt;
    if (line[i] != QChar(0x2192) && line[i] != u'\t')
        return std::nullopt;
    return LineSplit { line.left(i + 1), line.mid(i + 1) };
}

// Colours the numbers apart from the code behind them, or falls back to highlight when the text
// doesn't look like a numbered listing.
Highlighted numberedListing(const QString &text, std::optional<Language> language)
{
    const QStringList lines = text.split(u'\n');
    QStringList nonBlank;
    for (const QString &l : lines)
        if (!isBlank(l))
            nonBlank << l;
    if (nonBlank.isEmpty())
        return highlight(text, language);
    // The first five lines that aren't blank decide, or all of them if there are fewer. One
    // without a number sends the whole text to highlight.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, nonBlank.size()); ++i)
        if (!numberedLineSplit(nonBlank[i]))
            return highlight(text, language);
    Highlighted out { lines.join(u'\n'), {} };
    int offset = 0;
    for (const QString &l : lines) {
        // Past those first lines, a line without a number is allowed and just stays plain.
        if (const auto split = numberedLineSplit(l)) {
            Builder b { &out, offset };
            b.colored(0, int(split->prefix.size()), palette().lineNumber);
            if (language && !isBlank(split->code)) {
                // Starts the code at its own index 0, so tests for the start of a line, such as
                // the one for a Markdown heading, see the code and not the number.
                Builder codeBuilder { &out, offset + int(split->prefix.size()) };
                lineInto(split->code, *language, codeBuilder);
            }
        }
        // Runs for lines without a split too, and the 1 stands for the newline. With "1\ta\n2\tb"
        // the second line starts at 4 and its code at 6.
        offset += int(l.size()) + 1;
    }
    return out;
}

// The hint is lower-cased and has to match an entry exactly, so new entries must be in lower case.
// A missing or unknown hint gives no language.
std::optional<Language> language(const std::optional<QString> &markdownHint)
{
    const QString hint = markdownHint.value_or(QString()).toLower();
    static const QHash<QString, Language> table = [] {
        QHash<QString, Language> t;
        for (const char *h : { "typescript", "ts", "tsx", "javascript", "js", "jsx", "mjs", "cjs" })
            t.insert(QString::fromLatin1(h), Language::javaScript);
        for (const char *h : { "python", "py" })
            t.insert(QString::fromLatin1(h), Language::python);
        for (const char *h : { "json", "jsonc" })
            t.insert(QString::fromLatin1(h), Language::json);
        for (const char *h : { "css", "scss", "less" })
            t.insert(QString::fromLatin1(h), Language::css);
        for (const char *h : { "markdown", "md" })
            t.insert(QString::fromLatin1(h), Language::markdown);
        for (const char *h : { "bash", "sh", "shell", "zsh" })
            t.insert(QString::fromLatin1(h), Language::bash);
        for (const char *h : { "rust", "rs" })
            t.insert(QString::fromLatin1(h), Language::rust);
        t.insert(QStringLiteral("swift"), Language::swift);
        return t;
    }();
    const auto it = table.constFind(hint);
    return it == table.cend() ? std::nullopt : std::optional<Language>(*it);
}

// Goes by what follows the last dot, in any case: `main.test.TS` counts as `ts`. The table is
// separate from the one for hints and differs from it, with `mts` and `mdx` only here, so a new
// language needs an entry in both.
std::optional<Language> languageForPath(const std::optional<QString> &filePath)
{
    if (!filePath)
        return std::nullopt;
    const qsizetype dot = filePath->lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString ext = filePath->mid(dot + 1);
    // The last dot belongs to a folder here, as in `src.d/Makefile`, so the file itself has no
    // extension.
    if (ext.contains(u'/'))
        return std::nullopt;
    static const QHash<QString, Language> table = [] {
        QHash<QString, Language> t;
        for (const char *h : { "js", "jsx", "ts", "tsx", "mjs", "cjs", "mts" })
            t.insert(QString::fromLatin1(h), Language::javaScript);
        t.insert(QStringLiteral("py"), Language::python);
        for (const char *h : { "json", "jsonc" })
            t.insert(QString::fromLatin1(h), Language::json);
        for (const char *h : { "md", "mdx" })
            t.insert(QString::fromLatin1(h), Language::markdown);
        for (const char *h : { "css", "scss", "less" })
            t.insert(QString::fromLatin1(h), Language::css);
        for (const char *h : { "sh", "bash", "zsh" })
            t.insert(QString::fromLatin1(h), Language::bash);
        t.insert(QStringLiteral("rs"), Language::rust);
        t.insert(QStringLiteral("swift"), Language::swift);
        return t;
    }();
    const auto it = table.constFind(ext.toLower());
    return it == table.cend() ? std::nullopt : std::optional<Language>(*it);
}

} // namespace halvery::SyntaxHighlighter
