#include "store/app/ScriptOutputStore.h"

namespace halvery {

size_t qHash(const ScriptOutputStore::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.sessionID, key.taskId);
}

void ScriptOutputStore::apply(const ScriptOutputChunk &chunk)
{
    const Key key { chunk.id, chunk.taskId };
    Output out;
    if (!chunk.reset)
        out = m_outputs.value(key);
    out.text += chunk.text;
    qsizetype count = out.byteCount + chunk.text.toUtf8().size();
    if (count <= kCapBytes) {
        out.isTruncated = out.isTruncated || chunk.truncated;
    } else {
        out.text = tail(out.text);
        out.isTruncated = true;
        count = out.text.toUtf8().size();
    }
    out.isAvailable = chunk.available;
    out.byteCount = count;
    m_outputs.insert(key, out);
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
