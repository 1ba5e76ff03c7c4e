/*
 * Decides what the keyboard does in the new-session list without doing it. stops() flattens the
 * visible parts into one ordered list, entryStop() chooses where focus enters it, and press()
 * turns a key into an outcome for the caller to carry out. Nothing is stored between calls, so
 * focus and list are handed in each time and should describe the same moment.
 */
#include "store/newsession/NewSessionKeyboard.h"

namespace halvery::NewSessionKeyboard {

using Outcome = NewSessionKeyOutcome;
using Kind = NewSessionStop::Kind;

QList<NewSessionStop> stops(const NewSessionStopInput &input)
{
    // The order of the appends is the order in which up and down walk the stops.
    QList<NewSessionStop> list;
    if (input.showsScratch)
        list.append(NewSessionStop::scratch());
    if (input.showsRoutine)
        list.append(NewSessionStop::routine());
    if (input.typedPath)
        list.append(NewSessionStop::typedPath(*input.typedPath));
    for (const QString &path : input.recents)
        list.append(NewSessionStop::recent(path));
    if (input.showsMore)
        list.append(NewSessionStop::showMore());
    if (input.browsePath)
        list.append(NewSessionStop::pathBar(*input.browsePath));
    for (const QString &path : input.browseRows)
        list.append(NewSessionStop::browse(path));
    return list;
}

std::optional<NewSessionStop> entryStop(
    const QList<NewSessionStop> &stops, const std::optional<QString> &pickedFolder, const QString &query)
{
    if (stops.isEmpty())
        return std::nullopt;
    // While a search is typed the picked folder is ignored and the first stop with a path is
    // taken; a query of blanks counts as no search.
    if (!query.trimmed().isEmpty()) {
        for (const NewSessionStop &stop : stops) {
            if (stop.carriesPath())
                return stop;
        }
        return stops.first();
    }
    if (!pickedFolder)
        return stops.first();
    for (const NewSessionStop &stop : stops) {
        // The path bar is left out although it holds a path too, so focus does not enter there on
        // a match.
        if ((stop.kind == Kind::typedPath || stop.kind == Kind::recent || stop.kind == Kind::browse)
            && stop.path == *pickedFolder)
            return stop;
    }
    return stops.first();
}

NewSessionKeyOutcome press(NewSessionKey key, const std::optional<NewSessionStop> &focused,
    const QList<NewSessionStop> &stops, bool isInsideFolder)
{
    // -1 stands both for no focus and for a focused stop that has left the list; each case below
    // must rule it out before indexing.
    const qsizetype at = focused ? stops.indexOf(*focused) : -1;
    switch (key) {
    case NewSessionKey::up:
        // Up from the first stop, or without a focus, leaves the list.
        if (at <= 0)
            return { Outcome::LeaveList {} };
        return { Outcome::Focus { stops[at - 1] } };
    case NewSessionKey::down:
        if (stops.isEmpty())
            return {};
        // Without a valid focus, down enters at the top.
        if (at < 0)
            return { Outcome::Focus { stops.first() } };
        // The last stop does not wrap round; an empty outcome means that nothing happens.
        if (at == stops.size() - 1)
            return {};
        return { Outcome::Focus { stops[at + 1] } };
    case NewSessionKey::left:
        if (!isInsideFolder || at < 0)
            return {};
        // Left goes up a folder only from the browser's own stops, and not from a recent folder or
        // another row.
        if (stops[at].kind == Kind::pathBar || stops[at].kind == Kind::browse)
            return { Outcome::LeaveBrowseFolder {} };
        return {};
    case NewSessionKey::right:
        // Right opens browse rows only; enter below runs whichever stop has the focus.
        if (at >= 0 && stops[at].kind == Kind::browse)
            return { Outcome::Descend { stops[at].path } };
        return {};
    case NewSessionKey::enter:
        if (at < 0)
            return {};
        return { Outcome::Run { stops[at] } };
    }
    return {};
}

} // namespace halvery::NewSessionKeyboard
