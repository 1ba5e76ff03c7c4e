// The rows of every settings page, in page order: the key each page's row
// carries, its title and caption as the page shows them, and the words a
// search also finds it by.

#include "store/settings/SettingsCatalog.h"

namespace halvery {

namespace {

using Rows = QList<SettingsRowSpec>;

// Takes the caption as a QString, for captions put together at run time such as those in chatRows.
// The texts are stored as given, so it is up to each caller to keep the key unique within its page
// and the synonyms in lower case.
SettingsRowSpec row(const char *key, const char *title, const QString &caption, QStringList synonyms)
{
    // The values follow the declaration order of SettingsRowSpec. Key, title and caption are all
    // QStrings, so swapping two of them would still compile and only show up as wrong text or a
    // changed key.
    return { QString::fromUtf8(key), QString::fromUtf8(title), caption, std::move(synonyms) };
}

// Overload for captions that are plain literals. A caption of "" becomes an empty QString, which
// is how a spec says that the row has none.
SettingsRowSpec row(const char *key, const char *title, const char *caption, QStringList synonyms)
{
    // The QString caption selects the overload above, so this call does not come back here.
    return row(key, title, QString::fromUtf8(caption), std::move(synonyms));
}

// The same list answers for each server, since nothing in it depends on which server is shown. It
// can therefore be built once, on the first call, and handed out by reference.
const Rows &serverRows()
{
    // Synonyms hold words that neither title nor caption contains: "sleep" finds "Keep computer
    // awake" only because it is listed here.
    static const Rows rows {
        row("name", "Name", "", { "server", "rename" }),
        row("server-url", "Server URL", "", { "address", "url", "host" }),
        row("reconnect", "Reconnect", "", { "connect", "refresh" }),
        row("keep-mac-awake", "Keep computer awake", "Holds the computer awake while a session is open.",
            { "awake", "sleep", "lid" }),
        row("tool-run-summaries", "Tool run summaries",
            "Haiku writes one line on what each run of tool calls and each subagent did. Each line is a Haiku call "
            "that counts against your plan's usage limits. Off: no Haiku calls.",
            { "haiku", "summary", "tools" }),
        row("sessions-from-other-servers", "Sessions from other servers",
            "Turn on the servers that can start sessions here.", { "peer", "spawn", "servers", "link" }),
        row("pairing-code", "Pairing code", "", { "code", "pair" }),
        row("pair", "Pair", "", { "pair", "code" }),
        row("relay-qr-show", "Pairing QR code",
            "Show this QR code, then scan it with the phone's camera or Add Server to pair it through the Halvery "
            "relay. It works once.",
            { "qr", "scan", "pair", "iphone", "relay" }),
        row("compact-summary-model", "Compact summary model",
            "Writes the summary behind Copy compact summary and Continue in a new session.",
            { "compact", "summary", "model" }),
        row("default-permission-mode", "Default permission mode",
            "New sessions start in this mode unless the folder or the New Session sheet picks another.",
            { "permission", "mode", "new sessions" }),
        row("anthropic-api-proxy", "Anthropic API proxy",
            "Sessions started from the app send their model calls to this base URL instead of Anthropic.",
            { "proxy", "gateway", "base url", "anthropic" }),
        row("base-url", "Base URL", "", { "proxy", "url" }),
        row("start-command", "Start command", "", { "proxy", "command" }),
        row("subagents-file", "Subagents file", "", { "proxy", "agents", "json" }),
        row("remove-server", "Remove Server", "", { "delete", "unpair" }),
    };
    return rows;
}

// "name" and "server-url" are keys on the server pages too. That is allowed because an entry's id
// puts the page id in front of the row key.
const Rows &addServerRows()
{
    static const Rows rows {
        row("name", "Name", "", { "server", "name" }),
        row("server-url", "Server URL", "", { "address", "url", "host" }),
        row("add", "Add", "", { "add", "server", "url" }),
    };
    return rows;
}

// Each row here carries the synonym "notification", so that one word finds the whole page's rows
// even where title and caption lack it, as in "Finished turns". A new row needs it as well to turn
// up with the others.
Rows notificationRows()
{
    // Shared by the three rows that pick a kind of wait, so a search for "which waits" finds the
    // three together. Each row copies the text, so the pointer is not kept.
    const char *which = "Which waits notify you.";
    return {
        row("notify-when-a-session-waits", "Notify when a session waits",
            "Notifies after a session has waited on you this long.",
            { "push", "notify", "notification", "waiting", "minutes" }),
        row("notify-permission-requests", "Permission requests", which,
            { "push", "notify", "notification", "permission", "asks" }),
        row("notify-picks-and-questions", "Picks and questions", which,
            { "push", "notify", "notification", "pick", "question", "input" }),
        row("notify-finished-turns", "Finished turns", which,
            { "push", "notify", "notification", "done", "finished", "turn" }),
        row("notify-sound", "Play sound", "A notification plays a sound.",
            { "push", "notify", "notification", "sound", "silent" }),
        row("notify-quiet-while-viewing", "Quiet while the session is on screen",
            "A wait you have on screen with Halvery in front does not notify.",
            { "push", "notify", "notification", "quiet", "screen", "viewing" }),
        row("muted-folders", "Muted folders",
            "Folders whose sessions never notify. They still show waiting in the app.",
            { "mute", "folder", "push", "notify", "notification" }),
        row("send-test-notification", "Send test notification",
            "Your server sends it to the devices that receive its push notifications. This computer shows waits as "
            "desktop notifications while Halvery runs; it receives no push notifications.",
            { "push", "test", "notification", "apns" }),
    };
}

Rows sessionRows()
{
    // Adjacent literals are joined with nothing between them, so a caption split over several
    // lines needs its space at the end of each piece but the last.
    return {
        row("cache-warning-margin", "Cache warning margin",
            "A waiting session's row warns this long before its 1-hour cache runs out (1 min for the 5-minute "
            "cache).",
            { "cache", "warning", "margin", "minutes" }),
        row("context-budget", "Context budget",
            "The ring beside the message field fills to this many context tokens; past it the ring stays red and "
            "laps.",
            { "context", "tokens", "budget", "ring" }),
        row("show-hidden-notices", "Show hidden notices again",
            "Notices you closed with their Close button stay hidden on that server.",
            { "notice", "notices", "hidden", "archived", "undo" }),
    };
}

// Built anew on each call because two captions contain the current text of a shortcut. A static
// list would freeze whatever setShortcutDisplay had installed, or not installed, at the first
// call.
Rows chatRows()
{
    // Common start of the two "expand" captions, ending in a space so that each row can append
    // what it opens. With no display function installed the name itself stands, giving "Expand All
    // Tool Calls and Results (toggleAllChatDetails) also opens the "Updated the board" lines."
    const QString expandAll = QStringLiteral("Expand All Tool Calls and Results (")
        + SettingsCatalog::shortcutDisplay(QStringLiteral("toggleAllChatDetails")) + QStringLiteral(") also opens ");
    // A search for "cost" finds the first three rows: "Show tokens" matches by its synonym alone,
    // and Nerd mode is included because its caption says it shows the cost switches.
    return {
        row("nerd-mode", "Nerd mode",
            "Shows every message the model receives (system reminders, hook context, thinking, the system prompt and "
            "tools) as dimmed cards, and the turn cost switches.",
            { "debug", "messages", "raw", "thinking", "cost" }),
        row("show-turn-cost-in-chat", "Show turn cost in chat", "", { "cost", "turn", "price" }),
        row("show-tokens", "Show tokens", "", { "tokens", "cost" }),
        row("copy-on-select", "Copy on select",
            "Finishing a selection in the chat or the board copies it to the clipboard.",
            { "clipboard", "selection", "copy" }),
        row("paste-on-middle-click", "Paste on middle click", "A middle click on a text field pastes the clipboard there.",
            { "mouse", "paste", "middle" }),
        row("expand-board-updates", "Expand board updates", expandAll + QStringLiteral("the \"Updated the board\" lines."),
            { "board", "tool calls", "updates" }),
        row("expand-hidden-messages", "Expand hidden messages",
            expandAll + QStringLiteral("hidden messages, when Nerd mode is on."),
            { "hidden", "messages", "nerd", "tool calls" }),
        row("split-tool-runs", "Split tool runs by API call",
            "Each API call gets its own tool run; calls the model made in parallel stay together.",
            { "tool", "run", "calls", "split", "api" }),
    };
}

// The keys in this caption are fixed text and do not come from shortcutDisplay, which is why the
// list can be static, unlike the one in chatRows. A change to those keys has to be repeated here
// by hand.
const Rows &keyboardRows()
{
    static const Rows rows {
        row("vim-keys", "Vim keys",
            "With no text field focused: j / k scroll a line, d / u half a page, gg / G top / bottom, h / l Chat / "
            "Board, / find, gi the message field, Esc closes find.",
            { "vim", "keys", "scroll" }),
    };
    return rows;
}

// Two rows share the title "Reset", so the title cannot identify a row; the keys reset-font-size
// and reset-accent-color tell them apart.
const Rows &appearanceRows()
{
    // The synonyms separate the two resets in a search: "size" finds the one for the font,
    // "accent" the one for the color, and "default" finds both.
    static const Rows rows {
        row("animations", "Animations", "", { "motion", "animation" }),
        row("appearance", "Appearance", "", { "dark", "light", "theme", "mode", "system" }),
        row("text-font", "Text font", "", { "font", "typeface", "text" }),
        row("code-font", "Code font", "", { "font", "code", "monospace" }),
        row("font-size", "Font size", "", { "font", "size", "text" }),
        row("reset-font-size", "Reset", "", { "font", "size", "default" }),
        row("accent-color", "Accent color", "", { "color", "tint", "accent" }),
        row("reset-accent-color", "Reset", "", { "color", "accent", "default" }),
    };
    return rows;
}

// No photo library on Linux: screenshots always go to a folder, so there is no "Save to" row.
Rows screenshotRows()
{
    // The hotkey caption opens with the shortcut's text, so the list is made on each call to
    // follow a changed display function, as in chatRows.
    return {
        row("screenshot-hotkey", "Screenshot hotkey",
            SettingsCatalog::shortcutDisplay(QStringLiteral("screenshotHotkey"))
                + QStringLiteral(" in any app takes a picture of the front Halvery window, saves the image and copies "
                                 "it to the clipboard."),
            { "screenshot", "hotkey", "shortcut" }),
        row("folder", "Folder", "", { "save", "folder", "path" }),
        row("attach-to-the-shown-session", "Attach to the shown session",
            "Adds the screenshot to the message field of the session in the front Halvery window, like a pasted "
            "image.",
            { "screenshot", "attach", "session" }),
    };
}

const Rows &setupRows()
{
    // The caption states the number of checks and names them one by one, so adding or removing a
    // check means editing both the count and the list in this text.
    static const Rows rows {
        row("open-setup-checklist", "Open Setup Checklist",
            "The five checks that make this computer ready for sessions: Anthropic account, the server at login, the "
            "Halvery relay, a paired phone and usage and crash reports.",
            { "setup", "checklist", "first run" }),
    };
    return rows;
}

// Whether the updater runs plays no part here: the rows depend on the page alone, and both are
// answered whenever this page is asked for.
const Rows &updateRows()
{
    static const Rows rows {
        row("check-for-updates", "Check for Updates", "", { "update", "version", "check" }),
        row("check-for-updates-every-day", "Check for updates every day", "", { "update", "daily", "automatic" }),
    };
    return rows;
}

const Rows &privacyRows()
{
    // The caption tells the user what is sent and what is not, so it has to change together with
    // the reporting it describes. "analytics" and "diagnostics" appear in neither title nor
    // caption and are found through the synonyms.
    static const Rows rows {
        row("share-anonymous-usage-and-crash-reports", "Share anonymous usage and crash reports",
            "Sends daily counts (sessions, models, active time, and how often each Halvery feature is used) to your "
            "servers. Never sends prompts, replies, the names of your files or folders, or anything that identifies "
            "you. Halvery for Linux sends no crash reports.",
            { "share", "usage", "crash", "reports", "analytics", "diagnostics" }),
        row("privacy-policy", "Privacy Policy", "", { "policy", "privacy" }),
    };
    return rows;
}

const Rows &acknowledgementRows()
{
    // The key is "licenses" although the title reads "Acknowledgements". Entry ids are made from
    // the key, so rewording the title leaves them as they are, while changing the key would not.
    static const Rows rows {
        row("licenses", "Acknowledgements", "Licenses of the open source software in this app and its server.",
            { "licenses", "open source", "software", "credits" }),
    };
    return rows;
}

} // namespace

// Picks the rows by the page alone, first by its kind and then, for a fixed page, by its section.
// It stands outside the unnamed namespace, so other source files can call it through a matching
// declaration. The static lists are returned as implicitly shared copies, so a caller that edits
// its result does not alter them.
QList<SettingsRowSpec> settingsCatalogRowsOf(const SettingsPage &page)
{
    // No default label, so that a compiler with switch warnings on can point out a kind added
    // later. Section pages leave the switch and are resolved below.
    switch (page.kind) {
    case SettingsPage::Kind::server:
        return serverRows();
    case SettingsPage::Kind::addServer:
        return addServerRows();
    case SettingsPage::Kind::section:
        break;
    }
    // A page that gives no section has no rows; the check also has to come before the dereference
    // in the next switch.
    const std::optional<SettingsSection> section = page.sectionValue();
    if (!section)
        return {};
    switch (*section) {
    case SettingsSection::notifications:
        return notificationRows();
    case SettingsSection::sessions:
        return sessionRows();
    case SettingsSection::chat:
        return chatRows();
    case SettingsSection::keyboard:
        return keyboardRows();
    case SettingsSection::appearance:
        return appearanceRows();
    case SettingsSection::screenshots:
        return screenshotRows();
    case SettingsSection::setup:
        return setupRows();
    case SettingsSection::updates:
        return updateRows();
    case SettingsSection::privacy:
        return privacyRows();
    case SettingsSection::acknowledgements:
        return acknowledgementRows();
    // These two sections list no rows and end in the empty list below. Naming them keeps the
    // switch complete without a default.
    case SettingsSection::servers:
    case SettingsSection::pairing:
        break;
    }
    return {};
}

} // namespace halvery
