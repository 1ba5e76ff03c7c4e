/*
 * Fills the composer's two permission slots: one callback builds a margin-free host with a card
 * inside, the other finds that card again among the host's direct children and hands it new
 * inputs. The child tree is their only link, so the card must stay a direct child of the host.
 */
#include "ui/composer/PermissionCardSlot.h"

#include "ui/composer/ComposerSlots.h"
#include "ui/composer/PermissionCard.h"

#include <QtWidgets/QVBoxLayout>

namespace halvery {

void PermissionCardSlot::install(ComposerSlots &slots)
{
    slots.permissionCard = [](const ComposerSlotContext &context, const PermissionCardInputs &inputs) -> QWidget * {
        auto *host = new QWidget(context.parent);
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The composer shows only the first request, so its card owns the keys.
        layout->addWidget(
            new PermissionCard(inputs.request, true, inputs.isDisabled, inputs.sessionFolder, inputs.onAnswer, host));
        return host;
    };
    slots.updatePermissionCard = [](QWidget *host, const PermissionCardInputs &inputs) {
        auto *card = host->findChild<PermissionCard *>(QString(), Qt::FindDirectChildrenOnly);
        if (!card)
            return;
        // The answer callback is set at creation only; updates leave it as it was.
        card->setRequest(inputs.request);
        card->setSessionFolder(inputs.sessionFolder);
        card->setDisabled(inputs.isDisabled);
    };
}

} // namespace halvery
