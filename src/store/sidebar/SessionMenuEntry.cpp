/*
 * Defines how a menu entry compares, hashes, reads and is enabled, and puts the entries of the two
 * session menus in order. An entry is a kind plus at most one payload, and each method switches on
 * the kind to decide which payload counts. The row menu wraps the title menu, which in turn
 * includes the shared compact entries, so a change to an inner list shows up in the outer ones.
 * Builders choose entries by the session's state but do not test whether they are enabled; that is
 * a separate question to isEnabled().
 */
#include "store/sidebar/SessionMenuEntry.h"

namespace halvery {

using Kind = SessionMenuEntry::Kind;

// Fields that do not belong to the kind are ignored: two rename entries are equal whatever their
// isPinned says, and all dividers equal each other.
bool SessionMenuEntry::operator==(const SessionMenuEntry &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::copy:
        return item == other.item;
    case Kind::compact:
        return action == other.action;
    case Kind::pin:
        return isPinned == other.isPinned;
    default:
        return true;
    }
}

// Has to follow operator==: hashing a field that the comparison ignores would give equal entries
// different hashes and break lookups in a QSet or QHash. A new kind with a payload needs a case in
// both.
size_t qHash(const SessionMenuEntry &entry, size_t seed)
{
    // The global scope is spelled out because this function's own name hides Qt's overloads inside
    // the namespace.
    size_t h = ::qHash(int(entry.kind), seed);
    switch (entry.kind) {
    case Kind::copy:
        return ::qHash(entry.item.payload, ::qHash(int(entry.item.kind), h));
    case Kind::compact:
        return ::qHash(int(entry.action), h);
    case Kind::pin:
        return ::qHash(entry.isPinned, h);
    default:
        return h;
    }
}

QString SessionMenuEntry::title() const
{
    switch (kind) {
    case Kind::openInNewWindow:
        return QStringLiteral("Open in New Window");
    case Kind::rename:
        return QStringLiteral("Rename Session");
    case Kind::generateName:
        return QStringLiteral("Generate Name");
    case Kind::copy:
        return item.title();
    case Kind::compact:
        return action == CompactAction::copy ? QStringLiteral("Copy compact summary")
                                             : QStringLiteral("Continue in a new session");
    case Kind::board:
        return QStringLiteral("Board");
    case Kind::pin:
        // Names what the click will do, the opposite of the current state: a pinned session reads
        // Unpin. The symbol below follows the same rule.
        return isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin");
    case Kind::archive:
        return QStringLiteral("Archive");
    case Kind::unarchive:
        return QStringLiteral("Unarchive");
    case Kind::remove:
        return QStringLiteral("Delete\u2026");
    case Kind::divider:
        break;
    }
    return {};
}

QString SessionMenuEntry::systemImage() const
{
    switch (kind) {
    case Kind::openInNewWindow:
        return QStringLiteral("macwindow.badge.plus");
    case Kind::rename:
        return QStringLiteral("pencil");
    case Kind::generateName:
        return QStringLiteral("sparkles");
    case Kind::copy:
        // A copy entry's symbol depends on what is copied, so a new copy kind needs a case here;
        // without one it gets an empty name.
        switch (item.kind) {
        case SessionCopyItem::Kind::sessionRef:
            return QStringLiteral("doc.on.doc");
        case SessionCopyItem::Kind::claudeCodeID:
        case SessionCopyItem::Kind::agentID:
            return QStringLiteral("number");
        case SessionCopyItem::Kind::boardPath:
        case SessionCopyItem::Kind::agentTranscript:
            return QStringLiteral("doc.text");
        }
        return {};
    case Kind::compact:
        return action == CompactAction::copy ? QStringLiteral("doc.on.doc") : QStringLiteral("arrow.turn.down.right");
    case Kind::board:
        return QStringLiteral("rectangle.split.2x1");
    case Kind::pin:
        return isPinned ? QStringLiteral("pin.slash") : QStringLiteral("pin");
    case Kind::archive:
        return QStringLiteral("archivebox");
    case Kind::unarchive:
        return QStringLiteral("tray.and.arrow.up");
    case Kind::remove:
        return QStringLiteral("trash");
    case Kind::divider:
        break;
    }
    return {};
}

bool SessionMenuEntry::isEnabled(const SessionInfo &session, bool isReadOnly) const
{
    switch (kind) {
    case Kind::copy:
    case Kind::openInNewWindow:
    case Kind::divider:
        return true;
    case Kind::compact:
        // Disabled only when the session is known to have had no turn and also has no reply. An
        // unset noTurnYet counts as false, and a reply time enables the entry even when noTurnYet
        // is true.
        if (session.noTurnYet.value_or(false) && !session.lastReplyAt)
            return false;
        return !isReadOnly;
    case Kind::rename:
    case Kind::generateName:
        return !isReadOnly && session.status != SessionStatus::ended;
    case Kind::pin:
    case Kind::board:
    case Kind::archive:
    case Kind::unarchive:
    case Kind::remove:
        return !isReadOnly;
    }
    return false;
}

namespace SessionMenuEntries {

const QList<SessionMenuEntry> &compactEntries()
{
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // later callers.
    static const QList<SessionMenuEntry> entries { SessionMenuEntry::compact(CompactAction::copy),
        SessionMenuEntry::compact(CompactAction::continueInNewSession) };
    return entries;
}

QList<SessionMenuEntry> titleMenu(const QList<SessionCopyItem> &copies, const SessionInfo &session)
{
    const SessionMenuEntry divider = SessionMenuEntry::of(Kind::divider);
    QList<SessionMenuEntry> entries { SessionMenuEntry::of(Kind::rename), SessionMenuEntry::of(Kind::generateName),
        divider };
    for (const SessionCopyItem &item : copies)
        entries.append(SessionMenuEntry::copy(item));
    entries.append(divider);
    entries.append(compactEntries());
    // An ended session gets neither Board nor the divider before it, so the menu never ends in a
    // divider.
    if (session.status != SessionStatus::ended) {
        entries.append(divider);
        entries.append(SessionMenuEntry::of(Kind::board));
    }
    return entries;
}

// For a live, unarchived session with one copy item and no window entry, this gives twelve
// entries: Rename, Generate Name, divider, the copy, divider, two compact entries, divider, Board,
// divider, Pin, Archive.
QList<SessionMenuEntry> rowMenu(
    const QList<SessionCopyItem> &copies, const SessionInfo &session, bool opensWindows, bool isPinned)
{
    const SessionMenuEntry divider = SessionMenuEntry::of(Kind::divider);
    QList<SessionMenuEntry> entries;
    if (opensWindows)
        entries << SessionMenuEntry::of(Kind::openInNewWindow) << divider;
    entries.append(titleMenu(copies, session));
    entries.append(divider);
    const bool ended = session.status == SessionStatus::ended;
    // Pin is offered only while the session is not archived. Archive and Unarchive are for
    // sessions that have not ended; an ended one gets Delete in their place.
    if (!session.archivedAt) {
        entries.append(SessionMenuEntry::pin(isPinned));
        entries.append(SessionMenuEntry::of(ended ? Kind::remove : Kind::archive));
    } else if (ended) {
        entries.append(SessionMenuEntry::of(Kind::remove));
    } else {
        entries << SessionMenuEntry::of(Kind::unarchive) << SessionMenuEntry::of(Kind::remove);
    }
    return entries;
}

} // namespace SessionMenuEntries

} // namespace halvery
