// The process-wide caches of diff results and styled diff lines. The GUI thread and the
// chat list's row preparation use them at the same time; each guards its map with its own
// mutex, held only for the lookup or the store, and computes outside it.

#include "ui/tools/EditDiff.h"

#include "net/text/HiddenMarks.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"

#include <QtCore/QHash>

#include <deque>
#include <mutex>

namespace halvery::EditDiff {

namespace {

using SyntaxHighlighter::Language;

struct ChangeKey
{
    QString oldText;
    QString newText;
    bool operator==(const ChangeKey &) const = default;
};

size_t qHash(const ChangeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.oldText, key.newText);
}

// Keeps the last kCapacity keys stored, first in first out (reading does not refresh).
class ResultCache
{
public:
    static constexpr size_t kCapacity = 4000;

    std::optional<Result> result(const ChangeKey &key)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_entries.constFind(key);
            if (it != m_entries.cend())
                return *it;
        }
        std::optional<Result> computed = EditDiff::result(key.oldText, key.newText);
        std::optional<Result> dropped; // destroyed after the lock is released
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            *it = computed; // another thread stored it meanwhile; it keeps its place
            return computed;
        }
        if (m_order.size() >= kCapacity) {
            dropped = m_entries.take(m_order.front());
            m_order.pop_front();
        }
        m_entries.insert(key, computed);
        m_order.push_back(key);
        return computed;
    }

    bool contains(const ChangeKey &key) const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.contains(key);
    }

private:
    mutable std::mutex m_mutex;
    QHash<ChangeKey, std::optional<Result>> m_entries;
    std::deque<ChangeKey> m_order;
};

ResultCache &resultCache()
{
    static ResultCache cache;
    return cache;
}

struct StyledKey
{
    Line line;
    std::optional<Language> language;
    bool isDark = false;
    bool operator==(const StyledKey &) const = default;
};

size_t qHash(const StyledKey &key, size_t seed = 0)
{
    size_t hash
        = qHashMulti(seed, int(key.line.kind), key.line.text, key.language ? int(*key.language) : -1, key.isDark);
    if (key.line.segments) {
        for (const Segment &segment : *key.line.segments)
            hash = qHashMulti(hash, segment.text, segment.isChanged);
    }
    return hash;
}

ContentCache<StyledKey, AttributedText> &styledCache()
{
    static ContentCache<StyledKey, AttributedText> cache;
    return cache;
}

// The line with each hidden character shown as its mark, every mark taking the
// colours and fill of the character it stands for.
AttributedText revealedLine(const AttributedText &styled)
{
    const HiddenMarks::Shown shown = HiddenMarks::revealedMapped(styled.text());
    if (shown.text == styled.text())
        return styled;
    AttributedText out;
    for (const AttributedText::Run &run : styled.runs()) {
        const auto [from, length] = shown.range(run.start, run.length);
        if (length > 0)
            out.append(shown.text.mid(from, length), run.attributes);
    }
    if (out.text() != shown.text)
        return AttributedText(shown.text, styled.attributesAt(0));
    return out;
}

} // namespace

std::optional<Result> Cache::result(const Change &change)
{
    return resultCache().result(ChangeKey { change.oldText, change.newText });
}

bool Cache::contains(const Change &change)
{
    return resultCache().contains(ChangeKey { change.oldText, change.newText });
}

AttributedText styledText(const Line &line, std::optional<Language> language, bool isDark)
{
    const StyledKey key { line, language, isDark };
    return styledCache().value(key, [&] { return uncachedStyledText(line, language, isDark); });
}

AttributedText uncachedStyledText(const Line &line, std::optional<Language> language, bool isDark)
{
    if (line.text.isEmpty())
        return AttributedText(QStringLiteral(" "));
    AttributedText out = language ? ToolText::attributed(SyntaxHighlighter::highlightLine(line.text, *language))
                                  : AttributedText(line.text);
    if (!line.segments)
        return revealedLine(out);
    const QColor fill = AppPalette::color(
        line.kind == LineKind::removed ? PaletteColor::diffRemovedStrongFill : PaletteColor::diffAddedStrongFill,
        isDark);
    // Segments are measured in characters, the unit they were cut in.
    const QList<int> bounds = ToolText::characterBounds(line.text);
    const qsizetype characters = bounds.size() - 1;
    qsizetype position = 0;
    for (const Segment &segment : *line.segments) {
        const qsizetype next = position + ToolText::characterCount(segment.text);
        if (next > characters)
            break;
        if (segment.isChanged) {
            const int from = bounds.at(position);
            out.modify(from, bounds.at(next) - from, [&fill](TextAttributes &a) { a.background = fill; });
        }
        position = next;
    }
    return revealedLine(out);
}

} // namespace halvery::EditDiff
