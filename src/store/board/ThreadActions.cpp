/*
 * Builds the press keys of a thread and picks the buttons to show under it. Both button lists work
 * the same way: a fixed table gives order and labels, and a row becomes a button only when its
 * full key is among the board's actions. Hover help is found from the label, not from the key.
 */
#include "store/board/ThreadActions.h"

namespace halvery {

namespace {

struct Row
{
    const char *suffix;
    const char *label;
};

// For thread "2", the actions { "t-2-add", "t-2-detail" } give "More detail" and then "Add to
// board" from the first table. An action without a row is passed over.
QList<ThreadActionButton> offered(const QString &threadID, const QStringList &actions, std::initializer_list<Row> table)
{
    QList<ThreadActionButton> buttons;
    for (const Row &row : table) {
        const QString key = QStringLiteral("t-") + threadID + QLatin1Char('-') + QLatin1String(row.suffix);
        if (actions.contains(key))
            buttons.append({ key, QString::fromUtf8(row.label) });
    }
    return buttons;
}

} // namespace

SideAnswerPhase sideAnswerPhase(ExtraRunState state)
{
    switch (state) {
    case ExtraRunState::running:
        return SideAnswerPhase::running;
    case ExtraRunState::failed:
        return SideAnswerPhase::failed;
    case ExtraRunState::done:
    case ExtraRunState::unknown:
        break;
    }
    return SideAnswerPhase::done;
}

QString threadAnswerKey(const QString &threadID, qint64 n, const QString &action)
{
    // Thread "2", answer 0 and action "drop" give "t-2-0-drop".
    return QStringLiteral("t-") + threadID + QLatin1Char('-') + QString::number(n) + QLatin1Char('-') + action;
}

QString threadFollowUpKey(const QString &threadID)
{
    return QStringLiteral("t-") + threadID + QStringLiteral("-follow-up");
}

// Compares the displayed text, so a label changed in the tables below must change here too or its
// help turns empty.
QString ThreadActionButton::help() const
{
    if (label == QLatin1String("More detail"))
        return QStringLiteral("Ask for a longer answer to this thread");
    if (label == QLatin1String("Session model"))
        return QStringLiteral("Ask the session's own model to answer this thread");
    if (label == QLatin1String("Add to board"))
        return QStringLiteral("Write this answer into the board");
    if (label == QLatin1String("Summarize"))
        return QStringLiteral("Ask for a short version of this thread");
    if (label == QLatin1String("Retry with Sonnet"))
        return QStringLiteral("Ask for another answer with Sonnet");
    return {};
}

QList<ThreadActionButton> threadActionButtons(const QString &threadID, const QStringList &actions)
{
    return offered(threadID, actions,
        { { "detail", "More detail" }, { "session", "Session model" }, { "add", "Add to board" },
            { "summary", "Summarize" } });
}

QList<ThreadActionButton> threadSummaryButtons(const QString &threadID, const QStringList &actions)
{
    // The suffix includes "summary-", so "t-2-summary-add" stays distinct from the thread's own
    // "t-2-add", although both buttons have the same label.
    return offered(threadID, actions, { { "summary-add", "Add to board" }, { "summary-sonnet", "Retry with Sonnet" } });
}

} // namespace halvery
