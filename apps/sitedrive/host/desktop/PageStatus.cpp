/*
 * Does nothing, so the shared runtime can call it without a platform test.
 */
#include "host/PageStatus.h"

namespace sitedrive {

void expose_status_to_page(GameSession&) {}

}  // namespace sitedrive
