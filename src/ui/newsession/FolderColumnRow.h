#pragma once

// One row of the new-session folder column, as the column paints it: the
// shortcut rows, section headers, the typed-path spinner, folder rows
// (typed, recent, browsed), caption and error lines, "Show more" and the
// browser's path bar. Rows are values rebuilt from the sheet's state; the
// column keeps their measured heights per width.

#include "net/text/MarkedText.h"
#include "store/newsession/NewSessionKeyboard.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct FolderColumnRow
{
    enum class Kind { shortcut, header, progress, folder, caption, retry, showMore, pathBar };

    Kind kind = Kind::caption;
    // The keyboard stop the row stands for, when it is one.
    std::optional<NewSessionStop> stop;
    // shortcut: title, subtitle, symbol; header, caption, retry: title;
    // showMore: title ("Show more (3)").
    QString title;
    QString subtitle;
    QString symbol;
    FolderEntry folder;
    // folder: its name and path as the row shows them, marked.
    MarkedText name;
    MarkedText path;
    bool showsPath = false;
    bool showsChevron = false;
    bool isSelected = false;
    bool isFocused = false;
    bool isEnabled = true;
    bool isError = false; // caption in red
    bool showsSpinner = false; // header of a listing under way
    // pathBar: the crumbs, "~" first; the last is the current folder.
    QList<MarkedText> crumbs;

    bool operator==(const FolderColumnRow &) const = default;

    // The folder of a folder row, with its shown name and path.
    void setFolder(const FolderEntry &entry);

    // What the row's height depends on besides the width.
    [[nodiscard]] QString measureKey() const;
};

// The part of a row a click lands on.
struct FolderColumnHit
{
    enum class Part { row, tryAgain, up, crumb, bar };
    qsizetype row = -1;
    Part part = Part::row;
    qsizetype level = 0; // crumb

    bool operator==(const FolderColumnHit &) const = default;
};

} // namespace halvery
