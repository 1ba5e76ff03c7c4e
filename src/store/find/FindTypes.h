#pragma once

// The find model's values: a searchable text of a session (a unit), the steps that make
// a match visible, the identity of one match and one match as find lands on it.

#include "store/shell/ShellTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// One action that makes a hidden text visible.
struct FindRevealStep
{
    enum class Kind { chatItem, subagentPanel, boardSection };
    Kind kind = Kind::chatItem;
    // The chat item (or tool run) to expand, the subagent run's tool-use id, or the
    // board section's title.
    QString text;

    bool operator==(const FindRevealStep &) const = default;

    [[nodiscard]] static FindRevealStep chatItem(const QString &id) { return { Kind::chatItem, id }; }
    [[nodiscard]] static FindRevealStep subagentPanel(const QString &useID) { return { Kind::subagentPanel, useID }; }
    [[nodiscard]] static FindRevealStep boardSection(const QString &title) { return { Kind::boardSection, title }; }
};

// One searchable text exactly as a view shows it, with the key under which that view
// colours its matches, the anchor its list scrolls to and what must open to show it.
struct FindUnit
{
    QString key;
    FindPane pane = FindPane::chat;
    QString text;
    std::optional<QString> anchor;
    QList<FindRevealStep> reveal;
    // Matches starting at or after this UTF-16 offset of `text` also need `partialReveal`.
    std::optional<qsizetype> partialRevealOffset;
    QList<FindRevealStep> partialReveal;
    // The chat item that shows the text and the first item of its chat row (chat only).
    std::optional<QString> itemID;
    std::optional<QString> row;

    bool operator==(const FindUnit &) const = default;
};

// One match: the key of its unit and its index among the query's matches in that text.
struct FindMatchID
{
    QString key;
    int occurrence = 0;
    bool operator==(const FindMatchID &) const = default;
};

struct FindHit
{
    FindMatchID id;
    FindPane pane = FindPane::chat;
    std::optional<QString> anchor;
    QList<FindRevealStep> reveal;
    std::optional<QString> itemID;
    std::optional<QString> row;

    bool operator==(const FindHit &) const = default;
};

} // namespace halvery
