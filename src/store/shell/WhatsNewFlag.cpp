/*
 * Finds or creates the flag as a named direct child of the shell state, so each window has its own
 * and it is destroyed with its parent.
 */
#include "store/shell/WhatsNewFlag.h"

#include "store/shell/ShellState.h"

namespace halvery {

namespace {
const QString kName = QStringLiteral("shell.whatsNew");
} // namespace

WhatsNewFlag &WhatsNewFlag::of(ShellState &shell)
{
    if (auto *flag = shell.findChild<WhatsNewFlag *>(kName, Qt::FindDirectChildrenOnly))
        return *flag;
    auto *flag = new WhatsNewFlag(&shell);
    flag->setObjectName(kName);
    return *flag;
}

// Asking does not create the flag: a missing one counts as not shown.
bool WhatsNewFlag::isShown(const ShellState &shell)
{
    const auto *flag = shell.findChild<WhatsNewFlag *>(kName, Qt::FindDirectChildrenOnly);
    return flag && flag->shown();
}

void WhatsNewFlag::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

} // namespace halvery
