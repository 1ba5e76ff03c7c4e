#include "ui/subagents/ScriptOutputChunks.h"

#include <QtCore/QScopeGuard>

#include <utility>

namespace halvery {

namespace {

bool samePaint(const BashToolText::AnsiPaint &a, const BashToolText::AnsiPaint &b)
{
    return a.font == b.font && a.defaultColor == b.defaultColor && a.primary == b.primary;
}

// How far the head of `before` was cut to give the start of `after`: `after`
// begins with what `before` holds from there on. None when it does not.
std::optional<qsizetype> cutAtHead(const QString &before, const QString &after)
{
    if (after.startsWith(before))
        return 0;
    if (after.isEmpty() || before.isEmpty())
        return std::nullopt;
    const QStringView probe = QStringView(after).left(std::min<qsizetype>(after.size(), 256));
    qsizetype from = std::max<qsizetype>(1, before.size() - after.size());
    for (;;) {
        const qsizetype at = QStringView(before).indexOf(probe, from);
        if (at < 0)
            return std::nullopt;
        if (QStringView(after).startsWith(QStringView(before).mid(at)))
            return at;
        from = at + 1;
    }
}

// The cut an origin tells: the text of `now` (`after` units long) is the text of `was`
// (`before` units long) cut at its head by the difference of the cuts and appended to.
std::optional<qsizetype> toldCut(qsizetype before, qsizetype after,
    const std::optional<ScriptOutputChunks::Origin> &was, const std::optional<ScriptOutputChunks::Origin> &now)
{
    if (!was || !now || was->generation != now->generation || now->cutUnits < was->cutUnits)
        return std::nullopt;
    const qint64 cut = now->cutUnits - was->cutUnits;
    if (cut > before || after < before - cut)
        return std::nullopt;
    return qsizetype(cut);
}

} // namespace

void ScriptOutputChunks::clear()
{
    m_text.clear();
    m_size = 0;
    m_origin.reset();
    m_chunks.clear();
}

void ScriptOutputChunks::setText(
    const QString &output, const BashToolText::AnsiPaint &paint, std::optional<Origin> origin)
{
    const std::optional<Origin> was = std::exchange(m_origin, origin);
    const auto release = qScopeGuard([this] {
        m_size = m_text.size();
        if (m_origin)
            m_text = QString();
    });
    if (!m_hasPaint || !samePaint(paint, m_paint)) {
        m_paint = paint;
        m_hasPaint = true;
        m_text = output;
        m_chunks.clear();
        rebuildFrom(0);
        return;
    }
    std::optional<qsizetype> cut = toldCut(m_size, output.size(), was, origin);
    if (cut && *cut == 0 && output.size() == m_size) {
        m_text = output; // the same text
        return;
    }
    // Without a told cut the texts are compared, when the last one was kept.
    if (!cut && !was) {
        if (output == m_text)
            return;
        cut = cutAtHead(m_text, output);
    }
    if (!cut) {
        m_text = output;
        m_chunks.clear();
        rebuildFrom(0);
        return;
    }
    // Drop the pieces the cut passed and move the others to the new text.
    qsizetype passed = 0;
    while (
        passed < qsizetype(m_chunks.size()) && m_chunks[size_t(passed)].start + m_chunks[size_t(passed)].length <= *cut)
        ++passed;
    m_chunks.erase(m_chunks.begin(), m_chunks.begin() + passed);
    for (Chunk &chunk : m_chunks)
        chunk.start -= *cut;
    m_text = output;
    if (m_chunks.size() < 2) {
        // The last piece may have grown; with it alone, everything is made again.
        const qsizetype from = (m_chunks.empty() || m_chunks.front().start < 0) ? 0 : m_chunks.front().start;
        m_chunks.clear();
        rebuildFrom(from);
        return;
    }
    // The piece the cut fell in is made again from its kept part, the pieces
    // between stay, and the last one (it may have grown) is made again.
    const qsizetype lastStart = m_chunks.back().start;
    m_chunks.pop_back();
    if (m_chunks.front().start < 0) {
        const qsizetype firstEnd = m_chunks.size() > 1 ? m_chunks[1].start : lastStart;
        std::vector<Chunk> kept(std::make_move_iterator(m_chunks.begin() + 1), std::make_move_iterator(m_chunks.end()));
        m_chunks.clear();
        appendChunk(0, firstEnd);
        // A piece that started in a colour the cut part had opened is made
        // again; from the first that starts as before, all stay as they are.
        bool carried = true;
        for (Chunk &chunk : kept) {
            carried = carried && chunk.startStyle != m_chunks.back().endStyle;
            if (carried)
                appendChunk(chunk.start, chunk.length);
            else
                m_chunks.push_back(std::move(chunk));
        }
    }
    rebuildFrom(lastStart);
}

void ScriptOutputChunks::rebuildFrom(qsizetype start)
{
    // Pieces end after every 40th line feed; the last one holds the rest.
    qsizetype at = start;
    const qsizetype n = m_text.size();
    while (at < n) {
        qsizetype end = at;
        int lines = 0;
        while (end < n && lines < kLinesPerChunk) {
            const qsizetype feed = m_text.indexOf(u'\n', end);
            if (feed < 0) {
                end = n;
                break;
            }
            end = feed + 1;
            ++lines;
        }
        appendChunk(at, end - at);
        at = end;
    }
}

void ScriptOutputChunks::appendChunk(qsizetype start, qsizetype length)
{
    Chunk chunk;
    chunk.start = start;
    chunk.length = length;
    QStringView raw = QStringView(m_text).mid(start, length);
    if (raw.endsWith(u'\n'))
        raw.chop(1);
    chunk.startStyle = m_chunks.empty() ? BashToolText::AnsiStyle {} : m_chunks.back().endStyle;
    const BashToolText::AnsiText styled = BashToolText::ansiRunsOnce(raw.toString(), chunk.startStyle);
    chunk.endStyle = styled.end;
    // The output shows each character that would make it read otherwise as a
    // mark, as a tool's output does.
    AttributedText shown = BashToolText::ansiAttributed(BashToolText::revealed(styled), m_paint);
    for (const QStringView line : QStringView(shown.text()).split(u'\n'))
        chunk.lineLengths.append(int(line.size()));
    chunk.text = makeShared(std::move(shown));
    m_chunks.push_back(std::move(chunk));
    ++m_built;
}

QString ScriptOutputChunks::plainText() const
{
    QString out;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (i > 0)
            out += u'\n';
        out += m_chunks[i].text->text();
    }
    return out;
}

} // namespace halvery
