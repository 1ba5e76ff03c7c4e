#pragma once

// What every board row needs of the pane around it, carried into the list's
// cells: the store, shell and session state (compared by identity), the
// window's board keyboard focus, the typographies, the drawing context, the
// layout flags and the look (colour scheme, accent, animations, find
// highlight). A cell keeps its layout while the environment compares equal.

#include "store/board/BoardExtrasStrip.h"
#include "ui/board/BoardDrawContext.h"
#include "ui/board/BoardTypography.h"
#include "ui/kit/FindHighlight.h"

#include <QtGui/QColor>

namespace halvery {

class AppStore;
class BoardKeyboardFocus;
class SessionLinkOpener;
class SessionState;
class ShellState;

struct BoardCellEnvironment
{
    AppStore *store = nullptr;
    ShellState *shell = nullptr;
    SessionState *state = nullptr;
    QString sessionID;
    BoardKeyboardFocus *boardKeys = nullptr;
    // Opens session links; takes no part in equality.
    SessionLinkOpener *sessionLinks = nullptr;
    std::optional<BoardExtraSlot> openExtra;
    AppTypography typography;
    BoardTypography boardTypography;
    BoardDrawContext draw;
    bool singlePaneLayout = false;
    bool boardAloneColumn = false;
    bool isDark = false;
    bool animationsEnabled = true;
    // The server opens changed files in its editor (it does not list "openFile" as unavailable).
    bool opensFilesInEditor = true;
    QColor accent;
    FindHighlight findHighlight;

    bool operator==(const BoardCellEnvironment &o) const
    {
        return store == o.store && shell == o.shell && state == o.state && sessionID == o.sessionID
            && boardKeys == o.boardKeys && openExtra == o.openExtra && typography == o.typography
            && boardTypography == o.boardTypography && draw == o.draw && singlePaneLayout == o.singlePaneLayout
            && boardAloneColumn == o.boardAloneColumn && isDark == o.isDark
            && animationsEnabled == o.animationsEnabled && opensFilesInEditor == o.opensFilesInEditor && accent == o.accent && findHighlight == o.findHighlight;
    }

    [[nodiscard]] bool isAlone() const { return singlePaneLayout || boardAloneColumn; }
    // The board's scaled body size (15 unless the user set one).
    [[nodiscard]] double bodySize() const { return boardTypography.bodySize(); }
    // "family|body|measure|size": what row heights depend on in the typography.
    [[nodiscard]] QString typographyKey() const;
    // "<editing>|<read-only>".
    [[nodiscard]] QString layoutKey(bool isEditing) const;
};

} // namespace halvery
