// An inline-only Markdown reader for board texts: code spans, emphasis,
// strong emphasis, strikethrough, links, autolinks, escapes and entities,
// with block syntax left as text and every space and line break kept as
// written. Emphasis follows the CommonMark delimiter rules.

#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardMarkdown.h"

#include <QtCore/QRegularExpression>

#include <array>

namespace halvery {

namespace {

// Only text nodes take in more text; the other kinds stay separate, so a delimiter run or bracket
// can later be trimmed or cleared without touching its neighbours.
enum class NodeKind { text, delimiter, bracket, code, autolink };

// One piece of output in source order. Delimiter and Bracket refer to nodes by index, so nodes are
// only appended during a parse, never removed or reordered; a used-up one is left with empty text.
struct Node
{
    Node(QString text, NodeKind kind = NodeKind::text, std::optional<QUrl> link = std::nullopt)
        : text(std::move(text))
        , kind(kind)
        , link(std::move(link))
    {
    }

    QString text;
    NodeKind kind = NodeKind::text;
    qint64 marks = 0;
    std::optional<QUrl> link;
    QString linkWritten; // see BoardLinkTargets::writtenLink
};

// A run of equal marks that may still open or close emphasis. `count` falls as marks are used up
// and always equals the marks left in the node's text, while `original` keeps the first length for
// the rule of three.
struct Delimiter
{
    qsizetype node = 0;
    QChar c;
    qsizetype count = 0;
    qsizetype original = 0;
    bool canOpen = false;
    bool canClose = false;
};

// An opening bracket waiting for its "]". `delimiterBottom` is the height of the delimiter stack
// when it opened, so closing a link resolves just the runs inside it.
struct Bracket
{
    qsizetype node = 0;
    qsizetype delimiterBottom = 0;
    bool image = false;
    bool active = true;
};

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isPunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

// Must list each character that run's switch handles: one left out would be swallowed by the plain
// stretch before it and never reach its case.
bool isSpecial(QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '~':
    case '[':
    case ']':
    case '!':
    case '<':
    case '&':
        return true;
    default:
        return false;
    }
}

class Parser
{
public:
    explicit Parser(const QString &source)
        : m_s(source)
    {
    }

    // Scans once from left to right, each branch moving m_pos forward by at least one, and
    // collects nodes. Links are settled during the scan, at their "]"; emphasis outside them waits
    // until the end, since a closer may come at any later point.
    BoardInlineParse run()
    {
        const qsizetype n = m_s.size();
        while (m_pos < n) {
            const QChar c = m_s.at(m_pos);
            switch (c.unicode()) {
            case '\\':
                escape();
                break;
            case '`':
                codeSpan();
                break;
            case '*':
            case '_':
            case '~':
                delimiterRun(c);
                break;
            case '[':
                openBracket(false);
                break;
            case '!':
                if (m_pos + 1 < n && m_s.at(m_pos + 1) == QLatin1Char('['))
                    openBracket(true);
                else
                    plain(1);
                break;
            case ']':
                closeBracket();
                break;
            case '<':
                if (!autolink())
                    plain(1);
                break;
            case '&':
                if (!entity())
                    plain(1);
                break;
            default: {
                qsizetype end = m_pos + 1;
                while (end < n && !isSpecial(m_s.at(end)))
                    ++end;
                plain(end - m_pos);
            }
            }
        }
        processEmphasis(0);
        BoardInlineParse out;
        for (const Node &node : std::as_const(m_nodes)) {
            // Used-up delimiter runs, the brackets of links and the separators after links have no
            // text left and give no output.
            if (node.text.isEmpty())
                continue;
            qint64 marks = node.marks;
            if (node.kind == NodeKind::code)
                marks |= BoardInlineMarks::code;
            out.append({ node.text, { marks }, node.link, node.linkWritten });
        }
        return out;
    }

private:
    void addText(QStringView text)
    {
        if (!m_nodes.isEmpty() && m_nodes.last().kind == NodeKind::text)
            m_nodes.last().text += text;
        else
            m_nodes.append(Node(text.toString()));
    }

