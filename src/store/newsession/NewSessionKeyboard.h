#pragma once

// The keyboard stops of the new-session folder column and what each key
// does there: the stops in column order, the stop at which Down enters the
// list, and the outcome of a key on the focused stop. Pure functions; the
// sheet applies the outcomes.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace halvery {

// One row of the column that can take the keyboard focus.
struct NewSessionStop
{
    enum class Kind { scratch, routine, typedPath, recent, showMore, pathBar, browse };

    Kind kind = Kind::scratch;
    // The row's folder (typedPath, recent, pathBar: the browsed folder,
    // browse); empty for the others.
    QString path;

    static NewSessionStop scratch() { return { Kind::scratch, {} }; }
    static NewSessionStop routine() { return { Kind::routine, {} }; }
    static NewSessionStop typedPath(QString p) { return { Kind::typedPath, std::move(p) }; }
    static NewSessionStop recent(QString p) { return { Kind::recent, std::move(p) }; }
    static NewSessionStop showMore() { return { Kind::showMore, {} }; }
    static NewSessionStop pathBar(QString p) { return { Kind::pathBar, std::move(p) }; }
    static NewSessionStop browse(QString p) { return { Kind::browse, std::move(p) }; }

    [[nodiscard]] bool carriesPath() const
    {
        return kind == Kind::typedPath || kind == Kind::recent || kind == Kind::pathBar || kind == Kind::browse;
    }

    bool operator==(const NewSessionStop &) const = default;
};

[[nodiscard]] inline size_t qHash(const NewSessionStop &stop, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(stop.kind), stop.path);
}

// What the column shows, as far as its stops go.
struct NewSessionStopInput
{
    bool showsScratch = false;
    bool showsRoutine = false;
    std::optional<QString> typedPath;
    QStringList recents;
    bool showsMore = false;
    // The browsed folder; none while the browser is at its starting folder.
    std::optional<QString> browsePath;
    QStringList browseRows;

    bool operator==(const NewSessionStopInput &) const = default;
};

enum class NewSessionKey { up, down, left, right, enter };

// What a key asks for.
struct NewSessionKeyOutcome
{
    struct Focus
    {
        NewSessionStop stop;
        bool operator==(const Focus &) const = default;
    };
    struct Descend
    {
        QString path;
        bool operator==(const Descend &) const = default;
    };
    struct Run
    {
        NewSessionStop stop;
        bool operator==(const Run &) const = default;
    };
    struct LeaveList
    {
        bool operator==(const LeaveList &) const = default;
    };
    struct LeaveBrowseFolder
    {
        bool operator==(const LeaveBrowseFolder &) const = default;
    };
    struct None
    {
        bool operator==(const None &) const = default;
    };

    std::variant<None, Focus, Descend, Run, LeaveList, LeaveBrowseFolder> value;

    [[nodiscard]] bool isHandled() const { return !std::holds_alternative<None>(value); }
    bool operator==(const NewSessionKeyOutcome &) const = default;
};

namespace NewSessionKeyboard {

// scratch, routine, typed path, recents, show more, path bar, browser rows.
[[nodiscard]] QList<NewSessionStop> stops(const NewSessionStopInput &input);
// Where Down from the search field lands: with a query, the first stop
// with a path (else the first stop); without, the picked folder's row
// (typed, recent or browser, never the path bar), else the first stop.
[[nodiscard]] std::optional<NewSessionStop> entryStop(
    const QList<NewSessionStop> &stops, const std::optional<QString> &pickedFolder, const QString &query);
// No wrap-around; a focused stop not in the list counts as no focus.
[[nodiscard]] NewSessionKeyOutcome press(NewSessionKey key, const std::optional<NewSessionStop> &focused,
    const QList<NewSessionStop> &stops, bool isInsideFolder);

} // namespace NewSessionKeyboard

} // namespace halvery
