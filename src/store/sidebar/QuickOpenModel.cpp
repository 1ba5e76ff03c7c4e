/*
 * Builds the rows of a quick-open list. With an empty query they are recent sessions topped up
 * with other sessions; otherwise sessions, folders, settings pages, settings and commands are each
 * tried against the folded query, given a match tier, sorted and cut to a limit. Both paths end in
 * tellTwinsApart, which fills in each row's display name and rewrites the details of rows that
 * would read the same. It runs on the finished list, so a row is compared only with rows that are
 * shown. Nothing is kept between calls.
 */
#include "store/sidebar/QuickOpenModel.h"

#include "net/text/HiddenMarks.h"
#include "store/app/SessionRowTitle.h"
#include "store/composer/TextFold.h"
#include "store/newsession/FolderPathDisplay.h"
#include "store/sidebar/SidebarLayout.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QSet>

#include <algorithm>

namespace halvery::QuickOpenModel {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// A row that matched, with its sort keys: a lower tier is a better match, and index is the place
// in the order the rows were tried, which settles ties.
struct Candidate
{
    QuickOpenRow row;
    int tier = 0;
    qsizetype index = 0;
};

// Cuts the title into runs of letters and digits and tests the start of each. In "fix-login page"
// the runs are "fix", "login" and "page", so "log" matches. A query containing a space can't match
// here, since no run holds one; it can still match as a plain substring in a later tier.
bool wordStarts(const QString &title, const QString &query)
{
    qsizetype i = 0;
    while (i < title.size()) {
        while (i < title.size() && !title.at(i).isLetterOrNumber())
            ++i;
        const qsizetype start = i;
        while (i < title.size() && title.at(i).isLetterOrNumber())
            ++i;
        if (i > start && QStringView(title).mid(start, i - start).startsWith(query))
            return true;
    }
    return false;
}

// One greedy pass: each character of hay uses up at most one of needle, in order. "stg" is found
// in "settings" through s, t and g. An empty needle counts as found.
bool isSubsequence(const QString &needle, const QString &hay)
{
    qsizetype j = 0;
    for (qsizetype i = 0; i < hay.size() && j < needle.size(); ++i) {
        if (hay.at(i) == needle.at(j))
            ++j;
    }
    return j == needle.size();
}

// Empty parts are dropped before joining, so callers can pass an empty string for a part that
// doesn't apply without leaving a stray separator.
QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &p : parts) {
        if (!p.isEmpty())
            present.append(p);
    }
    return present.join(kDot);
}

// A name from a server beside others in a row's detail: its hidden characters
// marked, its direction kept to itself.
QString detailName(const QString &name)
{
    return name.isEmpty() ? name : HiddenMarks::isolatedName(name);
}

QuickOpenRow sessionRow(const QuickOpenInput::Session &s, const QuickOpenInput &input)
{
    QuickOpenRow row;
    row.id = QStringLiteral("session:") + s.key.server + u'/' + s.key.session;
    row.kind = QuickOpenKind::session;
    row.title = s.title;
    row.detail = joined(
        { detailName(SidebarLayout::folderName(s.cwd)), input.showsServerNames ? detailName(s.serverName) : QString(),
            s.isArchived ? QStringLiteral("Archived") : QString() });
    row.isArchived = s.isArchived;
    row.target = { s.key };
    return row;
}

// The null character between the parts keeps keys distinct: server "ab" with session "c" would
// otherwise collide with "a" and "bc".
QString flat(const SessionKey &key)
{
    return key.server + QChar(0) + key.session;
}

// When a session started, as its row tells it apart from a twin: the
// date and time in the user's language.
QString startedText(double createdAt)
{
    return QStringLiteral("started ")
        + QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(createdAt)), QLocale::ShortFormat);
}

