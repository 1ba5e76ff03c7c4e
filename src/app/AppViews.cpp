#include "app/AppViews.h"

#include "ui/shell/ShellViewFactories.h"

namespace halvery {

void registerAppViews(ShellViewFactories &factories)
{
    Q_UNUSED(factories)
}

} // namespace halvery
