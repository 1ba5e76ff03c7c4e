#pragma once

// The rows of the first-run checklist: which row, its badge's kind and
// label, and the caption under it.

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

// In the order the rows are shown.
enum class ChecklistRowID { engine, loginItem, relay, iphone, diagnostics };
enum class ChecklistBadgeKind { checking, done, missing, notUsed };

// The usage-and-crash-report consent as the checklist sees it; `notUsed`:
// the checklist has no consent holder.
enum class DiagnosticsAnswer { notUsed, notAnswered, sharing, notSharing };

struct ChecklistRow
{
    ChecklistRowID id = ChecklistRowID::engine;
    QString title;
    ChecklistBadgeKind kind = ChecklistBadgeKind::checking;
    QString label;
    QString caption;

    bool operator==(const ChecklistRow &) const = default;
};

[[nodiscard]] QString rawValue(ChecklistRowID id);
[[nodiscard]] QString rawValue(ChecklistBadgeKind kind);

} // namespace halvery