    void plain(qsizetype length)
    {
        addText(QStringView(m_s).mid(m_pos, length));
        m_pos += length;
    }

    // The backslash is dropped and the next character goes in as text, so it can't start markup:
    // "\*" gives a plain "*". Before a line break the break itself is kept; before a letter or at
    // the end of the text the backslash stays.
    void escape()
    {
        if (m_pos + 1 < m_s.size()) {
            const QChar next = m_s.at(m_pos + 1);
            if (isAsciiPunctuation(next) || next == QLatin1Char('\n')) {
                addText(QStringView(m_s).mid(m_pos + 1, 1));
                m_pos += 2;
                return;
            }
        }
        plain(1);
    }

    qsizetype runLength(qsizetype at, QChar c) const
    {
        qsizetype end = at;
        while (end < m_s.size() && m_s.at(end) == c)
            ++end;
        return end - at;
    }

    // A run of backticks is closed only by a run of the same length, so "``a`b``" holds "a`b". The
    // scan jumps past the whole span, which keeps marks inside it literal. With no closer the
    // entire opening run becomes text, so a shorter part of it is not tried as an opener.
    void codeSpan()
    {
        const qsizetype open = runLength(m_pos, QLatin1Char('`'));
        qsizetype at = m_pos + open;
        while (at < m_s.size()) {
            if (m_s.at(at) != QLatin1Char('`')) {
                ++at;
                continue;
            }
            const qsizetype close = runLength(at, QLatin1Char('`'));
            if (close == open) {
                QString content = m_s.mid(m_pos + open, at - m_pos - open);
                const bool allSpaces
                    = std::all_of(content.cbegin(), content.cend(), [](QChar ch) { return ch == QLatin1Char(' '); });
                // One space is taken from each end, so that code may begin or end with a backtick:
                // "` `` `" gives "``". Content of spaces alone is kept as it is.
                if (content.size() >= 2 && !allSpaces && content.front() == QLatin1Char(' ')
                    && content.back() == QLatin1Char(' '))
                    content = content.mid(1, content.size() - 2);
                m_nodes.append(Node(content, NodeKind::code));
                m_pos = at + close;
                return;
            }
            at += close;
        }
        plain(open);
    }

    void delimiterRun(QChar c)
    {
        const qsizetype count = runLength(m_pos, c);
        // The ends of the text count as line breaks, that is as space, so a run at the start can
        // open and one at the end can close.
        const QChar before = m_pos > 0 ? m_s.at(m_pos - 1) : QChar(u'\n');
        const QChar after = m_pos + count < m_s.size() ? m_s.at(m_pos + count) : QChar(u'\n');
        const bool left = !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
        const bool right = !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
        bool canOpen = left;
        bool canClose = right;
        // An underscore inside a word neither opens nor closes: in "a_b" the run is both left and
        // right with no punctuation around it, so both flags become false and the name stays as
        // written.
        if (c == QLatin1Char('_')) {
            canOpen = left && (!right || isPunctuation(before));
            canClose = right && (!left || isPunctuation(after));
        }
        const bool tildeTooLong = c == QLatin1Char('~') && count > 2;
        // The node is added even when the run can't be used; without a stack entry its marks
        // simply stay visible, as with "~~~".
        m_nodes.append(Node(m_s.mid(m_pos, count), NodeKind::delimiter));
        if ((canOpen || canClose) && !tildeTooLong)
            m_delimiters.append({ m_nodes.size() - 1, c, count, count, canOpen, canClose });
        m_pos += count;
    }

    void openBracket(bool image)
    {
        const qsizetype length = image ? 2 : 1;
        m_nodes.append(Node(m_s.mid(m_pos, length), NodeKind::bracket));
        m_brackets.append({ m_nodes.size() - 1, m_delimiters.size(), image, true });
        m_pos += length;
    }

