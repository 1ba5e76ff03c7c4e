#pragma once

// The rules every copy corner follows, painted in a chat cell or laid over a widget host:
// how long the check mark stays, where the 30-point button sits against its block, and how
// a menu of several commands titles its entries.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// The "copied" state after a copy. Every copy starts its own 1.5-second timer and none is
// cancelled: the first timer to end after the latest copy ends the state. Times are
// milliseconds of the caller's clock, so virtual time drives it in tests.
class CopyConfirmation
{
public:
    static constexpr double kDurationMs = 1500;

    void copied(double nowMs);
    [[nodiscard]] bool isShown(double nowMs) const;
    // When the shown state ends next (for a repaint), none when it is not shown.
    [[nodiscard]] std::optional<double> endsAt(double nowMs) const;
    void reset() { m_copies.clear(); }

private:
    QList<double> m_copies; // the latest few copy times, oldest first
};

namespace CopyCorner {

inline constexpr double kButtonSize = 30; // a 26-point symbol frame with 2 points of inset
inline constexpr double kSymbolFrame = 26;

// The button's top against a block `height` points high: centred on a one-line block, at
// the top of a multi-line one. With `isOneLine` absent, a block over 60 points is multi-line;
// otherwise its first and last baselines decide (more than 0.5 apart: several lines; one
// line above the block's bottom: centred).
[[nodiscard]] double guide(double height, std::optional<bool> isOneLine, double firstBaseline, double lastBaseline);

// "Copy \"<command>\"", the command cut to its first 19 and last 20 characters around "…"
// when it has more than 40 (user-perceived characters).
[[nodiscard]] QString commandTitle(const QString &command);

struct MenuItem
{
    QString title;
    QString text;
    bool operator==(const MenuItem &) const = default;
};
// One entry per command for two or more commands; none otherwise (the button copies).
[[nodiscard]] QList<MenuItem> commandMenu(const QStringList &commands);

} // namespace CopyCorner

} // namespace halvery
