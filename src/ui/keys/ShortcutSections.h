#pragma once

// The whole shortcut catalog as the shortcuts sheet lists it: the app
// shortcuts of the one table and the keys views handle themselves, grouped in
// titled sections, searchable, and split into columns. Every key text is
// written by the catalog's display rule.

#include "ui/keys/Shortcuts.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class Preferences;

// A key a view handles itself, outside the menu bar.
struct HandledShortcut
{
    QString display;
    QString title;
    ShortcutGroup group = ShortcutGroup::app;
    // The group's raw value, the display and the title, spaced.
    [[nodiscard]] QString id() const;
    bool operator==(const HandledShortcut &) const = default;
};

// One line of the catalog: one or more key texts and a title.
struct ShortcutEntry
{
    QStringList displays;
    QString title;
    // The displays and the title, spaced.
    [[nodiscard]] QString id() const;
    bool operator==(const ShortcutEntry &) const = default;
};

struct ShortcutSection
{
    ShortcutGroup group = ShortcutGroup::app;
    QList<ShortcutEntry> entries;
    bool operator==(const ShortcutSection &) const = default;
};

namespace ShortcutCatalog {

// "App", "New Session", "Sessions", "Panes", "Board", "Find", "Vim keys",
// "Composer", "Session list".
[[nodiscard]] QString groupRaw(ShortcutGroup group);
[[nodiscard]] std::optional<ShortcutGroup> groupFromRaw(const QString &raw);
[[nodiscard]] const QList<ShortcutGroup> &groups();

// "Alt+", "Ctrl+Shift+": the display rule's text of modifiers alone.
[[nodiscard]] QString displayModifiers(ShortcutModifiers modifiers);
// The catalog's text of a shortcut: the display rule, except "Ctrl+1…Ctrl+9"
// for selecting a numbered session.
[[nodiscard]] QString catalogDisplay(AppShortcut shortcut);

// The handled keys in catalog order; the six Vim rows only while "vimKeys" is on.
[[nodiscard]] QList<HandledShortcut> keyHandled(const Preferences &defaults);
// Sections in group order, none empty: per group the app shortcuts (equal
// titles merged into one line), then the handled keys. The app's preferences
// unless given.
[[nodiscard]] QList<ShortcutSection> sections();
[[nodiscard]] QList<ShortcutSection> sections(const Preferences &defaults);
// The sections whose group, title or a key text contains the trimmed query,
// folded for case and diacritics; a matching group keeps all its entries.
[[nodiscard]] QList<ShortcutSection> filtered(const QList<ShortcutSection> &sections, const QString &query);
// One column below two allowed or with one section; otherwise two, split
// where twice the first column's weight is nearest the total (each section
// weighs its entries plus its title line; a tie goes to the later split).
[[nodiscard]] QList<QList<ShortcutSection>> columns(const QList<ShortcutSection> &sections, int maxColumns);

} // namespace ShortcutCatalog

} // namespace halvery
