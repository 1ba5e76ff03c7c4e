/*
 * Builds the list of shortcuts shown to the user, then narrows and lays it out. sections() joins
 * the catalog's own shortcuts with the rows of keyHandled(), which describe keys and clicks that
 * views handle themselves, group by group in the order of groups(). filtered() and columns() take
 * such a list and return a new one, so they can be chained. Rows are texts only: changing one here
 * binds no key.
 */
#include "ui/keys/ShortcutSections.h"

#include "store/composer/TextFold.h"
#include "store/prefs/AppPreferences.h"
#include "store/shell/window/VimKeysState.h"

#include <cstdlib>

namespace halvery {

QString HandledShortcut::id() const
{
    // The title is needed beside the keys: the composer has two rows for a double Escape, one to
    // interrupt and one to rewind, that differ in nothing else.
    return ShortcutCatalog::groupRaw(group) + u' ' + display + u' ' + title;
}

QString ShortcutEntry::id() const
{
    // The group is not part of it, so entries with equal keys and title in two sections share one
    // id.
    return displays.join(u' ') + u' ' + title;
}

namespace ShortcutCatalog {

const QList<ShortcutGroup> &groups()
{
    // This order is the order of the sections on display. A group left out here gets no section,
    // and groupFromRaw() cannot find it.
    static const QList<ShortcutGroup> all { ShortcutGroup::app, ShortcutGroup::newSession, ShortcutGroup::sessions,
        ShortcutGroup::panes, ShortcutGroup::board, ShortcutGroup::find, ShortcutGroup::vim, ShortcutGroup::composer,
        ShortcutGroup::sidebar };
    return all;
}

// The text serves as heading text to search in filtered(), as part of HandledShortcut::id() and as
// the key groupFromRaw() reads back, so rewording one changes all three. A value outside the enum
// gives an empty string.
QString groupRaw(ShortcutGroup group)
{
    switch (group) {
    case ShortcutGroup::app:
        return QStringLiteral("App");
    case ShortcutGroup::newSession:
        return QStringLiteral("New Session");
    case ShortcutGroup::sessions:
        return QStringLiteral("Sessions");
    case ShortcutGroup::panes:
        return QStringLiteral("Panes");
    case ShortcutGroup::board:
        return QStringLiteral("Board");
    case ShortcutGroup::find:
        return QStringLiteral("Find");
    case ShortcutGroup::vim:
        return QStringLiteral("Vim keys");
    case ShortcutGroup::composer:
        return QStringLiteral("Composer");
    case ShortcutGroup::sidebar:
        return QStringLiteral("Session list");
    }
    return {};
}

std::optional<ShortcutGroup> groupFromRaw(const QString &raw)
{
    for (ShortcutGroup group : groups()) {
        // An exact, case-sensitive comparison: "Vim keys" is found, "vim keys" is not.
        if (groupRaw(group) == raw)
            return group;
    }
    return std::nullopt;
}

QString displayModifiers(ShortcutModifiers modifiers)
{
    // The rule's text of the modifiers with a letter, without the letter.
    const QString withKey = display(Qt::Key_A, modifiers);
    // Cutting one character relies on display() putting the letter last: a text of "Ctrl+A" leaves
    // "Ctrl+", with its joining sign. Callers append "click" to that directly, and the row for
    // holding the key chops the sign off.
    return withKey.left(withKey.size() - 1);
}

QString catalogDisplay(AppShortcut shortcut)
{
    const ShortcutInfo &i = info(shortcut);
    // One shortcut stands for the digits 1 to 9, so it is shown as a range and its own key is not
    // used.
    if (shortcut == AppShortcut::selectSession)
        return display(Qt::Key_1, i.modifiers) + u'…' + display(Qt::Key_9, i.modifiers);
    return display(i.key, i.modifiers);
}

namespace {

QString keys(std::initializer_list<int> list, ShortcutModifiers modifiers = 0)
{
    // The modifiers are repeated with each key, so Up and Down with a modifier read as two
    // complete chords with a space between.
    QStringList parts;
    for (int key : list)
        parts << display(key, modifiers);
    return parts.join(u' ');
}

QString plain(int key)
{
    return display(key, 0);
}

// App shortcuts the catalog lists among the keys a view handles (the
// permission card's keys), at their place in that list.
bool listedAsHandled(AppShortcut shortcut)
{
    return shortcut == AppShortcut::allowPermission || shortcut == AppShortcut::denyPermission;
}

} // namespace

// Describes the keys by hand, so a view that changes its key handling needs its row changed here
// too. Only the rows made with catalogDisplay() or info() follow the catalog by themselves.
QList<HandledShortcut> keyHandled(const Preferences &defaults)
{
    using G = ShortcutGroup;
    const QString upDown = keys({ Qt::Key_Up, Qt::Key_Down });
    const QString homeEnd = keys({ Qt::Key_Home, Qt::Key_End });
    const QString ret = plain(Qt::Key_Return);
    const QString esc = plain(Qt::Key_Escape);
    const QString shiftReturn = display(Qt::Key_Return, ModShift);
    const QString altUpDown = keys({ Qt::Key_Up, Qt::Key_Down }, ModOption);
    const QString click = QStringLiteral("click");
    // Each row is the keys, the title and the group. Groups may be mixed, since sections() picks
    // the rows by group, but within one group the order here is the order shown. Rows with the
    // same keys, such as the Return rows of the new session group, stay separate.
    QList<HandledShortcut> list {
        { ret, QStringLiteral("Send the message"), G::composer },
        { shiftReturn, QStringLiteral("New line"), G::composer },
        { plain(Qt::Key_Tab), QStringLiteral("Accept the highlighted slash command"), G::composer },
        { upDown, QStringLiteral("Recall earlier prompts, or move in the slash list"), G::composer },
        { plain(Qt::Key_Tab), QStringLiteral("Show the last sent message whole or folded (empty field)"), G::composer },
        { esc + u' ' + esc, QStringLiteral("Interrupt the session (while working)"), G::composer },
        { esc + u' ' + esc, QStringLiteral("Rewind to an earlier message (when idle, empty draft)"), G::composer },
        { altUpDown, QStringLiteral("Previous / next run (in an open run panel)"), G::composer },
        { displayModifiers(ModOption) + click, QStringLiteral("Open a session in a new window"), G::sidebar },
        { displayModifiers(ModCommand) + click, QStringLiteral("Add or remove a session from the selection"),
            G::sidebar },
        { displayModifiers(ModShift) + click, QStringLiteral("Select the sessions between"), G::sidebar },
        { altUpDown, QStringLiteral("Move the selected session up / down in its folder"), G::sidebar },
        { upDown, QStringLiteral("Move between rows, folders and lines"), G::sidebar },
        { keys({ Qt::Key_Left, Qt::Key_Right }),
            QStringLiteral("Close / open a folder or line, Left goes to the one holding the row"), G::sidebar },
        { keys({ Qt::Key_Left, Qt::Key_Right }, ModOption), QStringLiteral("Close / open every folder of the server"),
            G::sidebar },
        { ret, QStringLiteral("Open or close a folder, or a Show more / Hide line"), G::sidebar },
        { esc, QStringLiteral("Go to the selected session's composer"), G::sidebar },
        { display(Qt::Key_Backspace, ModCommand),
            QStringLiteral("Archive the selected session, or delete an archived one"), G::sidebar },
        { homeEnd, QStringLiteral("Go to the first or last row"), G::sidebar },
        { plain(Qt::Key_F2), QStringLiteral("Rename the selected session"), G::sidebar },
        { QStringLiteral("Hold ") + displayModifiers(ModCommand).chopped(1), QStringLiteral("Show session numbers"),
            G::sidebar },
        { ret, QStringLiteral("Next match (in the find field)"), G::find },
        { shiftReturn, QStringLiteral("Previous match (in the find field)"), G::find },
        { esc, QStringLiteral("Close the find bar"), G::find },
        { catalogDisplay(AppShortcut::find), QStringLiteral("Search the shortcuts"), G::find },
        { display(Qt::Key_Tab, ModShift), QStringLiteral("Next permission mode"), G::composer },
        { esc, QStringLiteral("Close the slash list, else go to the session list"), G::composer },
        { display(Qt::Key_P, ModOption), QStringLiteral("Open the model menu"), G::composer },
        { display(Qt::Key_O, ModOption), QStringLiteral("Open the effort menu"), G::composer },
        { keys({ Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_Return, Qt::Key_Escape }),
            QStringLiteral("Move, pick or close in the model and effort menus"), G::composer },
        { QStringLiteral("A-Z"), QStringLiteral("Jump to a choice by its first letters (model and effort menus)"),
            G::composer },
        { catalogDisplay(AppShortcut::allowPermission), info(AppShortcut::allowPermission).title, G::composer },
        { catalogDisplay(AppShortcut::denyPermission), info(AppShortcut::denyPermission).title, G::composer },
        { plain(Qt::Key_Backspace), QStringLiteral("Remove the focused pick"), G::composer },
        { plain(Qt::Key_Down), QStringLiteral("Enter the folder list from the search field"), G::newSession },
        { upDown, QStringLiteral("Move in the folder list"), G::newSession },
        { plain(Qt::Key_Right), QStringLiteral("Open a folder in the folder list"), G::newSession },
        { plain(Qt::Key_Left), QStringLiteral("Up one folder in the folder list"), G::newSession },
        { ret, QStringLiteral("Start the session at the focused row"), G::newSession },
        { upDown, QStringLiteral("Move in the agent list"), G::newSession },
        { ret, QStringLiteral("Pick the agent and close the list"), G::newSession },
        { esc, QStringLiteral("Close the agent list"), G::newSession },
        { keys({ Qt::Key_Up, Qt::Key_Down }, ModCommand) + QStringLiteral("  ") + homeEnd,
            QStringLiteral("Go to the top / bottom (outside a text field)"), G::panes },
        { keys({ Qt::Key_PageUp, Qt::Key_PageDown }), QStringLiteral("Scroll a page up / down (outside a text field)"),
            G::panes },
        { plain(Qt::Key_Space) + u' ' + display(Qt::Key_Space, ModShift),
            QStringLiteral("Scroll a page down / up (outside a text field)"), G::panes },
        { upDown, QStringLiteral("Scroll the chat a line (outside a text field)"), G::panes },
        { upDown, QStringLiteral("Move between board rows (after Focus Board)"), G::board },
        { homeEnd, QStringLiteral("Jump to the first or last board row"), G::board },
        { ret + QStringLiteral(" or ") + plain(Qt::Key_Space),
            QStringLiteral("Toggle the focused pick, check or section, or copy a copy box"), G::board },
        { keys({ Qt::Key_Left, Qt::Key_Right }), QStringLiteral("Close or open the focused section"), G::board },
        { display(Qt::Key_Return, ModCommand), QStringLiteral("Pick the focused option and send"), G::board },
        { display(Qt::Key_C, ModCommand), QStringLiteral("Copy the focused copy box"), G::board },
        { plain(Qt::Key_Backspace), QStringLiteral("Delete the focused board row"), G::board },
        { esc, QStringLiteral("Leave the board and return to the composer"), G::board },
    };
    // The Vim rows are listed only while the preference is on, so the list does not promise keys
    // that do nothing. It is read at each call, so a list built earlier does not change with it.
    if (VimKeysState::isOn(defaults)) {
        list += QList<HandledShortcut> {
            { QStringLiteral("j k"), QStringLiteral("Scroll the focused pane a line"), G::vim },
            { QStringLiteral("d u"), QStringLiteral("Scroll half a page down / up"), G::vim },
            { QStringLiteral("gg  G"), QStringLiteral("Go to the top / bottom"), G::vim },
            { QStringLiteral("h l"), QStringLiteral("Show Chat / Board (in Both, move the focus)"), G::vim },
            { QStringLiteral("/"), QStringLiteral("Open the find bar"), G::vim },
            { QStringLiteral("gi"), QStringLiteral("Put the caret in the message field"), G::vim },
        };
    }
    return list;
}

QList<ShortcutSection> sections()
{
    // Uses the app's shared preferences; the overload below takes any others.
    return sections(AppPreferences::shared()->defaults());
}

QList<ShortcutSection> sections(const Preferences &defaults)
{
    // Built once before the loop, as each group picks its rows from the same list.
    const QList<HandledShortcut> handled = keyHandled(defaults);
    QList<ShortcutSection> out;
    for (ShortcutGroup group : groups()) {
        ShortcutSection section { group, {} };
        for (const ShortcutInfo &i : all()) {
            // The two permission shortcuts are skipped because keyHandled() already has rows for
            // them, at their place among the composer's keys.
            if (i.group != group || listedAsHandled(i.shortcut))
                continue;
            const QString shown = catalogDisplay(i.shortcut);
            // Shortcuts of one group with the same title become one entry. If two share a title,
            // the first makes the entry and sets its place, and the second only adds its keys to
            // displays. The title must therefore match to the letter.
            auto same = std::find_if(section.entries.begin(), section.entries.end(),
                [&](const ShortcutEntry &e) { return e.title == i.title; });
            if (same != section.entries.end())
                same->displays.append(shown);
            else
                section.entries.append({ { shown }, i.title });
        }
        // These rows come after the group's catalog shortcuts and are never merged, even where
        // titles are equal.
        for (const HandledShortcut &h : handled) {
            if (h.group == group)
                section.entries.append({ { h.display }, h.title });
        }
        // A group without rows gets no heading, as can happen to the Vim group while its keys are
        // off.
        if (!section.entries.isEmpty())
            out.append(std::move(section));
    }
    return out;
}

QList<ShortcutSection> filtered(const QList<ShortcutSection> &sections, const QString &query)
{
    // A query that is empty once normalized filters nothing, so the whole list comes back rather
    // than none of it.
    const QString folded = TextFold::normalized(query);
    if (folded.isEmpty())
        return sections;
    QList<ShortcutSection> out;
    for (const ShortcutSection &section : sections) {
        // A hit in the group's name keeps all of its entries: "board" keeps the whole Board
        // section, and in other sections just the entries that mention it.
        const bool groupMatches = TextFold::folded(groupRaw(section.group)).contains(folded);
        ShortcutSection kept { section.group, {} };
        for (const ShortcutEntry &entry : section.entries) {
            // Each display is searched on its own, so a query that runs across two chords of one
            // entry does not match. Both sides are folded by TextFold, which the comparison relies
            // on.
            const bool matches = groupMatches || TextFold::folded(entry.title).contains(folded)
                || std::any_of(entry.displays.cbegin(), entry.displays.cend(),
                    [&](const QString &d) { return TextFold::folded(d).contains(folded); });
            if (matches)
                kept.entries.append(entry);
        }
        // Sections left without entries are dropped, so no heading stands alone; the rest keep
        // their order.
        if (!kept.entries.isEmpty())
            out.append(std::move(kept));
    }
    return out;
}

// Splits the list into at most two columns, however large maxColumns is, without breaking up a
// section or changing the order.
QList<QList<ShortcutSection>> columns(const QList<ShortcutSection> &sections, int maxColumns)
{
    if (sections.isEmpty())
        return {};
    // A limit below two, zero and negative included, gives one column; so does a single section,
    // which cannot be split.
    if (maxColumns < 2 || sections.size() == 1)
        return { sections };
    qsizetype total = 0;
    // The extra one counts the section's heading as a line, so many short sections weigh more than
    // their entries alone.
    for (const ShortcutSection &s : sections)
        total += s.entries.size() + 1;
    qsizetype before = 0;
    qsizetype bestSplit = 1;
    // Minus one means no split has been scored yet; real scores are never negative.
    qsizetype bestScore = -1;
    // Starting at 1 and ending before the size leaves at least one section in each column.
    for (qsizetype split = 1; split < sections.size(); ++split) {
        before += sections.at(split - 1).entries.size() + 1;
        // The difference in height between the columns, as before - (total - before). With 5, 3
        // and 2 entries the sections weigh 6, 4 and 3, total 13: a split after the first scores
        // |12 - 13| = 1, after the second |20 - 13| = 7, so the first wins.
        const qsizetype score = std::abs(2 * before - total);
        // On a tie the later split wins, which makes the first column the longer one. Three
        // sections of one entry each weigh 2, total 6; both splits score 2, so two sections go
        // left and one right.
        if (bestScore < 0 || score <= bestScore) {
            bestScore = score;
            bestSplit = split;
        }
    }
    return { sections.mid(0, bestSplit), sections.mid(bestSplit) };
}

} // namespace ShortcutCatalog

} // namespace halvery
