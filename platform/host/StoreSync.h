// Where the saved-state store's bytes become durable on this host. On the desktop a
// committed SQLite transaction already is (synchronous=FULL). In a browser the store's
// folder is an IndexedDB-backed file system that lives in memory until it is synced, so
// every commit asks the page to write it through to IndexedDB.
#pragma once

namespace platform::host {

void store_committed();

}  // namespace platform::host