    void closeBracket()
    {
        if (m_brackets.isEmpty()) {
            plain(1);
            return;
        }
        // The opener is popped whether or not a link follows, so each "]" answers one "[". In "[a
        // [b](u) c](v)" the inner link makes the outer opener inactive, and its "](v)" stays text.
        const Bracket bracket = m_brackets.takeLast();
        QString destination;
        qsizetype end = 0;
        if (!bracket.active || !inlineLink(m_pos + 1, destination, end)) {
            plain(1);
            return;
        }
        // Runs inside the brackets are matched among themselves and the rest dropped, so emphasis
        // can't cross the edge of a link: in "[*a](u)*" both stars stay literal.
        processEmphasis(bracket.delimiterBottom);
        m_nodes[bracket.node].text.clear();
        // An image only loses its brackets and destination: its description stays as ordinary
        // text, and links inside it keep their own targets.
        if (!bracket.image) {
            const QUrl url(destination, QUrl::TolerantMode);
            const QString written = BoardLinkTargets::writtenLink(destination);
            for (qsizetype i = bracket.node + 1; i < m_nodes.size(); ++i) {
                // Nodes that already have a link, such as an autolink within the brackets, keep
                // it.
                if (!m_nodes.at(i).link) {
                    m_nodes[i].link = url;
                    m_nodes[i].linkWritten = written;
                }
            }
            // No link inside a link: earlier openers stay text.
            for (Bracket &earlier : m_brackets) {
                if (!earlier.image)
                    earlier.active = false;
            }
        }
        // Later text must not merge into the link text.
        m_nodes.append(Node(QString(), NodeKind::bracket));
        m_pos = end;
    }

    // Passes at most one line break; `at` stops on a second one, which makes inlineLink fail, so a
    // link can't span a blank line.
    void skipSpaces(qsizetype &at) const
    {
        bool newline = false;
        while (at < m_s.size()) {
            const QChar c = m_s.at(at);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                ++at;
            } else if (c == QLatin1Char('\n') && !newline) {
                newline = true;
                ++at;
            } else {
                break;
            }
        }
    }

    // "(destination "title")" right after a closing bracket.
    bool inlineLink(qsizetype at, QString &destination, qsizetype &end) const
    {
        // `end` is set only on success, to the position after ")". `destination` is added to along
        // the way and may hold a partial value after a failure. An empty "()" succeeds with an
        // empty destination.
        const qsizetype n = m_s.size();
        if (at >= n || m_s.at(at) != QLatin1Char('('))
            return false;
        ++at;
        skipSpaces(at);
        // The angle form may hold spaces, so "(<a b>)" gives "a b"; a line break or another "<"
        // ends the attempt.
        if (at < n && m_s.at(at) == QLatin1Char('<')) {
            ++at;
            while (at < n && m_s.at(at) != QLatin1Char('>')) {
                const QChar c = m_s.at(at);
                if (c == QLatin1Char('\n') || c == QLatin1Char('<'))
                    return false;
                if (c == QLatin1Char('\\') && at + 1 < n && isAsciiPunctuation(m_s.at(at + 1)))
                    ++at;
                destination += m_s.at(at);
                ++at;
            }
            if (at >= n)
                return false;
            ++at;
        } else {
            // Balanced parentheses belong to the destination: "(a(b)c)" gives "a(b)c", because the
            // ")" met at depth 0 is the link's own. One left open makes the whole link fail.
            int depth = 0;
            while (at < n) {
                const QChar c = m_s.at(at);
                if (isSpace(c) || c.category() == QChar::Other_Control)
                    break;
                if (c == QLatin1Char('\\') && at + 1 < n && isAsciiPunctuation(m_s.at(at + 1))) {
                    destination += m_s.at(at + 1);
                    at += 2;
                    continue;
                }
                if (c == QLatin1Char('('))
                    ++depth;
                if (c == QLatin1Char(')')) {
                    if (depth == 0)
                        break;
                    --depth;
                }
                destination += c;
                ++at;
            }
            if (depth != 0)
                return false;
        }
        const qsizetype beforeTitle = at;
        skipSpaces(at);
        // A title needs space before it. It is stepped over, not stored, and a backslash skips the
        // next character so that an escaped quote doesn't end it.
        if (at < n && at > beforeTitle
            && (m_s.at(at) == QLatin1Char('"') || m_s.at(at) == QLatin1Char('\'') || m_s.at(at) == QLatin1Char('('))) {
            const QChar close = m_s.at(at) == QLatin1Char('(') ? QChar(u')') : m_s.at(at);
            ++at;
            while (at < n && m_s.at(at) != close) {
                if (m_s.at(at) == QLatin1Char('\\') && at + 1 < n)
                    ++at;
                ++at;
            }
            if (at >= n)
                return false;
            ++at;
            skipSpaces(at);
        }
        if (at >= n || m_s.at(at) != QLatin1Char(')'))
            return false;
        end = at + 1;
        return true;
    }

