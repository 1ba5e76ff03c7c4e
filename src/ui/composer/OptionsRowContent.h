#pragma once

// What the composer's options row shows at a width: nine flags, and the
// five steps from the fullest to the leanest (labels, reply time, agent and
// cache clock are given up in that order); plus the row's pure texts.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct OptionsRowContent
{
    bool showsLabels = true;
    bool showsHost = true;
    bool showsWorktree = true;
    bool showsCost = true;
    bool showsReplyTime = true;
    bool showsCacheClock = true;
    bool showsContext = true;
    bool showsEffort = true;
    bool showsAgent = true;

    bool operator==(const OptionsRowContent &) const = default;

    // The argument changes nothing on the desktop.
    [[nodiscard]] static const QList<OptionsRowContent> &steps(bool isCompactWidth = false);
};

namespace OptionsRowTexts {

// "Local" for loopback and anything that is not an http(s) URL with a host;
// "Relay" for a relayed server; an address literal as written; else the
// host's first label, lower-cased.
[[nodiscard]] QString hostLabel(const QString &serverURL);
// The name after a "<x>.worktrees" folder, or after ".claude/worktrees".
[[nodiscard]] std::optional<QString> worktreeName(const QString &cwd);
// "Effort" or "Effort: Xhigh".
[[nodiscard]] QString effortHelp(const std::optional<QString> &effortTitle);
// The context budget preference held to 10,000–2,000,000 tokens.
[[nodiscard]] qint64 budgetTokens(qint64 setting);

} // namespace OptionsRowTexts

} // namespace halvery