// Settings rows of one title on one page (the two "Reset" buttons of the
// Appearance page) name the setting each stands beside: the entry before
// it on its page.
void tellSettingTwinsApart(QList<QuickOpenRow> &rows, const QuickOpenInput &input)
{
    QHash<QString, QList<qsizetype>> alike;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QuickOpenRow &row = rows.at(i);
        // Rows for whole settings pages share the setting kind but hold another target type, so
        // they are left out; the std::get below relies on that.
        if (row.kind == QuickOpenKind::setting && std::holds_alternative<QuickOpenTarget::Setting>(row.target.value))
            alike[row.title + QChar(0) + row.detail].append(i);
    }
    for (const QList<qsizetype> &twins : std::as_const(alike)) {
        if (twins.size() < 2)
            continue;
        for (const qsizetype i : twins) {
            QuickOpenRow &row = rows[i];
            const QString &id = std::get<QuickOpenTarget::Setting>(row.target.value).id;
            const QList<SettingsCatalogEntry> &entries = input.settingsEntries;
            // Starts at 1 because each entry is compared with the one before it. A setting that
            // comes first on its page has no neighbour there and keeps its detail.
            for (qsizetype e = 1; e < entries.size(); ++e) {
                if (entries.at(e).id == id && entries.at(e - 1).page == entries.at(e).page) {
                    row.detail += kDot + entries.at(e - 1).title;
                    break;
                }
            }
        }
    }
}

// Rows that would read alike (two sessions of one title in folders of one
// name, or on two servers while server names are not shown; one folder path
// on two servers; two runs of one routine) name what tells them apart: the
// whole folder path where the folders differ, the server where the servers
// do, else when each session started.
void tellTwinsApart(QList<QuickOpenRow> &rows, const QuickOpenInput &input)
{
    // What each row shows as its name: a session's title cleaned, a folder's
    // name, each marked (the app's own titles hold nothing to mark).
    for (QuickOpenRow &row : rows)
        row.name
            = MarkedText::name(row.kind == QuickOpenKind::session ? SessionRowTitle::cleanTitle(row.title) : row.title);
    tellSettingTwinsApart(rows, input);
    QHash<QString, QList<qsizetype>> alike;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QuickOpenRow &row = rows.at(i);
        // The kind is part of the group key, so a session and a folder with the same title and
        // detail aren't treated as twins.
        if (row.kind == QuickOpenKind::session || row.kind == QuickOpenKind::folder)
            alike[QString::number(int(row.kind)) + QChar(0) + row.title + QChar(0) + row.detail].append(i);
    }
    // The pointers refer into input.sessions, which stays unchanged for the whole call.
    QHash<QString, const QuickOpenInput::Session *> byKey;
    QHash<QString, QString> serverNames;
    for (const QuickOpenInput::Session &s : input.sessions) {
        byKey.insert(flat(s.key), &s);
        serverNames.insert(s.key.server, s.serverName);
    }
    for (const QList<qsizetype> &twins : std::as_const(alike)) {
        if (twins.size() < 2)
            continue;
        struct Facts
        {
            QString server, serverName, cwd;
            bool isArchived = false;
            double createdAt = 0;
        };
        // Kept parallel to twins: the loop that writes the details reads facts.at(n) for the row
        // at twins.at(n). A group where a row yielded no facts is therefore skipped as a whole
        // below.
        QList<Facts> facts;
        for (const qsizetype i : twins) {
            const QuickOpenTarget &target = rows.at(i).target;
            if (const auto *key = std::get_if<SessionKey>(&target.value)) {
                const QuickOpenInput::Session *s = byKey.value(flat(*key));
                facts.append(
                    s ? Facts { s->key.server, s->serverName, s->cwd, s->isArchived, s->createdAt } : Facts {});
            } else if (const auto *folder = std::get_if<QuickOpenTarget::Folder>(&target.value)) {
                facts.append({ folder->server, serverNames.value(folder->server), folder->path, false, 0 });
            }
        }
        if (facts.size() != twins.size())
            continue;
        // Comparing each entry with the first is enough, since the values are all equal exactly
        // when none differs from it.
        const auto differ = [&facts](QString Facts::*field) {
            return std::any_of(
                facts.cbegin(), facts.cend(), [&](const Facts &f) { return f.*field != facts.first().*field; });
        };
        const bool cwdsDiffer = differ(&Facts::cwd);
        // Paths that read alike with a tilde (two people's homes) go whole.
        QSet<QString> tildes, cwds;
        // If two different folders both shorten to ~/app, tildes holds one entry and cwds two, so
        // the full paths are used for the whole group.
        for (const Facts &f : std::as_const(facts)) {
            tildes.insert(FolderPathDisplay::tilde(f.cwd));
            cwds.insert(f.cwd);
        }
        const auto path = [whole = tildes.size() < cwds.size()](
                              const QString &cwd) { return whole ? cwd : FolderPathDisplay::tilde(cwd); };
        const bool namesServer = input.showsServerNames || differ(&Facts::server);
        // Sessions of one title in one folder of one server (two runs of a
        // routine): when each started.
        const bool namesStart = !cwdsDiffer && !differ(&Facts::server);
        // Rebuilds each detail from scratch. Two sessions of one title on one server, in
        // /srv/a/app and /srv/b/app, both showed "app" and now show their paths. If they shared a
        // folder, they would keep "app" and gain their start times.
        for (qsizetype n = 0; n < twins.size(); ++n) {
            QuickOpenRow &row = rows[twins.at(n)];
            const Facts &f = facts.at(n);
            const QString server = namesServer ? detailName(f.serverName) : QString();
            if (row.kind == QuickOpenKind::folder) {
                row.detail = joined({ detailName(path(f.cwd)), server });
            } else {
                const QString folder = cwdsDiffer ? path(f.cwd) : SidebarLayout::folderName(f.cwd);
                // A start time of zero or less counts as unknown and is left out.
                row.detail = joined(
                    { detailName(folder), server, namesStart && f.createdAt > 0 ? startedText(f.createdAt) : QString(),
                        f.isArchived ? QStringLiteral("Archived") : QString() });
            }
        }
    }
}

