#pragma once

// One entry of a run panel's copy menu: its id, title, symbol, the reference
// it copies (when it copies one) and what choosing it does. Entries compare by
// id, title and copied item; the symbol and the action take no part.

#include "store/session/SessionCopyItem.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace halvery {

struct RunPanelMenuItem
{
    QString id;
    QString title;
    QString systemImage;
    std::optional<SessionCopyItem> copied;
    std::function<void()> action;

    bool operator==(const RunPanelMenuItem &other) const
    {
        return id == other.id && title == other.title && copied == other.copied;
    }

    // Copies one reference: a session reference as its mention form (the
    // reference itself when it has none), anything else as it stands.
    [[nodiscard]] static RunPanelMenuItem copy(const SessionCopyItem &item);
    // "Copy output": copies what `text` gives when chosen (empty text for none).
    [[nodiscard]] static RunPanelMenuItem copyOutput(std::function<std::optional<QString>()> text);
};

} // namespace halvery
