#pragma once

// The output of the background scripts the user watches, one entry per
// script of a session, capped at the last 1 MiB of UTF-8 (whole lines where
// the output has line breaks). The application store hands it each output
// chunk of a watched script; the script output panel reads and forgets it.

#include "wire/chat/ScriptRun.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

namespace halvery {

class ScriptOutputStore : public QObject
{
    Q_OBJECT
public:
    // 1 MiB of UTF-8.
    static constexpr qsizetype kCapBytes = 1'048'576;

    struct Key
    {
        QString sessionID;
        QString taskId;
        bool operator==(const Key &) const = default;
    };

    struct Output
    {
        QString text;
        bool isTruncated = false; // earlier output was dropped (by the server or the cap)
        bool isAvailable = true; // false once the output file is gone
        qsizetype byteCount = 0; // the UTF-8 length of `text`
        // Which text this is: a new entry or a reset starts another generation; within
        // one, chunks only append and the cap only cuts the head, `cutUnits` UTF-16
        // units of it so far. A reader that kept an earlier text of the same generation
        // finds the cut without comparing the texts.
        quint64 generation = 0;
        qint64 cutUnits = 0;
        bool operator==(const Output &) const = default;
    };

    using QObject::QObject;

    // Appends one chunk (a chunk with `reset` starts afresh) and cuts the
    // output to the cap; one change per chunk.
    void apply(const ScriptOutputChunk &chunk);
    void forget(const QString &sessionID, const QString &taskId);
    [[nodiscard]] std::optional<Output> output(const QString &sessionID, const QString &taskId) const;
    [[nodiscard]] const QHash<Key, Output> &outputs() const { return m_outputs; }

    // The kept end of a text over the cap: the lines that start within its
    // last 1 MiB; a text whose last 1 MiB holds no line break keeps its last
    // 1 MiB from the first character starting in it.
    [[nodiscard]] static QString tail(const QString &text);

Q_SIGNALS:
    void changed(const QString &sessionID, const QString &taskId);

private:
    QHash<Key, Output> m_outputs;
    // Per script, a second buffer that the next chunk
    // writes into while a reader still holds the text.
    QHash<Key, QString> m_spares;
    quint64 m_generations = 0;
};

[[nodiscard]] size_t qHash(const ScriptOutputStore::Key &key, size_t seed = 0) noexcept;

} // namespace halvery
