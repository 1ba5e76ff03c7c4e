#include "store/app/ScriptOutputStore.h"

#include <algorithm>

namespace halvery {

size_t qHash(const ScriptOutputStore::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.sessionID, key.taskId);
}

namespace {

// What this Qt writes for a surrogate without its other half.
qsizetype loneSurrogateBytes()
{
    static const qsizetype bytes = QString(QChar(0xD800)).toUtf8().size();
    return bytes;
}

// The UTF-8 bytes of the character starting with `u`, as toUtf8() encodes
// it, and its UTF-16 units: a surrogate pair (`next` its low half) is four
// bytes.
qsizetype characterBytes(char16_t u, char16_t next, qsizetype *units)
{
    *units = 1;
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(next)) {
        *units = 2;
        return 4;
    }
    return QChar::isSurrogate(u) ? loneSurrogateBytes() : 3;
}

// The UTF-8 length of a text without encoding it.
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype units = 1;
        bytes += characterBytes(text[i].unicode(), i + 1 < n ? text[i + 1].unicode() : 0, &units);
        i += units;
    }
    return bytes;
}

// Where the kept part of `first` followed by `second` starts when at least
// `window` bytes of UTF-8 leave the front, as tail() cuts: the index in the
// joined text and the bytes before it.
struct Cut
{
    qsizetype index = 0;
    qsizetype bytes = 0;
};

Cut cutFront(QStringView first, QStringView second, qsizetype window)
{
    const qsizetype n = first.size() + second.size();
    auto at = [&](qsizetype i) { return i < first.size() ? first[i] : second[i - first.size()]; };
    auto unitBytes = [&](qsizetype i, qsizetype *units) {
        return characterBytes(at(i).unicode(), i + 1 < n ? at(i + 1).unicode() : 0, units);
    };
    // The first character that starts at or after the window.
    Cut cut;
    while (cut.index < n && cut.bytes < window) {
        qsizetype units = 1;
        cut.bytes += unitBytes(cut.index, &units);
        cut.index += units;
    }
    // A line feed right before the window: exactly the window leaves.
    if (cut.bytes == window && cut.index > 0 && at(cut.index - 1) == u'\n')
        return cut;
    // Otherwise the lines that start inside what stays.
    Cut feed = cut;
    while (feed.index < n) {
        qsizetype units = 1;
        const qsizetype bytes = unitBytes(feed.index, &units);
        const bool isFeed = at(feed.index) == u'\n';
        feed.bytes += bytes;
        feed.index += units;
        if (isFeed)
            return feed;
    }
    // One line longer than the cap keeps its end from that character.
    return cut;
}

// Makes `text` the kept part `keep` (its end) followed by `add`. A text no one else
// holds is edited in place: the cut head is let go of where it lies (the buffer's start
// moves on) and the chunk written after the rest; with room for twice the cap, the kept
// text moves back to the buffer's start (Qt's own relocation) only when the chunks reach
// its end, once every so many chunks, and nothing is allocated again. A text that is
// shared (a reader still holds it) is written into `spare` instead, which then takes the
// previous text's buffer, so that two buffers take turns while readers hold each.
void writeText(QString &text, QString &spare, QStringView keep, QStringView add)
{
    // The cap in UTF-16 units (never more than its UTF-8 bytes), and as much again to move on in.
    constexpr qsizetype room = 2 * ScriptOutputStore::kCapBytes;
    const auto allocated = [](const QString &s) { return s.capacity() + s.data_ptr().freeSpaceAtBegin(); };
    if (text.isDetached() && allocated(text) >= room) {
        text.remove(0, text.size() - keep.size());
        text.append(add);
        return;
    }
    if (!spare.isDetached() || allocated(spare) < room) {
        spare = QString();
        spare.reserve(room);
    }
    spare.resize(0);
    spare.append(keep);
    spare.append(add);
    text.swap(spare);
}

} // namespace

void ScriptOutputStore::apply(const ScriptOutputChunk &chunk)
{
    // The entry changes in place and the byte count follows each chunk: a
    // script at the cap costs its chunk and the cut, not an encoding of the
    // whole megabyte.
    const Key key { chunk.id, chunk.taskId };
    auto it = m_outputs.find(key);
    if (it == m_outputs.end()) {
        it = m_outputs.insert(key, Output {});
        it->generation = ++m_generations;
    }
    Output &out = *it;
    // A reset keeps none of the text (its buffer stays for the new one).
    QStringView before(out.text);
    if (chunk.reset) {
        before = before.last(0);
        out.isTruncated = false;
        out.byteCount = 0;
        out.generation = ++m_generations;
        out.cutUnits = 0;
    }
    const qsizetype count = out.byteCount + utf8Size(chunk.text);
    QStringView keep = before;
    QStringView add(chunk.text);
    if (count <= kCapBytes) {
        out.byteCount = count;
        out.isTruncated = out.isTruncated || chunk.truncated;
    } else {
        const Cut cut = cutFront(before, add, count - kCapBytes);
        keep = before.sliced(std::min(cut.index, before.size()));
        out.cutUnits += std::min(cut.index, before.size());
        add = add.sliced(std::max<qsizetype>(cut.index - before.size(), 0));
        out.byteCount = count - cut.bytes;
        out.isTruncated = true;
    }
    writeText(out.text, m_spares[key], keep, add);
    out.isAvailable = chunk.available;
    Q_EMIT changed(chunk.id, chunk.taskId);
}

void ScriptOutputStore::forget(const QString &sessionID, const QString &taskId)
{
    m_spares.remove(Key { sessionID, taskId });
    if (m_outputs.remove(Key { sessionID, taskId }))
        Q_EMIT changed(sessionID, taskId);
}

std::optional<ScriptOutputStore::Output> ScriptOutputStore::output(
    const QString &sessionID, const QString &taskId) const
{
    const auto it = m_outputs.constFind(Key { sessionID, taskId });
    if (it == m_outputs.cend())
        return std::nullopt;
    return *it;
}

QString ScriptOutputStore::tail(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const qsizetype n = bytes.size();
    if (n <= kCapBytes)
        return text;
    const qsizetype window = n - kCapBytes;
    if (bytes.at(window - 1) == '\n')
        return QString::fromUtf8(bytes.constData() + window, kCapBytes);
    const qsizetype feed = bytes.indexOf('\n', window);
    if (feed >= 0)
        return QString::fromUtf8(bytes.constData() + feed + 1, n - feed - 1);
    // One line longer than the window: keep its end from the first character
    // that starts inside the window, rather than nothing.
    qsizetype start = window;
    while (start < n && (quint8(bytes.at(start)) & 0xC0) == 0x80)
        ++start;
    return QString::fromUtf8(bytes.constData() + start, n - start);
}

} // namespace halvery
