#pragma once

// Tells the store and the session's unseen-update arrows which board lines a
// view has on screen: when first shown, and again when its lines or the
// board's version (`updatedAt`) change. Nothing is reported for no lines.

#include "ui/board/BoardDrawContext.h"

#include <optional>

namespace halvery {

class AppStore;
class BoardUnseenArrows;

class SeenReporter
{
public:
    // True when it reported (the lines or the board version are new).
    bool report(const QList<qint64> &lines, const BoardDrawContext &draw, AppStore &store, BoardUnseenArrows &arrows);

private:
    std::optional<QList<qint64>> m_lines;
    double m_updatedAt = 0;
};

} // namespace halvery
