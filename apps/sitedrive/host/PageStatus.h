// What the hosting page may read of a running game. In a browser the page (and the
// browser tests) call sitedrive_status() for a one-line JSON summary: the scene, the
// level, the driven vehicle's speed and the saved progress. The desktop has no page.
#pragma once

namespace sitedrive {

class GameSession;

// `session` must outlive every later call from the page.
void expose_status_to_page(GameSession& session);

}  // namespace sitedrive
