#include "platform/host/StoreSync.h"

#include <emscripten.h>

namespace platform::host {

// The page's persistSaves (web/index.html) coalesces overlapping syncs.
void store_committed() {
  EM_ASM({
    if (Module.persistSaves) Module.persistSaves();
  });
}

}  // namespace platform::host
