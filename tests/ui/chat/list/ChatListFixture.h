/*
 * Builds a chat pane in a window that tests can drive without a real server: text is generated
 * from row numbers, so each run sees the same rows. The fixture swaps in temporary preferences,
 * starts a scripted store, feeds it one session and puts the pane over it. Tests then change the
 * chat or send wheel events, and call settle() before measuring, since layout follows queued
 * events. The free functions below read the result back through list geometry or the accessibility
 * tree.
 */
#pragma once

// A chat pane offscreen over a real store in virtual time, and chats to fill it.

#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListView.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace halvery::test {

// The text depends only on the arguments. Seed 0 with one sentence takes 9 words from index 0:
// "the list keeps its place while rows arrive and again."
inline QString paragraph(int seed, int sentences)
{
    static const QStringList words = { QStringLiteral("the"), QStringLiteral("list"), QStringLiteral("keeps"),
        QStringLiteral("its"), QStringLiteral("place"), QStringLiteral("while"), QStringLiteral("rows"),
        QStringLiteral("arrive"), QStringLiteral("and"), QStringLiteral("grow"), QStringLiteral("scrolling"),
        QStringLiteral("never"), QStringLiteral("jumps") };
    QString text;
    for (int s = 0; s < sentences; ++s) {
        for (int w = 0; w < 9 + (seed + s) % 7; ++w)
            text += words[(seed * 7 + s * 3 + w) % words.size()] + u' ';
        text += QStringLiteral("again.\n");
    }
    return text.trimmed();
}

// Prompts and replies of varied length, one minute apart.
inline QList<ChatItem> conversation(int count, int from = 0)
{
    QList<ChatItem> chat;
    // Ids, times and speakers follow the absolute index, so conversation(12, 120) continues
    // conversation(120) with m120 to m131 and repeats no id.
    for (int i = from; i < from + count; ++i) {
        ChatItem it = item(QStringLiteral("m%1").arg(i), i % 2 == 0 ? ChatItemKind::person : ChatItemKind::claude,
            1'700'000'000'000.0 + i * 60'000.0);
        it.text = paragraph(i, i % 2 == 0 ? 1 : 1 + i % 5);
        chat << it;
    }
    return chat;
}

// The app's shared preferences over a temporary file while a test runs.
struct SharedPreferencesGuard
{
    // `dir` is declared before `previous`, so the folder exists when the body asks for a path in
    // it, and it is removed only after the destructor has put the old preferences back.
    SharedPreferencesGuard()
        : previous(AppPreferences::shared())
    {
        AppPreferences::setShared(
            std::make_shared<AppPreferences>(std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")))));
    }
    ~SharedPreferencesGuard() { AppPreferences::setShared(previous); }
    QTemporaryDir dir;
    std::shared_ptr<AppPreferences> previous;
};

struct ChatPaneFixture
{
    explicit ChatPaneFixture(bool dark = false, QSize size = QSize(600, 500))
        : scheme(dark)
    {
        appearance.setAnimationsEnabled(false);
        look = std::make_unique<AppLook>(&appearance, &scheme);
        AppLook::setCurrent(look.get());
        ChatListPane::installHooks();
        f.store->start();
        f.goOnline();
        // The id "s" must match the one given to the pane and to state() below.
        SessionInfo info = sampleInfo("s");
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
        state().setIsLoaded(true);
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new ChatPane(*f.store, shell, QStringLiteral("s"), {}, &window, f.clock);
        layout->addWidget(pane);
        window.show();
        settle();
    }
    ~ChatPaneFixture()
    {
        // Deleted by hand while the look is still current and the store and shell are alive.
        // Deletion also takes the pane out of the window's children, so the window does not delete
        // it again.
        delete pane;
        AppLook::setCurrent(nullptr);
    }

    SessionState &state() { return f.store->state(QStringLiteral("s")); }
    ChatListPane &listPane() { return *pane->listPane(); }
    ChatListView &list() { return *pane->listPane()->list(); }
    ChatListCoordinator &coordinator() { return pane->listPane()->coordinator(); }

    void setChat(const QList<ChatItem> &chat)
    {
        state().setChat(chat);
        settle();
    }
    void settle()
    {
        // Handling one event may post another, hence several rounds before the forced refresh and
        // layout.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        listPane().refresh();
        list().layoutCells();
        QCoreApplication::processEvents();
    }
    // Where a row's top sits in the viewport.
    double rowTop(const QString &rowID) { return list().rowRect(rowID).top(); }
    // Returns an empty id when no row starts inside the view, as when one tall row covers it.
    [[nodiscard]] QString firstFullyVisibleRow()
    {
        const ChatScroll::Geometry g = list().geometry();
        for (const ChatVisibleRow &row : list().visibleRows()) {
            if (row.minY >= g.visibleMinY)
                return row.id;
        }
        return {};
    }
    // Positive `dy` moves toward older messages, negative toward the end. Call settle()
    // afterwards.
    void wheel(double dy, Qt::ScrollPhase phase = Qt::NoScrollPhase, QPointF at = QPointF(200, 200))
    {
        QWidget *viewport = list().viewport();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(0, int(dy)), QPoint(0, int(dy * 8)), Qt::NoButton,
            Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // Declared first so that it is in place before the other members are built and outlives them.
    SharedPreferencesGuard preferences;
    MemoryColorScheme scheme;
    MemoryAppearancePreferences appearance;
    std::unique_ptr<AppLook> look;
    StoreFixture f;
    ShellState shell;
    QWidget window;
    ChatPane *pane = nullptr;
};

// The last row shows whole at the end of the chat.
inline bool lastRowVisible(ChatPaneFixture &p)
{
    const ChatScroll::Geometry g = p.list().geometry();
    const std::optional<ChatVisibleRow> last = p.list().frame(p.list().entries().last().id());
    // Half a pixel absorbs rounding: with a content height of 5000, a view ending at 4999.6 passes
    // and one at 4999 fails. The chat must not be empty.
    return last && last->maxY <= g.visibleMaxY + 0.5 && g.visibleMaxY >= g.contentHeight - 0.5;
}

// A left-button mouse event at a given time (QTest spaces its clicks too far apart
// for a triple click).
inline void sendTimedListMouse(QWidget *widget, QEvent::Type type, QPoint at, quint64 timestamp)
{
    // A release reports the buttons still down afterwards, so none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

// The row `rowID` of a chat list as assistive technology reads it (the list's
// children are the rows in view, in order).
inline QAccessibleInterface *accessibleChatRow(ChatListView &list, const QString &rowID)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(&list);
    const qsizetype index = list.accessibleRowIDs().indexOf(rowID);
    // Null when the row is out of view, as indexOf then gives -1.
    return shown && index >= 0 ? shown->child(int(index)) : nullptr;
}

// The names of that row's parts, read through assistive technology.
inline QStringList accessiblePartNames(ChatListView &list, const QString &rowID)
{
    QStringList names;
    if (QAccessibleInterface *row = accessibleChatRow(list, rowID)) {
        for (int i = 0; i < row->childCount(); ++i)
            names << row->child(i)->text(QAccessible::Name);
    }
    return names;
}

} // namespace halvery::test
