#pragma once

// The context menus of copyable blocks and images in the chat: "Copy" for the text
// selection, the entry that copies the whole block, then the block's extra entries (branch
// and rewind for a reply or a prompt). An image's menu offers "Copy Image", optionally
// "Copy Path", then a separator and the entries of the block it sits in. Menus are built
// anew each time they open: an extra's enabled state is asked at that moment.
//
// Cells give their menu as a list of CopyMenuItem; the list turns it into a QMenu.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QMenu;

namespace halvery {

struct CopyMenuExtra
{
    QString title;
    QString systemImage;
    std::function<bool()> isEnabled;
    bool isDestructive = false;
    std::function<void()> action;
};

struct CopyMenuContent
{
    QString title; // "Copy Reply", "Copy Message", "Copy Path"
    QString text;
    QList<CopyMenuExtra> extras;
};

// One built entry: its enabled state is fixed when the menu is built.
struct CopyMenuItem
{
    enum class Kind { action, separator };
    Kind kind = Kind::action;
    QString title;
    QString systemImage;
    bool isEnabled = true;
    bool isDestructive = false;
    std::function<void()> action;

    [[nodiscard]] static CopyMenuItem separator() { return { Kind::separator, {}, {}, true, false, {} }; }
};

namespace CopyMenus {

// A block's entries: "Copy" when `selectedText` is not empty (it copies that text), the
// whole-block entry, then the extras in order (each enabled as its isEnabled() says now).
[[nodiscard]] QList<CopyMenuItem> blockEntries(const CopyMenuContent &content, const QString &selectedText = {});

// An image's entries: "Copy Image" (enabled as `isEnabled` says), "Copy Path" when there
// is a path, then a separator and the enclosing block's entries when there is one.
[[nodiscard]] QList<CopyMenuItem> imageEntries(bool isEnabled, const std::optional<QString> &path,
    std::function<void()> copy, const std::optional<CopyMenuContent> &enclosing, const QString &selectedText = {});

// The extras as menu entries of their own (the branch button's context menu).
[[nodiscard]] QList<CopyMenuItem> extraButtons(const QList<CopyMenuExtra> &extras);

// Fills a menu: titles, symbols, enabled states; destructive entries in the palette red.
void populate(QMenu &menu, const QList<CopyMenuItem> &items, bool isDark);

// The titles with "-" for separators and "(off)" after disabled entries, for tests and logs.
[[nodiscard]] QStringList describe(const QList<CopyMenuItem> &items);

} // namespace CopyMenus

} // namespace halvery
