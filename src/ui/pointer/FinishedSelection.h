#pragma once

// What a painted list does with a selection the user has just made (a drag, a
// double or triple click, a shift-click that extends it): on a desktop with a
// primary selection (X11) the text becomes it, so a middle click pastes it
// elsewhere; and with copy on select ("copyOnSelect") on, it goes on the
// clipboard, once per selection. Text widgets do both themselves; the chat
// and the board, which paint their text, keep one of these each.

#include <QtCore/QString>

#include <optional>

namespace halvery {

class FinishedSelection
{
public:
    // A gesture ended with `text` selected (empty: the selection is gone).
    void finished(const QString &text);

private:
    // The text copy on select last put on the clipboard: the same selection
    // made again is not copied again until one without it came in between.
    std::optional<QString> m_lastCopied;
};

} // namespace halvery
