#pragma once

// The footer line under an agent reply: the turn's caption on the left, and on the right the
// glyph buttons that copy the reply, branch a new session from it and rewind the session to
// the prompt after it. The latest reply shows its buttons always; earlier ones while the
// pointer is over the reply, while one of its buttons has keyboard focus, while the window
// asks for it (the hover override) or for 1.5 s after a copy. Painted inside the reply's cell:
// each button is the kit's footer glyph button, with a faint fill under the pointer.

#include "ui/chat/rows/ReplyActions.h"
#include "ui/kit/FooterGlyphButton.h"

#include <QtCore/QRectF>

class QPainter;

namespace halvery {

class ReplyActionRow
{
public:
    static constexpr double kLineHeight = 22;
    static constexpr double kButtonSide = FooterGlyphButton::kSide;
    static constexpr double kButtonSpacing = 4;

    struct Button
    {
        ReplyActionFocus action = ReplyActionFocus::copy;
        QRectF rect;
        // Its title, symbol and hover help.
        FooterGlyphButton glyph;
        // What it is read as: the glyph's title, "Copied" after a copy.
        QString label;
        QString identifier; // "chat.reply-copy", "chat.reply-fork", "chat.reply-rewind"
    };

    // Whether the footer line exists: a turn footer, or a slot other than absent.
    [[nodiscard]] static bool hasLine(const ReplyActions &actions, bool hasTurnFooter)
    {
        return hasTurnFooter || actions.slot != ReplyActionSlot::absent;
    }
    // Whether the buttons show (never for reserved and absent).
    [[nodiscard]] static bool isShown(
        ReplyActionSlot slot, bool isHovered, bool isOverrideHovering, bool hasFocus, bool didCopy);

    // The buttons of `actions`, right-aligned in `line`, in Tab order; none for the slots
    // that show no buttons.
    [[nodiscard]] static QList<Button> buttons(const ReplyActions &actions, const QRectF &line, bool isConfirming);
    // The width the buttons take.
    [[nodiscard]] static double width(const ReplyActions &actions);
    // Loads the buttons' symbols ahead of the first paint that shows them (a list being
    // set up), so a streamed reply that first shows one does not parse it.
    static void loadSymbols();

    // `hovered` and `pressed` index `buttons` (-1: none).
    static void paint(QPainter &painter, const QList<Button> &buttons, int hovered, int pressed, bool isDark);
};

} // namespace halvery
