#pragma once

// The body of a subagent run as the run panel and the workflow agent panel
// show it: the run's direct child items in order (a nested run as a
// NestedRunRow with its own steps indented 12 points, a received message as a
// prompt card labelled with its sender, a tool call as its fold line, any other
// item as Markdown), then the run's final report headed "Result" or "Error",
// then a statistics line. Texts carry the find keys of their items ("c:" + id,
// the report "c:" + id + ":report"), so find can highlight and reach them.

#include "wire/chat/ChatItem.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace halvery {

class ShellState;

class SubagentRunSteps final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;
    static constexpr int kNestedIndent = 12;

    // What every level of the steps is drawn with.
    struct Context
    {
        QString sessionID;
        bool sessionIsWorking = false;
        QPointer<ShellState> shell; // the window's panel model: opening nested runs, going back
        double nowMs = 0; // the time the times are drawn at
    };

    // `children`: every item of the run, its nested runs' items included.
    SubagentRunSteps(const ChatItem &item, const QList<ChatItem> &children, const Context &context, bool isNested,
        QWidget *parent = nullptr);

    // The id a chat item is named by towards the panel: its call's use id, else its own id.
    [[nodiscard]] static QString callID(const ChatItem &item);
    // The items shown at this level (the run's direct children, less a last
    // reply the report repeats).
    [[nodiscard]] static QList<ChatItem> shownChildren(const ChatItem &item, const QList<ChatItem> &children);
};

} // namespace halvery
