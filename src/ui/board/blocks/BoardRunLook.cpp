/*
 * Pure choices for a command run row: the ink from status and exit code, the note above shortened
 * output and the words for a refused play click.
 */
#include "ui/board/blocks/BoardRunLook.h"

namespace halvery::BoardRunLook {

StatusInk statusInk(const CommandRunState &run)
{
    switch (run.status) {
    case CommandRunStatus::running:
        return StatusInk::tertiary;
    case CommandRunStatus::exited:
        return !run.exitCode || *run.exitCode == 0 ? StatusInk::green : StatusInk::red;
    default:
        return StatusInk::red;
    }
}

QString outputNote(qsizetype hiddenLines, bool truncated)
{
    // A known count wins over the flag: 3 hidden lines read "3 earlier lines left out" even when
    // truncated is set.
    if (hiddenLines >= 1)
        return QStringLiteral("%1 earlier lines left out").arg(hiddenLines);
    return truncated ? QStringLiteral("earlier output left out") : QString();
}

QString refusal(bool boardIsSnapshot)
{
    return boardIsSnapshot ? QStringLiteral("the board shows a snapshot") : QStringLiteral("the session is read-only");
}

} // namespace halvery::BoardRunLook
