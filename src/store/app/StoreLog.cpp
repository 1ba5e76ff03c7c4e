/*
 * Gives the lcStore logging category its one definition, under the name that logging filter rules
 * match.
 */
#include "store/app/StoreLog.h"

namespace halvery {

Q_LOGGING_CATEGORY(lcStore, "quorvane.store")

} // namespace halvery
