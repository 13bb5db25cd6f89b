/*
 * The desktop's empty counterpart of the browser's sync, so callers need no host check.
 */
#include "platform/host/StoreSync.h"

namespace platform::host {

void store_committed() {}

}  // namespace platform::host
