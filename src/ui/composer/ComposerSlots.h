#pragma once

// The views other features build into the composer pane: the permission
// card, the subagent strip, the confirmation cards, the prompt-cache note,
// the options row and the draft's image and file strips. A feature plugs its view in by setting the factory in
// ComposerSlots::shared(); an unset factory leaves an empty widget with the
// slot's object name. The picks tray comes from the shell's own slot.

#include "wire/session/PermissionRequest.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class AppStore;
class ShellState;

struct ComposerSlotContext
{
    AppStore &store;
    ShellState &shell;
    QString sessionID;
    QWidget *parent = nullptr;
};

struct PermissionCardInputs
{
    PermissionRequest request;
    bool isDisabled = false;
    std::optional<QString> sessionFolder;
    std::function<void(bool allow)> onAnswer;
};

struct ComposerSlots
{
    using Slot = std::function<QWidget *(const ComposerSlotContext &)>;

    // One card per request ("permission.card"); a new request gets a new card.
    std::function<QWidget *(const ComposerSlotContext &, const PermissionCardInputs &)> permissionCard;
    // The shown request changed in place (same id), or the store's read-only
    // flag or the session folder did: the card made above takes the inputs.
    std::function<void(QWidget *card, const PermissionCardInputs &)> updatePermissionCard;
    Slot subagentStrip; // "subagent.strip"
    Slot confirmations; // "composer.confirmations"
    Slot cacheNote; // "cache.note"
    Slot optionsRow; // "composer.optionsRow"
    Slot imagesStrip; // "composer.images"
    Slot filesStrip; // "composer.files"
    // The session readings the options row shows.
    Slot contextRing; // "composer.contextRing"
    Slot costDisplay; // "composer.cost"
    Slot cacheClock; // "composer.cacheClock"

    static ComposerSlots &shared();

    // The factory's widget, or an empty one; either way named `objectName`.
    [[nodiscard]] static QWidget *make(const Slot &slot, const ComposerSlotContext &context, const QString &objectName);
};

} // namespace halvery
