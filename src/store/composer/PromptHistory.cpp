#include "store/composer/PromptHistory.h"

namespace halvery::PromptHistory {

QStringList prompts(const QList<ChatItem> &chat, const QStringList &earlier)
{
    QStringList out;
    const auto add = [&out](const QString &text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && (out.isEmpty() || out.last() != trimmed))
            out.append(trimmed);
    };
    for (auto it = chat.crbegin(); it != chat.crend(); ++it) {
        // A prompt still waiting in the queue is no history: it comes back
        // to the composer by taking it back, which takes its bubble away.
        const bool waits = it->queued.value_or(false);
        if (it->kind == ChatItemKind::person && !it->parentToolUseId && !it->removed.value_or(false) && !waits)
            add(it->text);
    }
    for (auto it = earlier.crbegin(); it != earlier.crend(); ++it)
        add(*it);
    return out;
}

std::optional<qint64> olderIndex(std::optional<qint64> current, const QString &draft, const QStringList &prompts)
{
    qint64 candidate = 0;
    if (current && *current >= 0 && *current < prompts.size())
        candidate = prompts.at(*current) == draft ? *current + 1 : 0;
    if (candidate < prompts.size())
        return candidate;
    return std::nullopt;
}

} // namespace halvery::PromptHistory
