#pragma once

// The output of watched background scripts, kept per session and task.

#include "wire/chat/ScriptRun.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace halvery {

class ScriptOutputStore : public QObject
{
    Q_OBJECT
public:
    struct Output
    {
        QString text;
        bool truncated = false;
        bool available = true;
        bool operator==(const Output &) const = default;
    };

    using QObject::QObject;

    // Adds one chunk; a chunk with `reset` starts the output afresh.
    void apply(const ScriptOutputChunk &chunk)
    {
        Output &out = m_outputs[key(chunk.id, chunk.taskId)];
        if (chunk.reset)
            out = Output {};
        out.text += chunk.text;
        out.truncated = out.truncated || chunk.truncated;
        out.available = chunk.available;
        Q_EMIT changed(chunk.id, chunk.taskId);
    }
    [[nodiscard]] Output output(const QString &sessionID, const QString &taskId) const
    {
        return m_outputs.value(key(sessionID, taskId));
    }

Q_SIGNALS:
    void changed(const QString &sessionID, const QString &taskId);

private:
    static QString key(const QString &sessionID, const QString &taskId) { return sessionID + QChar(0) + taskId; }
    QHash<QString, Output> m_outputs;
};

} // namespace halvery
