/*
 * Two adapters behind one interface: one runs the configure callback on options it then discards,
 * the other keeps the options, counts starts and closes, and stores events while open.
 */
#include "store/diagnostics/DiagnosticsSDK.h"

namespace halvery {

void InertDiagnosticsSDK::start(const std::function<void(DiagnosticsOptions &)> &configure)
{
    DiagnosticsOptions options;
    if (configure)
        configure(options);
}

void MemoryDiagnosticsSDK::start(const std::function<void(DiagnosticsOptions &)> &configure)
{
    ++starts;
    isOpen = true;
    options = {};
    if (configure)
        configure(options);
}

void MemoryDiagnosticsSDK::close()
{
    ++closes;
    isOpen = false;
}

void MemoryDiagnosticsSDK::capture(const DiagnosticsEvent &event)
{
    if (!isOpen)
        return;
    // A hook that returns nothing drops the event; without a hook the event is stored as given.
    std::optional<DiagnosticsEvent> out = options.beforeSend ? options.beforeSend(event) : event;
    if (out)
        sent.append(*out);
}

} // namespace halvery
