#include "store/app/ScriptOutputStore.h"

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

} // namespace

void ScriptOutputStore::apply(const ScriptOutputChunk &chunk)
{
    // The entry changes in place and the byte count follows each chunk: a
    // script at the cap costs its chunk and the cut, not an encoding of the
    // whole megabyte.
    const Key key { chunk.id, chunk.taskId };
    auto it = m_outputs.find(key);
    if (it == m_outputs.end())
        it = m_outputs.insert(key, Output {});
    else if (chunk.reset)
        *it = Output {};
    Output &out = *it;
    const qsizetype count = out.byteCount + utf8Size(chunk.text);
    if (count <= kCapBytes) {
        out.text += chunk.text;
        out.byteCount = count;
        out.isTruncated = out.isTruncated || chunk.truncated;
    } else {
        const Cut cut = cutFront(out.text, chunk.text, count - kCapBytes);
        // What stays is at most the cap in UTF-16 units too: one buffer of
        // that size each time, which the allocator hands out again from
        // the one freed before (a size that creeps up is mapped afresh each
        // time, page by page).
        QString kept;
        kept.reserve(kCapBytes);
        if (cut.index < out.text.size()) {
            kept.append(QStringView(out.text).mid(cut.index));
            kept.append(chunk.text);
        } else {
            kept.append(QStringView(chunk.text).mid(cut.index - out.text.size()));
        }
        out.text = std::move(kept);
        out.byteCount = count - cut.bytes;
        out.isTruncated = true;
    }
    out.isAvailable = chunk.available;
    Q_EMIT changed(chunk.id, chunk.taskId);
}

void ScriptOutputStore::forget(const QString &sessionID, const QString &taskId)
{
    if (m_outputs.remove(Key { sessionID, taskId }))
        Q_EMIT changed(sessionID, taskId);
}

std::optional<ScriptOutputStore::Output> ScriptOutputStore::output(const QString &sessionID, const QString &taskId) const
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
