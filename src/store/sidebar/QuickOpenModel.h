#pragma once

// The quick-open palette's rows: sessions, folders, settings pages and
// entries, and app commands, ranked by how the typed query matches (tiers 0
// to 5), capped at 50; with no query, recent and then other sessions, at
// most 20. Rows that would read alike name what tells them apart (the
// folder path, the server, else when a session started; for a setting, the
// one it stands beside). Pure; rebuilt on every render.

#include "net/text/MarkedText.h"
#include "store/session/SessionKey.h"
#include "store/settings/SettingsCatalog.h"
#include "store/shell/window/QuickOpenTarget.h"
#include "store/shell/window/SettingsPage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct QuickOpenInput
{
    struct Session
    {
        SessionKey key;
        QString title;
        QString cwd; // the folder on the server's machine
        QString serverName;
        bool isArchived = false;
        double createdAt = 0; // ms since 1970; 0 when unknown
        bool operator==(const Session &) const = default;
    };
    struct SettingsPageRow
    {
        SettingsPage page;
        QString id;
        QString title;
        bool operator==(const SettingsPageRow &) const = default;
    };
    struct Command
    {
        QString name; // the shortcut's name, e.g. "newSession"
        QString title;
        QString shortcutText;
        bool operator==(const Command &) const = default;
    };

    QList<Session> sessions;
    QList<SessionKey> recents;
    std::optional<SessionKey> current;
    bool showsServerNames = false;
    QList<SettingsPageRow> settingsPages;
    QList<SettingsCatalogEntry> settingsEntries;
    QList<Command> commands;

    bool operator==(const QuickOpenInput &) const = default;
};

enum class QuickOpenKind { session, folder, setting, command };

struct QuickOpenRow
{
    QString id;
    QuickOpenKind kind = QuickOpenKind::session;
    QString title; // as matched
    // As shown: names from a server with their hidden and direction-changing
    // characters marked, each kept to its own direction.
    QString detail;
    bool isArchived = false;
    QuickOpenTarget target;
    // The title as the row shows it (a session's cleaned), marked.
    MarkedText name;
    bool operator==(const QuickOpenRow &) const = default;
};

// The window facts that decide which commands are offered.
struct QuickOpenCommandContext
{
    bool hasSelection = false;
    bool isBoardOff = false;
    bool isReadOnly = false;
};

namespace QuickOpenModel {

inline constexpr qsizetype kQueryRows = 50;
inline constexpr qsizetype kRecentRows = 20;

[[nodiscard]] QList<QuickOpenRow> rows(const QuickOpenInput &input, const QString &query);
// The names of the offered commands, in order.
[[nodiscard]] QStringList commands(const QuickOpenCommandContext &context);
// The tier of a folded title against a folded query (0 best), or none.
[[nodiscard]] std::optional<int> tier(const QString &title, const QString &query, const QStringList &secondary = {});

} // namespace QuickOpenModel

} // namespace halvery
