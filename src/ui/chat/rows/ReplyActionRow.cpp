/*
 * Decides when the actions of a reply are visible, and lays out and paints their glyph buttons
 * from the arguments alone. buttonCount settles how many buttons the slot and actions allow; width
 * and buttons both build on it, and paint draws the list that buttons returned. Hover and press
 * are passed as indices into that list.
 */
#include "ui/chat/rows/ReplyActionRow.h"

#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

// For onHover any one reason is enough; didCopy keeps the row visible after a copy even when the
// pointer has left.
bool ReplyActionRow::isShown(ReplyActionSlot slot, bool isHovered, bool isOverrideHovering, bool hasFocus, bool didCopy)
{
    switch (slot) {
    case ReplyActionSlot::reserved:
    case ReplyActionSlot::absent:
        return false;
    case ReplyActionSlot::always:
        return true;
    case ReplyActionSlot::onHover:
        return isHovered || isOverrideHovering || hasFocus || didCopy;
    }
    return false;
}

// Must agree with the buttons built below, because width uses this count to find where the row
// starts. An onHover slot counts even while hidden, so its width does not change on hover.
static int buttonCount(const ReplyActions &actions)
{
    if (actions.slot != ReplyActionSlot::always && actions.slot != ReplyActionSlot::onHover)
        return 0;
    return 1 + (actions.canFork ? 1 : 0) + (actions.rewindTargetID ? 1 : 0);
}

double ReplyActionRow::width(const ReplyActions &actions)
{
    const int count = buttonCount(actions);
    // Gaps lie only between buttons: three sides and two gaps for three buttons. Zero is handled
    // apart, as the formula would give a negative gap.
    return count == 0 ? 0 : count * kButtonSide + (count - 1) * kButtonSpacing;
}

QList<ReplyActionRow::Button> ReplyActionRow::buttons(
    const ReplyActions &actions, const QRectF &line, bool isConfirming)
{
    QList<Button> out;
    if (buttonCount(actions) == 0)
        return out;
    // Copy is present whenever the row has buttons. While confirming, its glyph and help change
    // but its identifier stays the same.
    out << Button { ReplyActionFocus::copy, {},
        FooterGlyphButton { QStringLiteral("Copy Reply"),
            isConfirming ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), ButtonHelp::copyReply },
        isConfirming ? QStringLiteral("Copied") : QStringLiteral("Copy Reply"), QStringLiteral("chat.reply-copy") };
    if (actions.canFork)
        out << Button { ReplyActionFocus::fork, {},
            FooterGlyphButton {
                QStringLiteral("Branch from Here"), QStringLiteral("arrow.triangle.branch"), ButtonHelp::forkFromHere },
            QStringLiteral("Branch from Here"), QStringLiteral("chat.reply-fork") };
    if (actions.rewindTargetID)
        out << Button { ReplyActionFocus::rewind, {},
            FooterGlyphButton {
                QStringLiteral("Rewind to Here"), QStringLiteral("arrow.uturn.backward"), ButtonHelp::rewindToHere },
            QStringLiteral("Rewind to Here"), QStringLiteral("chat.reply-rewind") };
    // The row ends at the line's right edge, so a missing action moves the remaining buttons right
    // instead of leaving a hole.
    double x = line.right() - width(actions);
    const double y = line.top() + (line.height() - kButtonSide) / 2;
    // The rectangles are filled in last, once the list is complete.
    for (Button &button : out) {
        button.rect = QRectF(x, y, kButtonSide, kButtonSide);
        x += kButtonSide + kButtonSpacing;
    }
    return out;
}

// Looks up each glyph that buttons can use and drops the answer; a glyph added there belongs in
// this list too.
void ReplyActionRow::loadSymbols()
{
    for (const char *name : { "doc.on.doc", "checkmark", "arrow.triangle.branch", "arrow.uturn.backward" })
        (void)Symbols::has(QString::fromLatin1(name));
}

// An index outside the list, such as -1, highlights nothing.
void ReplyActionRow::paint(QPainter &painter, const QList<Button> &buttons, int hovered, int pressed, bool isDark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < buttons.size(); ++i) {
        const Button &button = buttons[i];
        // The tint is drawn before the glyph so that it lies behind it.
        if (i == hovered) {
            QColor fill = AppPalette::system(SystemColor::label, isDark);
            fill.setAlphaF(0.07f);
            QPainterPath path;
            path.addRoundedRect(button.rect, 5, 5);
            painter.fillPath(path, fill);
        }
        button.glyph.paint(painter, button.rect, true, i == pressed, isDark);
    }
    painter.restore();
}

} // namespace halvery
