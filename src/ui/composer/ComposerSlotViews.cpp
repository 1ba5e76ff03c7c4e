/*
 * Fills four composer slots with widget factories and puts a compact sheet factory in front of the
 * window's earlier one; each factory takes its store, shell and parent from the context it is
 * called with, not from install time.
 */
#include "ui/composer/ComposerSlotViews.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "ui/composer/CompactSheet.h"
#include "ui/composer/ComposerConfirmations.h"
#include "ui/composer/ComposerOptionsRow.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/composer/DraftFilesStrip.h"
#include "ui/composer/DraftImagesStrip.h"
#include "ui/shell/ShellViewFactories.h"

namespace halvery::ComposerSlotViews {

void install(ComposerSlots &slots)
{
    slots.confirmations = [](const ComposerSlotContext &c) -> QWidget * {
        return new ComposerConfirmations(c.store, c.shell, c.sessionID, c.parent);
    };
    slots.optionsRow = [](const ComposerSlotContext &c) -> QWidget * {
        return new ComposerOptionsRow(c.store, c.shell, c.sessionID, c.parent);
    };
    slots.imagesStrip = [](const ComposerSlotContext &c) -> QWidget * {
        return new DraftImagesStrip(c.store, c.sessionID, c.parent);
    };
    slots.filesStrip
        = [](const ComposerSlotContext &c) -> QWidget * { return new DraftFilesStrip(c.store, c.sessionID, c.parent); };
}

void installSheet(ShellViewFactories &factories)
{
    // Copied before the assignment below replaces it: the new factory holds the old one and hands
    // it the kinds it does not build.
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::compact) {
            if (CompactSheetModel *model = context.shell.compactSheet())
                return new CompactSheet(*model, context.store, &context.shell, context.parent);
        }
        // A compact sheet request also ends here when the shell has no model for it; without an
        // earlier factory the answer is null.
        return previous ? previous(context, kind) : nullptr;
    };
}

} // namespace halvery::ComposerSlotViews
