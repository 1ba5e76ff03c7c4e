#pragma once

// What a process pays once per font falls on the first row that shows the font: the
// fontconfig match, the font engine and its shaping tables, and every glyph drawn at each
// of its sub-pixel offsets. In a fresh window that is the first replies to arrive (a
// heading, bold text, a code box, a Bash call each meet their fonts for the first time,
// a few milliseconds each). After the chat list's first paint, this lays out and draws
// a sample of what chat rows show (a prompt, a Bash call with output, replies with
// every Markdown style) off screen, with the list's own cells and typography, one step per
// turn of the event loop, so those costs are paid while nothing waits. It runs once per
// typography and scale in a process (font engines and glyph caches are the process's).

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatListEntry.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <memory>
#include <vector>

namespace halvery {

class ChatRowCell;

class ChatGlyphWarmUp : public QObject
{
public:
    explicit ChatGlyphWarmUp(QObject *parent = nullptr);
    ~ChatGlyphWarmUp() override;

    // Starts the warm-up for this look at this row width and scale unless it ran (or runs)
    // for the same typography and scale already; called after each paint of the list.
    void afterPaint(const ChatCellEnvironment &environment, double width, double devicePixelRatio);
    [[nodiscard]] bool isRunning() const { return m_step.isActive(); }

    // The sample's items: what the cells lay out and draw.
    [[nodiscard]] static QList<ChatItem> sampleItems();
    // Steps taken in this process (for tests).
    [[nodiscard]] static int stepsTaken();

private:
    void step();

    QTimer m_step;
    ChatCellEnvironment m_environment;
    double m_width = 0;
    double m_dpr = 1;
    // Steps taken: each entry's cell laid out, then each cell drawn at each offset.
    qsizetype m_next = 0;
    QList<ChatListEntry> m_entries;
    std::vector<std::unique_ptr<ChatRowCell>> m_cells;
};

} // namespace halvery
