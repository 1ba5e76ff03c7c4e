#pragma once

// What every chat cell needs of the pane around it: the store and shell objects (compared
// by identity), the typography, appearance, accent, find highlight and single-pane flag,
// the link action and the earlier-page action. Cells keep their layouts while the
// environment they were laid out with compares equal; the actions take no part in
// equality.

#include "ui/kit/FindHighlight.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class AppStore;

class ShellState;
class Clock;

struct ChatCellEnvironment
{
    AppStore *store = nullptr;
    ShellState *shell = nullptr;
    AppTypography typography;
    bool animationsEnabled = true;
    QColor accent;
    FindHighlight findHighlight;
    bool singlePaneLayout = false;
    bool isDark = false;
    // Raised when chat images arrive or fail: thumbnails lay out again.
    qint64 imageRevision = 0;

    std::function<void(const QUrl &)> openURL;
    std::function<void()> onShowEarlier;
    // The list's clock (copy confirmations); takes no part in equality.
    Clock *clock = nullptr;

    bool operator==(const ChatCellEnvironment &other) const
    {
        return equalsApartFromImages(other) && imageRevision == other.imageRevision;
    }
    // Equal for every row that shows no images.
    [[nodiscard]] bool equalsApartFromImages(const ChatCellEnvironment &other) const
    {
        return store == other.store && shell == other.shell && typography == other.typography
            && animationsEnabled == other.animationsEnabled && accent == other.accent
            && findHighlight == other.findHighlight && singlePaneLayout == other.singlePaneLayout
            && isDark == other.isDark;
    }

    // Equal but for the find highlight, which rows draw over their texts as they are.
    [[nodiscard]] bool equalsApartFromFind(const ChatCellEnvironment &other) const
    {
        ChatCellEnvironment same = other;
        same.findHighlight = findHighlight;
        return *this == same;
    }

    // The environment's typography as the height cache keys it.
    [[nodiscard]] QString typographyKey() const;
    // Body text size in points (13 when the base size is not positive) times the scale.
    [[nodiscard]] double bodySize() const;
};

// Where a link clicked in the chat goes: http, https and mailto to the desktop, the app's
// own scheme to its route, and any other scheme only after the person agreed to open the
// full address shown to them.
namespace ChatLinks {
void open(const QUrl &url, QWidget *parent);
// The question asked before an unknown scheme opens; none for the schemes that need none.
[[nodiscard]] std::optional<QString> confirmationText(const QUrl &url);
} // namespace ChatLinks

} // namespace halvery
