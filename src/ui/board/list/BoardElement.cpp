/*
 * Keeps one process-wide table of makers, a slot per entry kind, which `install` and `uninstall`
 * change and `make` reads when an element is built.
 */
#include "ui/board/list/BoardElement.h"

#include <array>

namespace halvery::BoardElements {

namespace {

using Makers = std::array<BoardElementMaker, std::variant_size_v<BoardListEntry::Variant>>;

Makers &makers()
{
    // Built on first use, so an `install` during static initialisation still finds a constructed
    // table.
    static Makers table;
    return table;
}

} // namespace

void install(std::size_t kind, BoardElementMaker maker)
{
    if (kind < makers().size())
        makers()[kind] = std::move(maker);
}

void uninstall(std::size_t kind)
{
    if (kind < makers().size())
        makers()[kind] = {};
}

std::unique_ptr<BoardElement> make(
    const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed)
{
    const BoardElementMaker &maker = makers()[entry.value.index()];
    return maker ? maker(entry, environment, std::move(changed)) : nullptr;
}

} // namespace halvery::BoardElements