// Goes through the recent keys first, then through the sessions in input order, until kRecentRows
// rows are filled. Archived sessions can come in only through the recent keys.
QList<QuickOpenRow> emptyQueryRows(const QuickOpenInput &input)
{
    QHash<QString, const QuickOpenInput::Session *> byKey;
    for (const QuickOpenInput::Session &s : input.sessions) {
        if (!byKey.contains(flat(s.key)))
            byKey.insert(flat(s.key), &s);
    }
    QSet<QString> seen;
    // Marking the current session as seen keeps it out of both passes.
    if (input.current)
        seen.insert(flat(*input.current));
    QList<QuickOpenRow> out;
    for (const SessionKey &key : input.recents) {
        if (out.size() >= kRecentRows)
            break;
        // A recent key whose session is no longer in the input finds nothing here and is passed
        // over without using up a row.
        const QuickOpenInput::Session *s = byKey.value(flat(key));
        if (seen.contains(flat(key)) || !s)
            continue;
        seen.insert(flat(key));
        out.append(sessionRow(*s, input));
    }
    for (const QuickOpenInput::Session &s : input.sessions) {
        if (out.size() >= kRecentRows)
            break;
        if (s.isArchived || seen.contains(flat(s.key)))
            continue;
        seen.insert(flat(s.key));
        out.append(sessionRow(s, input));
    }
    tellTwinsApart(out, input);
    return out;
}

} // namespace

// Returns the first, and so best, tier that fits. For the query "log", the title "log" gives 0,
// "login" 1, "fix login" 2, "catalog" 3 and "clone gui" 5; 4 is a hit in a secondary text only.
// The comparison is exact, so callers pass text that is already folded.
std::optional<int> tier(const QString &title, const QString &query, const QStringList &secondary)
{
    if (title == query)
        return 0;
    if (title.startsWith(query))
        return 1;
    if (wordStarts(title, query))
        return 2;
    if (title.contains(query))
        return 3;
    for (const QString &s : secondary) {
        if (s.contains(query))
            return 4;
    }
    // Spaces in the query are ignored for the loosest match: "fx lg" becomes "fxlg", whose letters
    // appear in order in "fix login".
    QString squeezed;
    for (const QChar c : query) {
        if (!c.isSpace())
            squeezed.append(c);
    }
    if (isSubsequence(squeezed, title))
        return 5;
    return std::nullopt;
}