    // Both patterns match only at m_pos, so a "<" never finds an address further on. The scheme
    // needs 2 to 32 characters, which leaves "<a:b>" as text. A mail address is shown as written
    // while its target gains "mailto:".
    bool autolink()
    {
        static const QRegularExpression uri(QStringLiteral("\\G<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*)>"));
        static const QRegularExpression mail(QStringLiteral(
            "\\G<([a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
            "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*)>"));
        QRegularExpressionMatch m = uri.match(m_s, m_pos, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption);
        QString target;
        if (m.hasMatch()) {
            target = m.captured(1);
        } else {
            m = mail.match(m_s, m_pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                return false;
            target = QStringLiteral("mailto:") + m.captured(1);
        }
        m_nodes.append(Node(m.captured(1), NodeKind::autolink, QUrl(target, QUrl::TolerantMode)));
        m_nodes.last().linkWritten = BoardLinkTargets::writtenLink(target);
        m_pos += m.capturedLength(0);
        return true;
    }

    // Decodes numbers and the few names in the pattern; anything else, such as "&copy;", stays as
    // written. The result goes straight into a text node, so "&#42;a&#42;" shows literal stars and
    // makes no emphasis.
    bool entity()
    {
        static const QRegularExpression pattern(
            QStringLiteral("\\G&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos|nbsp);"));
        const QRegularExpressionMatch m = pattern.match(
            m_s, m_pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return false;
        const QString name = m.captured(1);
        QString text;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            bool ok = false;
            uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values above the Unicode range have no valid character, so they
            // become the replacement character U+FFFD.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = 0xFFFD;
            const char32_t c32 = code;
            text = QString::fromUcs4(&c32, 1);
        } else {
            static const QHash<QString, QString> named { { "amp", "&" }, { "lt", "<" }, { "gt", ">" },
                { "quot", "\"" }, { "apos", "'" }, { "nbsp", QString(QChar(0xA0)) } };
            text = named.value(name);
        }
        addText(text);
        m_pos += m.capturedLength(0);
        return true;
    }

    // Matches the delimiter runs above `bottom` into emphasis, strong
    // emphasis and strikethrough, then drops them from the stack.
    void processEmphasis(qsizetype bottom)
    {
        // Per kind of closer, where the search for its opener stops.
        QHash<int, qsizetype> openersBottom;
        // Packs what decides a match into one number: the remainder is at most 2 and the open flag
        // adds 4, so both fit below 8. A "**" that can also open gives 42 × 8 + 4 + 2 = 342.
        const auto keyOf = [](const Delimiter &d) {
            return int(d.c.unicode()) * 8 + (d.canOpen ? 4 : 0) + int(d.original % 3);
        };
        qsizetype ci = bottom;
        while (ci < m_delimiters.size()) {
            if (!m_delimiters.at(ci).canClose) {
                ++ci;
                continue;
            }
            const Delimiter closer = m_delimiters.at(ci);
            const qsizetype floor = std::max(bottom, openersBottom.value(keyOf(closer), bottom));
            qsizetype found = -1;
            for (qsizetype oi = ci - 1; oi >= floor; --oi) {
                const Delimiter &o = m_delimiters.at(oi);
                if (o.c != closer.c || !o.canOpen)
                    continue;
                // Strikethrough pairs only runs of equal length, so "~~a~" stays as text.
                if (closer.c == QLatin1Char('~')) {
                    if (o.count == closer.count) {
                        found = oi;
                        break;
                    }
                    continue;
                }
                // The rule of three: when either run could both open and close, lengths adding up
                // to a multiple of 3 don't pair unless both are multiples. In "*a**b*" the "**" (2
                // + 1 = 3) is passed over, and the outer stars make "a**b" italic.
                const bool oddMatch = (o.canClose || closer.canOpen) && (o.original + closer.original) % 3 == 0
                    && !(o.original % 3 == 0 && closer.original % 3 == 0);
                if (!oddMatch) {
                    found = oi;
                    break;
                }
            }
            if (found < 0) {
                // Later closers with the same key need not search below this point again. A run
                // that can also open stays on the stack for a closer further on.
                openersBottom.insert(keyOf(closer), ci);
                if (!closer.canOpen)
                    m_delimiters.removeAt(ci);
                else
                    ++ci;
                continue;
            }
            // These references hold only until the removal below shifts the list; after it the
            // runs are reached by index.
            Delimiter &opener = m_delimiters[found];
            Delimiter &close = m_delimiters[ci];
            qsizetype use = 0;
            qint64 mark = 0;
            if (closer.c == QLatin1Char('~')) {
                use = close.count;
                mark = BoardInlineMarks::strikethrough;
            } else {
                // Two marks make bold, one makes italic. "***a***" goes round twice, first using 2
                // and then the remaining 1 of each run, so "a" gets both marks.
                use = (close.count >= 2 && opener.count >= 2) ? 2 : 1;
                mark = use == 2 ? BoardInlineMarks::bold : BoardInlineMarks::italic;
            }
            opener.count -= use;
            close.count -= use;
            // Marks are used from the side facing the text: the opener's end and the closer's
            // start. "**a*" leaves one literal star before an italic "a".
            m_nodes[opener.node].text.chop(use);
            m_nodes[close.node].text.remove(0, use);
            for (qsizetype i = opener.node + 1; i < close.node; ++i)
                m_nodes[i].marks |= mark;
            // The runs between the two can no longer match.
            m_delimiters.remove(found + 1, ci - found - 1);
            ci = found + 1;
            // The removal moved later runs down, so a recorded floor above found + 1 would hide
            // runs that were never searched.
            for (auto it = openersBottom.begin(); it != openersBottom.end(); ++it)
                it.value() = std::min(it.value(), found + 1);
            if (m_delimiters.at(found).count == 0) {
                // Removing the opener moves the closer down one place, so `ci` follows it. A
                // closer with marks left is tried again on the next turn.
                m_delimiters.removeAt(found);
                --ci;
            }
            if (m_delimiters.at(ci).count == 0)
                m_delimiters.removeAt(ci);
        }
        m_delimiters.resize(std::min(bottom, m_delimiters.size()));
    }

    // A reference, not a copy: the source text must outlive the parser.
    const QString &m_s;
    qsizetype m_pos = 0;
    QList<Node> m_nodes;
    QList<Delimiter> m_delimiters;
    QList<Bracket> m_brackets;
};

} // namespace

// The result always holds a value; an empty text gives an empty parse, not nullopt.
std::optional<BoardInlineParse> BoardMarkdown::parseInlineUncached(const QString &text)
{
    return Parser(text).run();
}

} // namespace halvery