QList<QuickOpenRow> rows(const QuickOpenInput &input, const QString &query)
{
    const QString q = TextFold::normalized(query);
    if (q.isEmpty())
        return emptyQueryRows(input);

    QList<Candidate> candidates;
    // Matching uses folded copies of the texts, while the row keeps its original title for
    // display.
    const auto consider = [&](QuickOpenRow row, const QString &title, const QStringList &secondary) {
        QStringList folded;
        folded.reserve(secondary.size());
        for (const QString &s : secondary)
            folded.append(TextFold::folded(s));
        const std::optional<int> t = tier(TextFold::folded(title), q, folded);
        const qsizetype index = candidates.size();
        if (t)
            candidates.append({ std::move(row), *t, index });
    };
    // Each candidate's index counts the candidates before it, kept or not.
    qsizetype counted = 0;
    const auto add = [&](QuickOpenRow row, const QString &title, const QStringList &secondary) {
        const qsizetype before = candidates.size();
        consider(std::move(row), title, secondary);
        // Growth of the list is the sign that the row was kept. If three rows are tried and the
        // second is rejected, the others carry 0 and 2.
        if (candidates.size() > before)
            candidates.last().index = counted;
        ++counted;
    };

    for (const QuickOpenInput::Session &s : input.sessions) {
        add(sessionRow(s, input), s.title,
            { SidebarLayout::folderName(s.cwd), FolderPathDisplay::tilde(s.cwd), s.serverName });
    }
    // Many sessions can share a folder, so one row is made per server and path. The same path on
    // two servers gives two rows.
    QSet<std::pair<QString, QString>> folders;
    for (const QuickOpenInput::Session &s : input.sessions) {
        const std::pair<QString, QString> key { s.key.server, s.cwd };
        if (folders.contains(key))
            continue;
        folders.insert(key);
        const QString tilde = FolderPathDisplay::tilde(s.cwd);
        QuickOpenRow row;
        row.id = QStringLiteral("folder:") + s.key.server + u'/' + s.cwd;
        row.kind = QuickOpenKind::folder;
        row.title = SidebarLayout::folderName(s.cwd);
        row.detail = joined({ detailName(tilde), input.showsServerNames ? detailName(s.serverName) : QString() });
        row.target = { QuickOpenTarget::Folder { s.key.server, s.cwd } };
        add(row, row.title, { tilde, s.serverName });
    }
    for (const QuickOpenInput::SettingsPageRow &page : input.settingsPages) {
        QuickOpenRow row { QStringLiteral("settings:") + page.id, QuickOpenKind::setting, page.title,
            QStringLiteral("Settings"), false, { page.page }, {} };
        add(row, page.title, {});
    }
    for (const SettingsCatalogEntry &entry : input.settingsEntries) {
        QuickOpenRow row { QStringLiteral("setting:") + entry.id, QuickOpenKind::setting, entry.title,
            QStringLiteral("Settings") + kDot + entry.pageTitle, false, { QuickOpenTarget::Setting { entry.id } }, {} };
        // The caption and synonyms are searched but don't appear in the row, so a setting can be
        // listed for a word the user can't see in it.
        add(row, entry.title, QStringList { entry.caption, entry.pageTitle } + entry.synonyms);
    }
    for (const QuickOpenInput::Command &command : input.commands) {
        QuickOpenRow row { QStringLiteral("command:") + command.name, QuickOpenKind::command, command.title,
            command.shortcutText, false, { QuickOpenTarget::Command { command.name } }, {} };
        add(row, command.title, {});
    }

    // Tier decides first, then the declaration order of QuickOpenKind, then unarchived before
    // archived, then the order of trying. Reordering that enum would therefore change the results.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.row.kind != b.row.kind)
            return int(a.row.kind) < int(b.row.kind);
        if (a.row.isArchived != b.row.isArchived)
            return !a.row.isArchived;
        return a.index < b.index;
    });
    QList<QuickOpenRow> out;
    const qsizetype n = std::min(kQueryRows, candidates.size());
    out.reserve(n);
    // Moving leaves the candidates' rows unspecified, so the candidates must not be read after
    // this loop.
    for (qsizetype i = 0; i < n; ++i)
        out.append(std::move(candidates[i].row));
    tellTwinsApart(out, input);
    return out;
}

// Lists the names of the commands that apply now, in a fixed order. A read-only context without a
// selection leaves just showShortcuts and settings.
QStringList commands(const QuickOpenCommandContext &context)
{
    QStringList out;
    if (!context.isReadOnly)
        out << QStringLiteral("newSession");
    if (context.hasSelection && !context.isBoardOff)
        out << QStringLiteral("togglePane");
    out << QStringLiteral("showShortcuts") << QStringLiteral("settings");
    if (context.hasSelection) {
        out << QStringLiteral("renameSession") << QStringLiteral("copySessionRef");
        if (!context.isReadOnly)
            out << QStringLiteral("archiveSession");
    }
    return out;
}

} // namespace halvery::QuickOpenModel
